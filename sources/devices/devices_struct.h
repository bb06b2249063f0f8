// Records of the devices library: stimulus and measuring devices. Field
// order and widths are fixed (a solver that takes over a cell reads and
// writes nernst_type in place).
#pragma once

#include "kernel/basic_struct.h"

// Extracellular field electrode: field = scale * sum(I_k / r_k) over its
// CURRENT sources, r_k the distance from source k (m when positions are m).
struct efield_type : element_type {
  double field;
  float scale;
  // The distances, kept by the electrode itself (computed at RESET and
  // RECALC) rather than in the message slots, with the message each one
  // belongs to. Hidden fields.
  int nsources;
  double* distance;
  Msg** source;
};

// out = gain * ((plus + PLUS inputs) - (minus + MINUS inputs)), bounded by
// +-saturation.
struct diffamp_type : element_type {
  float plus;
  float minus;
  float gain;
  float saturation;
  double output;
};

struct funcgen_type : element_type {
  short mode;         // 0 sine, 1 square, 2 triangle, 3 constant
  float amplitude;    // peak to peak; the constant in mode 3
  float frequency;    // cycles per unit of simulation time
  float phase;        // degrees
  float dc_offset;
  double output;
};

// The fields of a current-injection record; no object type uses it.
struct injection_type : element_type {
  double i;
  float Imax;
  float Tmin;
  float Tmax;
  float Period;
  float Width;
  short inj_method;
};

// E = constant * ln(Cout/Cin), constant = scale * (R/F) (T + 273.15) / valency.
struct nernst_type : element_type {
  float constant;     // output unit per unit of ln(Cout/Cin)
  float E;            // V when scale is 1, mV when scale is 1e3
  float T;            // degrees Celsius
  short valency;
  float Cin;
  float Cout;
  float scale;
};

struct calc_type : element_type {
  double output;
  int resetclock;     // clock whose firing restarts the next step from output_init
  float output_init;
  double next_init;   // the value the next step starts from
};
