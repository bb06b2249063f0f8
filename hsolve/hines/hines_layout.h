// The fields of other libraries' records that the solver reads and writes
// in place, pinned: if a record changes its layout the build stops here.
#pragma once

#include <cstddef>

#include "calcium/concen/concen_struct.h"
#include "compartments/hh/hh_struct.h"
#include "compartments/segment/segment_struct.h"
#include "kernel/msg.h"
#include "sources/devices/devices_struct.h"
#include "synapses/newconn/newconn_struct.h"
#include "tables/olf/olf_struct.h"

// Records that extend element_type are not standard-layout; offsetof is well
// defined for them with this compiler (no virtual bases).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// Message numbers into compartments and symcompartments.
enum : int {
  M_CHANNEL = COMPT_CHANNEL,
  M_TAIL = COMPT_RAXIAL,
  M_HEAD = COMPT_AXIAL,
  M_INJECT = COMPT_INJECT,
  M_CROSS = COMPT_CONNECTCROSS,
  M_EREST = COMPT_EREST,
};

// Message numbers the set-up looks for, by receiving object type, taken from
// the libraries that register them (the names of the shells', buffers',
// Ca_concen's, ghk's and compartments' are their owners' own).
enum : int {
  TAB_VOLTAGE = TABCHAN_VOLTAGE,
  TAB_CONCEN = TABCHAN_CONCEN,
  TAB_CONCEN2 = TABCHAN_CONCEN2,
  TAB_DOMAINCONC = TABCHAN_DOMAINCONC,
  TAB_EK = TABCHAN_EK,
  TAB_ADD_GBAR = TABCHAN_ADD_GBAR,
  POOL_STOREINFLUX = SHELL_STOREINFLUX,  // concpool registers the shells' numbers
  POOL_STOREOUTFLUX = SHELL_STOREOUTFLUX,
  PUMP_VOLTAGE = TAU_VOLTAGE,
  BUF_BDIFF_DOWN = BUF_DIFF_DOWN,
  BUF_BDIFF_UP = BUF_DIFF_UP,
  REV_CIN = NERNST_CIN,                  // a nernst's or a ghk's
  REV_COUT = NERNST_COUT,
  MG_CHANNEL = MG_CHANNEL2,
};
// One number serves two owners where the set-up looks for a message of
// either: a reversal potential's concentrations, and the VOLTAGE of every
// solved channel.
constexpr bool SameNumber(int a, int b) { return a == b; }
static_assert(SameNumber(GHK_CIN, NERNST_CIN) && SameNumber(GHK_COUT, NERNST_COUT),
              "a ghk's CIN and COUT are no longer a nernst's");
static_assert(SameNumber(SYNCHAN_VOLTAGE, TABCHAN_VOLTAGE) && SameNumber(CHANNELC_VOLTAGE, TABCHAN_VOLTAGE),
              "the synaptic channels' VOLTAGE is no longer the tabulated channels'");
// A compartment's and a symcompartment's axial messages are read under
// the compartment's numbers.
static_assert(SameNumber(SYMCOMPT_RAXIAL, COMPT_RAXIAL) && SameNumber(SYMCOMPT_RAXIAL2, COMPT_AXIAL),
              "a symcompartment's axial messages are no longer a compartment's");
// The message checks judge synchan, channelC2 and channelC3 alike.
static_assert(SameNumber(CHANNELC_VOLTAGE, SYNCHAN_VOLTAGE) && SameNumber(CHANNELC_ACTIVATION, SYNCHAN_ACTIVATION),
              "channelC2's and channelC3's messages are no longer synchan's");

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
  const short mode = t->calc_mode;
  // Both table modes first (one unsigned compare), a fixed value after.
  if (static_cast<unsigned short>(mode) > static_cast<unsigned short>(TABLE_LIN_INTERP))
    return mode == TABLE_FIXED ? t->oy : 0.0;
  const double* a = t->table;
  if (!a) return 0.0;
  const double u = (x - t->xmin) * t->invdx;
  if (!(u > 0.0)) return a[0];
  if (u >= t->xdivs) return a[t->xdivs];
  const int i = static_cast<int>(u);
  return mode == TABLE_NO_INTERP ? a[i] : a[i] + (u - i) * (a[i + 1] - a[i]);
}

// What the compiled modes read and write of the children of a compartment.
// A tab2Dchannel is read as a tabchannel up to its gate flags.
static_assert(offsetof(tab2channel_type, Gbar) == offsetof(tab_channel_type, Gbar), "tab2Dchannel.Gbar moved");
static_assert(offsetof(tab2channel_type, X) == offsetof(tab_channel_type, X), "tab2Dchannel.X moved");
static_assert(offsetof(tab2channel_type, Z_alloced) == offsetof(tab_channel_type, Z_alloced),
              "tab2Dchannel.Z_alloced moved");
struct TabCurrent : Channel {
  float Gbar;
  short Gindex, alloced;
  float surface;
  interpol2d_struct *G_tab, *I_tab;
};
HINES_PIN(tab_current_type, TabCurrent, Gbar);
HINES_PIN(tab_current_type, TabCurrent, Gindex);
HINES_PIN(tab_current_type, TabCurrent, alloced);
HINES_PIN(tab_current_type, TabCurrent, G_tab);
HINES_PIN(tab_current_type, TabCurrent, I_tab);
struct Table2D {
  double xmin, xmax;
  int xdivs;
  double dx, invdx, sx, sy, ox, oy;
  short allocated, calc_mode;
  double** table;
  double* xgrid;
  short xgrid_allocated;
  double ymin, ymax;
  int ydivs;
  double dy, invdy;
};
HINES_PIN(interpol2d_struct, Table2D, xmin);
HINES_PIN(interpol2d_struct, Table2D, xdivs);
HINES_PIN(interpol2d_struct, Table2D, invdx);
HINES_PIN(interpol2d_struct, Table2D, table);
HINES_PIN(interpol2d_struct, Table2D, ymin);
HINES_PIN(interpol2d_struct, Table2D, ydivs);
HINES_PIN(interpol2d_struct, Table2D, invdy);
struct DualExponential : Channel {
  double X, Y;
  float tau1, tau2, gmax;
  double xconst1, xconst2, yconst1, yconst2;
  float norm;
};
HINES_PIN(channelC2_type, DualExponential, X);
HINES_PIN(channelC2_type, DualExponential, Y);
HINES_PIN(channelC2_type, DualExponential, xconst1);
HINES_PIN(channelC2_type, DualExponential, yconst2);
HINES_PIN(channelC2_type, DualExponential, norm);
HINES_PIN(Synchan_type, DualExponential, X);
HINES_PIN(Synchan_type, DualExponential, Y);
HINES_PIN(Synchan_type, DualExponential, xconst1);
HINES_PIN(Synchan_type, DualExponential, xconst2);
HINES_PIN(Synchan_type, DualExponential, yconst1);
HINES_PIN(Synchan_type, DualExponential, yconst2);
HINES_PIN(Synchan_type, DualExponential, norm);
struct SolvedSynchan : DualExponential {
  float frequency;
  short nsynapses, normalize_weights;
  double time_last_event;
  Element* hsolve;
  int solve_index;
};
HINES_PIN(Synchan_type, SolvedSynchan, frequency);
HINES_PIN(Synchan_type, SolvedSynchan, hsolve);
HINES_PIN(Synchan_type, SolvedSynchan, solve_index);
static_assert(offsetof(channelC3_type, frequency) == sizeof(channelC2_type) ||
                  offsetof(channelC3_type, frequency) >= offsetof(channelC2_type, norm) + sizeof(float),
              "channelC3.frequency moved");
struct SpikeGenerator : element_type {
  float state, thresh, output_amp, abs_refract, lastevent;
};
HINES_PIN(Spikegen_type, SpikeGenerator, thresh);
HINES_PIN(Spikegen_type, SpikeGenerator, abs_refract);
HINES_PIN(Spikegen_type, SpikeGenerator, lastevent);
struct MgBlock : Channel {
  double Zk;
  float KMg_A, KMg_B, CMg;
};
HINES_PIN(Mg_block_type, MgBlock, KMg_A);
HINES_PIN(Mg_block_type, MgBlock, KMg_B);
HINES_PIN(Mg_block_type, MgBlock, CMg);
struct Ghk : Channel {
  float T;
  double p, Vm;
  float Cin, Cout;
  short valency;
};
HINES_PIN(ghk_type, Ghk, T);
HINES_PIN(ghk_type, Ghk, Cin);
HINES_PIN(ghk_type, Ghk, Cout);
HINES_PIN(ghk_type, Ghk, valency);
struct NernstFields : element_type {
  float constant, E, T;
  short valency;
  float Cin, Cout;
};
HINES_PIN(nernst_type, NernstFields, constant);
HINES_PIN(nernst_type, NernstFields, Cin);
HINES_PIN(nernst_type, NernstFields, Cout);
struct CaConcen : element_type {
  float activation;
  double Ca, C, Ca_base;
  float tau, B, thick;
};
HINES_PIN(Ca_concen_type, CaConcen, Ca);
HINES_PIN(Ca_concen_type, CaConcen, C);
HINES_PIN(Ca_concen_type, CaConcen, Ca_base);
HINES_PIN(Ca_concen_type, CaConcen, thick);
// A shell and a pool share their leading fields; a shell changed to a pool
// is read as either.
struct Shell : element_type {
  float activation;
  double C, prev_C;
  float Ceq, val, leak;
  short shape_mode, initialized;
  float len, dia, thick;
  double vol;
};
HINES_PIN(difshell_type, Shell, C);
HINES_PIN(difshell_type, Shell, leak);
HINES_PIN(difshell_type, Shell, shape_mode);
HINES_PIN(difshell_type, Shell, dia);
HINES_PIN(difshell_type, Shell, thick);
HINES_PIN(difshell_type, Shell, vol);
HINES_PIN(concpool_type, Shell, C);
HINES_PIN(concpool_type, Shell, leak);
HINES_PIN(concpool_type, Shell, vol);
struct Buffer : element_type {
  float activation;
  double Bfree, Bbound, prev_free, prev_bound;
  float Btot, kBf, kBb;
};
HINES_PIN(fixbuffer_type, Buffer, Bfree);
HINES_PIN(fixbuffer_type, Buffer, Bbound);
HINES_PIN(fixbuffer_type, Buffer, kBf);
HINES_PIN(fixbuffer_type, Buffer, kBb);
HINES_PIN(difbuffer_type, Buffer, Bfree);
HINES_PIN(difbuffer_type, Buffer, kBb);
HINES_PIN(dif2buffer_type, Buffer, Bfree);
HINES_PIN(dif2buffer_type, Buffer, Bbound);
HINES_PIN(dif2buffer_type, Buffer, kBb);
struct MMPump : element_type {
  float activation;
  double Ik;
  float vmax, val, Kd;
};
HINES_PIN(mmpump_type, MMPump, vmax);
HINES_PIN(mmpump_type, MMPump, val);
HINES_PIN(mmpump_type, MMPump, Kd);
#undef HINES_PIN

// A taupump whose time constant follows the membrane potential, as the
// element computes it only when it gets a VOLTAGE message: the
// concentration stream advances it by its own op, which also reports its
// rate. Otherwise its time constant is fixed (FixedTaupumpTau).
inline bool TaupumpGetsVoltage(const taupump_type* p) {
  for (Msg* m : MsgsIn(const_cast<taupump_type*>(p)))
    if (m->type == TAU_VOLTAGE) return true;
  return false;
}
// T_B divides the potential: 0 leaves a fixed time constant (SETUP says so).
inline bool VoltageDependentTaupump(const taupump_type* p) { return p->T_B != 0 && TaupumpGetsVoltage(p); }

// The fixed time constant (s) of a taupump without a VOLTAGE message: T_C,
// or T_A when T_C is (next to) 0.
inline double FixedTaupumpTau(const taupump_type* p) { return p->T_C < 1e-20 ? p->T_A : p->T_C; }

}  // namespace hines_layout

#pragma GCC diagnostic pop
