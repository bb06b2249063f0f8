// Records of the olf library: the interpolation tables every table-driven
// object uses, and the table, table2D and tabulated-channel elements.
// The field order and types are fixed: the Hines solver, the table objects
// and other libraries read and write these records in place (pinned in
// olf.h with static_assert on offsetof).
#pragma once

#include <cstdio>

#include "kernel/basic_struct.h"

// Message numbers of the tabulated channels (tabchannel, tab2Dchannel and
// tabcurrent; CONCEN1 is CONCEN). The Hines solver looks for them too.
enum : int {
  TABCHAN_VOLTAGE = 0,
  TABCHAN_CONCEN = 1,
  TABCHAN_CONCEN2 = 2,
  TABCHAN_DOMAINCONC = 3,
  TABCHAN_EK = 4,
  TABCHAN_ADD_GBAR = 5,
};

// A function of one variable sampled at xdivs + 1 evenly spaced points;
// entry i belongs to x = xmin + i dx.
struct interpol_struct {
  double xmin;
  double xmax;
  int xdivs;
  double dx;
  double invdx;      // 1/dx: lookups multiply by it
  double sx;         // scale and offsets last applied (see scale_table)
  double sy;
  double ox;
  double oy;         // also the value of a FIXED lookup
  short allocated;   // 1: table holds an entry array of its own
  short calc_mode;   // NO_INTERP, LIN_INTERP or FIXED
  double* table;
};

// A function of two variables on an even grid: table[i][j] belongs to
// (xmin + i dx, ymin + j dy). xdivs 0 makes it a table along y only.
struct interpol2d_struct {
  double xmin;
  double xmax;
  int xdivs;
  double dx;
  double invdx;
  double sx;
  double sy;
  double ox;
  double oy;
  short allocated;
  short calc_mode;
  double** table;
  double* xgrid;
  short xgrid_allocated;
  double ymin;
  double ymax;
  int ydivs;
  double dy;
  double invdy;
  double* ygrid;
  short ygrid_allocated;
  double sz;
  double oz;
};

// One gating variable m, dm/dt = alpha (1 - m) - beta m, with alpha and
// beta looked up in tables of its input.
struct tab_gate_type : element_type {
  float activation;        // the input value (usually V) the tables are read at
  double m;
  interpol_struct* alpha;  // 1/s
  short alpha_alloced;
  interpol_struct* beta;   // 1/s
  short beta_alloced;
  short instantaneous;     // nonzero: m follows alpha/(alpha + beta) at once
};

// A lookup table, waveform player, recorder, field store or delay line,
// chosen by step_mode.
struct table_type : element_type {
  double input;
  double output;
  interpol_struct* table;
  short alloced;
  short step_mode;
  double stepsize;
};

struct table2d_type : element_type {
  double input;
  double input2;
  double output;
  double negoutput;
  interpol2d_struct* table;
  short alloced;
  short step_mode;
  double stepsize;
};

// Channel with up to three gates whose A (alpha) and B (alpha + beta = 1/tau)
// tables are looked up each step: Gk = Gbar X^Xpower Y^Ypower Z^Zpower.
struct tab_channel_type : element_type {
  float activation;  // V; the voltage of the last CALC action
  double Ik;         // A
  double Gk;         // S
  float Ek;          // V
  float Gbar;        // S
  double X;
  double Y;
  double Z;
  float Xpower;
  float Ypower;
  float Zpower;      // negative: Z opens at a rate proportional to the concentration
  short instant;     // INSTANTX | INSTANTY | INSTANTZ
  short X_alloced;
  short Y_alloced;
  short Z_alloced;
  float surface;     // m^2, turns a DOMAINCONC current into a concentration
  short Z_conc;      // 1: a Z gate of positive power reads the concentration
  interpol_struct* X_A;  // 1/s
  interpol_struct* X_B;  // 1/s
  interpol_struct* Y_A;
  interpol_struct* Y_B;
  interpol_struct* Z_A;
  interpol_struct* Z_B;
};

// The tabulated channel with two-dimensional gate tables: each gate's index
// chooses which two inputs (voltage, first or second concentration) are
// the table's x and y. The fields up to Z_conc are those of tab_channel_type.
struct tab2channel_type : element_type {
  float activation;
  double Ik;         // A
  double Gk;         // S
  float Ek;          // V
  float Gbar;        // S
  double X;
  double Y;
  double Z;
  float Xpower;
  float Ypower;
  float Zpower;      // used only when positive
  short instant;     // INSTANTX | INSTANTY | INSTANTZ
  short X_alloced;   // 2 once TABCREATE made both tables of the gate
  short Y_alloced;
  short Z_alloced;
  float surface;     // m^2, turns a DOMAINCONC current into a concentration
  short Z_conc;      // not used by this object
  short Xindex;      // VOLT_INDEX ... DOMAIN_C2_INDEX
  short Yindex;
  short Zindex;
  interpol2d_struct* X_A;  // 1/s
  interpol2d_struct* X_B;  // 1/s
  interpol2d_struct* Y_A;
  interpol2d_struct* Y_B;
  interpol2d_struct* Z_A;
  interpol2d_struct* Z_B;
};

// An ionic current given by tables of the current I and the slope
// conductance G = -dI/dV per unit of Gbar.
struct tab_current_type : element_type {
  float activation;  // not used
  double Ik;         // A
  double Gk;         // S
  float Ek;          // V: V + I/G, the linearised current's reversal
  float Gbar;        // scale of both tables (a permeability for GHK tables)
  short Gindex;      // input selector, as tab2channel_type's indices
  short alloced;     // 2 once both tables exist
  float surface;     // m^2
  interpol2d_struct* G_tab;
  interpol2d_struct* I_tab;
};

// An odour receptor: the weighted odour sum sets a firing probability and
// a membrane voltage each step.
struct olf_receptor_type : element_type {
  float activation;     // not used
  float response[10];   // odour weights; the k-th ODOR message takes entry k mod 10
  float Vm;             // V
  float Vmin;           // V
  float Vmax;           // V
  float max_rate;       // firing probability per step at drive 1
  float min_rate;       // firing probability per step at drive 0
  float state;          // 1 on a step where it fires
  float gain;
  int transfer_form;    // not used
};

// An odour-driven channel: the weighted odour sum times the modulation
// drives a dual-exponential conductance.
struct olf_receptor2_type : element_type {
  float activation;     // weighted odour sum
  double Ik;            // A
  double Gk;            // S
  float Ek;             // V
  float* response;      // nodors odour weights, owned by the element
  float modulation;
  int nodors;
  short allocated;      // 1 while response is allocated
  double X;
  double Y;
  float tau1;           // s
  float tau2;           // s
  float gmax;           // S
  double xconst1;
  double xconst2;
  double yconst1;
  double yconst2;
  float norm;
};

// A dendrodendritic synapse: a graded presynaptic voltage, through a
// transform table, drives a dual-exponential conductance.
struct dd_syn_type : element_type {
  float activation;
  double Ik;               // A
  double Gk;               // S
  float Ek;                // V
  interpol_struct* transf; // presynaptic voltage to activation, shared by copies
  short transf_alloced;
  float gmax;              // S
  double X;
  double Y;
  float tau1;              // s
  float tau2;              // s
  double xconst1;
  double xconst2;
  double yconst1;
  double yconst2;
  float norm;
};

// Plays a data file (FMT1 or ASCII numbers) into val, one frame per step.
struct disk_in_type : element_type {
  float activation;     // not used
  FILE* fp;
  char* filename;
  short fileformat;     // 1 FMT1, 0 ASCII
  char* tempdata;       // one FMT1 frame as stored in the file
  float start_time;     // s
  float dt;             // s between FMT1 frames
  int datatype;         // FMT1 value-type code; -1 when unreadable
  int header_size;      // bytes before the first FMT1 frame
  float time_offset;    // s: the simulation time of frame 0
  short is_open;
  short leave_open;
  long lastpos;         // where the next ASCII step resumes
  short loop;
  int nx;               // rows of val
  int ny;               // columns of val
  short allocated;
  float** val;          // val[i][j], i < nx, j < ny
  interpol_struct* xpts;
  interpol_struct* ypts;
  interpol_struct* zpts;
};
