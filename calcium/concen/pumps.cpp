// Pumps and the fura-2 dye. The pump terms are computed by the shells and
// pools that read these elements; the pumps keep their parameters up to date
// and check them.
#include <cmath>

#include "calcium/concen/concen.h"
#include "calcium/concen/concen_struct.h"
#include "shell/debug.h"

namespace {

// The pump rate 1/tau (1/s), tau depending on the membrane potential when a
// VOLTAGE message comes in.
void TauRate(taupump_type* p) {
  double tau = p->T_C;
  // Without a usable VOLTAGE message tau is T_C, or T_A when T_C is below 1e-20: T_A = 0.02 with
  // T_C = 0 gives kP = 50.
  if (p->T_C < 1e-20) tau = p->T_A;
  // At a potential equal to T_V the exponential is 1 and tau is T_A + T_C. Each further message
  // overwrites tau, so the last one counts; CHECK reports more than one.
  for (Msg* m : MsgsIn(p))
    if (m->type == TAU_VOLTAGE && HasSlots(m, 1))
      tau = p->T_A * std::exp((SlotValue(m, 0) - p->T_V) / p->T_B) + p->T_C;
  p->kP = 1 / tau;
}

// The concentration of the last CONCEN message (0 without one), and Kd from MMKD.
double MMInputs(mmpump_type* p) {
  double C = 0;
  // Kd is written into the element itself, so it keeps its last value when no MMKD message
  // arrives, while C starts from 0 on each call.
  for (Msg* m : MsgsIn(p)) {
    if (!HasSlots(m, 1)) continue;
    if (m->type == MM_CONCEN) C = SlotValue(m, 0);
    else if (m->type == MM_MMKD) p->Kd = static_cast<float>(SlotValue(m, 0));
  }
  return C;
}

}  // namespace

int TauPump(Element* element, Action* action) {
  taupump_type* p = static_cast<taupump_type*>(element);
  if (debug > 1) ActionHeader("TauPump", element, action);
  switch (action->type) {
    case PROCESS:
    case RESET: TauRate(p); break;
    case CHECK: {
      if (p->Ceq < 0) ErrorMessage("taupump", "Invalid Ceq.", p);
      if (p->T_A <= 0) ErrorMessage("taupump", "Invalid T_A.", p);
      int n = 0;
      for (Msg* m : MsgsIn(p))
        if (m->type == TAU_VOLTAGE) ++n;
      if (n > 1) ErrorMessage("taupump", "Too many VOLTAGE msg.", p);
      else if (n == 1 && p->T_B == 0) ErrorMessage("taupump", "Invalid T_B.", p);
      break;
    }
    default: break;
  }
  return 0;
}

int MMPump(Element* element, Action* action) {
  mmpump_type* p = static_cast<mmpump_type*>(element);
  if (debug > 1) ActionHeader("MMPump", element, action);
  switch (action->type) {
    case PROCESS: {
      // Called before val is tested, because it also refreshes Kd, which must follow MMKD even
      // when no current is computed.
      double C = MMInputs(p);
      // mmconst comes from the last RESET, so a changed val or vmax reaches Ik only after another
      // RESET. At C = Kd the current is half of mmconst.
      if (p->val != 0) p->Ik = p->mmconst * C / (p->Kd + C);
      break;
    }
    case RESET: {
      if (p->val == 0) break;
      double C = MMInputs(p);
      float valvmax = p->val * p->vmax;
      p->mmconst = valvmax * CONCEN_FARADAY;
      p->Ik = p->mmconst * C / (p->Kd + C);
      break;
    }
    case CHECK: {
      if (p->vmax <= 0) ErrorMessage("mmpump", "Invalid vmax.", p);
      if (p->Kd <= 0) ErrorMessage("mmpump", "Invalid Kd.", p);
      bool concen = false;
      for (Msg* m : MsgsIn(p))
        if (m->type == MM_CONCEN) concen = true;
      if (p->val != 0 && !concen) ErrorMessage("mmpump", "CONCEN msg needed to compute electrogenic effect.", p);
      break;
    }
    default: break;
  }
  return 0;
}

int HillPump(Element* element, Action* action) {
  hillpump_type* p = static_cast<hillpump_type*>(element);
  if (debug > 1) ActionHeader("HillPump", element, action);
  switch (action->type) {
    case PROCESS:
    case RESET:
      for (Msg* m : MsgsIn(p))
        if (m->type == HILL_MMKD && HasSlots(m, 1)) p->Kd = static_cast<float>(SlotValue(m, 0));
      // Drops the sign of vmax, so once this has run the vmax test in CHECK can fail only on zero.
      p->vmax = std::fabs(p->vmax);
      break;
    case CHECK:
      if (p->vmax <= 0) ErrorMessage("hillpump", "Invalid vmax.", p);
      if (p->Kd <= 0) ErrorMessage("hillpump", "Invalid Kd.", p);
      if (p->Hill < 1) ErrorMessage("hillpump", "Invalid Hill.", p);
      break;
    default: break;
  }
  return 0;
}

int FuraRatio(Element* element, Action* action) {
  fura2_type* f = static_cast<fura2_type*>(element);
  if (debug > 1) ActionHeader("FuraRatio", element, action);
  switch (action->type) {
    case PROCESS:
      // The sums start afresh on each step, since every CONCEN message adds its share below.
      f->F340 = f->F380 = 0;
      for (Msg* m : MsgsIn(f)) {
        if (m->type != FURA_CONCEN || !HasSlots(m, 3)) continue;
        double Bfree = SlotValue(m, 0), Bbound = SlotValue(m, 1), vol = SlotValue(m, 2);
        // Weighting by vol makes larger volumes count for more. With all dye free the ratio is
        // 0.455 / 1.006, about 0.45; with all of it bound it is 1 / 0.051, about 19.6.
        f->F340 += (0.455 * Bfree + Bbound) * vol;
        f->F380 += (0.051 * Bbound + 1.006 * Bfree) * vol;
      }
      // Without messages, or with no dye, F380 is 0 and the ratio becomes 0 instead of a division
      // by zero.
      f->ratio = f->F380 > 0 ? f->F340 / f->F380 : 0;
      break;
    case RESET: f->ratio = 0; break;
    default: break;
  }
  return 0;
}
