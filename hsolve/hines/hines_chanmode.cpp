// The element-based channel modes: the channels stay elements and the solver
// reads their Gk and Ek each step (chanmode 0); in chanmode 1 it also
// advances the gates of the cell's tabulated channels itself. Each step
// assembles the voltage system, the elimination solves it, and the new
// potentials go back into the compartments: at once into those that
// something reads during the run, into the others when a command or the
// end of the run comes (the solver keeps them meanwhile).
//
// Backward Euler for one compartment of capacitance Cm with a constant
// diagonal part D0 (leak and axial terms, from the elimination compiler):
//   (D0 + k G) V' - axial terms = V + k (inject + Em/Rm + sum Gk Ek),
// k = dt/Cm, G = sum Gk. Crank-Nicolson solves the same system for the
// half step with dt/2 and takes V' = 2 x - V.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hsolve/hines/hines.h"
#include "hsolve/hines/hines_layout.h"
#include "hsolve/hines/hines_plain.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "kernel/step_threads.h"
#include "shell/errors.h"

using hines_layout::Channel;
using hines_layout::Compartment;
using hines_layout::SymCompartment;
using hines_layout::TableValue;

namespace {

Compartment* CompartmentAt(const Hsolve* h, int i) { return static_cast<Compartment*>(h->compts[h->elmnum[i]]); }

// How many solver positions ahead a step asks for the compartment records
// it is going to read and write: the records of a large cell do not fit in
// the caches, and a step would otherwise wait for each in turn.
constexpr int kPrefetchAhead = 16;
// Cells of fewer compartments keep their records in the caches from step
// to step and are not asked for.
constexpr int kPrefetchFrom = 8192;

// Asks for the cache lines of the fields a step reads and writes of the
// compartment at solver position i (Vm to inject may span two lines).
inline void PrefetchCompartment(Element* const* compts, const int* elmnum, int i) {
  const Compartment* c = static_cast<const Compartment*>(compts[elmnum[i]]);
  __builtin_prefetch(&c->Vm, 1);
  __builtin_prefetch(&c->inject, 1);
}

// A sender whose potential and Ra can be read in place.
inline bool HasRecordSize(const Element* e, int size) {
  return e && e->object && e->object->size >= size;
}

// Channels whose conductance sits elsewhere than in the shared layout.
bool ForeignLayout(const char* type) {
  return std::strcmp(type, "channelC") == 0 || std::strcmp(type, "Napores") == 0 ||
         std::strcmp(type, "Kpores") == 0;
}

// The channel lists of all compartments lie in one block of records, in
// compartment order, so that a step walks them forwards (and a list of its
// own would cost a block with its header per compartment): the first
// compartment's list with any channels is the block (FreeLists).
template <class Record>
void FreeLists(Record** lists, int n) {
  for (int i = 0; i < n && lists; ++i)
    if (lists[i]) {
      std::free(lists[i]);
      break;
    }
}

// The message walk of a compartment with INJECT or EREST messages or with
// computeIm set: its axial and injected current Im, its inject and its Em.
void WalkMessages(Compartment* c, bool sym) {
  const int size = sym ? static_cast<int>(sizeof(SymCompartment)) : static_cast<int>(sizeof(Compartment));
  double a = 0.0, J = 0.0;
  int ninject = 0;
  const double vm = c->Vm;
  Msg* m = c->msgin;
  for (unsigned int left = c->nmsgin; left && m; --left, m = m->next_in) {
    switch (m->type) {
      case M_TAIL: {
        Compartment* s = static_cast<Compartment*>(m->src);
        if (!HasRecordSize(s, size)) break;
        double r = sym ? s->Ra * static_cast<SymCompartment*>(c)->coeff : s->Ra;
        a += (s->Vm - vm) / r;
        break;
      }
      case M_HEAD: {
        Compartment* s = static_cast<Compartment*>(m->src);
        if (!HasRecordSize(s, size)) break;
        double r = sym ? s->Ra * static_cast<SymCompartment*>(c)->coeff2 : c->Ra;
        a += (s->Vm - vm) / r;
        break;
      }
      case M_CROSS: {
        Compartment* s = static_cast<Compartment*>(m->src);
        if (!sym || !HasRecordSize(s, size)) break;
        a += (s->Vm - vm) / (s->Ra * static_cast<SymCompartment*>(c)->coeff2);
        break;
      }
      case M_INJECT:
        if (HasSlots(m, 1)) {
          double v = SlotValue(m, 0);
          J += v;
          a += v;
          ++ninject;
        }
        break;
      case M_EREST:
        if (HasSlots(m, 1)) c->Em = static_cast<float>(SlotValue(m, 0));
        break;
      default:
        break;
    }
  }
  if (ninject > 0) c->inject = static_cast<float>(J);
  c->Im = static_cast<float>(a);
}

// The solvers whose step arrays hold their cells' state: given back before
// every command and at the end of every run.
std::vector<Hsolve*>& TakenSolvers() {
  static std::vector<Hsolve*> taken;
  return taken;
}

void DropTaken(Hsolve* h) {
  std::vector<Hsolve*>& t = TakenSolvers();
  t.erase(std::remove(t.begin(), t.end(), h), t.end());
}

// The leak current Em/Rm (A) of a compartment and what is injected into it.
inline double Source(const Compartment* c) {
  return static_cast<double>(c->inject) + c->Em * (1.0 / static_cast<double>(c->Rm));
}

// Which positions the step treats one by one (channels to sum, messages to
// walk in the record) and which it writes back every step: a compartment
// whose messages the step walks (its neighbours' Vm are read there too), and
// one that sends a message to anything but the solver, the compartments of
// the cell that the step does not walk and the tabchannels that chanmode 1
// computes from the solver's own potentials (an element channel's VOLTAGE,
// an output, a plot, another cell), or the CONCEN message of a computed
// tabchannel (the step reads it).
void FindExports(Hsolve* h, HinesStep* st) {
  using namespace hines_plain;
  const int n = h->ncompts;
  std::vector<const Element*> quiet;  // elements that read no message during the step
  std::vector<const Msg*> concen;     // but for these
  for (int c = 0; c < n; ++c)
    if (!h->msgcompts[c]) quiet.push_back(h->compts[c]);
  for (int i = 0; h->chanmode == 1 && h->hh && i < n; ++i)
    for (const Tcinfo* t = h->hh[i]; t; t = t->next) {
      quiet.push_back(t->chan);
      if (t->concmsg) concen.push_back(t->concmsg);
    }
  std::sort(quiet.begin(), quiet.end());
  std::sort(concen.begin(), concen.end());
  int exported = 0;
  st->nspecial = 0;
  st->nwalked = 0;
  for (int i = 0; i < n; ++i) {
    const int e = h->elmnum[i];
    Compartment* c = static_cast<Compartment*>(h->compts[e]);
    bool read = h->msgcompts[e] != 0;
    for (Msg* m : MsgsOut(c)) {
      if (read) break;
      read = (m->dst != h && !std::binary_search(quiet.begin(), quiet.end(), m->dst)) ||
             std::binary_search(concen.begin(), concen.end(), m);
    }
    unsigned char& fl = st->flags[i];
    fl = 0;
    if (read) {
      fl |= kExported;
      ++exported;
    }
    if (h->msgcompts[e] || (h->chan && h->chan[i]) || (h->chanmode == 1 && h->hh && h->hh[i])) {
      fl |= kSpecial;
      ++st->nspecial;
      if (h->msgcompts[e]) ++st->nwalked;
    }
  }
  st->all_exported = exported == n;
  st->nexported = exported;
  st->exports_known = true;
  // Rows may have changed kind: the next elimination compares every one.
  st->moving = true;
}

// Takes the compartments' Vm, inject and Em into the step arrays, as they
// are after the last command.
HinesStep* TakeRecords(Hsolve* h) {
  if (!h->stepdata) h_step_init(h);
  HinesStep* st = h->stepdata;
  if (st->taken) return st;
  if (!st->exports_known) FindExports(h, st);
  const int n = h->ncompts;
  st->source.resize(static_cast<size_t>(n));
  const int ahead = n >= kPrefetchFrom ? n - kPrefetchAhead : 0;
  for (int i = 0; i < n; ++i) {
    if (i < ahead) PrefetchCompartment(h->compts, h->elmnum, i + kPrefetchAhead);
    const Compartment* c = CompartmentAt(h, i);
    h->vm[i] = c->Vm;
    st->source[i] = Source(c);
  }
  st->taken = true;
  TakenSolvers().push_back(h);
  return st;
}

}  // namespace

int h_hh_init(Hsolve* h) {
  const int n = h->ncompts;
  const bool mode1 = h->chanmode == 1;
  h->chan = static_cast<Cinfo**>(std::calloc(static_cast<size_t>(n), sizeof(Cinfo*)));
  if (mode1) h->hh = static_cast<Tcinfo**>(std::calloc(static_cast<size_t>(n), sizeof(Tcinfo*)));
  if (!h->chan || (mode1 && !h->hh)) {
    SetupError(h, "no memory for the channel lists.\n");
    return -1;
  }
  // What the solver does with a channel message's source: 1 reads its Gk
  // and Ek, 2 computes its gates (chanmode 1), 0 cannot handle it.
  auto kind = [mode1](Element* s) {
    const char* type = BaseName(s);
    if (mode1 && std::strcmp(type, "tabchannel") == 0 &&
        HasRecordSize(s, static_cast<int>(sizeof(tab_channel_type))))
      return 2;
    if (ForeignLayout(type) || !HasRecordSize(s, static_cast<int>(sizeof(Channel)))) return 0;
    return 1;
  };
  std::vector<int> nlisted(static_cast<size_t>(n), 0), ntabs(static_cast<size_t>(n), 0);
  size_t listed = 0, tabs = 0;
  for (int i = 0; i < n; ++i) {
    for (Msg* m : MsgsIn(CompartmentAt(h, i))) {
      if (m->type != M_CHANNEL) continue;
      switch (kind(m->src)) {
        case 1: ++nlisted[i]; break;
        case 2: ++ntabs[i]; break;
        default:
          SetupWarning(h, "cannot handle '%s' element '%s'. Ignoring it.\n", BaseName(m->src), Pathname(m->src));
          break;
      }
    }
    listed += static_cast<size_t>(nlisted[i]);
    tabs += static_cast<size_t>(ntabs[i]);
  }
  Cinfo* cblock = listed ? static_cast<Cinfo*>(std::calloc(listed, sizeof(Cinfo))) : nullptr;
  Tcinfo* tblock = tabs ? static_cast<Tcinfo*>(std::calloc(tabs, sizeof(Tcinfo))) : nullptr;
  if ((listed && !cblock) || (tabs && !tblock)) {
    std::free(cblock);
    std::free(tblock);
    SetupError(h, "no memory for the channel lists.\n");
    return -1;
  }
  // Each list holds its channels in the reverse of the message order.
  for (int i = 0; i < n; ++i) {
    Cinfo* c = cblock + nlisted[i];
    Tcinfo* t = tblock ? tblock + ntabs[i] : nullptr;
    for (Msg* m : MsgsIn(CompartmentAt(h, i))) {
      if (m->type != M_CHANNEL) continue;
      const int k = kind(m->src);
      if (k == 1) {
        (--c)->chan = m->src;
        c->next = c + 1 < cblock + nlisted[i] ? c + 1 : nullptr;
      } else if (k == 2) {
        (--t)->chan = m->src;
        t->next = t + 1 < tblock + ntabs[i] ? t + 1 : nullptr;
      }
    }
    if (nlisted[i]) h->chan[i] = cblock;
    cblock += nlisted[i];
    if (!mode1) continue;
    if (ntabs[i]) h->hh[i] = tblock;
    if (tblock) tblock += ntabs[i];
  }
  for (int i = 0; mode1 && i < n; ++i)
    for (Tcinfo* t = h->hh[i]; t; t = t->next) {
      HsolveBlock(t->chan);
      if (h_nernst_init(h, t->chan, t) != 0) return -1;
    }
  return 0;
}

int h_nernst_init(Hsolve* h, Element* tabchannel, Tcinfo* info) {
  info->nernst = nullptr;
  info->concmsg = nullptr;
  Element* nernst = nullptr;
  Msg* concmsg = nullptr;
  for (Msg* m : MsgsIn(tabchannel)) {
    if (m->type == TAB_EK) {
      if (std::strcmp(BaseName(m->src), "nernst") != 0 ||
          !HasRecordSize(m->src, static_cast<int>(sizeof(nernst_type)))) {
        SetupError(h, "EK message from unsupported object for %s\n", Pathname(tabchannel));
        return -1;
      }
      if (nernst && nernst != m->src) {
        SetupError(h, "more than one nernst element for %s \n", Pathname(tabchannel));
        return -1;
      }
      nernst = m->src;
    } else if (m->type == TAB_CONCEN) {
      if (concmsg) {
        SetupError(h, "more than one CONCEN msg for %s\n", Pathname(tabchannel));
        return -1;
      }
      concmsg = m;
    }
  }
  // A gate that reads a concentration needs one to read.
  const tab_channel_type* c = static_cast<const tab_channel_type*>(tabchannel);
  if (c->Z_conc && c->Zpower != 0.0f && !concmsg) {
    SetupError(h, "%s has a Z gate that depends on a concentration but no CONCEN message.\n", Pathname(tabchannel));
    return -1;
  }
  info->nernst = nernst;
  info->concmsg = concmsg;
  return 0;
}

void h_hh_free(Hsolve* h) {
  for (int i = 0; i < h->ncompts && h->hh; ++i)
    for (Tcinfo* t = h->hh[i]; t; t = t->next) HsolveEnable(t->chan);
  FreeLists(h->hh, h->ncompts);
  FreeLists(h->chan, h->ncompts);
  std::free(h->hh);
  std::free(h->chan);
  h->hh = nullptr;
  h->chan = nullptr;
}

int do_hreset(Hsolve* h) {
  h_give_back(h);
  h->dt = clock_value[h->flags & ELEMENT_CLOCK_MASK];
  Action* reset = GetAction("RESET");
  for (int i = 0; i < h->ncompts; ++i) {
    Compartment* c = CompartmentAt(h, i);
    c->Vm = c->initVm;
    if (h->chanmode == 1 && h->hh)
      for (Tcinfo* t = h->hh[i]; t; t = t->next) CallElement(t->chan, reset);
    for (Cinfo* ci = h->chan ? h->chan[i] : nullptr; ci; ci = ci->next) CallElement(ci->chan, reset);
  }
  return 0;
}

namespace {

// A gate's state raised to its power (a single-precision field): the
// small whole powers by multiplication, found by the bits of the power (a
// power equal to one of them has only that pattern), so that the usual
// ones cost a compare or two and no call.
[[gnu::always_inline]] inline double GatePower(double x, float q) {
  std::uint32_t bits;
  std::memcpy(&bits, &q, sizeof bits);
  switch (bits) {
    case 0x3f800000u: return x;                          // 1
    case 0x40000000u: return x * x;                      // 2
    case 0x40400000u: return (x * x) * x;                // 3
    case 0x40800000u: return (x * x) * (x * x);          // 4
    case 0x40a00000u: return (x * (x * x)) * (x * x);    // 5
    default: break;
  }
  if (std::fabs(q) < 1e-10f) return 1.0;
  return std::pow(x, static_cast<double>(q));
}

// One gate over the step dt by the trapezoidal rule, or at its steady
// state A/B when instantaneous (A: alpha, B: alpha + beta, 1/s).
inline double Gate(double state, double A, double B, bool instant, double dt) {
  if (instant) return A / B;
  const double H = 1.0 + B * dt / 2.0;
  return (state * (2.0 - H) + A * dt) / H;
}

// The concentration that the channel's CONCEN message carries now, false
// when that message is gone. The message is looked for among the channel's
// present messages, so that a deleted one is never read.
bool Concentration(tab_channel_type* c, const Tcinfo* t, double* value) {
  for (Msg* m : MsgsIn(c))
    if (m == t->concmsg && HasSlots(m, 1)) {
      *value = SlotValue(m, 0);
      return true;
    }
  return false;
}

// The reversal potential of the channel's nernst element, found through a
// present EK message from it.
bool NernstE(tab_channel_type* c, const Tcinfo* t, float* E) {
  for (Msg* m : MsgsIn(c))
    if (m->type == TAB_EK && m->src == t->nernst) {
      *E = static_cast<const nernst_type*>(m->src)->E;
      return true;
    }
  return false;
}

}  // namespace

void do_hh_update(Hsolve* h) {
  if (!h->hh) return;
  TakeRecords(h);
  const double* v = h->vm;
  const double dt = h->dt;  // the full step, also under Crank-Nicolson
  for (int i = 0; i < h->ncompts; ++i) {
    Tcinfo* t = h->hh[i];
    if (!t) continue;
    const double V = v[i];
    for (; t; t = t->next) {
      tab_channel_type* c = static_cast<tab_channel_type*>(t->chan);
      double g = c->Gbar;
      if (c->Xpower > 1e-6f) {
        c->X = Gate(c->X, TableValue(c->X_A, V), TableValue(c->X_B, V), c->instant & hines_layout::INSTANT_X, dt);
        g *= GatePower(c->X, c->Xpower);
      }
      if (c->Ypower > 1e-6f) {
        c->Y = Gate(c->Y, TableValue(c->Y_A, V), TableValue(c->Y_B, V), c->instant & hines_layout::INSTANT_Y, dt);
        g *= GatePower(c->Y, c->Ypower);
      }
      if (c->Zpower != 0.0f) {  // a NaN power too
        double A, B;
        bool have = true;
        if (c->Z_conc) {
          double conc = 0.0;
          have = Concentration(c, t, &conc);
          if (c->Zpower > 1e-6f) {
            A = TableValue(c->Z_A, conc);
            B = TableValue(c->Z_B, conc);
          } else {
            A = TableValue(c->Z_A, V) * conc;
            B = TableValue(c->Z_B, V);
          }
        } else {
          A = TableValue(c->Z_A, V);
          B = TableValue(c->Z_B, V);
        }
        // Without its concentration (the message was deleted) the gate holds.
        if (have) c->Z = Gate(c->Z, A, B, c->instant & hines_layout::INSTANT_Z, dt);
        g *= GatePower(c->Z, std::fabs(c->Zpower));
      }
      if (t->nernst) NernstE(c, t, &c->Ek);
      if (g == 0.0) {
        c->Gk = 0.0;
        c->Ik = 0.0;
      } else {
        c->Gk = g;
        c->Ik = (c->Ek - V) * g;
      }
    }
  }
}

void h_give_back(Hsolve* h) {
  HinesStep* st = h->stepdata;
  if (!st || !st->taken) return;
  if (st->held) {
    const int n = h->vm ? h->ncompts : 0;
    const int ahead = n >= kPrefetchFrom ? n - kPrefetchAhead : 0;
    for (int i = 0; i < n; ++i) {
      if (i < ahead) PrefetchCompartment(h->compts, h->elmnum, i + kPrefetchAhead);
      CompartmentAt(h, i)->Vm = h->vm[i];
    }
  }
  st->held = false;
  st->taken = false;
  DropTaken(h);
}

void h_give_back_all() {
  std::vector<Hsolve*>& t = TakenSolvers();
  while (!t.empty()) {
    Hsolve* h = t.back();
    h_give_back(h);
    DropTaken(h);
  }
}

void h_exports_changed(Hsolve* h) {
  if (h->stepdata) h->stepdata->exports_known = false;
}

namespace {

// The assembly of the rows of chanmode 0 and 1 and the write-back of their
// solutions, for hines_plain::Solve (and, row by row, for do_hcalc and
// do_compt_update).
class StepRows {
 public:
  StepRows(Hsolve* h, HinesStep* st)
      : h_(h), res_(h->results), diagonals_(h->diagonals), k_(st->k.data()), v_(h->vm),
        source_(st->source.data()), flags_(st->flags.data()), msgcompts_(h->msgcompts), elmnum_(h->elmnum),
        compts_(h->compts), chan_(h->chan), hh_(h->chanmode == 1 ? h->hh : nullptr), sym_(h->symflag != 0),
        crank_(h->object && h->object->method == HINES_CRANK_NICOLSON),
        ahead_(h->ncompts >= kPrefetchFrom ? h->ncompts - kPrefetchAhead : 0), nspecial_(st->nspecial),
        nwalked_(st->nwalked) {}

  static constexpr bool kRowByRow = true;
  // A row without channels or walked messages has its constant diagonal.
  bool FixedRest() const { return true; }

  // Right-hand side and diagonal of every row into results.
  void Rows() {
    const int n = h_->ncompts;
    for (int i = 0; i < n; ++i) {
      res_[2 * i] = v_[i] + k_[i] * source_[i];
      res_[2 * i + 1] = diagonals_[i];
    }
    for (int i = 0; i < n && nspecial_ > 0; ++i)
      if (flags_[i] & hines_plain::kSpecial) Row(i);
  }

  // Right-hand side and diagonal of row i into results: a compartment
  // without channels or walked messages with inject and Em as the last
  // command left them.
  [[gnu::always_inline]] void Row(int i) {
    Ahead(i);
    RowOf(i);
  }

  [[gnu::always_inline]] void RowOf(int i) {
    const double k = k_[i];
    if (!(flags_[i] & hines_plain::kSpecial)) {
      res_[2 * i] = v_[i] + k * source_[i];
      res_[2 * i + 1] = diagonals_[i];
      return;
    }
    const int e = elmnum_[i];
    double src = source_[i];
    if (msgcompts_[e]) {
      Compartment* c = static_cast<Compartment*>(compts_[e]);
      WalkMessages(c, sym_);
      src = Source(c);
    }
    double G = 0.0, GE = 0.0;
    if (hh_)
      for (const Tcinfo* t = hh_[i]; t; t = t->next) {
        const Channel* ch = static_cast<const Channel*>(t->chan);
        G += ch->Gk;
        GE += ch->Gk * ch->Ek;
      }
    for (const Cinfo* ci = chan_ ? chan_[i] : nullptr; ci; ci = ci->next) {
      const Channel* ch = static_cast<const Channel*>(ci->chan);
      G += ch->Gk;
      GE += ch->Gk * ch->Ek;
    }
    res_[2 * i] = v_[i] + k * (src + GE);
    res_[2 * i + 1] = diagonals_[i] + k * G;
  }

  // Asks for the records that row i + kPrefetchAhead reads, in a cell too
  // large for the caches.
  [[gnu::always_inline]] void Ahead(int i) const {
    if (i < ahead_) Prefetch(i + kPrefetchAhead);
  }

  // The new potential of row i from the solution x.
  [[gnu::always_inline]] void Solved(int i, double x) {
    const double v = Kept(i, x);
    if (flags_[i] & hines_plain::kExported) {
      if (i >= kPrefetchAhead && ahead_) PrefetchCompartment(compts_, elmnum_, i - kPrefetchAhead);
      static_cast<Compartment*>(compts_[elmnum_[i]])->Vm = v;
    }
  }

  // The new potential of row i, in vm only.
  [[gnu::always_inline]] double Kept(int i, double x) { return v_[i] = crank_ ? 2.0 * x - v_[i] : x; }

  // A row whose compartment's messages are walked: those read other
  // records and call the messages' own routines, on the calling thread.
  [[gnu::always_inline]] bool Walked(int i) const {
    return (flags_[i] & hines_plain::kSpecial) && msgcompts_[elmnum_[i]];
  }

  // For the step threads: row i when it walks no messages, without asking
  // ahead (the threads take rows in path order; they ask for their own).
  [[gnu::always_inline]] void RowAlone(int i) {
    if (!Walked(i)) RowOf(i);
  }
  // The rows that walk messages, in solver order.
  void WalkedRows() {
    for (int i = 0; i < h_->ncompts && nwalked_ > 0; ++i)
      if (Walked(i)) RowOf(i);
  }
  // The potential of row i into its compartment, where something reads it.
  [[gnu::always_inline]] void Export(int i) {
    if (flags_[i] & hines_plain::kExported) static_cast<Compartment*>(compts_[elmnum_[i]])->Vm = v_[i];
  }
  // Asks for row i's right-hand side and diagonal.
  [[gnu::always_inline]] void AskAssembled(int i) const {
    if (i < h_->ncompts) __builtin_prefetch(&res_[2 * i]);
  }
  // Asks for what row i reads and writes.
  [[gnu::always_inline]] void AskRow(int i) const {
    Prefetch(i);
    PrefetchCompartment(compts_, elmnum_, i);
  }

 private:
  // The records row i reads: its channels' conductances.
  [[gnu::always_inline]] void Prefetch(int i) const {
    if (!(flags_[i] & hines_plain::kSpecial)) return;
    // The first two channels (a loop of nothing but prefetches is one the
    // compiler may drop); Gk and Ek may lie on two cache lines.
    const Cinfo* ci = chan_ ? chan_[i] : nullptr;
    for (int m = 0; m < 2 && ci; ++m, ci = ci->next) {
      const Channel* ch = static_cast<const Channel*>(ci->chan);
      __builtin_prefetch(&ch->Gk);
      __builtin_prefetch(&ch->Ek);
    }
  }

  Hsolve* h_;
  double* res_;
  const double* diagonals_;
  const double* k_;
  double* v_;
  const double* source_;
  const unsigned char* flags_;
  const short* msgcompts_;
  const int* elmnum_;
  Element* const* compts_;
  Cinfo* const* chan_;
  Tcinfo* const* hh_;
  bool sym_, crank_;
  int ahead_;
  int nspecial_;
  int nwalked_;
};

}  // namespace

void do_hcalc(Hsolve* h) {
  HinesStep* st = TakeRecords(h);
  StepRows(h, st).Rows();
  st->fixed_rest = true;
}

void do_compt_update(Hsolve* h) {
  HinesStep* st = TakeRecords(h);
  StepRows rows(h, st);
  const double* res = h->results;
  for (int i = 0; i < h->ncompts; ++i) rows.Solved(i, res[2 * i]);
  st->held = !st->all_exported;
}

namespace {

// A cell of many channels has its rows assembled, and its potentials
// written into the compartments, by the step threads; the elimination
// between the two stays on the calling thread. Each thread takes the
// compartments of its share of the cell in path order, the share whose
// channels it steps in the channels' pass, so that their conductances and
// the potentials they read stay in that thread's caches.
constexpr int kSharedRowsFrom = 512;
// KORVALE_SHARED_RUN_MIN, when set, stands for it (a setting for tests).
inline int SharedRowsFrom() { return SharedRunSetting() > 0 ? SharedRunSetting() : kSharedRowsFrom; }
// How many rows ahead the elimination asks for the rows the threads made.
constexpr int kAssembledAhead = 64;

// Rows assembled beforehand: the elimination only keeps the solutions.
class AssembledRows {
 public:
  explicit AssembledRows(StepRows& rows) : rows_(rows) {}
  static constexpr bool kRowByRow = true;
  bool FixedRest() const { return true; }
  void Rows() {}
  // The rows come from the other threads' caches: asked for well ahead.
  void Row(int i) { rows_.AskAssembled(i + kAssembledAhead); }
  void Solved(int i, double x) { rows_.Kept(i, x); }

 private:
  StepRows& rows_;
};

struct SharedRows {
  StepRows* rows;
  const int* by_path;  // solver positions in path order
  int n, chunks;
  bool ask;            // the cell is too large for the caches
  int Begin(int c) const { return static_cast<int>(static_cast<long long>(n) * c / chunks); }
};

template <bool Assemble>
void SharedRowsChunk(void* context, int c) {
  const SharedRows* s = static_cast<const SharedRows*>(context);
  const int end = s->Begin(c + 1);
  for (int k = s->Begin(c); k < end; ++k) {
    if (s->ask && k + kPrefetchAhead < end) s->rows->AskRow(s->by_path[k + kPrefetchAhead]);
    if constexpr (Assemble)
      s->rows->RowAlone(s->by_path[k]);
    else
      s->rows->Export(s->by_path[k]);
  }
}

// The number of chunks to share the cell's rows in, or 0 to step it on
// this thread alone: a cell of few channels has too little to share, and
// in chanmode 1 this thread has just worked out the channels' conductances
// (the other threads would have to fetch them from its caches).
int SharedRowChunks(const Hsolve* h, const HinesStep* st) {
  const int threads = StepThreads();
  if (ActiveStepThreads() < 2 || h->chanmode != 0 || st->nspecial - st->nwalked < SharedRowsFrom()) return 0;
  const int chunks = kChunksPerThread * threads;
  return chunks < kMaxStepThreads ? chunks : kMaxStepThreads;
}

}  // namespace

void do_hstep(Hsolve* h) {
  HinesStep* st = TakeRecords(h);
  if (!st->plain) {
    do_hcalc(h);
    do_fast_hsolve(h);
    do_compt_update(h);
    return;
  }
  StepRows rows(h, st);
  const bool all_dirty = st->generation != h_program_generation();
  if (const int chunks = SharedRowChunks(h, st)) {
    const int n = h->ncompts;
    if (st->by_path.size() != static_cast<size_t>(n)) {
      st->by_path.assign(static_cast<size_t>(n), 0);
      for (int i = 0; i < n; ++i) st->by_path[h->elmnum[i]] = i;
    }
    SharedRows shared{&rows, st->by_path.data(), n, chunks, n >= kPrefetchFrom};
    RunChunks(SharedRowsChunk<true>, &shared, chunks);
    rows.WalkedRows();
    AssembledRows assembled(rows);
    hines_plain::Solve(h, st, assembled, all_dirty);
    // A few potentials are written back here: handing them out would cost
    // more.
    if (st->nexported >= SharedRowsFrom())
      RunChunks(SharedRowsChunk<false>, &shared, chunks);
    else
      for (int i = 0; i < n && st->nexported > 0; ++i) rows.Export(i);
  } else {
    hines_plain::Solve(h, st, rows, all_dirty);
  }
  st->generation = h_program_generation();
  st->held = !st->all_exported;
}

double HinesPow(double x, double p) { return GatePower(x, static_cast<float>(p)); }
