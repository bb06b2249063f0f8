// A pool of molecules of one species in one volume: it integrates its count
// from the gain and loss rates its reactions and enzymes send it, or is
// buffered, slaved, held by conservation, or mirrors another pool. Its
// inputs are read each step through its run in the fast message table.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kinetics/kin/kin.h"
#include "kinetics/kin/kin_struct.h"
#include "shell/debug.h"

namespace {

constexpr int kBuffered = 4;

inline bool IsBuffered(const pool_type* p) { return (p->slave_enable & kBuffered) != 0; }
inline bool TakesSlaveEntries(const pool_type* p) {
  return !IsBuffered(p) && (p->slave_enable == 1 || p->slave_enable == 2);
}

inline bool SlotIsDouble(Msg* m, int i) { return m->nslots > i && MSGSLOT(m)[i].func == DoubleMessageData; }

void RevertToOldMessaging(pool_type* p) {
  ReportWarning("Message source for REAC msg to %s is not a double\n", Pathname(p));
  std::printf("Reverting to slow old messaging\n");
  p->oldmsgmode = 1;
}

// Counts follow concentrations (keepconc) or concentrations follow counts.
void Rescale(pool_type* p) {
  const double v = p->vol;
  if (p->keepconc) {
    p->n = p->Co * v;
    p->nRemaining = p->CoRemaining * v;
    p->nTotal = p->CoTotal * v;
    p->nInit = p->CoInit * v;
    p->nMin = p->CoMin * v;
  } else {
    p->Co = p->n / v;
    p->CoRemaining = p->nRemaining / v;
    p->CoTotal = p->nTotal / v;
    p->CoInit = p->nInit / v;
    p->CoMin = p->nMin / v;
  }
}

// True when the mirror relations reachable from p (through the pools that
// mirror it) come back to a pool already seen.
bool MirrorCycle(pool_type* p, std::vector<pool_type*>& path) {
  for (pool_type* q : path)
    if (q == p) return true;
  path.push_back(p);
  for (Msg* m : MsgsIn(p)) {
    if (m->type != POOL_MIRROR || !IsPool(m->src)) continue;
    if (MirrorCycle(static_cast<pool_type*>(m->src), path)) return true;
  }
  path.pop_back();
  return false;
}

// Gathering in old mode: the messages walked, each value read through its slot.
void GatherOld(pool_type* p, double& gain, double& loss, double& conserved, double& sumtotal) {
  for (Msg* m : MsgsIn(p)) {
    switch (m->type) {
      case POOL_REAC:
        if (!HasSlots(m, 2)) break;
        gain += SlotValue(m, 0);
        loss += SlotValue(m, 1);
        break;
      case POOL_MM_PRD:
        if (HasSlots(m, 1)) gain += SlotValue(m, 0);
        break;
      case POOL_SLAVE:
        if (!p->slave_enable || !HasSlots(m, 1)) break;
        p->was_slaved = 1;
        p->n = SlotValue(m, 0);
        if (p->slave_enable == 2) p->n *= p->vol;
        break;
      case POOL_CONSERVE:
        if (HasSlots(m, 1)) conserved += SlotValue(m, 0);
        break;
      case POOL_VOL:
        if (HasSlots(m, 1)) p->vol = SlotValue(m, 0);
        break;
      case POOL_SUMTOTAL:
        if (HasSlots(m, 1)) sumtotal += SlotValue(m, 0);
        break;
      default:
        break;
    }
  }
}

}  // namespace

bool PoolBuildRun(pool_type* p, double* conserved_init, double* sum_init) {
  p->consv_flag = 0;
  p->was_slaved = 0;
  p->mirror_src = 0;
  for (Msg* m : MsgsOut(p))
    if (m->type == POOL_MIRROR) p->mirror_src = 1;
  for (int& c : p->msgcount) c = 0;
  double conserved = p->nInit, sum = 0;

  // A message gives the run two entries at most: one allocation holds it.
  std::vector<double*> run;
  run.reserve(2 * static_cast<size_t>(p->nmsgin));
  for (Msg* m : MsgsIn(p)) {  // REAC
    if (m->type == POOL_REAC) {
      if (m->nslots < 2) continue;
      if (!SlotIsDouble(m, 0) || !SlotIsDouble(m, 1)) RevertToOldMessaging(p);
      run.push_back(KinRunEntry(m, 0));
      run.push_back(KinRunEntry(m, 1));
      p->msgcount[POOL_REAC] += 2;
    } else if (m->nslots > 0 && !SlotIsDouble(m, 0)) {
      RevertToOldMessaging(p);
    }
  }
  auto one_slot_group = [&](int type) {
    for (Msg* m : MsgsIn(p)) {
      if (m->type != type || m->nslots < 1) continue;
      run.push_back(KinRunEntry(m, 0));
      ++p->msgcount[type];
      if (type == POOL_SLAVE) p->was_slaved = 1;
      if ((type == POOL_CONSERVE || type == POOL_SUMTOTAL) && m->nslots >= 2) {
        if (type == POOL_CONSERVE) {
          p->consv_flag |= 2;
          conserved += MSGVALUE(m, 1);
        } else {
          p->consv_flag |= 1;
          sum += MSGVALUE(m, 1);
        }
      }
    }
  };
  one_slot_group(POOL_MM_PRD);
  if (TakesSlaveEntries(p)) one_slot_group(POOL_SLAVE);
  one_slot_group(POOL_REMAINING);
  one_slot_group(POOL_CONSERVE);
  one_slot_group(POOL_VOL);
  one_slot_group(POOL_SUMTOTAL);
  p->mirrormsgoffset = static_cast<int>(run.size());
  for (Msg* m : MsgsIn(p)) {
    // Only a pool can mirror: another source would be read as a pool.
    if (m->type != POOL_MIRROR || !IsPool(m->src)) continue;
    run.push_back(reinterpret_cast<double*>(m->src));
    ++p->msgcount[POOL_MIRROR];
  }
  p->msgdata = alloc_msgdata(static_cast<int>(run.size()), run.data());
  p->reset_nmsgin = static_cast<int>(p->nmsgin);
  if (conserved_init) *conserved_init = conserved;
  if (sum_init) *sum_init = sum;
  std::vector<pool_type*> path;
  if (MirrorCycle(p, path)) {
    ErrorMessage("pool", "MIRROR messages form a cycle: the pool is not stepped until the cycle is broken and the model reset", p);
    p->reset_nmsgin = -1;
    return false;
  }
  return true;
}

void do_reset(pool_type* p) {
  if (p->vol <= 0) p->vol = 1.0;
  Rescale(p);
  double conserved = 0, sum = 0;
  if (!PoolBuildRun(p, &conserved, &sum)) return;
  if (p->consv_flag & 1) {
    p->nTotal = sum;
    if ((p->consv_flag & 2) && !IsBuffered(p)) {
      if (conserved > sum) {
        std::printf("Warning: Initial values for sumtotal %g are less than for conserve=%g on %s\n", sum, conserved,
                    Pathname(p));
        conserved = sum;
      }
      p->nInit = sum - conserved;
    }
  } else if (p->consv_flag & 2) {
    p->nTotal = conserved;
  }
  if (p->mirror_src) return;
  if (p->nInit > p->nTotal) p->nTotal = p->nInit;
  p->n = (p->consv_flag & 1) ? sum : p->nInit;
  if (p->stoch_flag) p->n = KinStochRound(p->n);
  p->Co = p->n / p->vol;
  p->CoTotal = p->nTotal / p->vol;
  PoolDistribute(p);
}

namespace {

// The step's parts, written once for the step, which takes them inline with
// its sums in registers, and for the routines of the same names below. A
// mirroring source's gains and a run of old messages are gathered into
// copies of the sums, so that the step's own sums are never stored.
[[gnu::always_inline]] inline void Gather(pool_type* p, pool_type* master, double& gain, double& loss,
                                          double& conserved, double& sumtotal) {
  if (p->oldmsgmode) {
    double g = gain, l = loss, c = conserved, s = sumtotal;
    GatherOld(p, g, l, c, s);
    gain = g, loss = l, conserved = c, sumtotal = s;
    return;
  }
  double** e = p->msgdata;
  for (int i = 0, n = p->msgcount[POOL_REAC]; i < n; i += 2) {
    gain += *e[i];
    loss += *e[i + 1];
  }
  e += p->msgcount[POOL_REAC];
  for (int i = 0, n = p->msgcount[POOL_MM_PRD]; i < n; ++i) gain += *e[i];
  e += p->msgcount[POOL_MM_PRD];
  if (master->was_slaved == 1) {
    for (int i = 0, n = p->msgcount[POOL_SLAVE]; i < n; ++i) master->n = *e[i];
    if (p->slave_enable == 2) master->n *= p->vol;
    return;
  }
  e += p->msgcount[POOL_SLAVE] + p->msgcount[POOL_REMAINING];
  for (int i = 0, n = p->msgcount[POOL_CONSERVE]; i < n; ++i) conserved += *e[i];
  e += p->msgcount[POOL_CONSERVE];
  for (int i = 0, n = p->msgcount[POOL_VOL]; i < n; ++i) p->vol = *e[i] > 0 ? *e[i] : 1.0;
  e += p->msgcount[POOL_VOL];
  for (int i = 0, n = p->msgcount[POOL_SUMTOTAL]; i < n; ++i) sumtotal += *e[i];
  e += p->msgcount[POOL_SUMTOTAL];
  for (int i = 0, n = p->msgcount[POOL_MIRROR]; i < n; ++i) {
    double g = gain, l = loss, c = conserved, s = sumtotal;
    PoolProcess(reinterpret_cast<pool_type*>(e[i]), master, g, l, c, s);
    gain = g, loss = l, conserved = c, sumtotal = s;
  }
}

[[gnu::always_inline]] inline void Integrate(pool_type* p, double gain, double loss, double conserved,
                                             double sumtotal) {
  if (p->consv_flag) {
    if (p->consv_flag & 1) p->nTotal = p->n = sumtotal;
    if (p->consv_flag & 2) {
      p->n = p->nTotal - conserved;
      if (p->n < 0) p->n = 0;
    }
  } else {
    const double dt = KinDt(p);
    if (p->n > 1e-10 && loss > 1e-20) {
      // Exact over dt with the loss per molecule held fixed.
      double e = std::exp(-loss * dt / p->n);
      p->n = (gain / loss * (1 - e) + e) * p->n;
    } else {
      p->n = (gain - loss) * dt + p->n;
    }
    if (p->n < p->nMin) p->n = p->nMin;
  }
  if (p->stoch_flag && p->n < KIN_STOCH_MOL_LIMIT && p->n - std::floor(p->n) > 0) p->n = KinStochRound(p->n);
  p->nRemaining = p->nTotal - p->n;
  p->Co = p->n / p->vol;
  p->CoRemaining = p->CoTotal - p->Co;
}

[[gnu::always_inline]] inline void Distribute(pool_type* p) {
  if (p->oldmsgmode || !p->msgdata) return;
  double** e = p->msgdata + p->mirrormsgoffset;
  for (int i = 0, n = p->msgcount[POOL_MIRROR]; i < n; ++i) {
    pool_type* mirror = reinterpret_cast<pool_type*>(e[i]);
    mirror->n = p->n;
    mirror->nRemaining = p->nRemaining;
    mirror->Co = p->Co;
    PoolDistribute(mirror);
  }
}

[[gnu::always_inline]] inline void Step(pool_type* p) {
  if (p->mirror_src) return;
  // A run whose sources have lost messages since RESET may point at deleted
  // elements: such a pool waits for the next reset.
  if (p->reset_nmsgin < 0) return;
  if (!p->oldmsgmode && static_cast<int>(p->nmsgin) < p->reset_nmsgin) {
    ErrorMessage("pool", "messages were deleted since RESET: the pool is not stepped until the next reset", p);
    p->reset_nmsgin = -1;
    return;
  }
  double gain = 0, loss = 0, conserved = 0, sumtotal = 0;
  if (IsBuffered(p)) {
    if (p->stoch_flag) {
      p->n = KinStochRound(p->nInit);
      p->Co = p->vol > 0 ? p->n / p->vol : p->n;
    } else {
      p->n = p->nInit;
      p->Co = p->CoInit;
    }
  } else {
    Gather(p, p, gain, loss, conserved, sumtotal);
    Integrate(p, gain, loss, conserved, sumtotal);
  }
  Distribute(p);
}

}  // namespace

void PoolProcess(pool_type* p, pool_type* master, double& gain, double& loss, double& conserved, double& sumtotal) {
  Gather(p, master, gain, loss, conserved, sumtotal);
}

void PoolIntegrate(pool_type* p, double gain, double loss, double conserved, double sumtotal) {
  Integrate(p, gain, loss, conserved, sumtotal);
}

void PoolDistribute(pool_type* p) { Distribute(p); }

void PoolBaseProcess(pool_type* p) { Step(p); }

namespace {

// SET of the amount fields: negative values become 0, a new volume rescales,
// and each count and its concentration stay paired.
int PoolSet(pool_type* p, Action* action) {
  if (action->argc < 2 || !action->argv) return 0;
  const char* field = action->argv[0];
  struct Pair {
    const char* name;
    double pool_type::*self;
    double pool_type::*partner;
    bool count;  // the partner is the count times vol rather than over vol
  };
  static const Pair pairs[] = {
      {"n", &pool_type::n, &pool_type::Co, false},
      {"nInit", &pool_type::nInit, &pool_type::CoInit, false},
      {"nRemaining", &pool_type::nRemaining, &pool_type::CoRemaining, false},
      {"nTotal", &pool_type::nTotal, &pool_type::CoTotal, false},
      {"nMin", &pool_type::nMin, &pool_type::CoMin, false},
      {"Co", &pool_type::Co, &pool_type::n, true},
      {"CoInit", &pool_type::CoInit, &pool_type::nInit, true},
      {"CoRemaining", &pool_type::CoRemaining, &pool_type::nRemaining, true},
      {"CoTotal", &pool_type::CoTotal, &pool_type::nTotal, true},
      {"CoMin", &pool_type::CoMin, &pool_type::nMin, true},
  };
  const bool is_vol = std::strcmp(field, "vol") == 0;
  const Pair* pair = nullptr;
  for (const Pair& q : pairs)
    if (std::strcmp(field, q.name) == 0) pair = &q;
  if (!is_vol && !pair) return 0;
  double value = std::strtod(action->argv[1], nullptr);
  // No count or volume can be infinite or not a number: the field keeps
  // its value (a solver's events would otherwise never end, or never come).
  if (!std::isfinite(value)) {
    ReportError("Cannot set field=%s of pool=%s to %s: not a finite number\n", field, Pathname(p), action->argv[1]);
    return 1;
  }
  if (value < 0) {
    std::printf("Cannot set field=%s of pool=%s \n to negative value, using 0.0\n", field, Pathname(p));
    if (is_vol) {
      p->vol = 0.0;
    } else {
      p->*(pair->self) = 0.0;
      if (p->vol > 0) p->*(pair->partner) = 0.0;
    }
    return 1;
  }
  if (is_vol) {
    if (value == 0) return 0;
    p->vol = value;
    Rescale(p);
    return 1;
  }
  if (p->vol > 0) p->*(pair->partner) = pair->count ? value * p->vol : value / p->vol;
  return 0;
}

}  // namespace

int PoolFunc(Element* element, Action* action) {
  pool_type* p = static_cast<pool_type*>(element);
  if (debug > 1) ActionHeader("ReactionPool", element, action);
  switch (action->type) {
    case CREATE:
      p->CoMin = 0;
      p->nMin = 0;
      p->oldmsgmode = 0;
      p->vol = 1.0;
      // A map's element is made from a copy: it reads no run until RESET.
      for (int& c : p->msgcount) c = 0;
      p->msgdata = nullptr;
      return 1;
    case RESET:
      do_reset(p);
      return 0;
    case PROCESS:
      Step(p);
      return 0;
    case SET:
      return PoolSet(p, action);
    case COPY:
      // The copied run points into the original's partners: the copy reads
      // its own, through the messages copied with it.
      if (auto* c = static_cast<pool_type*>(action->data)) {
        PoolBuildRun(c, nullptr, nullptr);
        GsolveNoteCopy(c);
      }
      return 1;
    default:
      return 0;
  }
}
