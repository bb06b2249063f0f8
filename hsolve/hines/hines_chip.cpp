// The channel op-code compiler of the compiled chanmodes: everything that
// feeds current into the compartments (tabulated channels and currents,
// synaptic channels with their Mg blocks, nernst and ghk reversal
// potentials, electrogenic pumps and the spike generator) becomes one int
// stream `ops` and one double array `chip` of constants and states, which
// the interpreters walk each step without touching an element. Every gate
// table of the cell is merged into one row-major table `tablist`, already
// transformed for the gate integration rule, a gate's two columns side by
// side; tables are merged by identity (copies of a channel share their
// tables), never by value. Synaptic channels are grouped into at most 15
// types sharing their integration constants.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hsolve/hines/hines.h"
#include "hsolve/hines/hines_layout.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "shell/errors.h"
#include "shell/shell.h"

using hines_layout::Compartment;
using hines_layout::Shell;

namespace {

constexpr int kSlots = 80;         // table registry: concentration 0..39, voltage 40..79
constexpr int kSynapseTypes = 15;

// The set-up registries: valid during one SETUP.
struct Registry {
  // Address of the table data, as check_tab computes it; null marks an unused slot. A B table and
  // its A table occupy neighbouring slots e and e+1.
  const void* identity[kSlots];
  int cols[kSlots];
  // How the columns are filled: 1 for a gate integrated over dt, -1 for an instantaneous gate, -2
  // for a tabulated current. Callers pass 0 for an integrated gate and check_tab stores it as 1.
  int integ[kSlots];
  int index[kSlots];        // first merged-table column of the slot
  const void* source[kSlots];  // the table itself (interpol_struct or interpol2d_struct)
  int kind[kSlots];         // 1 one-dimensional, 2 two-dimensional
  // nctables and nvtables are the next free slot in their own half, so nvtables runs from 40
  // upwards. ncols sums the columns of A and B tables alike and becomes the row width of the
  // merged table.
  int nctables, nvtables, ncols;
  // Four doubles per synapse type, in the order xconst2, yconst1, yconst2, xconst1, which differs
  // from the order in SynKey.
  double stab[kSynapseTypes * 4];
  int nstables;
};
Registry reg;

void ResetRegistry() {
  std::memset(&reg, 0, sizeof reg);
  // The voltage half begins at slot 40, so this counter cannot start at zero like the rest.
  reg.nvtables = 40;
}

// Yields the address that identifies a two-dimensional table. With xdivs of 0 the data is the
// single row table[0], so that row's address is used instead of the row array's.
const void* Tab2Dptr(const interpol2d_struct* t) {
  if (!t || !t->table) return nullptr;
  return t->xdivs > 0 ? static_cast<const void*>(t->table) : static_cast<const void*>(t->table[0]);
}

void PrintTabError(Hsolve* h) { SetupError(h, "all tables must have same size.\n"); }

// Registers one table; `slot` -1 for a B table, e+1 for the A table of the
// B table registered at e. Returns the registry slot or -1.
int check_tab(const void* table, Hsolve* h, int slot, int integ, int kind, int mode) {
  if (!table) {
    SetupWarning(h, "missing tab[2D]channel table.\n");
    return -1;
  }
  const interpol_struct* t1 = kind == 1 ? static_cast<const interpol_struct*>(table) : nullptr;
  const interpol2d_struct* t2 = kind == 2 ? static_cast<const interpol2d_struct*>(table) : nullptr;
  const void* id = t2 ? Tab2Dptr(t2) : static_cast<const void*>(t1->table);
  if (!id) {
    SetupWarning(h, "missing tab[2D]channel table.\n");
    return -1;
  }
  // Modes 1 to 3, -4 and -5 read concentrations alone and use the lower half of the registry. Mode
  // 0 and modes -1 to -3 involve the voltage and use the upper half.
  const bool conc_range = mode < -3 || mode > 0;
  int& counter = conc_range ? reg.nctables : reg.nvtables;
  if (slot <= 0) {
    // The scan runs through both halves, since nvtables is at least 40; concentration slots not
    // yet used have a null identity and are skipped.
    for (int e = 0; e < reg.nvtables; ++e) {
      if (!reg.identity[e] || reg.identity[e] != id) continue;
      // The integration kind must agree too: an instantaneous gate keeps raw values while an
      // integrated one has them scaled by dt, so one table used both ways needs two sets of
      // columns.
      if (integ < 0 ? reg.integ[e] == integ : reg.integ[e] == 1) return e;
    }
  } else {
    // An A table belongs right behind its B. If B was registered just now, slot equals counter and
    // the code falls through to append A there; if B was found from an earlier channel, the slot
    // is taken and must hold this very A.
    if (reg.identity[slot] == id) return slot;
    if (slot < counter) {
      SetupWarning(h, "different A-tables for same B-table in tab[2D]channel.\n");
      return -1;
    }
  }
  const int e = counter;
  if ((conc_range && e >= 40) || (!conc_range && e >= kSlots)) {
    SetupError(h, "too many tab[2D]channel tables.\n");
    return -1;
  }
  ++counter;
  // Axes.
  int divs;
  double min, invd;
  // A two-dimensional struct with no x divisions is really one row along y, so for modes 0 and up
  // its y axis supplies the divisions, minimum and step.
  if (t2 && t2->xdivs == 0 && mode >= 0) {
    divs = t2->ydivs;
    min = t2->ymin;
    invd = t2->invdy;
  } else if (t2) {
    divs = t2->xdivs;
    min = t2->xmin;
    invd = t2->invdx;
  } else {
    divs = t1->xdivs;
    min = t1->xmin;
    invd = t1->invdx;
  }
  // The first table with a nonzero division count sets the solver's axis, and later ones must
  // equal it exactly in divisions, minimum and inverse step. This is what lets one row index serve
  // all columns of that axis. A table with zero divisions is accepted without comparison.
  auto match = [&](int* hdivs, double* hmin, double* hinv, const char* d, const char* mn, const char* iv, int tdivs,
                   double tmin, double tinv) {
    if (*hdivs == 0) {
      *hdivs = tdivs;
      *hmin = tmin;
      *hinv = tinv;
      return true;
    }
    if (tdivs == 0) return true;
    if (*hdivs != tdivs) {
      PrintTabError(h);
      std::printf("  hsolve %s=%d is != ip divs=%d.\n", d, *hdivs, tdivs);
      return false;
    }
    if (*hmin != tmin) {
      PrintTabError(h);
      std::printf("  hsolve %s=%f is != ip min=%f\n", mn, *hmin, tmin);
      return false;
    }
    if (*hinv != tinv) {
      PrintTabError(h);
      std::printf("  hsolve %s=%f is != ip invd=%f\n", iv, *hinv, tinv);
      return false;
    }
    return true;
  };
  // Modes up to 0 check the row axis against the solver's x axis, and negative modes check their
  // columns against the y axis as well. Positive modes have one axis, a concentration, which is
  // held against the solver's y axis.
  if (mode <= 0) {
    if (!match(&h->xdivs, &h->xmin, &h->invdx, "xdivs", "xmin", "invdx", divs, min, invd)) return -1;
    if (mode < 0) {
      if (!t2 || t2->ydivs <= 0) {
        SetupError(h, "tab2Dchannel ydivs must be larger than zero.\n");
        return -1;
      }
      if (!match(&h->ydivs, &h->ymin, &h->invdy, "ydivs", "ymin", "invdy", t2->ydivs, t2->ymin, t2->invdy))
        return -1;
    }
  } else {
    if (!match(&h->ydivs, &h->ymin, &h->invdy, "ydivs", "ymin", "invdy", divs, min, invd)) return -1;
  }
  // A true two-dimensional table takes one column per y point: with ydivs = 20 it needs 21, and
  // its A table another 21, so the pair adds 42 to ncols.
  const int cols = t2 && t2->xdivs > 0 ? t2->ydivs + 1 : 1;
  reg.ncols += cols;
  reg.identity[e] = id;
  reg.cols[e] = cols;
  reg.integ[e] = integ < 0 ? integ : 1;
  reg.source[e] = table;
  reg.kind[e] = kind;
  return e;
}

// The gate of a tabchannel or tab2Dchannel: 0 X, 1 Y, 2 Z.
struct Gate {
  const void* A;
  const void* B;
  float power;
  bool instant;
  int mode;
};

// Reads gate g from either channel class into one common form, so that registration and op
// emission see the same tables, power and mode.
Gate GateOf(Hsolve* h, int m, int g) {
  Element* e = h->children[m];
  Gate gate{};
  if (h->childtypes[m] == CH_TAB) {
    tab_channel_type* c = static_cast<tab_channel_type*>(e);
    const interpol_struct* A[] = {c->X_A, c->Y_A, c->Z_A};
    const interpol_struct* B[] = {c->X_B, c->Y_B, c->Z_B};
    const float P[] = {c->Xpower, c->Ypower, c->Zpower};
    gate.A = A[g];
    gate.B = B[g];
    gate.power = P[g];
    // The instant field is a bit mask: 1 for X, 2 for Y, 4 for Z.
    gate.instant = (c->instant & (1 << g)) != 0;
    gate.mode = 0;
    // A concentration-driven Z gate becomes mode 3 when childcode is negative, which makes Channel
    // emit a domain row, and mode 1 otherwise.
    if (g == 2 && c->Z_conc) gate.mode = h->childcode[m] < 0 ? 3 : 1;
  } else {
    tab2channel_type* c = static_cast<tab2channel_type*>(e);
    const interpol2d_struct* A[] = {c->X_A, c->Y_A, c->Z_A};
    const interpol2d_struct* B[] = {c->X_B, c->Y_B, c->Z_B};
    const float P[] = {c->Xpower, c->Ypower, c->Zpower};
    const short I[] = {c->Xindex, c->Yindex, c->Zindex};
    gate.A = A[g];
    gate.B = B[g];
    gate.power = P[g];
    gate.instant = (c->instant & (1 << g)) != 0;
    gate.mode = I[g];
  }
  return gate;
}

bool GateAllocated(Hsolve* h, int m, int g) {
  Element* e = h->children[m];
  if (h->childtypes[m] == CH_TAB) {
    tab_channel_type* c = static_cast<tab_channel_type*>(e);
    return (g == 0 ? c->X_alloced : g == 1 ? c->Y_alloced : c->Z_alloced) != 0;
  }
  tab2channel_type* c = static_cast<tab2channel_type*>(e);
  return (g == 0 ? c->X_alloced : g == 1 ? c->Y_alloced : c->Z_alloced) != 0;
}

// Validates one gate and registers its B table, then its A table in the slot behind it. The order
// matters, because the slot returned for B decides where A goes.
int check_chan(Hsolve* h, int m, int g) {
  static const char* kName[] = {"X", "Y", "Z"};
  const Gate gate = GateOf(h, m, g);
  // Written as a negated range test so that a NaN power is rejected as well.
  if (!(gate.power >= 1.0f && gate.power <= 6.0f)) {
    SetupError(h, "%spower of %s should be in range 1-6 for chanmode >= 2.\n", kName[g], Pathname(h->children[m]));
    return -1;
  }
  const int integ = gate.instant ? -1 : 0;
  const int kind = h->childtypes[m] == CH_TAB ? 1 : 2;
  const int e = check_tab(gate.B, h, -1, integ, kind, gate.mode);
  if (e < 0 || check_tab(gate.A, h, e + 1, integ, kind, gate.mode) < 0) {
    SetupError(h, "failed to set up %s table of %s.\n", kName[g], Pathname(h->children[m]));
    return -1;
  }
  return 0;
}

}  // namespace

SynKey SynKeyOf(Element* e, short type) {
  if (type == CH_SYNCHAN) {
    const Synchan_type* c = static_cast<const Synchan_type*>(e);
    return {c->xconst1, c->xconst2, c->yconst1, c->yconst2};
  }
  const channelC2_type* c = static_cast<const channelC2_type*>(e);
  return {c->xconst1, c->xconst2, c->yconst1, c->yconst2};
}

namespace {

// Finds or adds the synapse type of child m and returns its offset into stablist, not its number:
// the third type gives 8. Returns -1 when a sixteenth distinct type turns up.
int check_stab(Hsolve* h, int m) {
  Element* e = h->children[m];
  if (!e) return -1;
  const short type = h->childtypes[m];
  const SynKey k = SynKeyOf(e, type);
  for (int t = 0; t < reg.nstables; ++t) {
    const double* s = reg.stab + 4 * t;
    if (std::fabs(s[0] - k.xconst2) < 1e-10 && std::fabs(s[1] - k.yconst1) < 1e-10 &&
        std::fabs(s[2] - k.yconst2) < 1e-10 &&
        (std::fabs(s[3] - k.xconst1) < 1e-10 || std::fabs(s[3] - k.xconst1 / h->dt) < 1e-10))
      return 4 * t;
  }
  if (reg.nstables == kSynapseTypes) {
    SetupError(h, "too many synaptic channel types.\n");
    return -1;
  }
  double* s = reg.stab + 4 * reg.nstables;
  s[0] = k.xconst2;
  s[1] = k.yconst1;
  s[2] = k.yconst2;
  s[3] = type == CH_SYNCHAN ? k.xconst1 / h->dt : k.xconst1;
  return 4 * reg.nstables++;
}

// Value of a one- or two-dimensional source table at row r, y column q;
// rows beyond the table's own end repeat its last one.
double SourceValue(int kind, const void* t, int r, int q) {
  if (kind == 1) {
    const interpol_struct* a = static_cast<const interpol_struct*>(t);
    return a->table[std::min(r, a->xdivs)];
  }
  const interpol2d_struct* a = static_cast<const interpol2d_struct*>(t);
  // A table without x divisions has its values along y in row 0, so the row number r selects the y
  // point and q is ignored.
  if (a->xdivs == 0) return a->table[0][std::min(r, a->ydivs)];
  return a->table[std::min(r, a->xdivs)][std::min(q, a->ydivs)];
}

// The merged table. Its rows serve both axes, so there are as many as the
// longer axis needs, and one more that repeats the last, so that an
// interpolation at the top end never reads past the table.
int duplicate_tables(Hsolve* h) {
  h->tables = Zeroed<double*>(reg.ncols);
  h->tabcols = Zeroed<int>(reg.ncols);
  h->tabinteg = Zeroed<int>(reg.ncols);
  if (h->ntab > 0 && h->readflag >= 0) {
    h->ncols = reg.ncols;
    const int rows = std::max(h->xdivs, h->ydivs) + 1;
    // With xdivs = 3000 and no y axis, rows is 3001 and 3002 rows are allocated, the last being
    // the copy made at the end.
    h->tablist = Zeroed<double>((rows + 1) * h->ncols);
    h->xvals = Zeroed<double>(h->xdivs + 1);
    for (int r = 0; r <= h->xdivs; ++r) h->xvals[r] = r == 0 ? h->xmin : h->xvals[r - 1] + 1.0 / h->invdx;
    if (h->ydivs > 0) {
      h->yvals = Zeroed<double>(h->ydivs + 1);
      for (int r = 0; r <= h->ydivs; ++r) h->yvals[r] = r == 0 ? h->ymin : h->yvals[r - 1] + 1.0 / h->invdy;
    }
    const double dt = h->dt;
    int c = 0;
    auto fill = [&](int e, int cols) {
      reg.index[e] = c;
      h->tables[c] = const_cast<double*>(static_cast<const double*>(reg.identity[e]));
      h->tabcols[c] = cols;
      h->tabinteg[c] = reg.integ[e];
      for (int q = 0; q < cols; ++q)
        for (int r = 0; r < rows; ++r) {
          const double B = SourceValue(reg.kind[e], reg.source[e], r, q);
          const double A = SourceValue(reg.kind[e + 1], reg.source[e + 1], r, q);
          // Column q of the pair lies at c + 2q for B and c + 2q + 1 for A, so one gate lookup
          // reads two adjacent doubles.
          double* T = h->tablist + r * h->ncols + c + 2 * q;
          switch (reg.integ[e]) {
            case 1:
              // For y' = A - B y the trapezoidal rule gives y_new = (y (2 - T0) + T1) / T0. With
              // dt = 0.01, B = 100 and A = 50, T0 is 1.5 and T1 is 0.5; the steady state 0.5 then
              // maps to (0.25 + 0.5) / 1.5 = 0.5, as it should.
              T[0] = B * dt / 2 + 1;
              T[1] = A * dt;
              break;
            case -1:
              // An instantaneous gate is not integrated, so its values stay free of dt.
              T[0] = B;
              T[1] = A;
              break;
            default: {
              // A tabulated current: the reversal potential that makes
              // G (E - V) the tabulated current at the row's voltage.
              const double V = h->xvals[std::min(r, h->xdivs)];
              T[0] = B;
              // Here B is the conductance table and A the current table. With V = -0.07, B = 2 and
              // A = 0.1 the potential is -0.02, and 2 * (-0.02 + 0.07) returns the current 0.1.
              T[1] = (V * B + A) / B;
              break;
            }
          }
        }
      c += 2 * cols;
    };
    // Single-column pairs are laid out first and two-dimensional ones after them. A pair of the
    // other sort is passed over slot by slot, which relies on an A table having the same column
    // count as its B; otherwise A would be mistaken for a B.
    for (int pass = 1; pass <= 2; ++pass)
      for (int e = 0; e < kSlots; ++e) {
        if (!reg.identity[e]) continue;
        const bool one = reg.cols[e] == 1;
        if ((pass == 1) != one) continue;
        fill(e, reg.cols[e]);
        ++e;  // its A table
      }
    std::memcpy(h->tablist + rows * h->ncols, h->tablist + (rows - 1) * h->ncols, sizeof(double) * h->ncols);
  }
  // Synapse constants are copied whether or not the cell has any tables.
  if (reg.nstables > 0) {
    h->stablist = Zeroed<double>(4 * reg.nstables);
    std::memcpy(h->stablist, reg.stab, sizeof(double) * 4 * reg.nstables);
  }
  return 0;
}

// The registry slot of a gate's B table.
int ColumnOf(Hsolve* h, const void* B, int kind, int integ) {
  const void* id = kind == 2 ? Tab2Dptr(static_cast<const interpol2d_struct*>(B))
                             : static_cast<const void*>(B ? static_cast<const interpol_struct*>(B)->table : nullptr);
  for (int e = 0; e < kSlots; ++e)
    if (reg.identity[e] && reg.identity[e] == id && (integ < 0 ? reg.integ[e] == integ : reg.integ[e] == 1))
      return reg.index[e];
  std::printf("Error in %s: Bug #5 in h_hh_chip_init %ld.\n", h->name ? h->name : "",
              static_cast<long>(reinterpret_cast<intptr_t>(id)));
  return 0;
}

// Picks the lookup by the axes involved: voltage, one concentration, voltage with a concentration,
// or two concentrations. Channel has already limited the mode to -5 to 3, so the last return
// serves -4 and -5.
int GateOp(int mode) {
  if (mode == 0) return OP_GATE_V;
  if (mode >= 1 && mode <= 3) return OP_GATE_C;
  if (mode >= -3 && mode <= -1) return OP_GATE_VC;
  return OP_GATE_CC;
}

// Walks the compartments and their children to produce the op stream. It is run twice, first only
// counting so that the arrays can be sized, then writing. Both runs must advance M_ and j_
// identically, so any new op or chip has to be counted outside the counting_ tests. Most chips are
// merely reserved here; the class itself writes just the domain-row constant and the flux scale.
class Emitter {
 public:
  Emitter(Hsolve* h, bool counting) : h_(h), counting_(counting) {}
  int Run();
  // The reversal potential of child m (a nernst or ghk) is computed in the
  // stream of the channel that uses it, which the set-up placed right after
  // it; one that no solved channel uses cannot be stepped alone.
  bool FeedsNextChannel(int m, int end) const {
    if (m + 1 >= end) return false;
    const short t = h_->childtypes[m + 1];
    // The sign of childmsg is dropped: either sign may refer back to child m.
    return ((t >= CH_TAB && t <= CH_SYNCHAN) || t == CH_TABCURRENT_GBAR) && std::abs(h_->childmsg[m + 1]) == m;
  }
  int ReversalAlone(int m) {
    SetupError(h_,
               "%s reads a solved concentration but gives its potential to no solved channel, and the solver "
               "cannot step it alone: send it to a channel of the cell (EK, or PERMEABILITY for a ghk), or take "
               "it out of the cell.\n",
               Pathname(h_->children[m]));
    return -1;
  }
  int ops() const { return M_; }
  int chips() const { return j_; }

 private:
  void Op(int v) {
    if (!counting_) h_->ops[M_] = v;
    ++M_;
  }
  // Emits a change of concentration only when it differs from the current one, so consecutive
  // children on the same concentration share a single OP_SELECT.
  void Select(int c) {
    if (c == H_) return;
    Op(OP_SELECT);
    Op(c);
    H_ = c;
  }
  int Channel(int i, int m);
  int Synapse(int i, int m);
  int Flux(int m, int link);
  void Store(int m) {
    if (h_->storemode > 0) {
      // The store op is chosen by offset, so the ops for modes 1 and 2 must directly follow
      // OP_STORE in that order.
      Op(OP_STORE + h_->storemode);
      Op(h_->childnames ? h_->childnames[m] : 0);
    }
  }

  Hsolve* h_;
  bool counting_;
  int M_ = 0, j_ = 0, H_ = -1;
  // 1e30 means no known constant potential, which forces the next channel with a fixed Ek to emit
  // its own.
  double w_ = 1e30;      // the last Ek emitted, V
  int N_ = 0;            // first concentration row: 0 none, 1 first, 2 domain
  bool second_ = false;  // the second-concentration row was looked up
  bool c1_ = false, c2_ = false;  // a VOLT_C1_INDEX, VOLT_C2_INDEX gate in this compartment
};

// Adds the ops that pass a child's current on to a concentration. Zero means no target, a positive
// link passes it unscaled, and a negative one uses a chip for the factor in childdata.
int Emitter::Flux(int m, int link) {
  if (link == 0) return 0;
  Select(h_->childmsg[std::abs(link)]);
  if (link > 0) {
    Op(OP_FLUX);
  } else {
    Op(OP_FLUX_SCALED);
    if (!counting_) h_->chip[j_] = h_->childdata[m];
    ++j_;
  }
  return 0;
}

// Emits one channel in a fixed order: concentration rows its gates need, conductance, gates, end
// mark, flux, store. A channel with its own Ek and two voltage gates of powers 3 and 1 takes 1 + 3
// + 3 + 1 = 8 ops and 2 + 1 + 1 = 4 chips, before any flux or store.
int Emitter::Channel(int i, int m) {
  const short t = h_->childtypes[m];
  Element* e = h_->children[m];
  // The gates: modes, and the concentration rows they need.
  std::vector<Gate> gates;
  if (t == CH_TAB || t == CH_TAB2D) {
    for (int g = 0; g < 3; ++g)
      if (GateAllocated(h_, m, g)) gates.push_back(GateOf(h_, m, g));
  } else {
    const tab_current_type* c = static_cast<const tab_current_type*>(e);
    // The current table takes the A place and the conductance table the B place, matching how
    // h_hh_chip_init registers them.
    gates.push_back(Gate{c->I_tab, c->G_tab, 0.0f, false, c->Gindex});
  }
  for (const Gate& g : gates) {
    const int mode = g.mode;
    if (mode < -5 || mode > 3) {
      SetupError(h_, "cannot handle %s because it uses unknown index mode %d.\n", Pathname(e), mode);
      return -1;
    }
    if (mode == -1) c1_ = true;
    if (mode == -2) c2_ = true;
    if (c1_ && c2_) {
      // One concentration row is kept per compartment: these two would read
      // each other's.
      SetupError(h_, "cannot handle %s because it uses both a VOLT_C1_INDEX and a VOLT_C2_INDEX index mode.\n",
                 Pathname(e));
      return -1;
    }
    if (mode == 3 || mode == -3 || mode == -5) {
      // A domain mode requires childcode to be the negated number of the child just before this
      // one: for m = 5 it must be -4.
      if (h_->childcode[m] != 1 - m) {
        std::printf("Error in %s: Bug #4 in h_hh_chip_init %d.\n", h_->name ? h_->name : "", m);
        return -1;
      }
      if (N_ == 1) {
        SetupError(h_, "cannot handle %s because it combines DOMAIN_INDEX and C1_INDEX modes.\n", Pathname(e));
        return -1;
      }
      // The row lookup is emitted once per compartment; N_ remembers that it was done and of which
      // sort, so that a clash with the other sort is caught.
      if (N_ == 0) {
        Op(OP_DOMAIN_ROW);
        if (!counting_) h_->chip[j_] = h_->childdata[m];
        ++j_;
        N_ = 2;
      }
    }
    if (mode == 1 || mode == -1 || mode == -4) {
      if (N_ == 2) {
        SetupError(h_, "cannot handle %s because it combines DOMAIN_INDEX and C1_INDEX modes.\n", Pathname(e));
        return -1;
      }
      if (N_ == 0) {
        Op(OP_CROW);
        N_ = 1;
      }
    }
    if ((mode == 2 || mode == -2 || mode == -4) && !second_) {
      Op(OP_C2ROW);
      Op(h_->childcode[m] > 0 ? h_->childmsg[h_->childcode[m]] : 0);
      second_ = true;
    }
    // Mode -5 gets its first row from the domain lookup above, so the second one comes from
    // childpos rather than childcode.
    if (mode == -5) {
      Op(OP_C2ROW);
      Op(h_->childpos[m] > 0 ? h_->childmsg[h_->childpos[m]] : 0);
    }
    if ((mode == 1 || mode == 2 || mode == -1 || mode == -2 || mode == -4) && h_->childpos[m] == 0 &&
        h_->childcode[m] <= 0 && mode != 2 && mode != -2) {
      // A gate indexed by a concentration that nothing provides.
      SetupError(h_, "%s has a gate indexed by a concentration but no CONCEN message.\n", Pathname(e));
      return -1;
    }
  }
  // The conductance op.
  const int c = h_->childmsg[m];
  const float Ek = static_cast<const hines_layout::Channel*>(e)->Ek;
  if (c != 0 && std::abs(c) == m - 1 && h_->childtypes[m - 1] != CH_TABCURRENT_GBAR) {
    // The nernst or ghk just emitted holds this channel's Gbar.
  } else if (c > 0) {
    Op(OP_GBAR);
    ++j_;
    w_ = 1e30;
  } else if (c < 0) {
    Op(OP_GBAR_AG);
    ++j_;
    w_ = 1e30;
  } else if (t == CH_TABCURRENT_GBAR) {
    Op(OP_AG_TABLE);
    // A potential equal to the last one emitted is not repeated. Channels with Ek of -0.09, -0.09
    // and 0.05 take 2 + 1 + 2 = 5 chips instead of 6.
    w_ = 1e30;
  } else if (std::fabs(static_cast<float>(Ek - w_)) < 1e-10) {
    Op(OP_GBAR);
    ++j_;
  } else if (t == CH_TABCURRENT) {
    // The table provides this channel's reversal potential, so only Gbar is reserved, and w_ is
    // cleared because the constant held before no longer applies.
    Op(OP_GBAR);
    ++j_;
    w_ = 1e30;
  } else {
    Op(OP_EK_GBAR);
    j_ += 2;
    w_ = Ek;
  }
  if (!counting_) {
    // The recorded positions lie just past the conductance op and its chips, at the first gate.
    h_->childops[m] = M_;
    h_->childchips[m] = j_;
    h_check_msgs(h_, e, t == CH_TAB || t == CH_TAB2D ? OP_GBAR : kCheckTabCurrent, t, i, M_, j_);
  }
  const int kind = t == CH_TAB ? 1 : 2;
  for (const Gate& g : gates) {
    Op(GateOp(g.mode));
    const int integ = t == CH_TAB || t == CH_TAB2D ? (g.instant ? -1 : 0) : -2;
    // Columns are not assigned until duplicate_tables has run, so the counting run puts 0 here.
    Op(counting_ ? 0 : ColumnOf(h_, g.B, kind, integ));
    // The small addition keeps a power such as 2.9999998 from being cut to 2. The sign then tells
    // the two sorts of gate apart: 3 for an integrated gate, -3 for an instantaneous one.
    const int p = static_cast<int>(g.power + 1e-6f);
    Op(t == CH_TAB || t == CH_TAB2D ? (g.instant ? -p : p) : 0);
    // Each gate has one chip for its state; a tabulated current has none.
    if (t == CH_TAB || t == CH_TAB2D) ++j_;
  }
  if (t == CH_TAB || t == CH_TAB2D) Op(OP_CHANNEL_END);
  if (t != CH_TABCURRENT_GBAR) Flux(m, h_->childlink[m]);
  Store(m);
  return 0;
}

// Emits a synaptic channel together with the Mg block that may follow it. The conductance op is
// chosen as in Channel, without the table cases.
int Emitter::Synapse(int i, int m) {
  const short t = h_->childtypes[m];
  Element* e = h_->children[m];
  const int c = h_->childmsg[m];
  const float Ek = static_cast<const hines_layout::Channel*>(e)->Ek;
  if (c != 0 && std::abs(c) == m - 1 && h_->childtypes[m - 1] != CH_TABCURRENT_GBAR) {
  } else if (c > 0) {
    Op(OP_GBAR);
    ++j_;
    w_ = 1e30;
  } else if (c < 0) {
    Op(OP_GBAR_AG);
    ++j_;
    w_ = 1e30;
  } else if (std::fabs(static_cast<float>(Ek - w_)) < 1e-10) {
    Op(OP_GBAR);
    ++j_;
  } else {
    Op(OP_EK_GBAR);
    j_ += 2;
    w_ = Ek;
  }
  if (!counting_) {
    h_->childops[m] = M_;
    h_->childchips[m] = j_;
  }
  float frequency = 0.0f;
  if (t == CH_C3) frequency = static_cast<const channelC3_type*>(e)->frequency;
  if (t == CH_SYNCHAN) frequency = static_cast<const Synchan_type*>(e)->frequency;
  // Random activation takes an extra chip and is chosen only for a frequency above 1e-6; a CH_C2
  // gets the plain op regardless.
  if (t == CH_C2 || frequency <= 1e-6f) {
    Op(OP_SYNAPSE);
  } else {
    Op(OP_SYNAPSE_RANDOM);
    ++j_;
  }
  const int first_operand = M_;
  // For a synapse childpos holds the offset into stablist that h_hh_chip_init stored there.
  Op(h_->childpos[m]);
  Op(-1);
  Op(m);
  // Unlike the other calls, this one passes the index of the first operand, and j_ still points at
  // the first of the synapse's two state chips.
  if (!counting_) h_check_msgs(h_, e, OP_SYNAPSE, t, i, first_operand, j_);
  j_ += 2;
  int link = h_->childlink[m];
  if (m + 1 <= h_->nchildren && h_->childtypes[m + 1] == CH_MGBLOCK) {
    if (!counting_) {
      h_->childops[m + 1] = M_;
      h_->childchips[m + 1] = j_;
      h_check_msgs(h_, h_->children[m + 1], OP_MGBLOCK, CH_MGBLOCK, i, M_, j_);
    }
    Op(OP_MGBLOCK);
    j_ += 3;
    // The Mg block's own flux target, if it has one, replaces that of the synapse, since the
    // current is passed on once, after the block.
    if (h_->childlink[m + 1] != 0) link = h_->childlink[m + 1];
  }
  Flux(m, link);
  Store(m);
  return 0;
}

int Emitter::Run() {
  for (int i = 0; i < h_->ncompts; ++i) {
    if (!counting_) {
      h_->compops[i] = M_;
      h_->compchips[i] = j_;
      Element* compt = h_->compts[h_->elmnum[i]];
      h_check_msgs(h_, compt, OP_COMPT, 1, i, M_, j_);
      if (h_has_output(compt)) h_store_out(h_, 1, i, 0);
    }
    Op(i == 0 ? OP_FIRST_COMPT : OP_COMPT);
    // Each compartment has two chips in front of its children and two behind, so one without
    // children still uses four.
    j_ += 2;
    if (h_->piCompFlags && h_->piCompFlags[i]) Op(OP_VROW);
    // Row lookups are per compartment and start afresh. H_ and w_ are deliberately left alone: the
    // stream is walked in order, so the last selection and potential carry over into the next
    // compartment.
    N_ = 0;
    second_ = c1_ = c2_ = false;
    const int first = h_->nchildren > 0 ? h_->childstart[i] : 0;
    const int end = h_->nchildren > 0 ? h_->childstart[i + 1] : 0;
    // Children of compartment i are the half-open range from childstart[i] to childstart[i + 1].
    for (int m = first; m < end; ++m) {
      const short t = h_->childtypes[m];
      if (!counting_ && h_has_output(h_->children[m])) h_store_out(h_, t, i, m);
      const bool channel = t == CH_TAB || t == CH_TAB2D || t == CH_TABCURRENT || t == CH_TABCURRENT_GBAR;
      // The concentration must be selected before Channel emits its row lookups, which come ahead
      // of every other op of the channel.
      if (channel && h_->childpos[m] != 0) Select(h_->childmsg[std::abs(h_->childpos[m])]);
      if (t == CH_EMMPUMP || t == CH_NERNST || t == CH_GHK) Select(h_->childmsg[m]);
      const bool synapse = t == CH_C2 || t == CH_C3 || t == CH_SYNCHAN;
      // Channels and synapses record their own positions after the conductance op; the remaining
      // types record the position of their op itself.
      if (!channel && !synapse && !counting_) {
        h_->childops[m] = M_;
        h_->childchips[m] = j_;
      }
      switch (t) {
        case CH_SPIKEGEN:
          if (!counting_) h_check_msgs(h_, h_->children[m], OP_SPIKEGEN, t, i, M_, j_);
          Op(OP_SPIKEGEN);
          Op(0);
          Op(0);
          j_ += 1;
          break;
        case CH_EMMPUMP:
          if (!counting_) h_check_msgs(h_, h_->children[m], OP_MMPUMP, t, i, M_, j_);
          Op(OP_EMMPUMP);
          // A pump is stored only in the mode for currents; storemode 2 adds no op for it.
          if (h_->storemode == 1) {
            Op(OP_STORE_CURRENT);
            Op(h_->childnames ? h_->childnames[m] : 0);
          }
          j_ += 3;
          break;
        case CH_NERNST:
          // Tested in the counting run, so a misplaced nernst or ghk fails before the op and chip
          // arrays are allocated.
          if (counting_ && !FeedsNextChannel(m, end)) return ReversalAlone(m);
          if (!counting_) h_check_msgs(h_, h_->children[m], OP_NERNST, t, i, M_, j_);
          Op(OP_NERNST);
          j_ += 2;
          // The potential is now computed at run time, so a following channel may not reuse the
          // last constant one.
          w_ = 1e30;
          break;
        case CH_GHK:
          if (counting_ && !FeedsNextChannel(m, end)) return ReversalAlone(m);
          if (!counting_) h_check_msgs(h_, h_->children[m], OP_GHK, t, i, M_, j_);
          Op(OP_GHK);
          j_ += 3;
          w_ = 1e30;
          break;
        case CH_TAB: case CH_TAB2D: case CH_TABCURRENT: case CH_TABCURRENT_GBAR:
          if (Channel(i, m) != 0) return -1;
          break;
        case CH_C2: case CH_C3: case CH_SYNCHAN:
          if (Synapse(i, m) != 0) return -1;
          // The Mg block was emitted with its synapse and must not be visited again.
          if (m + 1 < end && h_->childtypes[m + 1] == CH_MGBLOCK) ++m;
          break;
        default:
          break;
      }
    }
    j_ += 2;
  }
  Op(OP_END);
  return 0;
}

}  // namespace

// Builds the stream in dependent steps: register tables and synapse types, count, allocate, merge
// the tables, then emit. Returns 0 on success and -1 after a reported error.
int h_hh_chip_init(Hsolve* h) {
  // Taken before storemode can be cleared, so that the chanmode warning still appears after the
  // no_elminfo one.
  const bool stored = h->storemode != 0;
  if (h->storemode && h->no_elminfo) {
    SetupWarning(h, "no_elminfo should be false if storemode is on.\n");
    h->storemode = 0;
  }
  if (stored && h->chanmode < 4) {
    SetupWarning(h, "chanmode should be 4 if storemode is on.\n");
    h->storemode = 0;
  }
  if (h->storemode < 0 || h->storemode > 2) {
    // Only currents (1) and conductances (2) can be stored.
    SetupError(h, "storemode should be 0, 1 or 2.\n");
    return -1;
  }
  ResetRegistry();
  h->ntab = 0;
  h->sntab = 0;
  // Tables and synapse types.
  for (int m = 1; m <= h->nchildren; ++m) {
    const short t = h->childtypes[m];
    if (t == CH_TAB || t == CH_TAB2D) {
      for (int g = 0; g < 3; ++g)
        if (GateAllocated(h, m, g) && check_chan(h, m, g) != 0) return -1;
    } else if (t == CH_TABCURRENT || t == CH_TABCURRENT_GBAR) {
      const tab_current_type* c = static_cast<const tab_current_type*>(h->children[m]);
      if (c->alloced) {
        const int e = check_tab(c->G_tab, h, -1, -2, 2, c->Gindex);
        if (e < 0 || check_tab(c->I_tab, h, e + 1, -2, 2, c->Gindex) < 0) return -1;
      }
    } else if (t == CH_C2 || t == CH_C3 || t == CH_SYNCHAN) {
      const int s = check_stab(h, m);
      if (s < 0) return -1;
      h->childpos[m] = s;
    }
  }
  Emitter count(h, true);
  if (count.Run() != 0) return -1;
  // With four voltage tables nvtables is 44, and 44 + 0 - 40 gives 4. This must be set before
  // duplicate_tables, which does nothing to the merged table when ntab is 0.
  h->ntab = reg.nvtables + reg.nctables - 40;
  h->sntab = reg.nstables;
  h->nops = count.ops();
  h->nchips = count.chips();
  if (h->ntab == 0) {
    h->invdx = h->xmin = h->invdy = h->ymin = 0;
  }
  duplicate_tables(h);
  h->chip = Zeroed<double>(h->nchips);
  h->ops = Zeroed<int>(h->nops);
  if (h->storemode && !h->no_elminfo) h->itotal = Zeroed<double>(h->nelm_names);
  h->compchips = Zeroed<int>(h->ncompts);
  h->compops = Zeroed<int>(h->ncompts);
  if (h->nchildren > 0) {
    h->childops = Zeroed<int>(h->nchildren + 1);
    h->childchips = Zeroed<int>(h->nchildren + 1);
  }
  Emitter emit(h, false);
  if (emit.Run() != 0) return -1;
  // Both runs consult these flags to decide on OP_VROW, so they can be released only now.
  std::free(h->piCompFlags);
  h->piCompFlags = nullptr;
  h->nchips = emit.chips();
  // The concentrations the channels read and feed; the concentration
  // solver computes them.
  if (h->nconcs > 0) {
    // Arrays that already exist are kept with their contents.
    if (!h->conc) h->conc = Zeroed<double>(h->nconcs);
    if (!h->flux) h->flux = Zeroed<double>(h->nconcs);
    if (!h->codiag) h->codiag = Zeroed<double>(h->nconcs);
  }
  return 0;
}
