// The fields of other libraries' records that the solver reads and writes
// in place, pinned: if a record changes its layout the build stops here.
#pragma once

#include <cstddef>

#include "compartments/hh/hh_struct.h"
#include "compartments/segment/segment_struct.h"

// Records that extend element_type are not standard-layout; offsetof is well
// defined for them with this compiler (no virtual bases).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace hines_layout {

// What the solver expects of a compartment.
struct Compartment : element_type {
  float x0, y0, z0, activation;
  double Vm, previous_state;
  float Im, Em, Rm, Cm, Ra, inject, dia, len, initVm;
};
struct SymCompartment : Compartment {
  float coeff, coeff2;
};

#define HINES_PIN(record, mirror, field) \
  static_assert(offsetof(record, field) == offsetof(mirror, field), #record "." #field " moved")
HINES_PIN(compartment_type, Compartment, Vm);
HINES_PIN(compartment_type, Compartment, Im);
HINES_PIN(compartment_type, Compartment, Em);
HINES_PIN(compartment_type, Compartment, Rm);
HINES_PIN(compartment_type, Compartment, Cm);
HINES_PIN(compartment_type, Compartment, Ra);
HINES_PIN(compartment_type, Compartment, inject);
HINES_PIN(compartment_type, Compartment, initVm);
HINES_PIN(symcompartment_type, SymCompartment, coeff);
HINES_PIN(symcompartment_type, SymCompartment, coeff2);

// The layout that the channel object types share: Ik, Gk and Ek right
// after the activation. The solver reads Gk (S) and Ek (V) of every channel
// that feeds a solved compartment through it.
struct Channel : element_type {
  float activation;
  double Ik;
  double Gk;
  float Ek;
};
#define HINES_PIN_CHANNEL(record) \
  HINES_PIN(record, Channel, Ik); \
  HINES_PIN(record, Channel, Gk); \
  HINES_PIN(record, Channel, Ek)
HINES_PIN_CHANNEL(hh_channel_type);
HINES_PIN_CHANNEL(vdep_channel_type);
HINES_PIN_CHANNEL(channelA_type);
HINES_PIN_CHANNEL(channelB_type);
HINES_PIN_CHANNEL(channelC2_type);
HINES_PIN_CHANNEL(channelC3_type);
HINES_PIN_CHANNEL(tesrinconduct_type);
HINES_PIN_CHANNEL(leakage_type);
HINES_PIN_CHANNEL(Mg_block_type);
HINES_PIN_CHANNEL(ghk_type);
#undef HINES_PIN_CHANNEL
#undef HINES_PIN

}  // namespace hines_layout

#pragma GCC diagnostic pop
