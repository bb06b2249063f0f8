// An enzymatic reaction: the enzyme pool binds substrates into a complex
// (k1), which falls back (k2) or makes products (k3). The complex is tracked
// explicitly or replaced by the Michaelis-Menten rate k3 E S/(Km + S), Km =
// (k2 + k3)/k1; stochastic mode moves whole molecules when counts or event
// probabilities are small.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kinetics/kin/kin.h"
#include "kinetics/kin/kin_struct.h"
#include "kernel/random.h"
#include "shell/builtins.h"
#include "shell/debug.h"

namespace {

// The most entries EnzBuildRun puts into se. An entry refused there is kept out of the run as
// well, so the two stay in step.
constexpr int kMaxSe = 50;
// Order of the groups in msgdata and msgcount. EnzBuildRun counts the first four by message type,
// so these numbers must equal the ENZ_ message types; products come last because they are found
// among the outgoing messages.
enum { G_ENZYME = 0, G_SUBSTRATE = 1, G_VOL = 2, G_INTRAMOL = 3, G_PRODUCT = 4 };


inline bool SlotIsDouble(Msg* m, int i) { return m->nslots > i && MSGSLOT(m)[i].func == DoubleMessageData; }

// With counts 1, 2, 1, 0, 1 the substrates start at 1 and the products at 4.
inline int GroupStart(const enz_type* z, int group) {
  int k = 0;
  for (int g = 0; g < group; ++g) k += z->msgcount[g];
  return k;
}

// Index into se of a run entry of the ENZYME, SUBSTRATE or product groups
// (VOL and INTRAMOL entries have none).
inline int SeIndex(const enz_type* z, int group, int i) {
  // Products follow the substrates directly in se: with counts 1, 2, 1, 0, 1 the first product is
  // entry 3 of se but entry 4 of msgdata.
  if (group == G_PRODUCT) return z->msgcount[G_ENZYME] + z->msgcount[G_SUBSTRATE] + i;
  return GroupStart(z, group) + i;
}

inline bool Free(const enz_type* z, int k) { return *z->se[k] == 0 && z->se[k] != &kin_non_pool_zero; }

int Draw(double x) {
  // Rounds at random while keeping the mean: 2.3 becomes 3 with probability 0.3 and 2 otherwise.
  double f = std::floor(x);
  return static_cast<int>(f) + (Q_RNG() < x - f ? 1 : 0);
}

// Substrate factors: a repeated entry counts one less than the one before
// it, and the walk stops when that count was 0 or less. m is the smallest
// free count, from start.
double SubstrateFactors(enz_type* z, double& m) {
  double** e = z->msgdata + GroupStart(z, G_SUBSTRATE);
  double S = 1, v = 0;
  for (int i = 0; i < z->msgcount[G_SUBSTRATE]; ++i) {
    if (i > 0 && e[i] == e[i - 1]) {
      if (v <= 0) break;
      // Two entries of a pool holding 5 give 5 * 4 = 20, the ordered pairs of distinct molecules.
      v -= 1;
    } else {
      v = *e[i];
    }
    S *= v;
    // Only the flag's value is tested here, so a source that is no pool also lowers m, although
    // MovePools never writes to it.
    if (v < m && *z->se[SeIndex(z, G_SUBSTRATE, i)] == 0) m = v;
  }
  return S;
}

// Moves dS from the free substrates and dP into the free products.
void MovePools(enz_type* z, double dS, double dP) {
  // A pool with two entries is reduced twice, which is why callers first limit dS with
  // SubstrateCap.
  double** s = z->msgdata + GroupStart(z, G_SUBSTRATE);
  for (int i = 0; i < z->msgcount[G_SUBSTRATE]; ++i)
    if (Free(z, SeIndex(z, G_SUBSTRATE, i))) *s[i] -= dS;
  double** p = z->msgdata + GroupStart(z, G_PRODUCT);
  for (int i = 0; i < z->msgcount[G_PRODUCT]; ++i)
    if (Free(z, SeIndex(z, G_PRODUCT, i))) *p[i] += dP;
}

inline double SubstrateCap(enz_type* z, double limit) {
  return KinSpeciesCap(z->msgdata, z->se, GroupStart(z, G_SUBSTRATE), z->msgcount[G_SUBSTRATE], &kin_non_pool_zero,
                       limit);
}

}  // namespace

// Reads the inputs through the run built by EnzBuildRun, walking its groups in order. S is
// multiplied into, so the caller must start it at 1; vol is overwritten when there is a VOL entry.
double EnzNewMsgmode(enz_type* z, double& S) {
  double** e = z->msgdata;
  double E = 0;
  // Assigned rather than summed: with several ENZYME entries the last one counts.
  for (int i = 0; i < z->msgcount[G_ENZYME]; ++i) E = *e[i];
  e += z->msgcount[G_ENZYME];
  for (int i = 0; i < z->msgcount[G_SUBSTRATE]; ++i) S *= *e[i];
  e += z->msgcount[G_SUBSTRATE];
  for (int i = 0; i < z->msgcount[G_VOL]; ++i) z->vol = *e[i];
  e += z->msgcount[G_VOL];
  double I = 1;
  for (int i = 0; i < z->msgcount[G_INTRAMOL]; ++i) I *= *e[i];
  if (I > 0) E /= I;
  return E;
}

// Gives the same quantities as EnzNewMsgmode but walks the messages at each call, so it also works
// for slots that are not plain doubles. Messages without a slot are passed over.
double EnzOldMsgmode(enz_type* z, double& S) {
  double E = 0, I = 1;
  for (Msg* m : MsgsIn(z)) {
    if (!HasSlots(m, 1)) continue;
    switch (m->type) {
      case ENZ_ENZYME: E = SlotValue(m, 0); break;
      case ENZ_SUBSTRATE: S *= SlotValue(m, 0); break;
      case ENZ_VOL: z->vol = SlotValue(m, 0); break;
      case ENZ_INTRAMOL: I *= SlotValue(m, 0); break;
      default: break;
    }
  }
  if (I > 0) E /= I;
  return E;
}

void DoEnzContCalc(enz_type* z) {
  if (!z->oldmsgmode &&
      (z->msgcount[G_ENZYME] == 0 || z->msgcount[G_SUBSTRATE] == 0 || z->msgcount[G_PRODUCT] == 0))
    return;
  double S = 1;
  const double E = z->oldmsgmode ? EnzOldMsgmode(z, S) : EnzNewMsgmode(z, S);
  if (z->usecomplex == 1) {
    // With k1 0.1, k2 4 and k3 1, Km is 50; E = 10 and S = 50 then give a saturation of 5 and a
    // rate of 5.
    const float Km = (z->k3 + z->k2) / z->k1;
    const double saturation = E * S / (Km + S);
    const double rate = saturation * z->k3;
    z->sA = z->eA = 0;
    z->B = z->pA = rate;
    // E S/(Km + S) is rate/k3 without the 0/0 of a zero k3.
    z->nComplex = saturation;
    z->CoComplex = z->nComplex / z->vol;
    return;
  }
  const double c = z->nComplex;
  // In mode 2 E is the total enzyme, so what the complex holds is taken off before binding; in
  // mode 0 E is used as the free enzyme.
  double F = E;
  if (z->usecomplex == 2) {
    F = E - c;
    if (F < 0) F = 0;
  }
  z->sA = z->k2 * c;
  z->pA = z->k3 * c;
  z->B = F * S * z->k1;
  z->eA = z->sA + z->pA;
  const double dt = KinDt(z);
  if (c > 1e-10 && z->eA > 1e-20) {
    // Exact solution over dt for constant binding B and a loss proportional to the complex. It
    // tends to B c / eA: with c 10, B 40, eA 20 and e 0.5 the complex goes to (2 * 0.5 + 0.5) * 10
    // = 15, halfway to 20. The guard above keeps c and eA from being divided by when near 0; the
    // plain Euler step serves there.
    double e = std::exp(-z->eA * dt / c);
    z->nComplex = (z->B / z->eA * (1 - e) + e) * c;
  } else {
    z->nComplex = (z->B - z->eA) * dt + c;
  }
  if (z->nComplex < 0) z->nComplex = 0;
  // The complex is part of the total E in this mode and cannot exceed it.
  if (z->usecomplex == 2 && z->nComplex > E) z->nComplex = E;
  z->CoComplex = z->nComplex / z->vol;
}

// Michaelis-Menten step that writes the pools itself: x is the expected number of turnovers in dt,
// and each one takes the substrates and adds the products without touching the enzyme or the
// complex.
void DoEnzMMStochCalc(enz_type* z) {
  if (z->msgcount[G_ENZYME] == 0) return;
  const double dt = KinDt(z), L = KIN_STOCH_MOL_LIMIT, P = KIN_STOCH_PROB_LIMIT;
  const double E = *z->msgdata[0];
  double m = L;
  const double S = SubstrateFactors(z, m);
  const float Km = (z->k3 + z->k2) / z->k1;
  const double x = E * z->k3 * S * dt / (Km + S);
  double moved;
  // m starts at L, so it is below L only when some substrate is scarce. Then, or when events are
  // rare, a whole number is drawn: x = 0.3 moves one molecule in about three steps of ten.
  if (m < L || z->k3 * S * dt < P) {
    moved = Draw(x);
    if (moved > m) moved = std::floor(m);
  } else {
    moved = m < x ? m : x;
  }
  // A substrate needed twice per product gives half its count.
  double cap = SubstrateCap(z, L);
  // SubstrateCap returns L when no substrate limits the step, hence the test against L. With A
  // listed twice and 5 of it left the cap is floor(5 / 2) = 2.
  if (moved > cap && cap < L) moved = cap;
  // The molecules are moved directly below, so the rates are cleared; a pool that integrated them
  // as well would count the same turnover twice.
  z->sA = z->eA = z->pA = z->B = 0;
  MovePools(z, moved, moved);
}

void DoEnzStochCalc(enz_type* z) {
  if (z->msgcount[G_ENZYME] == 0) return;
  const double dt = KinDt(z), L = KIN_STOCH_MOL_LIMIT, P = KIN_STOCH_PROB_LIMIT;
  const double E = *z->msgdata[0];
  const bool enzyme_free = Free(z, 0);
  // An enzyme that may not be written does not run out, so it sets no bound on binding.
  double m = enzyme_free ? E : L;
  double W = z->nComplex;
  // A continuous step can leave a fraction in the complex; a small count is made whole before
  // molecules are drawn from it.
  if (W < L && W - std::floor(W) > 0) W = KinStochRound(W);
  if (W < 0) W = 0;
  double fwd = z->k1 * E * dt;
  fwd *= SubstrateFactors(z, m);
  const double back = z->k2 * W * dt, cat = z->k3 * W * dt;
  const bool stoch = m < L || fwd < P || W < L || back + cat < P;
  if (!stoch) {
    const double out = back + cat, c = z->nComplex;
    if (c > 1e-10 && out > 1e-20) {
      // out is already an amount per step, so dt does not appear here, unlike in DoEnzContCalc;
      // the rates below are divided by dt for the same reason.
      double e = std::exp(-out / c);
      z->nComplex = (fwd / out * (1 - e) + e) * c;
    } else {
      z->nComplex = fwd - out + c;
    }
    z->eA = out / dt;
    z->sA = back / dt;
    z->pA = cat / dt;
    z->B = fwd / dt;
    return;
  }
  int nf = Draw(fwd), nb = Draw(back), np = Draw(cat);
  // The complex cannot give back or turn over more than it holds.
  const int whole = static_cast<int>(std::floor(W));
  // Turnover is served before falling back: with 3 complexes, np = 2 and nb = 4, nb is cut to 1.
  if (np > whole) np = whole;
  if (nb > whole - np) nb = whole - np;
  // Net changes: nf = 5, nb = 1 and np = 2 bind 4 substrates, add 2 complexes and make 2 products.
  double dS = nf - nb;
  double dC = dS - np;
  // Each added complex uses up an enzyme molecule, and the complex can lose no more than it holds.
  if (enzyme_free && dC > E) dC = std::floor(E);
  else if (-dC > W) dC = -std::floor(W);
  if (dS > m) dS = std::floor(m);
  double cap = SubstrateCap(z, L);
  if (dS > cap && cap < L) dS = cap;
  // Products are derived again from the limited changes, so that substrate bound equals complex
  // gained plus product made. If dS was cut to 1 while dC is 2, dP would be -1; the complex then
  // gains only 1 and no product forms.
  double dP = dS - dC;
  if (dP < 0) {
    dC = dS;
    dP = 0;
  }
  z->nComplex = W + dC;
  double** e = z->msgdata;
  for (int i = 0; i < z->msgcount[G_ENZYME]; ++i)
    if (Free(z, i)) *e[i] = E - dC;
  MovePools(z, dS, dP);
  z->sA = z->eA = z->pA = z->B = 0;
}

namespace {

void RevertToOldMessaging(enz_type* z) {
  ReportWarning("Message source for REAC msg to %s is not a double\n", Pathname(z));
  std::printf("Reverting to slow old messaging\n");
  z->oldmsgmode = 1;
}

}  // namespace

// With set_vol the VOL messages also set vol, as at RESET.
void EnzBuildRun(enz_type* z, bool set_vol) {
  for (int& c : z->msgcount) c = 0;
  std::vector<double*> run;
  int nse = 0, refused = 0;
  auto add_se = [&](Element* src, int* slave_enable) -> bool {
    if (nse >= kMaxSe) {
      ++refused;
      return false;
    }
    z->se[nse++] = src && IsPool(src) ? slave_enable : &kin_non_pool_zero;
    return true;
  };
  // One walk per type puts the entries in group order whatever the order of the messages. The
  // first walk also checks slot 0 of the other types.
  for (int type = ENZ_ENZYME; type <= ENZ_INTRAMOL; ++type) {
    for (Msg* m : MsgsIn(z)) {
      if (m->type != type) {
        if (type == ENZ_ENZYME && m->nslots > 0 && !SlotIsDouble(m, 0)) RevertToOldMessaging(z);
        continue;
      }
      if (m->nslots < 1) continue;
      if (type == ENZ_ENZYME && !SlotIsDouble(m, 0)) RevertToOldMessaging(z);
      if (type == ENZ_ENZYME || type == ENZ_SUBSTRATE) {
        Element* src = KinEntryIsDouble(m, 0) ? m->src : nullptr;
        if (!add_se(src, IsPool(src) ? &static_cast<pool_type*>(src)->slave_enable : nullptr)) continue;
      }
      if (type == ENZ_VOL && set_vol) z->vol = MSGVALUE(m, 0);
      run.push_back(KinRunEntry(m, 0));
      ++z->msgcount[type];
    }
  }
  for (Msg* m : MsgsOut(z)) {
    // Products have no incoming message; they are the pools this element sends POOL_MM_PRD to, and
    // their n is entered directly.
    if (m->type != POOL_MM_PRD || !IsPool(m->dst)) continue;
    pool_type* p = static_cast<pool_type*>(m->dst);
    if (!add_se(p, &p->slave_enable)) continue;
    run.push_back(&p->n);
    ++z->msgcount[G_PRODUCT];
  }
  if (refused)
    ErrorMessage("enz", "more than 50 ENZYME, SUBSTRATE and product pools: the enzyme uses the first 50", z);
  // The local vector ends with this call, so its pointers are copied into the fast message table.
  // The message count is kept for PROCESS to compare with.
  z->msgdata = alloc_msgdata(static_cast<int>(run.size()), run.data());
  z->reset_nmsgin = static_cast<int>(z->nmsgin);
}

namespace {

void Reset(enz_type* z) {
  if (z->vol <= 0) z->vol = 1.0;
  z->ksum = z->k3 + z->k2;
  z->B = z->eA = z->pA = z->sA = 0;
  z->nComplex = z->nComplexInit;
  // Must come before CoComplex is computed, since a VOL message may change vol here.
  EnzBuildRun(z, true);
  if (z->vol > 0) z->CoComplex = z->CoComplexInit = z->nComplex / z->vol;
  z->sub_stoch_flag = z->complex_stoch_flag = z->stoch_flag;
}

// Returns 1 when the field is dealt with here, either refused or, for vol, stored. On 0 only the
// values that depend on the field were updated, not the field itself.
int Set(enz_type* z, Action* action) {
  if (action->argc < 2 || !action->argv) return 0;
  const char* field = action->argv[0];
  const char* text = action->argv[1];
  static const char* const amounts[] = {"vol", "nComplex", "nComplexInit", "CoComplex", "CoComplexInit"};
  bool amount = false;
  for (const char* a : amounts) amount = amount || std::strcmp(field, a) == 0;
  if (amount) {
    float v = Atof(text);
    if (!std::isfinite(v)) {
      ReportError("Cannot set field=%s of enz=%s to %s: not a finite number\n", field, Pathname(z), text);
      return 1;
    }
    if (v < 0) {
      ReportError("Cannot set field=%s of enz=%s to -ve value\n", field, Pathname(z));
      return 1;
    }
    if (std::strcmp(field, "vol") == 0) {
      if (v == 0) return 0;
      z->vol = v;
      // Going from vol 2 to 4 with 10 complexes at concentration 5: keepconc raises the count to
      // 20, otherwise the concentration falls to 2.5.
      if (z->keepconc) {
        z->nComplex = z->CoComplex * z->vol;
        z->nComplexInit = z->CoComplexInit * z->vol;
      } else {
        z->CoComplex = z->nComplex / z->vol;
        z->CoComplexInit = z->nComplexInit / z->vol;
      }
      return 1;
    }
    if (z->vol > 0) {
      if (std::strcmp(field, "nComplex") == 0) z->CoComplex = v / z->vol;
      else if (std::strcmp(field, "nComplexInit") == 0) z->CoComplexInit = v / z->vol;
      else if (std::strcmp(field, "CoComplex") == 0) z->nComplex = v * z->vol;
      else z->nComplexInit = v * z->vol;
    }
    return 0;
  }
  // The new rate is not stored yet, so the sum takes it from the text and the other rate from the
  // element.
  if (std::strcmp(field, "k2") == 0) z->ksum = Atof(text) + z->k3;
  else if (std::strcmp(field, "k3") == 0) z->ksum = Atof(text) + z->k2;
  else if (std::strcmp(field, "stoch_flag") == 0) z->sub_stoch_flag = z->complex_stoch_flag = std::atoi(text);
  return 0;
}

}  // namespace

int EnzFunc(Element* element, Action* action) {
  enz_type* z = static_cast<enz_type*>(element);
  if (debug > 1) ActionHeader("Enzyme", element, action);
  switch (action->type) {
    case CREATE:
      z->oldmsgmode = 0;
      z->sub_stoch_flag = z->complex_stoch_flag = 0;
      z->vol = 1.0;
      // A map's element is made from a copy: it reads no run until RESET.
      for (int& c : z->msgcount) c = 0;
      z->msgdata = nullptr;
      return 1;
    case RESET:
      Reset(z);
      return 0;
    case PROCESS:
      if (z->reset_nmsgin < 0) return 0;
      // The run may still point into a partner that is gone, so stepping stops. The -1 makes later
      // steps return at once, which also keeps the message from repeating until EnzBuildRun sets
      // the count again.
      if (!z->oldmsgmode && static_cast<int>(z->nmsgin) < z->reset_nmsgin) {
        ErrorMessage("enz", "messages were deleted since RESET: the enzyme is not stepped until the next reset", z);
        z->reset_nmsgin = -1;
        return 0;
      }
      if (z->stoch_flag == 1) {
        if (z->usecomplex == 0) DoEnzStochCalc(z);
        else DoEnzMMStochCalc(z);
      } else {
        DoEnzContCalc(z);
      }
      return 0;
    case SET:
      return Set(z, action);
    case COPY:
      // The copied run points into the original's partners: the copy reads
      // its own, through the messages copied with it.
      if (auto* c = static_cast<enz_type*>(action->data)) {
        // vol is left as copied; only the run and the flags are rebuilt.
        EnzBuildRun(c, false);
        GsolveNoteCopy(c);
      }
      return 1;
    default:
      return 0;
  }
}
