// The records of other libraries that the cell builder reads and writes in
// place: compartments, the channels with a maximal conductance, the calcium
// pool, and the concentration shells, buffers, pools and pumps. Each field
// used is pinned here, counted in bytes from the record's first own field,
// so that a change of layout in those libraries stops the build rather than
// the builder writing into the wrong field. Object types whose libraries
// are not part of every build (synaptic channels, spike generators, the
// two-dimensional tabulated channels) are reached through their field
// tables by name instead.
#pragma once

#include <cstddef>

#include "calcium/concen/concen_struct.h"
#include "compartments/hh/hh_struct.h"
#include "compartments/segment/segment_struct.h"
#include "tables/olf/olf_struct.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define TOOLS_AT(type, first, field, at) \
  static_assert(offsetof(type, field) - offsetof(type, first) == (at), #type "." #field " moved")
TOOLS_AT(compartment_type, x0, y0, 4);
TOOLS_AT(compartment_type, x0, z0, 8);
TOOLS_AT(compartment_type, x0, previous_state, 24);
TOOLS_AT(compartment_type, x0, Em, 36);
TOOLS_AT(compartment_type, x0, Rm, 40);
TOOLS_AT(compartment_type, x0, Cm, 44);
TOOLS_AT(compartment_type, x0, Ra, 48);
TOOLS_AT(compartment_type, x0, dia, 56);
TOOLS_AT(compartment_type, x0, len, 60);
TOOLS_AT(compartment_type, x0, initVm, 64);
TOOLS_AT(hh_channel_type, activation, Gbar, 28);
TOOLS_AT(vdep_channel_type, activation, gbar, 28);
TOOLS_AT(tab_channel_type, activation, Gbar, 28);
TOOLS_AT(tab_channel_type, activation, surface, 76);
TOOLS_AT(channelC_type, activation, gmax, 48);
TOOLS_AT(channelC2_type, activation, gmax, 56);
TOOLS_AT(tesrinconduct_type, activation, gmax, 60);
TOOLS_AT(olf_receptor2_type, activation, gmax, 80);
TOOLS_AT(Ca_concen_type, activation, B, 36);
TOOLS_AT(Ca_concen_type, activation, thick, 40);
TOOLS_AT(concpool_type, activation, shape_mode, 36);
TOOLS_AT(concpool_type, activation, len, 40);
TOOLS_AT(concpool_type, activation, dia, 44);
TOOLS_AT(concpool_type, activation, thick, 48);
TOOLS_AT(concpool_type, activation, vol, 56);
TOOLS_AT(difshell_type, activation, shape_mode, 36);
TOOLS_AT(difshell_type, activation, len, 40);
TOOLS_AT(difshell_type, activation, dia, 44);
TOOLS_AT(difshell_type, activation, thick, 48);
TOOLS_AT(difshell_type, activation, vol, 56);
TOOLS_AT(difshell_type, activation, surf_up, 72);
TOOLS_AT(difbuffer_type, activation, shape_mode, 56);
TOOLS_AT(difbuffer_type, activation, len, 60);
TOOLS_AT(difbuffer_type, activation, dia, 64);
TOOLS_AT(difbuffer_type, activation, thick, 68);
TOOLS_AT(mmpump_type, activation, vmax, 16);
TOOLS_AT(hillpump_type, activation, vmax, 4);
#undef TOOLS_AT
#pragma GCC diagnostic pop
static_assert(sizeof(short) == 2 && sizeof(float) == 4 && sizeof(double) == 8, "field widths");
