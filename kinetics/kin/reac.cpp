// A reversible mass-action reaction between any number of substrate and
// product pools. Each step it computes the forward flux B = kf times the
// substrate counts and the backward flux A = kb times the product counts for
// the pools to integrate, or, in stochastic mode when counts or event
// probabilities are small, draws whole numbers of events and moves the
// molecules itself.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kinetics/kin/kin.h"
#include "kinetics/kin/kin_struct.h"
#include "kernel/random.h"
#include "shell/debug.h"

namespace {

constexpr int kMaxEntries = 50;


inline bool SlotIsDouble(Msg* m, int i) { return m->nslots > i && MSGSLOT(m)[i].func == DoubleMessageData; }

void RevertToOldMessaging(reac_type* r) {
  ReportWarning("Message source for REAC msg to %s is not a double\n", Pathname(r));
  std::printf("Reverting to slow old messaging\n");
  r->oldmsgmode = 1;
}

// Product of one side's counts: an entry that repeats the one before it
// counts one less (n (n - 1) for two molecules of one species).
double SideProduct(reac_type* r, int first, int count, double rate, double& smallest) {
  double** e = r->msgdata;
  smallest = KIN_STOCH_MOL_LIMIT;
  double v = 0;
  for (int i = first; i < first + count; ++i) {
    v = (i > first && e[i] == e[i - 1]) ? v - 1 : *e[i];
    rate *= v;
    if (v < smallest && *r->se[i] == 0) smallest = v;
  }
  return rate;
}

int EventCount(double expected, float r) {
  double whole = std::floor(expected);
  return static_cast<int>(whole) + (expected - whole > r ? 1 : 0);
}

// The deterministic step, taken inline by the handler's PROCESS.
[[gnu::always_inline]] inline void ContStep(reac_type* r) {
  double** e = r->msgdata;
  double B = r->kf, A = r->kb;
  const int ns = r->msgcount[0], np = r->msgcount[1];
  for (int i = 0; i < ns; ++i) B *= *e[i];
  for (int i = ns; i < ns + np; ++i) A *= *e[i];
  r->B = B;
  r->A = A;
}

}  // namespace

void ReacContProcess(reac_type* r) { ContStep(r); }

void ReacStochCheck(reac_type* r) {
  const double dt = KinDt(r);
  double** e = r->msgdata;
  const int ns = r->msgcount[0], np = r->msgcount[1];
  double B = r->kf, A = r->kb;
  for (int i = 0; i < ns; ++i) B *= *e[i];
  for (int i = ns; i < ns + np; ++i) A *= *e[i];
  r->B = B * dt;
  r->A = A * dt;
}

void ReacStochProcess(reac_type* r) {
  const double dt = KinDt(r);
  const double L = KIN_STOCH_MOL_LIMIT, P = KIN_STOCH_PROB_LIMIT;
  const int ns = r->msgcount[0], np = r->msgcount[1];
  double fwd = r->kf * dt, bwd = r->kb * dt;
  double ms = L, mp = L;
  bool stoch = false;
  if (fwd > 0) {
    fwd = SideProduct(r, 0, ns, fwd, ms);
    stoch = stoch || ms < L || fwd < P;
  }
  if (bwd > 0) {
    bwd = SideProduct(r, ns, np, bwd, mp);
    stoch = stoch || mp < L || bwd < P;
  }
  if (!stoch) {
    r->B = fwd / dt;
    r->A = bwd / dt;
    return;
  }
  float r1 = Q_RNG();
  float r2 = Q_RNG();
  int d = (fwd > 0 ? EventCount(fwd, r1) : 0) - (bwd > 0 ? EventCount(bwd, r2) : 0);
  // No side gives more molecules than its free pools hold, counting each
  // species' molecules per event.
  double cap_s = KinSpeciesCap(r->msgdata, r->se, 0, ns, &kin_non_pool_zero, L);
  double cap_p = KinSpeciesCap(r->msgdata, r->se, ns, np, &kin_non_pool_zero, L);
  if (d > cap_s) d = static_cast<int>(cap_s);
  if (-d > cap_p) d = -static_cast<int>(cap_p);
  double** e = r->msgdata;
  for (int i = 0; i < ns; ++i)
    if (*r->se[i] == 0 && r->se[i] != &kin_non_pool_zero) *e[i] -= d;
  for (int i = ns; i < ns + np; ++i)
    if (*r->se[i] == 0 && r->se[i] != &kin_non_pool_zero) *e[i] += d;
  r->A = 0;
  r->B = 0;
}

void ReacBuildRun(reac_type* r) {
  r->msgcount[0] = r->msgcount[1] = 0;
  // A message gives the run one entry at most: one allocation holds it.
  std::vector<double*> run;
  run.reserve(r->nmsgin < static_cast<unsigned>(kMaxEntries) ? r->nmsgin : kMaxEntries);
  int refused = 0;
  for (int side = REAC_SUBSTRATE; side <= REAC_PRODUCT; ++side) {
    for (Msg* m : MsgsIn(r)) {
      if (m->type != side) {
        if (side == REAC_SUBSTRATE && m->nslots > 0 && !SlotIsDouble(m, 0)) RevertToOldMessaging(r);
        continue;
      }
      if (m->nslots < 1) continue;
      if (!SlotIsDouble(m, 0)) RevertToOldMessaging(r);
      if (static_cast<int>(run.size()) >= kMaxEntries) {
        ++refused;
        continue;
      }
      int k = static_cast<int>(run.size());
      run.push_back(KinRunEntry(m, 0));
      r->se[k] = IsPool(m->src) && KinEntryIsDouble(m, 0) ? &static_cast<pool_type*>(m->src)->slave_enable
                                                         : &kin_non_pool_zero;
      ++r->msgcount[side];
    }
  }
  if (refused) ErrorMessage("reac", "more than 50 SUBSTRATE and PRODUCT messages: the reaction uses the first 50", r);
  r->msgdata = alloc_msgdata(static_cast<int>(run.size()), run.data());
  r->reset_nmsgin = static_cast<int>(r->nmsgin);
}

namespace {

void Reset(reac_type* r) {
  ReacBuildRun(r);
  for (Msg* m : MsgsIn(r)) {
    if (!HasSlots(m, 1)) continue;
    if (m->type == REAC_KF) r->kf = static_cast<float>(SlotValue(m, 0));
    else if (m->type == REAC_KB) r->kb = static_cast<float>(SlotValue(m, 0));
  }
  r->sub_stoch_flag = r->prd_stoch_flag = r->stoch_flag;
  if (r->stoch_flag) ReacStochCheck(r);
}

void ProcessOld(reac_type* r) {
  double f = r->kf, b = r->kb;
  for (Msg* m : MsgsIn(r)) {
    if (!HasSlots(m, 1)) continue;
    switch (m->type) {
      case REAC_SUBSTRATE: f *= SlotValue(m, 0); break;
      case REAC_PRODUCT: b *= SlotValue(m, 0); break;
      case REAC_KF: r->kf = static_cast<float>(SlotValue(m, 0)); break;
      case REAC_KB: r->kb = static_cast<float>(SlotValue(m, 0)); break;
      default: break;
    }
  }
  r->A = b;
  r->B = f;
}

char stoch_number_text[30];
char stoch_propensity_text[30];

int Set(Action* action) {
  if (action->argc < 2 || !action->argv) return 0;
  const char* field = action->argv[0];
  if (std::strcmp(field, "stoch_number") == 0) {
    double v = std::strtod(action->argv[1], nullptr);
    if (!(v >= 1)) {
      std::printf("Warning: Stoch molecule count %g is < 1. Using default=100.\n", v);
      v = 100.0;
    }
    KIN_STOCH_MOL_LIMIT = v;
    return 1;
  }
  if (std::strcmp(field, "stoch_propensity") == 0) {
    double v = std::strtod(action->argv[1], nullptr);
    if (!(v > 0 && v < 1)) {
      std::printf("Warning: Stoch propensity limit %g out of range 0 to 1. Using default=0.1.\n", v);
      v = 0.1;
    }
    KIN_STOCH_PROB_LIMIT = v;
    return 1;
  }
  return 0;
}

int Show(Action* action) {
  const char* field = static_cast<const char*>(action->data);
  if (!field) return 0;
  char* text;
  double v;
  if (std::strcmp(field, "stoch_number") == 0) {
    text = stoch_number_text;
    v = KIN_STOCH_MOL_LIMIT;
  } else if (std::strcmp(field, "stoch_propensity") == 0) {
    text = stoch_propensity_text;
    v = KIN_STOCH_PROB_LIMIT;
  } else {
    return 0;
  }
  std::snprintf(text, 30, "%g", v);
  action->passback = text;
  return 1;
}

}  // namespace

int ReacFunc(Element* element, Action* action) {
  reac_type* r = static_cast<reac_type*>(element);
  if (debug > 1) ActionHeader("Reaction", element, action);
  switch (action->type) {
    case CREATE:
      // A map's element is made from a copy: it reads no run until RESET.
      r->oldmsgmode = 0;
      r->msgcount[0] = r->msgcount[1] = 0;
      r->msgdata = nullptr;
      return 1;
    case RESET:
      Reset(r);
      return 0;
    case PROCESS:
      if (r->oldmsgmode) {
        ProcessOld(r);
        return 1;
      }
      if (r->reset_nmsgin < 0) return 0;
      if (static_cast<int>(r->nmsgin) < r->reset_nmsgin) {
        ErrorMessage("reac", "messages were deleted since RESET: the reaction is not stepped until the next reset", r);
        r->reset_nmsgin = -1;
        return 0;
      }
      if (r->stoch_flag) ReacStochProcess(r);
      else ContStep(r);
      return 0;
    case SET:
      return Set(action);
    case SHOW:
      return Show(action);
    case COPY:
      // The copied run points into the original's partners: the copy reads
      // its own, through the messages copied with it.
      if (auto* c = static_cast<reac_type*>(action->data)) {
        ReacBuildRun(c);
        GsolveNoteCopy(c);
      }
      return 1;
    default:
      return 0;
  }
}
