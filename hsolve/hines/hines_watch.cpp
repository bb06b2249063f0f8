// The solver's watch over the elements it reads in place: the kernel tells
// it when one of them, or a message it holds, is deleted (the solver lets go
// of its cell) and when a field of one is set after SETUP (warned about, or
// taken in by HPUT).
#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "hsolve/hines/hines.h"
#include "kernel/fields.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "shell/errors.h"
#include "shell/shell.h"

namespace {

// Every element a set-up solver reads in place (its compartments, the
// children it took over, the channels and the nernst and concentration
// sources of its channel lists), for the kernel's notice that an element is
// being deleted; and per solver what it entered. A large cell has hundreds
// of thousands of such elements: by_element is one array of (element,
// solver) pairs sorted by element, the solvers of one element in the order
// they entered it, 16 bytes a pair instead of a hash node and a vector each.
struct Readers {
  using Entry = std::pair<const Element*, Hsolve*>;
  std::vector<Entry> by_element;
  std::unordered_map<Hsolve*, std::vector<const Element*>> by_solver;
  // The solvers that read e, in the order they entered it.
  std::vector<Hsolve*> SolversOf(const Element* e) const {
    auto at = std::lower_bound(by_element.begin(), by_element.end(), e,
                               [](const Entry& x, const Element* key) { return x.first < key; });
    std::vector<Hsolve*> solvers;
    for (; at != by_element.end() && at->first == e; ++at) solvers.push_back(at->second);
    return solvers;
  }
};
Readers& Watched() {
  static Readers r;
  return r;
}

void ForgetChanges(Hsolve* h, const std::vector<const Element*>& elements);

}  // namespace

void Unwatch(Hsolve* h) {
  Readers& r = Watched();
  auto it = r.by_solver.find(h);
  if (it == r.by_solver.end()) return;
  ForgetChanges(h, it->second);
  r.by_element.erase(std::remove_if(r.by_element.begin(), r.by_element.end(),
                                    [h](const Readers::Entry& x) { return x.second == h; }),
                     r.by_element.end());
  if (r.by_element.empty()) r.by_element.shrink_to_fit();
  r.by_solver.erase(it);
}

namespace {

std::vector<const Element*> ReadElements(const Hsolve* h) {
  std::vector<const Element*> read;
  for (int c = 0; c < h->ncompts && h->compts; ++c) read.push_back(h->compts[c]);
  for (int k = 1; k <= h->nchildren && h->children; ++k) read.push_back(h->children[k]);
  for (int i = 0; i < h->ncompts && h->hh; ++i)
    for (const Tcinfo* t = h->hh[i]; t; t = t->next) {
      read.push_back(t->chan);
      if (t->nernst) read.push_back(t->nernst);
      if (t->concmsg && t->concmsg->src) read.push_back(t->concmsg->src);
    }
  for (int i = 0; i < h->ncompts && h->chan; ++i)
    for (const Cinfo* c = h->chan[i]; c; c = c->next) read.push_back(c->chan);
  if (h->spikegen) read.push_back(h->spikegen);
  return read;
}

bool BeingDeleted(const Element* e) {
  for (; e; e = e->parent)
    if (e->flags & ELEMENT_DELETED) return true;
  return false;
}

// An element a solver reads is going: each solver that reads it lets go of
// its whole cell rather than keep pointers into it, and says once what to
// do.
void SolvedElementDeleted(Element* e) {
  const std::vector<Hsolve*> solvers = Watched().SolversOf(e);
  for (Hsolve* h : solvers) {
    if (!BeingDeleted(h)) {
      ReportWarning("%s is deleted while the solver %s computes it: the solver gives its cell back to the elements, "
                    "which step it from now on; call SETUP and reset on the solver to solve the cell again\n",
                    Pathname(e), Pathname(h));
      Told().insert(h);
    }
    h_release(h);
  }
}

// Changes made to solved elements after SETUP that the solver does not see:
// each element is warned about once per kind of change. Fields set in the
// compiled modes are warned about at the solver's next step unless HPUT
// took them in first.
struct Unseen {
  std::unordered_set<const Element*> warned_msg, warned_field;
  std::vector<std::pair<Hsolve*, Element*>> pending;  // set, not yet put
};
Unseen& Changes() {
  static Unseen u;
  return u;
}

}  // namespace

bool WritesBack(const Hsolve* h, const Element* e) {
  if (ElementMode(h)) return true;
  bool compartment = false;
  for (int c = 0; c < h->ncompts && !compartment; ++c) compartment = h->compts[c] == e;
  if (h->chanmode == 2) return compartment;
  for (const Oinfo* r = h->outinfo; r; r = r->next) {
    const Element* o = r->child > 0 ? h->children[r->child] : h->compts[h->elmnum[r->position]];
    if (o == e) return true;
  }
  return false;
}

namespace {

// A message is going that a solver of the element-based modes holds (the
// CONCEN message of a tabchannel it computes): the solver lets go of the
// cell, as for a deleted element.
void SolvedMsgDeleted(Msg* m) {
  const std::vector<Hsolve*> solvers = Watched().SolversOf(m->dst);
  for (Hsolve* h : solvers) {
    bool held = false;
    for (int i = 0; i < h->ncompts && h->hh && !held; ++i)
      for (const Tcinfo* t = h->hh[i]; t && !held; t = t->next) held = t->concmsg == m;
    if (!held) continue;
    if (!BeingDeleted(h) && !BeingDeleted(m->dst)) {
      ReportWarning("the CONCEN message into %s is deleted while the solver %s reads it: the solver gives its cell "
                    "back to the elements, which step it from now on; call SETUP and reset on the solver to solve "
                    "the cell again\n",
                    Pathname(m->dst), Pathname(h));
      Told().insert(h);
    }
    h_release(h);
  }
}

void SolvedElementChanged(Element* e, Msg* m, const char* field) {
  const std::vector<Hsolve*> solvers = Watched().SolversOf(e);
  if (solvers.empty()) return;
  Hsolve* h = solvers.front();
  Unseen& u = Changes();
  if (m) {
    for (Hsolve* s : solvers) h_exports_changed(s);
    // Spike events travel through the elements' own event handling.
    if (m->type < 0) return;
    if (m->dst != e && WritesBack(h, e)) return;
    if (!u.warned_msg.insert(e).second) return;
    if (m->dst == e)
      ReportWarning("a message added to %s after SETUP is not seen by the solver %s: delete the solver and set up "
                    "a new one to take it in\n",
                    Pathname(e), Pathname(h));
    else if (h->chanmode == 2)
      ReportWarning("a message added from %s after SETUP reads values the solver %s does not write back to it in "
                    "chanmode 2 (chanmodes 3 to 5 do, for messages there at SETUP): set up a new solver\n",
                    Pathname(e), Pathname(h));
    else
      ReportWarning("a message added from %s after SETUP reads values the solver %s writes back only for messages "
                    "there at SETUP: set up a new solver\n",
                    Pathname(e), Pathname(h));
    return;
  }
  if (!field) return;
  const std::string name = FieldNameProper(field);
  const bool matrix = name == "Rm" || name == "Cm" || name == "Ra";
  if (ElementMode(h)) {
    // The elements are the state, except what the matrix holds.
    bool compartment = false;
    for (int c = 0; c < h->ncompts && !compartment; ++c) compartment = h->compts[c] == e;
    if (!matrix || !compartment || !u.warned_field.insert(e).second) return;
    ReportWarning("%s of %s is set after SETUP, but the solver %s computed its matrix from it at SETUP: set up a "
                  "new solver\n",
                  name.c_str(), Pathname(e), Pathname(h));
    return;
  }
  for (const auto& p : u.pending)
    if (p.first == h && p.second == e) return;
  u.pending.emplace_back(h, e);
}

void ForgetChanges(Hsolve* h, const std::vector<const Element*>& elements) {
  Unseen& u = Changes();
  for (const Element* e : elements) {
    u.warned_msg.erase(e);
    u.warned_field.erase(e);
  }
  u.pending.erase(std::remove_if(u.pending.begin(), u.pending.end(), [h](const auto& p) { return p.first == h; }),
                  u.pending.end());
}
}  // namespace

bool h_changes_pending() { return !Changes().pending.empty(); }

void h_change_seen(Hsolve* h, Element* e) {
  Unseen& u = Changes();
  u.pending.erase(std::remove_if(u.pending.begin(), u.pending.end(),
                                 [h, e](const auto& p) { return p.first == h && p.second == e; }),
                  u.pending.end());
}

void h_unseen_changes(Hsolve* h) {
  Unseen& u = Changes();
  for (size_t n = 0; n < u.pending.size();) {
    if (u.pending[n].first != h) {
      ++n;
      continue;
    }
    Element* e = u.pending[n].second;
    u.pending.erase(u.pending.begin() + static_cast<long>(n));
    if (!u.warned_field.insert(e).second) continue;
    ReportWarning("a field of %s was set after SETUP and the solver %s steps on without it in chanmode %d: call "
                  "HPUT %s after setting it (the same script serves chanmodes 0 and 1)\n",
                  Pathname(e), Pathname(h), h->chanmode, Pathname(e));
  }
}

void h_watch(Hsolve* h) {
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    SetHsolvedDeleteHook(SolvedElementDeleted);
    SetHsolvedChangeHook(SolvedElementChanged);
    SetHsolvedMsgDeleteHook(SolvedMsgDeleted);
    // The potentials the element-based modes hold during a run go into the
    // compartments before anything else can read or set them.
    SetCommandStartHook(h_give_back_all);
    SetHsolvedReadHook([](Element*) { h_give_back_all(); });
    AddRunEndHook(h_give_back_all);
  }
  Unwatch(h);
  Readers& r = Watched();
  std::vector<const Element*> mine = ReadElements(h);
  std::sort(mine.begin(), mine.end());
  mine.erase(std::unique(mine.begin(), mine.end()), mine.end());
  mine.shrink_to_fit();
  // After the pairs of the solvers that entered before, element by element.
  std::vector<Readers::Entry> added, merged;
  added.reserve(mine.size());
  for (const Element* e : mine) added.emplace_back(e, h);
  merged.reserve(r.by_element.size() + added.size());
  std::merge(r.by_element.begin(), r.by_element.end(), added.begin(), added.end(), std::back_inserter(merged),
             [](const Readers::Entry& x, const Readers::Entry& y) { return x.first < y.first; });
  r.by_element.swap(merged);
  r.by_solver[h] = std::move(mine);
}
