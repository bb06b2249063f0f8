// A weighted average of several values, for example the mean concentration
// of shells of unequal volume with the volumes as weights.
#include "calcium/chem/chem.h"
#include "calcium/chem/chem_struct.h"
#include "shell/debug.h"

int wgtavg(Element* element, Action* action) {
  wgtavg_type* w = static_cast<wgtavg_type*>(element);
  if (debug > 1) ActionHeader("wgtavg", element, action);
  switch (action->type) {
    case PROCESS: {
      // The sums are cleared by INIT, not here: without INIT they run on.
      Msg* m = w->msgin;
      for (unsigned n = w->nmsgin; n && m; --n, m = m->next_in) {
        if (m->type != WGT_VALUEWGT || !HasSlots(m, 2)) continue;
        double wgt = SlotValue(m, 1);
        w->totwgt += wgt;
        w->totValue += SlotValue(m, 0) * wgt;
      }
      w->meanValue = w->totwgt > 0 ? w->totValue / w->totwgt : 0;
      break;
    }
    case INIT:
      w->totValue = w->totwgt = 0;
      break;
    case RESET:
      w->meanValue = w->totValue = w->totwgt = 0;
      break;
    default:
      break;
  }
  return 0;
}
