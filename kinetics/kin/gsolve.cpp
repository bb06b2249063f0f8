// The stochastic solver: it takes over the kpool, kreac and kenz elements
// under the working element at RESET, blocks them, and moves whole molecules
// event by event with the direct method (1), the first-reaction method (2)
// or the next-reaction method (3, an indexed binary heap of putative times
// with a dependency graph between transitions).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kernel/element_watch.h"
#include "kernel/random.h"
#include "kernel/wildcard.h"
#include "kinetics/kin/kin.h"
#include "kinetics/kin/kin_struct.h"
#include "shell/debug.h"

namespace {

constexpr int kMaxReacs = 500;
constexpr int kMaxEnzs = 300;
constexpr int kTransitions = 1900;
constexpr int kNone = 1900;
constexpr int kEnzBase = 1000;
constexpr double kNever = 1.7976931348623157e308;

// Process-wide list of the solvers, so that deleting an element they hold
// can be reported to them.
std::vector<gsolve_type*>& Solvers() {
  static std::vector<gsolve_type*> solvers;
  return solvers;
}

// Every element in some solver's pool, reaction or enzyme list, with the
// number of lists holding it: the deletion hook, which sees every element
// deleted, looks further only for these.
std::unordered_map<const Element*, int>& Held() {
  static std::unordered_map<const Element*, int> held;
  return held;
}

// A copy of a solved element has been said to wait, since the last reset.
bool copy_noted = false;

struct HeapNode {
  double time;
  int trans;
};

// The next-reaction tables of one solver.
struct Tables {
  double propensity_trans[kTransitions];
  HeapNode pq_nodes[kTransitions];
  int pq_size;
  int transition_pq_index[kTransitions + 1];  // the last for kNone
  double propensity_trans_zero[kTransitions];
  double time_zero[kTransitions];
  double trans_time_zero[kTransitions];
  std::vector<std::vector<uint16_t>> dep_graph_adj;
  bool built;  // filled by a RESET under method 3
  // The counts the transitions read, each with the value the heap last saw
  // and the transitions that read it. A count that changes otherwise than by
  // this solver's events (a buffered pool's redraw, a SUMTOTAL, a message or
  // a script) is found changed at the next look, and its readers' times
  // are moved as for an event's dependents.
  struct Watched {
    const double* count;
    double seen;
  };
  std::vector<Watched> watched;
  std::vector<std::vector<uint16_t>> readers;
  // The watched counts each transition's events change: writes_from[j] up
  // to writes_from[j + 1], within writes, pointing into watched (neither is
  // resized once these are taken).
  std::vector<Watched*> writes;
  Watched* const* writes_from[kTransitions + 1];
  std::vector<uint32_t> sumtotal_watched;  // watched counts of SUMTOTAL pools
  std::vector<uint16_t> stale;             // transitions to recompute
  std::vector<char> is_stale;
};

inline Tables* TablesOf(gsolve_type* g) { return static_cast<Tables*>(g->tables); }
inline ElementListWatch* SourcesOf(gsolve_type* g) { return static_cast<ElementListWatch*>(g->sources); }

// The solver's draws: uniform in (0, 1) (a draw of exactly 0 would give an
// endless wait), from the solvers' own stream. Its small draws come at any
// phase: the direct method picks a slow reaction beside fast ones only on
// a draw below their ratio of propensities.
inline double DrawPositive() { return SolverRNG(); }

// Stochastic rounding of a count with the solver's draws.
double SolverRound(double x) {
  double f = std::floor(x);
  return DrawPositive() < x - f ? f + 1 : f;
}

inline int Count(ElementList* l) { return l ? l->count : 0; }
inline reac_type* Reac(gsolve_type* g, int i) { return static_cast<reac_type*>(g->reac_list->elements[i]); }
inline enz_type* Enz(gsolve_type* g, int i) { return static_cast<enz_type*>(g->enz_list->elements[i]); }

// Product of counts over run entries [first, first + count), each pool taken
// as many times as it has entries, by the falling factorial n (n - 1) ...:
// two molecules of A cannot react while only one is there.
double FallingProductOfMany(double** e, int first, int count) {
  double p = 1;
  for (int i = first; i < first + count; ++i) {
    int earlier = 0;
    for (int j = first; j < i; ++j) earlier += e[j] == e[i];
    double f = *e[i] - earlier;
    if (f <= 0) return 0;
    p *= f;
  }
  return p;
}

// The same, a lone entry read in place where it is asked.
inline double FallingProduct(double** e, int first, int count) {
  if (count == 1) {  // the common case, a lone substrate or product
    const double f = *e[first];
    return f <= 0 ? 0 : f;
  }
  return FallingProductOfMany(e, first, count);
}

// A rate below 0, not a number or infinite makes no events: its propensity
// is 0 (a negative one would run time backwards, an infinite one would fire
// without end within one step). A count that is not a number or infinite
// (set through a message, or behind a source that is no pool) makes no
// events either. The counts enter as products that are never below 0, so a
// rate times them is above 0 and finite exactly when it makes events, and
// one test of the result (false for a value that is not a number) tells
// them all: methods 1 and 2 take every propensity at every event.
inline double Propensity(double a) { return a > 0 && a <= std::numeric_limits<double>::max() ? a : 0.0; }

inline double ReacPropensityRaw(const reac_type* r, bool forward) {
  const int ns = r->msgcount[0], np = r->msgcount[1];
  return forward ? r->kf * FallingProduct(r->msgdata, 0, ns) : r->kb * FallingProduct(r->msgdata, ns, np);
}

// Run layout of an enzyme: ENZYME, SUBSTRATE, VOL, INTRAMOL, products.
inline int EnzStart(const enz_type* z, int group) {
  int k = 0;
  for (int g = 0; g < group; ++g) k += z->msgcount[g];
  return k;
}
inline int EnzSe(const enz_type* z, int group, int i) {
  return group == 4 ? z->msgcount[0] + z->msgcount[1] + i : EnzStart(z, group) + i;
}

double EnzymeCount(enz_type* z) { return z->msgcount[0] ? *z->msgdata[z->msgcount[0] - 1] : 0; }

double EnzPropensityRaw(enz_type* z, int kind) {
  if (kind == 0) {
    double E = EnzymeCount(z);
    if (z->usecomplex) E -= z->nComplex;
    if (E < 1) E = 0;
    return static_cast<double>(z->k1) * E * FallingProduct(z->msgdata, EnzStart(z, 1), z->msgcount[1]);
  }
  if (z->nComplex < 1) return 0;
  return static_cast<double>(kind == 1 ? z->k2 : z->k3) * z->nComplex;
}

inline double ReacPropensity(const reac_type* r, bool forward) { return Propensity(ReacPropensityRaw(r, forward)); }
inline double EnzPropensity(enz_type* z, int kind) { return Propensity(EnzPropensityRaw(z, kind)); }

inline double TransitionPropensity(gsolve_type* g, int t) {
  if (t < kEnzBase) return ReacPropensity(Reac(g, t / 2), t % 2 == 0);
  return EnzPropensity(Enz(g, (t - kEnzBase) / 3), (t - kEnzBase) % 3);
}

void Shift(double** e, int* const* se, int first, int count, double by) {
  for (int i = first; i < first + count; ++i)
    if (KinWritable(se[i])) *e[i] += by;
}

}  // namespace

namespace {

// One event of reaction r, forward (1) or backward (-1).
[[gnu::always_inline]] inline void MoveReacMolecules(reac_type* r, int direction) {
  const int ns = r->msgcount[0], np = r->msgcount[1];
  Shift(r->msgdata, r->se, 0, ns, -direction);
  Shift(r->msgdata, r->se, ns, np, direction);
}

}  // namespace

void GsolveUpdateReacMolecules(gsolve_type*, reac_type* r, int direction) {
  if (direction != 1 && direction != -1) return;
  MoveReacMolecules(r, direction);
}

void GsolveUpdateEnzMolecules(gsolve_type*, enz_type* z, int kind) {
  double** e = z->msgdata;
  const int ne = z->msgcount[0], ns = z->msgcount[1];
  const int sub = EnzStart(z, 1), prd = EnzStart(z, 4);
  auto enzyme = [&](double by) {
    if (z->usecomplex != 0) return;
    for (int i = 0; i < ne; ++i)
      if (KinWritable(z->se[i])) *e[i] += by;
  };
  auto substrate = [&](double by) {
    for (int i = 0; i < ns; ++i)
      if (KinWritable(z->se[EnzSe(z, 1, i)])) *e[sub + i] += by;
  };
  switch (kind) {
    case 1:
      z->nComplex += 1;
      enzyme(-1);
      substrate(-1);
      break;
    case 2:
      z->nComplex -= 1;
      enzyme(1);
      substrate(1);
      break;
    case 3:
      z->nComplex -= 1;
      enzyme(1);
      for (int i = 0; i < z->msgcount[4]; ++i)
        if (KinWritable(z->se[EnzSe(z, 4, i)])) *e[prd + i] += 1;
      break;
    default:
      return;
  }
  if (z->nComplex < 0) z->nComplex = 0;
  if (z->usecomplex != 0) {
    double E = EnzymeCount(z);
    if (z->nComplex > E) z->nComplex = E;
  }
  z->CoComplex = z->nComplex / z->vol;
}

double GsolveUpdateSumtotal(pool_type* p) {
  double** e = p->msgdata;
  int first = 0;
  for (int g = 0; g < POOL_SUMTOTAL; ++g) first += p->msgcount[g];
  double sum = 0;
  for (int i = 0; i < p->msgcount[POOL_SUMTOTAL]; ++i) sum += *e[first + i];
  if (!(p->slave_enable & 4)) p->n = sum;
  return sum;
}

namespace {

// A pool's fields that follow its count, at the end of each step.
[[gnu::always_inline]] inline void UpdatePool(pool_type* p) {
  if (p->msgcount[POOL_SUMTOTAL] > 0) GsolveUpdateSumtotal(p);
  if (p->slave_enable & 4) p->n = SolverRound(p->nInit);
  p->nRemaining = p->nTotal - p->n;
  if (p->vol > 0) {
    p->Co = p->n / p->vol;
    p->CoRemaining = p->nRemaining / p->vol;
  }
}

}  // namespace

void GsolveUpdatePool(pool_type* p) { UpdatePool(p); }

namespace {

inline void Fire(gsolve_type* g, int t) {
  if (t < kEnzBase) MoveReacMolecules(Reac(g, t / 2), t % 2 == 0 ? 1 : -1);
  else GsolveUpdateEnzMolecules(g, Enz(g, (t - kEnzBase) / 3), (t - kEnzBase) % 3 + 1);
}

// Every transition in the walking order of methods 1 and 2.
template <class F>
void ForEachTransition(gsolve_type* g, F f) {
  for (int i = 0; i < Count(g->reac_list); ++i) {
    f(2 * i, g->propensity_reac[0][i]);
    f(2 * i + 1, g->propensity_reac[1][i]);
  }
  for (int i = 0; i < Count(g->enz_list); ++i)
    for (int k = 0; k < 3; ++k) f(kEnzBase + 3 * i + k, g->propensity_enz[k][i]);
}

// ---- the heap ------------------------------------------------------------------------------

void pq_swap(Tables* t, int a, int b) {
  std::swap(t->pq_nodes[a], t->pq_nodes[b]);
  if (t->pq_nodes[a].trans < kNone) t->transition_pq_index[t->pq_nodes[a].trans] = a;
  if (t->pq_nodes[b].trans < kNone) t->transition_pq_index[t->pq_nodes[b].trans] = b;
}

void pq_insert(Tables* t, int trans, double time) {
  int slot = t->pq_size;
  t->pq_nodes[slot] = {time, trans};
  t->transition_pq_index[trans] = slot;
  while (slot != 0 && t->pq_nodes[slot / 2].time > time) {
    pq_swap(t, slot, slot / 2);
    slot /= 2;
  }
  t->pq_size++;
}

// Transition `trans`, at `slot`, takes time `time` and moves up or down to
// its place. It is carried aside and each node it passes moves once into
// the hole it leaves: the same comparisons in the same order as swapping it
// level by level, so the same arrangement, with one store of a node and of
// an index per level. The slots past the heap's size hold kNone, whose
// index entry is the spare one at the end.
[[gnu::always_inline]] inline void pq_update(Tables* t, int slot, int trans, double time) {
  HeapNode* nodes = t->pq_nodes;
  int* index = t->transition_pq_index;
  auto take = [&](int hole, int from) {
    nodes[hole] = nodes[from];
    index[nodes[hole].trans] = hole;
  };
  for (;;) {
    const int parent = slot / 2;
    if (slot > 0 && nodes[parent].time > time) {
      take(slot, parent);
      slot = parent;
      continue;
    }
    const int c1 = slot == 0 ? 1 : 2 * slot, c2 = slot == 0 ? -1 : 2 * slot + 1;
    if (c1 > kTransitions - 1) break;
    int child = c1;
    if (c2 > 0 && c2 <= kTransitions - 1 && nodes[c2].time <= nodes[c1].time) child = c2;
    if (time > nodes[child].time) {
      take(slot, child);
      slot = child;
      continue;
    }
    break;
  }
  nodes[slot] = {time, trans};
  index[trans] = slot;
}

int add_dep_list(Tables* t, int row, int trans) {
  auto& r = t->dep_graph_adj[static_cast<size_t>(row)];
  if (std::find(r.begin(), r.end(), static_cast<uint16_t>(trans)) != r.end()) return -1;
  r.push_back(static_cast<uint16_t>(trans));
  return 0;
}

// ---- methods ---------------------------------------------------------------------------------

}  // namespace

void GsolveCalculateTotalPropensity(gsolve_type* g) {
  double total = 0;
  const int reacs = Count(g->reac_list);
  double* forward = g->propensity_reac[0];
  double* backward = g->propensity_reac[1];
  for (int i = 0; i < reacs; ++i) {
    const reac_type* r = Reac(g, i);
    total += forward[i] = ReacPropensity(r, true);
    total += backward[i] = ReacPropensity(r, false);
  }
  for (int i = 0; i < Count(g->enz_list); ++i)
    for (int k = 0; k < 3; ++k) total += g->propensity_enz[k][i] = EnzPropensity(Enz(g, i), k);
  g->propensity_total = total;
}

namespace {

// The time of the next event under methods 1 and 2, given the time `drawn`
// for it now. A time kept from an earlier step replaces it: the wait left
// of an exponential wait is exponential at the same rate, and when the total
// propensity has changed since, scaling that wait by old / new total makes
// it one at the new rate.
double NextEventTime(gsolve_type* g, double drawn) {
  if (!g->has_next) return drawn;
  g->has_next = 0;
  double left = g->next_time - g->internal_time;
  if (g->next_total != g->propensity_total) left *= g->next_total / g->propensity_total;
  return g->internal_time + left;
}

// An event due after the step's end waits for the step it falls in.
bool Postponed(gsolve_type* g, double when, double step_end) {
  if (when <= step_end) return false;
  g->has_next = 1;
  g->next_time = when;
  g->next_total = g->propensity_total;
  g->internal_time = step_end;
  return true;
}

}  // namespace

void GsolveMethod1(gsolve_type* g, double step_end) {
  const double when =
      NextEventTime(g, g->internal_time - std::log(DrawPositive()) / g->propensity_total);
  if (Postponed(g, when, step_end)) return;
  // Which transition fires does not depend on when: it is chosen now.
  const double r = DrawPositive() * g->propensity_total;
  double sum = 0;
  int chosen = kNone;
  ForEachTransition(g, [&](int t, double a) {
    if (chosen != kNone) return;
    sum += a;
    if (sum >= r && a > 0) chosen = t;
  });
  g->internal_time = when;
  if (chosen != kNone) Fire(g, chosen);
}

void GsolveMethod2(gsolve_type* g, double step_end) {
  double best = kNever;
  int chosen = kNone;
  ForEachTransition(g, [&](int t, double a) {
    if (a <= 0) return;
    double tau = -std::log(DrawPositive()) / a;
    if (tau < best) {
      best = tau;
      chosen = t;
    }
  });
  if (chosen == kNone) {
    g->internal_time = step_end;
    return;
  }
  // The first of the draws names the transition with probability a / total
  // whatever its time, so a kept time goes with the transition drawn now.
  const double when = NextEventTime(g, g->internal_time + best);
  if (Postponed(g, when, step_end)) return;
  g->internal_time = when;
  Fire(g, chosen);
}

namespace {

// Transition j's propensity is recomputed at time f and its putative time
// moved: a fired transition draws afresh; another keeps its remaining wait,
// scaled by old over new propensity, or, when its propensity falls to 0,
// keeps it aside until it rises again.
[[gnu::always_inline]] inline void UpdateTransition(gsolve_type* g, Tables* t, int j, double f, bool fired) {
  const double a_old = t->propensity_trans[j];
  const double a_new = TransitionPropensity(g, j);
  g->propensity_total += a_new - a_old;
  t->propensity_trans[j] = a_new;
  const int slot = t->transition_pq_index[j];
  if (slot >= kNone) return;
  const double old_time = t->pq_nodes[slot].time;
  double time = old_time;
  if (fired) {
    if (a_new == 0) {
      time = kNever;
      t->propensity_trans_zero[j] = 0;
    } else {
      time = -std::log(DrawPositive()) / a_new + f;
    }
  } else if (a_old == 0 && a_new == 0) {
    return;
  } else if (a_old == 0) {
    if (t->propensity_trans_zero[j] != 0)
      time = t->propensity_trans_zero[j] / a_new * (t->trans_time_zero[j] - t->time_zero[j]) + f;
    else
      time = -std::log(DrawPositive()) / a_new + f;
  } else if (a_new != 0) {
    time = a_old / a_new * (old_time - f) + f;
  } else {
    t->propensity_trans_zero[j] = a_old;
    t->time_zero[j] = f;
    t->trans_time_zero[j] = old_time;
    time = kNever;
  }
  pq_update(t, slot, j, time);
}

inline bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Watched count w changed since the heap saw it: its readers are due.
inline void MarkReaders(Tables* t, uint32_t w) {
  t->watched[w].seen = *t->watched[w].count;
  for (uint16_t j : t->readers[w])
    if (!t->is_stale[j]) {
      t->is_stale[j] = 1;
      t->stale.push_back(j);
    }
}

void UpdateStale(gsolve_type* g, Tables* t) {
  for (uint16_t j : t->stale) {
    t->is_stale[j] = 0;
    // An unchanged propensity keeps its time as it is.
    if (TransitionPropensity(g, j) != t->propensity_trans[j]) UpdateTransition(g, t, j, g->internal_time, false);
  }
  t->stale.clear();
}

// Counts changed since the last look, otherwise than by this solver's
// events, move their readers' times from now on.
// Every step looks at every count, so the list is walked through a pointer
// and a length taken once (marking readers grows no list walked here).
void SeeChangedCounts(gsolve_type* g, Tables* t) {
  const Tables::Watched* watched = t->watched.data();
  const uint32_t n = static_cast<uint32_t>(t->watched.size());
  for (uint32_t w = 0; w < n; ++w)
    if (!Same(*watched[w].count, watched[w].seen)) MarkReaders(t, w);
  if (!t->stale.empty()) UpdateStale(g, t);
}

void SeeChangedSumtotals(gsolve_type* g, Tables* t) {
  for (uint32_t w : t->sumtotal_watched)
    if (!Same(*t->watched[w].count, t->watched[w].seen)) MarkReaders(t, w);
  if (!t->stale.empty()) UpdateStale(g, t);
}

}  // namespace

namespace {

// The enzymes' product rates of the last step, cleared as a step begins.
inline void ClearEnzRates(gsolve_type* g) {
  for (int i = 0; i < Count(g->enz_list); ++i) Enz(g, i)->pA = 0;
}

// Whether the event at the top of the heap fires in the step ending at T:
// something can happen, and it is due by then. An event due after the
// step's end keeps its time for the step it falls in.
inline bool TopDue(const gsolve_type* g, const Tables* t, double T) {
  const double f = t->pq_nodes[0].time;
  return g->propensity_total > 0 && f < kNever && f <= T;
}

// The event at the top of the heap, due at f, fires: the counts it writes
// are seen, and its dependents' times move.
[[gnu::always_inline]] inline void FireTop(gsolve_type* g, Tables* t, double f) {
  const int e = t->pq_nodes[0].trans;
  Fire(g, e);
  for (Tables::Watched* const* w = t->writes_from[e]; w != t->writes_from[e + 1]; ++w) (*w)->seen = *(*w)->count;
  for (uint16_t j : t->dep_graph_adj[static_cast<size_t>(e)]) UpdateTransition(g, t, j, f, j == e);
  g->internal_time = f;
}

// The SUMTOTAL pools take their sums after each event.
inline void UpdateSumtotals(gsolve_type* g) {
  ElementList* s = g->sumtotal_list;
  for (int i = 0; s && i < s->count; ++i)
    if (s->elements[i]) GsolveUpdateSumtotal(static_cast<pool_type*>(s->elements[i]));
}

// The events of one step up to T under method 3 with built tables: the
// loop of GsolveMethod3 calls, with what no event changes asked once.
void NextReactionSteps(gsolve_type* g, Tables* t, double T) {
  if (!(T > g->internal_time)) return;
  ClearEnzRates(g);
  const bool sums_watched = !t->sumtotal_watched.empty();
  bool more;
  do {
    if (!TopDue(g, t, T)) {
      g->internal_time = T;
      more = false;
    } else {
      const double f = t->pq_nodes[0].time;
      FireTop(g, t, f);
      more = T > f;
    }
    UpdateSumtotals(g);
    if (sums_watched) SeeChangedSumtotals(g, t);
  } while (more);
}

}  // namespace

void GsolveMethod3(gsolve_type* g, double step_end) {
  ClearEnzRates(g);
  Tables* t = TablesOf(g);
  // Without a heap of this method's reset, or with nothing due, nothing fires.
  if (!t || !t->built || !TopDue(g, t, step_end)) {
    g->internal_time = step_end;
    return;
  }
  FireTop(g, t, t->pq_nodes[0].time);
}

namespace {

// Messages count only between elements that are no component of another
// element (or are components of this solver) and whose type the
// destination's object type defines.
bool CountsFor(gsolve_type* g, Msg* m, Element* other) {
  if (other->componentof && other->componentof != g) return false;
  MsgList* ml = m->dst && m->dst->object ? GetMsgListByType(m->dst->object, m->type) : nullptr;
  return ml != nullptr;
}

const char* MsgName(Msg* m) {
  MsgList* ml = m->dst && m->dst->object ? GetMsgListByType(m->dst->object, m->type) : nullptr;
  return ml && ml->name ? ml->name : "";
}

// Rows of the transitions that change pool P's count, found among P's (or a
// SUMTOTAL source's) incoming messages, receive the dependents S and Q.
void AddToProducerRows(gsolve_type* g, Tables* t, Element* P, const std::vector<int>& deps) {
  for (Msg* m : MsgsIn(P)) {
    if (!CountsFor(g, m, m->src)) continue;
    const char* name = MsgName(m);
    Element* src = m->src;
    int k;
    if (std::strcmp(name, "REAC") == 0 && ElementIsA(src, "reac")) {
      k = static_cast<reac_type*>(src)->dep_graph_index;
      for (int d : deps) add_dep_list(t, k, d), add_dep_list(t, k + 1, d);
    } else if (std::strcmp(name, "REAC") == 0 && ElementIsA(src, "enz")) {
      // Product formation gives the enzyme back too: its row needs them as well.
      k = static_cast<enz_type*>(src)->dep_graph_index;
      for (int d : deps) add_dep_list(t, k, d), add_dep_list(t, k + 1, d), add_dep_list(t, k + 2, d);
    } else if (std::strcmp(name, "MM_PRD") == 0 && ElementIsA(src, "enz")) {
      k = static_cast<enz_type*>(src)->dep_graph_index;
      for (int d : deps) add_dep_list(t, k + 2, d);
    }
  }
}

// A transition number outside this solver's own reactions and enzymes is
// not one of its rows.
bool InRange(gsolve_type* g, int k) {
  if (k < kEnzBase) return k >= 0 && k < 2 * Count(g->reac_list);
  return k < kEnzBase + 3 * Count(g->enz_list);
}

void BuildDependencies(gsolve_type* g, Tables* t) {
  for (int i = 0; i < Count(g->pool_list); ++i) {
    Element* P = g->pool_list->elements[i];
    std::vector<int> deps;
    std::vector<int> Q;
    for (Msg* m : MsgsOut(P)) {
      if (!CountsFor(g, m, m->dst)) continue;
      const char* name = MsgName(m);
      Element* d = m->dst;
      int k = -1;
      if (std::strcmp(name, "SUBSTRATE") == 0 && ElementIsA(d, "reac")) k = static_cast<reac_type*>(d)->dep_graph_index;
      else if (std::strcmp(name, "SUBSTRATE") == 0 && ElementIsA(d, "enz")) k = static_cast<enz_type*>(d)->dep_graph_index;
      else if (std::strcmp(name, "ENZYME") == 0 && ElementIsA(d, "enz")) k = static_cast<enz_type*>(d)->dep_graph_index;
      else if (std::strcmp(name, "PRODUCT") == 0 && ElementIsA(d, "reac")) {
        int b = static_cast<reac_type*>(d)->dep_graph_index + 1;
        if (InRange(g, b)) Q.push_back(b);
        continue;
      }
      if (k >= 0 && InRange(g, k)) deps.push_back(k);
    }
    deps.insert(deps.end(), Q.begin(), Q.end());
    AddToProducerRows(g, t, P, deps);
    for (Msg* m : MsgsIn(P))
      if (std::strcmp(MsgName(m), "SUMTOTAL") == 0 && CountsFor(g, m, m->src)) AddToProducerRows(g, t, m->src, deps);
  }
  for (int i = 0; i < Count(g->enz_list); ++i) {
    int k = kEnzBase + 3 * i;
    for (int row = k; row < k + 3; ++row)
      for (int d = k; d < k + 3; ++d) add_dep_list(t, row, d);
  }
  for (int j = 0; j < kTransitions; ++j) {
    bool used = j < kEnzBase ? j < 2 * Count(g->reac_list) : j < kEnzBase + 3 * Count(g->enz_list);
    if (used) add_dep_list(t, j, j);
  }
}

// The watched counts of the next-reaction tables: every count a transition
// reads, with its readers, and per reaction and enzyme those its events
// change.
void BuildWatch(gsolve_type* g, Tables* t) {
  t->watched.clear();
  t->readers.clear();
  t->writes.clear();
  t->sumtotal_watched.clear();
  std::unordered_map<const double*, uint32_t> index;
  auto read = [&](double* v, int j) {
    auto [it, fresh] = index.try_emplace(v, static_cast<uint32_t>(t->watched.size()));
    if (fresh) {
      t->watched.push_back({v, *v});
      t->readers.emplace_back();
    }
    auto& r = t->readers[it->second];
    if (std::find(r.begin(), r.end(), static_cast<uint16_t>(j)) == r.end()) r.push_back(static_cast<uint16_t>(j));
  };
  for (int i = 0; i < Count(g->reac_list); ++i) {
    reac_type* r = Reac(g, i);
    const int ns = r->msgcount[0], np = r->msgcount[1];
    for (int k = 0; k < ns + np; ++k) read(r->msgdata[k], k < ns ? 2 * i : 2 * i + 1);
  }
  for (int i = 0; i < Count(g->enz_list); ++i) {
    enz_type* z = Enz(g, i);
    const int k = kEnzBase + 3 * i;
    if (z->msgcount[0]) read(z->msgdata[z->msgcount[0] - 1], k);
    for (int s = 0; s < z->msgcount[1]; ++s) read(z->msgdata[EnzStart(z, 1) + s], k);
    for (int d = 0; d < 3; ++d) read(&z->nComplex, k + d);
  }
  // What an event of a reaction or enzyme may change: the counts of all its
  // entries but VOL and INTRAMOL, and the complex.
  std::vector<Tables::Watched*> own;
  auto owner_writes = [&](double* v) {
    auto it = index.find(v);
    if (it == index.end()) return;
    Tables::Watched* w = &t->watched[it->second];
    if (std::find(own.begin(), own.end(), w) == own.end()) own.push_back(w);
  };
  std::vector<size_t> at(kTransitions + 1);
  auto close = [&](int j) {
    at[static_cast<size_t>(j)] = t->writes.size();
    t->writes.insert(t->writes.end(), own.begin(), own.end());
  };
  for (int j = 0; j < kTransitions; ++j) {
    own.clear();
    if (j < 2 * Count(g->reac_list)) {
      reac_type* r = Reac(g, j / 2);
      for (int k = 0; k < r->msgcount[0] + r->msgcount[1]; ++k) owner_writes(r->msgdata[k]);
    } else if (j >= kEnzBase && j < kEnzBase + 3 * Count(g->enz_list)) {
      enz_type* z = Enz(g, (j - kEnzBase) / 3);
      owner_writes(&z->nComplex);
      for (int k = 0; k < EnzStart(z, 5); ++k)
        if (k < EnzStart(z, 2) || k >= EnzStart(z, 4)) owner_writes(z->msgdata[k]);
    }
    close(j);
  }
  at[kTransitions] = t->writes.size();
  for (size_t j = 0; j <= kTransitions; ++j) t->writes_from[j] = t->writes.data() + at[j];
  for (int i = 0; i < Count(g->sumtotal_list); ++i) {
    auto it = index.find(&static_cast<pool_type*>(g->sumtotal_list->elements[i])->n);
    if (it != index.end()) t->sumtotal_watched.push_back(it->second);
  }
  t->stale.clear();
  t->stale.reserve(kTransitions);
  t->is_stale.assign(kTransitions, 0);
}

ElementList* Take(const char* path, int& populated) {
  ElementList* list = WildcardGetElement(path, 0);
  populated = list && list->count > 0 ? 1 : 0;
  if (populated) ResetElements(list);
  for (int i = 0; list && i < list->count; ++i) ++Held()[list->elements[i]];
  return list;
}

void FreeLists(gsolve_type* g) {
  for (ElementList* l : {g->reac_list, g->enz_list, g->pool_list}) {
    for (int i = 0; l && i < l->count; ++i) {
      auto it = Held().find(l->elements[i]);
      if (it != Held().end() && --it->second <= 0) Held().erase(it);
    }
  }
  for (ElementList** l : {&g->reac_list, &g->enz_list, &g->pool_list, &g->sumtotal_list}) {
    if (*l) FreeElementList(*l);
    *l = nullptr;
  }
  g->reac_list_populated = g->enz_list_populated = g->pool_list_populated = 0;
}

void ReleaseElements(gsolve_type* g) {
  for (auto [list, populated] : {std::pair{g->pool_list, g->pool_list_populated},
                                 std::pair{g->reac_list, g->reac_list_populated},
                                 std::pair{g->enz_list, g->enz_list_populated}}) {
    if (!populated || !list) continue;
    // An element another solver holds as well stays blocked for it.
    for (int i = 0; i < list->count; ++i) {
      Element* e = list->elements[i];
      if (!e) continue;
      auto held = Held().find(e);
      if (held == Held().end() || held->second <= 1) Enable(e);
    }
  }
}

// The elements whose values the taken elements' runs point at: the taken
// elements themselves and the sources of their messages. A source that is
// no kinetic element (a neutral's field, a table's output) is deleted
// without telling the solver; the watch sees it.
void WatchSources(gsolve_type* g) {
  if (!g->sources) g->sources = new ElementListWatch();
  ElementList* all = CreateElementList(16);
  for (ElementList* l : {g->reac_list, g->enz_list, g->pool_list}) {
    for (int i = 0; l && i < l->count; ++i) {
      Element* e = l->elements[i];
      AddElementToList(e, all);
      for (Msg* m : MsgsIn(e))
        if (m->src) AddElementToList(m->src, all);
    }
  }
  SourcesOf(g)->Watch(all);
  FreeElementList(all);
}

// Plain pool, reac and enz elements are not what the solver takes: said
// once per solver, when it finds none of its own kinds but some of those.
void WarnPlainElements(gsolve_type* g) {
  if (g->warned_plain || Count(g->reac_list) || Count(g->enz_list) || Count(g->pool_list)) return;
  int plain = 0;
  for (const char* path : {"##[TYPE=reac]", "##[TYPE=enz]", "##[TYPE=pool]"}) {
    ElementList* l = WildcardGetElement(path, 0);
    plain += Count(l);
    if (l) FreeElementList(l);
  }
  if (!plain) return;
  g->warned_plain = 1;
  ReportWarning("gsolve %s takes kpool, kreac and kenz elements only: the %d pool, reac and enz elements under %s "
                "are not solved\n",
                Pathname(g), plain, Pathname(WorkingElement()));
}

// Counts that are not finite numbers (an overflow of a concentration times
// a volume, a SUMTOTAL of such counts) give their transitions propensity 0:
// said at reset, with the first such element.
void WarnNotFinite(gsolve_type* g) {
  int count = 0;
  Element* first = nullptr;
  auto note = [&](Element* e, double amount) {
    if (std::isfinite(amount)) return;
    if (!count++) first = e;
  };
  for (int i = 0; i < Count(g->pool_list); ++i) {
    pool_type* p = static_cast<pool_type*>(g->pool_list->elements[i]);
    note(p, p->n);
  }
  for (int i = 0; i < Count(g->enz_list); ++i) note(Enz(g, i), Enz(g, i)->nComplex);
  if (count)
    ReportWarning("gsolve %s: %d kinetic elements hold an amount that is not a finite number (the first is %s): "
                  "their reactions and enzymes make no events\n",
                  Pathname(g), count, Pathname(first));
}

// A method other than 1, 2 and 3 (0 after creation) moves no molecules:
// said once per solver, at a reset that takes kinetic elements.
void WarnNoMethod(gsolve_type* g) {
  if (g->warned_method || g->method == 1 || g->method == 2 || g->method == 3) return;
  const int taken = Count(g->pool_list) + Count(g->reac_list) + Count(g->enz_list);
  if (!taken) return;
  g->warned_method = 1;
  ReportWarning("gsolve %s: method %d moves no molecules, so the %d kpool, kreac and kenz elements it takes stay as "
                "reset; set its method to 1 (direct), 2 (first reaction) or 3 (next reaction)\n",
                Pathname(g), g->method, taken);
}

}  // namespace

void gsolve_do_reset(gsolve_type* g) {
  copy_noted = false;
  g->propensity_total = 0;
  g->internal_time = 0;
  g->stale = 0;
  g->has_next = 0;
  ReleaseElements(g);
  FreeLists(g);
  if (g->sources) SourcesOf(g)->Clear();
  g->reac_list = Take("##[TYPE=kreac]", g->reac_list_populated);
  g->enz_list = Take("##[TYPE=kenz]", g->enz_list_populated);
  g->pool_list = Take("##[TYPE=kpool]", g->pool_list_populated);
  g->sumtotal_list = CreateElementList(4);
  WarnPlainElements(g);
  WarnNoMethod(g);
  // The propensity arrays hold 500 reactions and 300 enzymes.
  if (Count(g->reac_list) > kMaxReacs || Count(g->enz_list) > kMaxEnzs) {
    ErrorMessage("gsolve", "the network has more than 500 reactions or 300 enzymes: it is not taken", g);
    FreeLists(g);
    g->sumtotal_list = CreateElementList(4);
    return;
  }
  for (int i = 0; i < Count(g->pool_list); ++i) {
    pool_type* p = static_cast<pool_type*>(g->pool_list->elements[i]);
    Block(p);
    p->n = SolverRound(p->nInit);
    if (p->msgcount[POOL_SUMTOTAL] > 0) {
      double** e = p->msgdata;
      int first = 0;
      for (int k = 0; k < POOL_SUMTOTAL; ++k) first += p->msgcount[k];
      double sum = 0;
      for (int k = 0; k < p->msgcount[POOL_SUMTOTAL]; ++k) sum += *e[first + k];
      if (!(p->slave_enable & 4) && (p->consv_flag & 1)) p->n = p->nTotal = std::floor(sum);
      AddElementToList(p, g->sumtotal_list);
    }
  }
  for (int i = 0; i < Count(g->enz_list); ++i) {
    enz_type* z = Enz(g, i);
    Block(z);
    z->nComplex = SolverRound(z->nComplex);
  }
  WarnNotFinite(g);
  for (int i = 0; i < Count(g->reac_list); ++i) {
    reac_type* r = Reac(g, i);
    Block(r);
    r->B = r->A = 0;
    r->dep_graph_index = 2 * i;
  }
  for (int i = 0; i < Count(g->enz_list); ++i) {
    enz_type* z = Enz(g, i);
    z->dep_graph_index = kEnzBase + 3 * i;
    z->B = z->eA = z->sA = 0;
  }
  WatchSources(g);
  // The step lists were built before these elements were blocked: rebuild
  // them, or the first run would step the elements as well as the solver.
  Reschedule();
  Tables* t = TablesOf(g);
  if (t) t->built = false;
  if (g->method != 3) return;
  if (!t) {
    t = new Tables();
    g->tables = t;
  }
  t->dep_graph_adj.assign(kTransitions, {});
  for (int j = 0; j < kTransitions; ++j) {
    t->transition_pq_index[j] = kNone;
    t->propensity_trans[j] = 0;
    t->propensity_trans_zero[j] = 0;
    t->time_zero[j] = 0;
    t->trans_time_zero[j] = kNever;
    t->pq_nodes[j] = {kNever, kNone};
  }
  t->pq_size = 0;
  BuildDependencies(g, t);
  for (int i = 0; i < Count(g->reac_list); ++i)
    for (int k = 0; k < 2; ++k) g->propensity_total += t->propensity_trans[2 * i + k] = TransitionPropensity(g, 2 * i + k);
  for (int i = 0; i < Count(g->enz_list); ++i)
    for (int k = 0; k < 3; ++k) {
      int j = kEnzBase + 3 * i + k;
      g->propensity_total += t->propensity_trans[j] = TransitionPropensity(g, j);
    }
  auto insert = [&](int j) {
    double a = t->propensity_trans[j];
    pq_insert(t, j, a > 0 ? -std::log(DrawPositive()) / a : kNever);
  };
  for (int i = 0; i < Count(g->reac_list); ++i) insert(2 * i), insert(2 * i + 1);
  for (int i = 0; i < Count(g->enz_list); ++i)
    for (int k = 0; k < 3; ++k) insert(kEnzBase + 3 * i + k);
  BuildWatch(g, t);
  t->built = true;
}

namespace {

// The solver lies in a subtree being deleted: it goes with its elements.
bool BeingDeleted(const Element* g) {
  for (const Element* a = g; a; a = a->parent)
    if (a->flags & ELEMENT_DELETED) return true;
  return false;
}

void GoStale(gsolve_type* g, const char* why) {
  if (g->stale) return;
  g->stale = 1;
  if (!BeingDeleted(g)) ErrorMessage("gsolve", why, g);
}

}  // namespace

void GsolveElementDeleted(Element* e) {
  auto held = Held().find(e);
  if (held == Held().end()) return;
  Held().erase(held);
  for (gsolve_type* g : Solvers()) {
    for (ElementList* l : {g->reac_list, g->enz_list, g->pool_list, g->sumtotal_list}) {
      if (!l) continue;
      for (int i = 0; i < l->count; ++i) {
        if (l->elements[i] != e) continue;
        l->elements[i] = nullptr;
        GoStale(g, "an element it solves was deleted: the solver waits for the next reset");
      }
    }
  }
}

void GsolveNoteCopy(Element* copy) {
  if (!(copy->flags & ELEMENT_BLOCKED) || copy_noted) return;
  copy_noted = true;
  std::printf("%s is a copy of an element a gsolve solves: no solver holds it, and it is not stepped until the "
              "next reset\n",
              Pathname(copy));
}

int GsolveFunc(Element* element, Action* action) {
  gsolve_type* g = static_cast<gsolve_type*>(element);
  if (debug > 1) ActionHeader("ReactionGsolve", element, action);
  switch (action->type) {
    case CREATE:
      g->sumtotal_list = nullptr;
      g->reac_list = g->enz_list = g->pool_list = nullptr;
      g->tables = nullptr;
      g->sources = nullptr;
      Solvers().push_back(g);
      return 1;
    case COPY: {
      // A copy takes its own elements at its first reset; it shares nothing.
      gsolve_type* c = static_cast<gsolve_type*>(action->data);
      if (!c) return 1;
      c->reac_list = c->enz_list = c->pool_list = c->sumtotal_list = nullptr;
      c->reac_list_populated = c->enz_list_populated = c->pool_list_populated = 0;
      c->tables = nullptr;
      c->sources = nullptr;
      c->warned_plain = 0;
      c->warned_method = 0;
      c->stale = 0;
      c->has_next = 0;
      Solvers().push_back(c);
      return 1;
    }
    case RESET:
      gsolve_do_reset(g);
      return 0;
    case PROCESS: {
      if (g->stale) return 0;
      if (ElementListWatch* w = SourcesOf(g); w && !w->Holds()) {
        GoStale(g, "an element whose value it reads was deleted: the solver waits for the next reset");
        return 0;
      }
      if (g->reac_list_populated != 1 && g->enz_list_populated != 1) return 0;
      const double T = simulation_time + KinDt(g);
      Tables* t = g->method == 1 || g->method == 2 ? nullptr : TablesOf(g);
      if (t && !t->built) t = nullptr;
      if (t) SeeChangedCounts(g, t);
      if (t) {
        NextReactionSteps(g, t, T);
      } else {
        while (T > g->internal_time) {
          if (g->method == 1 || g->method == 2) {
            GsolveCalculateTotalPropensity(g);
            if (g->propensity_total == 0) {
              g->internal_time = T;
              g->has_next = 0;
              break;
            }
            if (g->method == 1) GsolveMethod1(g, T);
            else GsolveMethod2(g, T);
          } else {
            GsolveMethod3(g, T);
          }
          UpdateSumtotals(g);
        }
      }
      if (g->pool_list_populated == 1)
        for (int i = 0; i < g->pool_list->count; ++i)
          if (g->pool_list->elements[i]) UpdatePool(static_cast<pool_type*>(g->pool_list->elements[i]));
      return 0;
    }
    case DELETE: {
      ReleaseElements(g);
      FreeLists(g);
      delete TablesOf(g);
      g->tables = nullptr;
      delete SourcesOf(g);
      g->sources = nullptr;
      auto& s = Solvers();
      s.erase(std::remove(s.begin(), s.end(), g), s.end());
      return 0;
    }
    default:
      return 0;
  }
}
