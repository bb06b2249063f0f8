// Records of the hh library: generic voltage-dependent gates and channels
// and the Hodgkin-Huxley channel. Field order and widths are fixed (the
// cell reader reads vdep_channel_type and hh_channel_type in place).
// SI units in the shipped models: V, s, S, 1/s.
#pragma once

#include "kernel/basic_struct.h"

// One gating variable with rates (a + b V)/(c + exp((V + d)/f)).
struct vdep_gate_type : element_type {
  float activation;        // V; the membrane potential last used
  double m;                // gate state, fraction open
  float alpha_A;
  float alpha_B;
  float alpha_C;
  float alpha_D;
  float alpha_F;
  float beta_A;
  float beta_B;
  float beta_C;
  float beta_D;
  float beta_F;
  short instantaneous;     // nonzero: m follows its steady state at once
};

struct vdep_channel_type : element_type {
  float activation;        // V; membrane potential from VOLTAGE
  double Ik;               // A
  double Gk;               // S
  float Ek;                // V
  float gbar;              // S
};

// Channel with up to two gates X and Y whose rates take one of three forms.
struct hh_channel_type : element_type {
  float activation;
  double Ik;               // A
  double Gk;               // S
  float Ek;                // V
  float Gbar;              // S
  double X;
  double Y;
  float Xpower;
  float Ypower;
  short X_alpha_FORM;
  float X_alpha_A;
  float X_alpha_B;
  float X_alpha_V0;
  short X_beta_FORM;
  float X_beta_A;
  float X_beta_B;
  float X_beta_V0;
  short Y_alpha_FORM;
  float Y_alpha_A;
  float Y_alpha_B;
  float Y_alpha_V0;
  short Y_beta_FORM;
  float Y_beta_A;
  float Y_beta_B;
  float Y_beta_V0;
};
