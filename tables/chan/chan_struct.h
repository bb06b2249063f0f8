// Records of the chan library: the rate-constant records embedded in its
// channels, and the ligand- and voltage-dependent channel elements. The
// field order is fixed (scripts and dumps address the fields by name, and
// the records are embedded by value).
#pragma once

#include "kernel/basic_struct.h"

// rate_const(v) = min + max {out_exp_offset + exp[((v - v0)/slope)^in_exp_power
//                 + in_exp_offset]}^out_exp_power
struct vdep_rate_const_type {
  float min;
  float max;
  float v0;
  float slope;
  float in_exp_power;
  float out_exp_power;
  float in_exp_offset;
  float out_exp_offset;
  float rate_const;  // the value at the last evaluation
};

// The same with min, max, v0 and slope set from a ligand as p_int + p_slp f(L).
struct vdep_ligdep_rate_const_type {
  float min;
  float min_slp;
  float min_int;
  float max;
  float max_slp;
  float max_int;
  float v0;
  float v0_slp;
  float v0_int;
  float slope;
  float slope_slp;
  float slope_int;
  float power;
  float offset;
  float rate_const;
};

struct vdep_ligdep_chan_type : element_type {
  float activation;
  vdep_ligdep_rate_const_type act_ssv;
  vdep_ligdep_rate_const_type act_tauv;
  vdep_ligdep_rate_const_type inact_tauv;
  vdep_ligdep_rate_const_type inact_ssv;
  vdep_rate_const_type act_ssca;
  vdep_rate_const_type act_tauca;
  vdep_rate_const_type inact_tauca;
  vdep_rate_const_type inact_ssca;
  double act;
  double inact;
  float act_power;
  float inact_power;
  float ligand;
  float Vr;
  float Vm;
  float I;
  float G;
  float Gbar;
  int inact_ss_type;
  int inact_tau_type;
  int act_tau_type;
  int act_ss_type;
};

struct vdep_chan_type : element_type {
  float activation;
  vdep_rate_const_type act_ss;
  vdep_rate_const_type act_tau;
  vdep_rate_const_type inact_tau;
  vdep_rate_const_type inact_ss;
  double inact;
  double act;
  float act_power;
  float inact_power;
  float Vr;
  float Vm;
  float I;
  float G;
  float Gbar;
};

struct ligand1_chan_type : element_type {
  float activation;
  vdep_rate_const_type alpha;
  vdep_rate_const_type beta;
  vdep_rate_const_type gamma;
  vdep_rate_const_type delta;
  vdep_rate_const_type inact_tau;
  vdep_rate_const_type inact_ss;
  float act_inf;
  float act_tau;     // total rate alpha L^n + beta, not a time
  float inact_inf;
  float inact_rate;
  float act_power;
  float inact_power;
  int inact_type;    // 0 voltage-dependent, 1 ligand-dependent inactivation
  double inact;
  double act;
  float Vr;
  float Vm;
  float ligand;
  float modulator[4];  // multipliers of alpha, beta, gamma, delta
  float rxn_ord;
  float inact_rxn_ord;
  float I;
  float G;
  float Gbar;
};

struct ligand2_chan_type : element_type {
  float activation;
  float a11;
  float a12;
  float a21;
  float a22;
  float b1;
  float b2;
  double TR1;
  double TR2;
  vdep_rate_const_type k2f;
  vdep_rate_const_type k2b;
  vdep_rate_const_type gamma;
  vdep_rate_const_type delta;
  vdep_rate_const_type k1f;
  vdep_rate_const_type k1b;
  float Vr;
  float Vm;
  float ligand;
  float rxn_ord1;
  float rxn_ord2;
  float I;
  float G;
  float Gbar;
  int cond_state;    // 0 free receptor, 1 TR1, 2 TR2
};

struct transmitter_type : element_type {
  float activation;
  float trans_conc;
  float peak;
  float tau_fall;
  int decay_type;    // 0 exponential, 1 linear
  float delay;
};

// GHK current: I = Pca z F chi open X(v), chi = z F Vunits/(R T).
struct GHK_type : element_type {
  float activation;
  float open;
  float conc_ext;
  float conc_int;
  float Vm;
  float Vr;
  float pseudoG;
  float I;
  float Pca;
  int charge;
  float chi;
  float T;           // K
  float Vunits;      // V per unit of Vm
};
