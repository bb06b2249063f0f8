// The solver's watch over the elements it reads in place: the kernel tells
// it when one of them, or a message it holds, is deleted (the solver lets go
// of its cell) and when a field of one is set after SETUP (warned about, or
// taken in by HPUT).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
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
// being deleted. A large cell has hundreds of thousands of such elements:
// they lie in one array sorted by element, the readers of one element in
// the order they entered it, with a parallel array of each entry's solver
// as its place in `solvers`: 12 bytes an entry, and no list per solver (a
// solver's elements are the entries that name it). While one solver reads
// them all (the usual case) the parallel array is left out: 8 bytes an
// entry.
struct Readers {
  std::vector<const Element*> elements;
  std::vector<uint32_t> readers;  // entry i is read by solvers[readers[i]]; empty: by solvers[sole]
  uint32_t sole = 0;
  std::vector<Hsolve*> solvers;   // null: a free place
  uint32_t ReaderOf(size_t i) const { return readers.empty() ? sole : readers[i]; }
  // The place of h in solvers, or -1.
  long PlaceOf(const Hsolve* h) const {
    for (size_t p = 0; p < solvers.size(); ++p)
      if (solvers[p] == h) return static_cast<long>(p);
    return -1;
  }
  std::pair<size_t, size_t> EntriesOf(const Element* e) const {
    auto range = std::equal_range(elements.begin(), elements.end(), e, std::less<const Element*>());
    return {static_cast<size_t>(range.first - elements.begin()), static_cast<size_t>(range.second - elements.begin())};
  }
  // The solvers that read e, in the order they entered it.
  std::vector<Hsolve*> SolversOf(const Element* e) const {
    std::vector<Hsolve*> found;
    const auto [first, last] = EntriesOf(e);
    for (size_t i = first; i < last; ++i) found.push_back(solvers[ReaderOf(i)]);
    return found;
  }
  bool Reads(long place, const Element* e) const {
    const auto [first, last] = EntriesOf(e);
    for (size_t i = first; i < last; ++i)
      if (ReaderOf(i) == static_cast<uint32_t>(place)) return true;
    return false;
  }
};
Readers& Watched() {
  static Readers r;
  return r;
}

void ForgetChanges(Hsolve* h, long place);

}  // namespace

void Unwatch(Hsolve* h) {
  Readers& r = Watched();
  const long place = r.PlaceOf(h);
  if (place < 0) return;
  ForgetChanges(h, place);
  if (r.readers.empty()) {
    if (r.sole == static_cast<uint32_t>(place)) {
      r.elements.clear();
      r.elements.shrink_to_fit();
    }
  } else {
    size_t kept = 0;
    for (size_t i = 0; i < r.elements.size(); ++i) {
      if (r.readers[i] == static_cast<uint32_t>(place)) continue;
      r.elements[kept] = r.elements[i];
      r.readers[kept] = r.readers[i];
      ++kept;
    }
    r.elements.resize(kept);
    r.readers.resize(kept);
    // Entries left to one solver need no parallel array.
    if (kept == 0 || std::all_of(r.readers.begin(), r.readers.end(), [&r](uint32_t p) { return p == r.readers[0]; })) {
      r.sole = kept ? r.readers[0] : 0;
      r.readers.clear();
      r.readers.shrink_to_fit();
    }
    if (kept == 0) r.elements.shrink_to_fit();
  }
  r.solvers[static_cast<size_t>(place)] = nullptr;
  while (!r.solvers.empty() && !r.solvers.back()) r.solvers.pop_back();
}

namespace {

template <class Visit>
void ForEachRead(const Hsolve* h, Visit visit) {
  for (int c = 0; c < h->ncompts && h->compts; ++c) visit(h->compts[c]);
  for (int k = 1; k <= h->nchildren && h->children; ++k) visit(h->children[k]);
  for (int i = 0; i < h->ncompts && h->hh; ++i)
    for (const Tcinfo* t = h->hh[i]; t; t = t->next) {
      visit(t->chan);
      if (t->nernst) visit(t->nernst);
      if (t->concmsg && t->concmsg->src) visit(t->concmsg->src);
    }
  for (int i = 0; i < h->ncompts && h->chan; ++i)
    for (const Cinfo* c = h->chan[i]; c; c = c->next) visit(c->chan);
  if (h->spikegen) visit(h->spikegen);
}

// The elements h reads, sorted, each once; taken in one block of its exact
// size, as a large cell's list is most of the watch's passing peak.
std::vector<const Element*> ReadElements(const Hsolve* h) {
  size_t count = 0;
  ForEachRead(h, [&count](const Element*) { ++count; });
  std::vector<const Element*> read;
  read.reserve(count);
  ForEachRead(h, [&read](const Element* e) { read.push_back(e); });
  std::sort(read.begin(), read.end(), std::less<const Element*>());
  read.erase(std::unique(read.begin(), read.end()), read.end());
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

void ForgetChanges(Hsolve* h, long place) {
  Unseen& u = Changes();
  const Readers& r = Watched();
  for (auto* warned : {&u.warned_msg, &u.warned_field})
    for (auto it = warned->begin(); it != warned->end();) it = r.Reads(place, *it) ? warned->erase(it) : std::next(it);
  h_changes_taken(h);
}
}  // namespace

bool h_changes_pending() { return !Changes().pending.empty(); }

void h_change_seen(Hsolve* h, Element* e) {
  Unseen& u = Changes();
  u.pending.erase(std::remove_if(u.pending.begin(), u.pending.end(),
                                 [h, e](const auto& p) { return p.first == h && p.second == e; }),
                  u.pending.end());
}

void h_changes_taken(Hsolve* h) {
  Unseen& u = Changes();
  u.pending.erase(std::remove_if(u.pending.begin(), u.pending.end(), [h](const auto& p) { return p.first == h; }),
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
  long place = r.PlaceOf(nullptr);
  if (place < 0) {
    place = static_cast<long>(r.solvers.size());
    r.solvers.push_back(nullptr);
  }
  r.solvers[static_cast<size_t>(place)] = h;
  const auto slot = static_cast<uint32_t>(place);
  if (r.elements.empty()) {
    r.elements.swap(mine);
    r.readers.clear();
    r.sole = slot;
    return;
  }
  // After the entries of the solvers that entered before, element by element.
  std::vector<const Element*> elements;
  std::vector<uint32_t> readers;
  elements.reserve(r.elements.size() + mine.size());
  readers.reserve(elements.capacity());
  const std::less<const Element*> before;
  size_t i = 0;
  for (const Element* e : mine) {
    for (; i < r.elements.size() && !before(e, r.elements[i]); ++i) {
      elements.push_back(r.elements[i]);
      readers.push_back(r.ReaderOf(i));
    }
    elements.push_back(e);
    readers.push_back(slot);
  }
  for (; i < r.elements.size(); ++i) {
    elements.push_back(r.elements[i]);
    readers.push_back(r.ReaderOf(i));
  }
  r.elements.swap(elements);
  r.readers.swap(readers);
}
