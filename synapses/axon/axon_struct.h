// Records of the axon library: the two projection object types of the older
// connection scheme and two projection structs kept for field access only.
// A projection begins with the kernel's projection_type (its connection
// object type and the head of its connection list).
#pragma once

#include "kernel/basic_struct.h"

typedef float (*PFF)();

// axon: delivers each buffered event to every connection after the
// connection's delay plus the latency, during `duration`.
struct delay_projection_type : projection_type {
  float tmax;      // largest connection delay (never below 0); set at RESET and RECALC
  float duration;  // how long an arrived event keeps being delivered
  float latency;   // added to every connection's delay
};

// Field tables only; no object type uses these.
struct modifiability_type : projection_type {
  float plasticity;
  float sensitivity;
  short modify;
};

struct axon_type : projection_type {
  float* Ctable;
  float G_amp;
  float gamma;
  PFF conduct_func;
  PFI connect_func;
  PFI plastic_weight_func;
  PFI base_weight_func;
  PFI modify_func;
};
