// A channel carrying molecules between two pools in proportion to their
// concentration difference: B - A = perm n (cs - cp) molecules per time.
#include "kinetics/kin/kin.h"
#include "kinetics/kin/kin_struct.h"
#include "shell/debug.h"

namespace {

// RESET's and CHECK's walk: counts of SUBSTRATE and PRODUCT messages, with
// NUMCHAN and Vm applied.
void Survey(concchan_type* c, int& nsub, int& nprd) {
  nsub = nprd = 0;
  // Cleared before the walk, so a CONCCHAN_VM message that has gone no longer counts; one that is
  // present sets it again even when it carries no slot.
  c->use_nernst = 0;
  for (Msg* m : MsgsIn(c)) {
    switch (m->type) {
      case CONCCHAN_SUBSTRATE: ++nsub; break;
      case CONCCHAN_PRODUCT: ++nprd; break;
      case CONCCHAN_NUMCHAN:
        if (HasSlots(m, 1)) c->n = SlotValue(m, 0);
        break;
      case CONCCHAN_VM:
        c->use_nernst = 1;
        if (HasSlots(m, 1)) c->Vm = SlotValue(m, 0);
        break;
      default: break;
    }
  }
}

}  // namespace

int ConcchanFunc(Element* element, Action* action) {
  concchan_type* c = static_cast<concchan_type*>(element);
  if (debug > 1) ActionHeader("Concchan", element, action);
  switch (action->type) {
    case RESET: {
      int nsub, nprd;
      Survey(c, nsub, nprd);
      // Both sides are needed: two SUBSTRATE messages and no PRODUCT message give 0, and PROCESS
      // then leaves A and B as they are.
      c->is_active = nsub && nprd ? 1 : 0;
      break;
    }
    case CHECK: {
      int nsub, nprd;
      Survey(c, nsub, nprd);
      if (nsub > 1) ErrorMessage("concchan", "Multiple CONC1 messages.", c);
      if (nprd > 1) ErrorMessage("concchan", "Multiple CONC2 messages.", c);
      break;
    }
    case PROCESS: {
      double cs = 0, cp = 0;
      Msg* m = c->msgin;
      for (unsigned n = c->nmsgin; n && m; --n, m = m->next_in) {
        switch (m->type) {
          case CONCCHAN_SUBSTRATE:
          case CONCCHAN_PRODUCT: {
            if (!HasSlots(m, 2)) break;
            double vol = SlotValue(m, 1);
            // Slot 0 is an amount and slot 1 its volume, so 50 in a volume of 2 gives 25. A volume
            // of 0 or less gives 0 instead of a division. The result is assigned, not added, so
            // the last message of a type decides.
            double conc = vol > 0 ? SlotValue(m, 0) / vol : 0;
            (m->type == CONCCHAN_SUBSTRATE ? cs : cp) = conc;
            break;
          }
          case CONCCHAN_NUMCHAN:
            if (HasSlots(m, 1)) c->n = SlotValue(m, 0);
            break;
          case CONCCHAN_VM:
            if (HasSlots(m, 1)) c->Vm = SlotValue(m, 0);
            break;
          default: break;
        }
      }
      if (c->is_active == 1 && c->use_nernst == 0) {
        // Each flow is driven by the opposite side's field. With perm 0.5, n 10, cs 4 and cp 1, A
        // is 5 and B is 20, so B - A = 15.
        c->A = c->perm * c->n * cp;
        c->B = c->perm * c->n * cs;
      }
      break;
    }
    default:
      break;
  }
  return 0;
}
