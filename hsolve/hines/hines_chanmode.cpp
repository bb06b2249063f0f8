// The element-based channel modes: the channels stay elements and the solver
// reads their Gk and Ek each step (chanmode 0); in chanmode 1 it also
// advances the gates of the cell's tabulated channels itself. Each step
// assembles the voltage system, the elimination solves it, and the new
// potentials go back into the compartments.
//
// Backward Euler for one compartment of capacitance Cm with a constant
// diagonal part D0 (leak and axial terms, from the elimination compiler):
//   (D0 + k G) V' - axial terms = V + k (inject + Em/Rm + sum Gk Ek),
// k = dt/Cm, G = sum Gk. Crank-Nicolson solves the same system for the
// half step with dt/2 and takes V' = 2 x - V.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hsolve/hines/hines.h"
#include "hsolve/hines/hines_layout.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "shell/errors.h"

using hines_layout::Channel;
using hines_layout::Compartment;
using hines_layout::SymCompartment;

namespace {

enum : int { M_CHANNEL = 0, M_TAIL = 1, M_HEAD = 2, M_INJECT = 3, M_CROSS = 5, M_EREST = 6 };

const char* BaseName(Element* e) {
  object_type* o = e ? BaseObject(e) : nullptr;
  return o && o->name ? o->name : "";
}

Compartment* CompartmentAt(const Hsolve* h, int i) { return static_cast<Compartment*>(h->compts[h->elmnum[i]]); }

// A sender whose potential and Ra can be read in place.
inline bool HasRecordSize(const Element* e, int size) {
  return e && e->object && e->object->size >= size;
}

// Channels whose conductance sits elsewhere than in the shared layout.
bool ForeignLayout(const char* type) {
  return std::strcmp(type, "channelC") == 0 || std::strcmp(type, "Napores") == 0 ||
         std::strcmp(type, "Kpores") == 0;
}

template <class Record>
Record* Chain(const std::vector<Element*>& elements) {
  // One block per list, in list order, so that a step walks it forwards.
  if (elements.empty()) return nullptr;
  Record* block = static_cast<Record*>(std::calloc(elements.size(), sizeof(Record)));
  for (size_t k = 0; k < elements.size(); ++k) {
    block[k].chan = elements[k];
    block[k].next = k + 1 < elements.size() ? &block[k + 1] : nullptr;
  }
  return block;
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

}  // namespace

int h_hh_init(Hsolve* h) {
  const int n = h->ncompts;
  const bool mode1 = h->chanmode == 1;
  h->chan = static_cast<Cinfo**>(std::calloc(static_cast<size_t>(n), sizeof(Cinfo*)));
  if (mode1) h->hh = static_cast<Tcinfo**>(std::calloc(static_cast<size_t>(n), sizeof(Tcinfo*)));
  std::vector<Element*> listed;
  for (int i = 0; i < n; ++i) {
    listed.clear();
    Compartment* c = CompartmentAt(h, i);
    for (Msg* m : MsgsIn(c)) {
      if (m->type != M_CHANNEL) continue;
      Element* s = m->src;
      const char* type = BaseName(s);
      if (ForeignLayout(type) || !HasRecordSize(s, static_cast<int>(sizeof(Channel)))) {
        SetupWarning(h, "cannot handle '%s' element '%s'. Ignoring it.\n", type, Pathname(s));
        continue;
      }
      listed.push_back(s);
    }
    // Each list holds its channels in the reverse of the message order.
    std::vector<Element*> order(listed.rbegin(), listed.rend());
    h->chan[i] = Chain<Cinfo>(order);
  }
  return 0;
}

int h_nernst_init(Hsolve* /*h*/, Element* /*tabchannel*/, Tcinfo* info) {
  info->nernst = nullptr;
  info->concmsg = nullptr;
  return 0;
}

void h_hh_free(Hsolve* h) {
  for (int i = 0; i < h->ncompts && h->hh; ++i)
    for (Tcinfo* t = h->hh[i]; t; t = t->next) HsolveEnable(t->chan);
  for (int i = 0; i < h->ncompts && h->hh; ++i) std::free(h->hh[i]);
  for (int i = 0; i < h->ncompts && h->chan; ++i) std::free(h->chan[i]);
  std::free(h->hh);
  std::free(h->chan);
  h->hh = nullptr;
  h->chan = nullptr;
}

int do_hreset(Hsolve* h) {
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

void do_hh_update(Hsolve* /*h*/) {}

void do_hcalc(Hsolve* h) {
  if (!h->stepdata) h_step_init(h);
  const int n = h->ncompts;
  const double* kdt = h->stepdata->k.data();
  const double* gleak = h->stepdata->gleak.data();
  const bool sym = h->symflag != 0;
  const int* elmnum = h->elmnum;
  Element** compts = h->compts;
  const short* msgcompts = h->msgcompts;
  Cinfo* const* chan = h->chan;
  Tcinfo* const* hh = h->chanmode == 1 ? h->hh : nullptr;
  const double* diagonals = h->diagonals;
  double* res = h->results;
  for (int i = 0; i < n; ++i) {
    const int e = elmnum[i];
    Compartment* c = static_cast<Compartment*>(compts[e]);
    if (msgcompts[e]) WalkMessages(c, sym);
    double G = 0.0, GE = 0.0;
    if (hh)
      for (const Tcinfo* t = hh[i]; t; t = t->next) {
        const Channel* ch = static_cast<const Channel*>(t->chan);
        G += ch->Gk;
        GE += ch->Gk * ch->Ek;
      }
    for (const Cinfo* ci = chan[i]; ci; ci = ci->next) {
      const Channel* ch = static_cast<const Channel*>(ci->chan);
      G += ch->Gk;
      GE += ch->Gk * ch->Ek;
    }
    const double k = kdt[i];
    res[2 * i] = c->Vm + k * (static_cast<double>(c->inject) + c->Em * gleak[i] + GE);
    res[2 * i + 1] = diagonals[i] + k * G;
  }
}

void do_compt_update(Hsolve* h) {
  const int n = h->ncompts;
  const int* elmnum = h->elmnum;
  Element** compts = h->compts;
  const double* res = h->results;
  if (h->object && h->object->method == HINES_CRANK_NICOLSON) {
    for (int i = 0; i < n; ++i) {
      Compartment* c = static_cast<Compartment*>(compts[elmnum[i]]);
      c->Vm = 2.0 * res[2 * i] - c->Vm;
    }
  } else {
    for (int i = 0; i < n; ++i) static_cast<Compartment*>(compts[elmnum[i]])->Vm = res[2 * i];
  }
}

double HinesPow(double x, double p) {
  // The gate powers are single-precision fields.
  const float q = static_cast<float>(p);
  if (q == 2.0f) return x * x;
  if (q == 1.0f) return x;
  if (q == 3.0f) return (x * x) * x;
  if (q == 4.0f) return (x * x) * (x * x);
  if (q == 5.0f) return (x * (x * x)) * (x * x);
  if (std::fabs(q) < 1e-10f) return 1.0;
  return std::pow(x, static_cast<double>(q));
}
