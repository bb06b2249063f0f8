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
