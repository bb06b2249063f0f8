// Records of the segment library: membrane compartments, the simple and
// dual-exponential channels, the calcium pool, Mg block, GHK current, the
// Izhikevich cell and the abstract units.
//
// The field-table generator reads this file and registers the records in the
// order they appear here. Field order and widths are fixed: the cell reader
// and the Hines solver read several of these records in place. Quantities
// are in whatever consistent unit set the model uses (SI in the shipped
// models: V, s, ohm, F, A, S).
#pragma once

#include "kernel/basic_struct.h"

// Message numbers of compartment and symcompartment.
enum : int {
  COMPT_CHANNEL = 0,
  COMPT_RAXIAL = 1,
  COMPT_AXIAL = 2,
  COMPT_INJECT = 3,
  COMPT_RANDINJECT = 5,   // compartment: (rate, amplitude), only through addmsgdef -type 5
  COMPT_CONNECTCROSS = 5, // symcompartment
  COMPT_EREST = 6,
  // symcompartment's axial messages come in two kinds: those scaled by
  // coeff (the RAXIAL side) and those scaled by coeff2 (the RAXIAL2 side).
  SYMCOMPT_RAXIAL = 1,
  SYMCOMPT_CONNECTTAIL = SYMCOMPT_RAXIAL,
  SYMCOMPT_RAXIAL2 = 2,
  SYMCOMPT_AXIAL = SYMCOMPT_RAXIAL2,
  SYMCOMPT_CONNECTHEAD = SYMCOMPT_RAXIAL2,
};
// Message numbers of Ca_concen, Mg_block and ghk.
enum : int {
  CA_I_CA = 0,
  CA_FI_CA = 1,      // (current, fraction carried by calcium)
  CA_INCREASE = 2,
  CA_DECREASE = 3,
  CA_BASE = 4,
  MG_VOLTAGE = 0,
  MG_CHANNEL1 = 1,   // (Gk)
  MG_CHANNEL2 = 2,   // (Gk, Ek); also CHANNEL
  MG_CHARGE = 3,
  GHK_CIN = 0,       // also Cin
  GHK_COUT = 1,      // also Cout
  GHK_VOLTAGE = 3,
  GHK_PERMEABILITY = 4,
};
// Messages of the dual-exponential channels channelC2 and channelC3.
enum : int { CHANNELC_VOLTAGE = 0, CHANNELC_ACTIVATION = 1 };

// Leaky integrator of injected current.
struct unit_type : element_type {
  float activation;        // input added this step, cleared by INIT
  double state;            // the unit's potential
  float Rm;
  float Cm;
  float Em;
  float inject;
};

// RC circuit relaxing to V0.
struct RCunit_type : element_type {
  float activation;
  double state;
  float R;
  float C;
  float V0;
  float inject;
};

struct site_type : element_type {
  float activation;
  double Ik;
};

struct leakage_type : element_type {
  float activation;        // the conductance itself
  double Ik;
  double Gk;               // not used by the handler
  float Ek;
  float inject;
};

struct channelA_type : element_type {
  float activation;
  double Ik;
  double Gk;
  float Ek;
};

struct channelB_type : element_type {
  float activation;
  double Ik;
  double Gk;
  float Ek;
  double Ak;
  double Yk;
  float tau_ak;
  float tau_gk;
  float gain_ak;
  float gain_gk;
};

// Belongs to no object type; registered so its fields can be named.
struct conductanceA_type : element_type {
  float activation;
  double Ik;
  double Gk;
  float Ek;
  double Ak;
  double Yk;
  float tau1;
  float tau2;
  float gmax;
};

struct channelC_type : element_type {
  float activation;
  double Gk;
  float Ek;
  double X;
  double Y;
  float tau1;
  float tau2;
  float gmax;
  double xconst1;
  double xconst2;
  double yconst1;
  double yconst2;
  float norm;
};

struct channelC2_type : element_type {
  float activation;
  double Ik;
  double Gk;
  float Ek;
  double X;
  double Y;
  float tau1;
  float tau2;
  float gmax;
  double xconst1;
  double xconst2;
  double yconst1;
  double yconst2;
  float norm;
};

struct channelC3_type : channelC2_type {
  float frequency;         // spontaneous events per unit time
};

struct tesrinconduct_type : element_type {
  float activation;
  double Ik;
  double Gk;
  float Ek;
  double H;
  double Z;
  float tau_g;
  float tau_h;
  float tau_d;
  float gmax;
  float K_r;
};

struct Ca_concen_type : element_type {
  float activation;        // calcium input summed this step
  double Ca;               // C + Ca_base
  double C;                // integrated deviation from the base level
  double Ca_base;
  float tau;               // decay time constant
  float B;                 // input to rate of change of concentration
  float thick;             // shell thickness; not used by the handler
};

struct Mg_block_type : element_type {
  float activation;
  double Ik;
  double Gk;
  float Ek;
  double Zk;
  float KMg_A;
  float KMg_B;
  float CMg;
};

// A plain record without element header; belongs to no object type.
struct membrane_type {
  float Cm;
  float Rm;
  float Em;
  float pot;
  float inject;
  short spikes;
};

// Isopotential membrane patch, axially asymmetric: Ra sits on one side.
struct compartment_type : element_type {
  float x0;
  float y0;
  float z0;
  float activation;        // not used by the handler
  double Vm;               // V; the integrated state
  double previous_state;   // V; Vm at the last INIT
  float Im;                // A; axial plus injected current of the last step
  float Em;                // V
  float Rm;                // ohm
  float Cm;                // F
  float Ra;                // ohm
  float inject;            // A
  float dia;               // m; not used by the handler
  float len;               // m; not used by the handler
  float initVm;            // V
};

// Axially symmetric compartment: Ra split in two halves.
struct symcompartment_type : compartment_type {
  float coeff;             // scale of the resistance of type-1 messages, set at RESET
  float coeff2;            // scale of the resistance of type-2 and type-5 messages
};

struct ghk_type : element_type {
  float activation;
  double Ik;               // inward positive
  double Gk;
  float Ek;
  float T;                 // degrees Celsius
  double p;                // permeability, summed each step
  double Vm;
  float Cin;
  float Cout;
  short valency;
  float constant;          // z F / (R T), set at RESET
};

// Izhikevich point neuron; no activation field.
struct izcell_type : element_type {
  double Vm;
  double u;                // recovery variable
  float A;
  float B;
  float C;
  float D;
  float Vmax;
  float coeff0;
  float coeff1;
  float coeff2;
  float inject;
  float state;             // 1 when the cell fired this step
};
