// The fields of other libraries' records that the solver reads and writes
// in place, pinned: if a record changes its layout the build stops here.
#pragma once

#include <cstddef>

#include "compartments/hh/hh_struct.h"
#include "compartments/segment/segment_struct.h"
#include "sources/devices/devices_struct.h"
#include "tables/olf/olf_struct.h"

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
HINES_PIN_CHANNEL(tab_channel_type);
#undef HINES_PIN_CHANNEL

// What chanmode 1 reads and writes of a tabchannel, its gate tables and the
// nernst element that may set its reversal potential.
struct TabChannel : Channel {
  float Gbar;
  double X, Y, Z;
  float Xpower, Ypower, Zpower;
  short instant, X_alloced, Y_alloced, Z_alloced;
  float surface;
  short Z_conc;
  interpol_struct *X_A, *X_B, *Y_A, *Y_B, *Z_A, *Z_B;
};
HINES_PIN(tab_channel_type, TabChannel, Gbar);
HINES_PIN(tab_channel_type, TabChannel, X);
HINES_PIN(tab_channel_type, TabChannel, Y);
HINES_PIN(tab_channel_type, TabChannel, Z);
HINES_PIN(tab_channel_type, TabChannel, Xpower);
HINES_PIN(tab_channel_type, TabChannel, Ypower);
HINES_PIN(tab_channel_type, TabChannel, Zpower);
HINES_PIN(tab_channel_type, TabChannel, instant);
HINES_PIN(tab_channel_type, TabChannel, Z_conc);
HINES_PIN(tab_channel_type, TabChannel, X_A);
HINES_PIN(tab_channel_type, TabChannel, Z_B);
struct Table {
  double xmin, xmax;
  int xdivs;
  double dx, invdx, sx, sy, ox, oy;
  short allocated, calc_mode;
  double* table;
};
HINES_PIN(interpol_struct, Table, xmin);
HINES_PIN(interpol_struct, Table, xdivs);
HINES_PIN(interpol_struct, Table, invdx);
HINES_PIN(interpol_struct, Table, oy);
HINES_PIN(interpol_struct, Table, calc_mode);
HINES_PIN(interpol_struct, Table, table);
struct Nernst : element_type {
  float constant, E;
};
HINES_PIN(nernst_type, Nernst, E);

// Gate bits of tab_channel_type::instant and the lookup modes of a table.
constexpr short INSTANT_X = 1, INSTANT_Y = 2, INSTANT_Z = 4;
constexpr short TABLE_NO_INTERP = 0, TABLE_LIN_INTERP = 1, TABLE_FIXED = 2;

// A gate table looked up at x: linear interpolation between the entries,
// the nearest entry below, or the fixed value, by the table's mode; the end
// entries beyond either end; 0 without a table.
inline double TableValue(const interpol_struct* t, double x) {
  if (!t) return 0.0;
  switch (t->calc_mode) {
    case TABLE_LIN_INTERP:
    case TABLE_NO_INTERP: {
      const double* a = t->table;
      if (!a) return 0.0;
      const double u = (x - t->xmin) * t->invdx;
      if (!(u > 0.0)) return a[0];
      if (u >= t->xdivs) return a[t->xdivs];
      const int i = static_cast<int>(u);
      return t->calc_mode == TABLE_NO_INTERP ? a[i] : a[i] + (u - i) * (a[i + 1] - a[i]);
    }
    case TABLE_FIXED:
      return t->oy;
    default:
      return 0.0;
  }
}
#undef HINES_PIN

}  // namespace hines_layout

#pragma GCC diagnostic pop
