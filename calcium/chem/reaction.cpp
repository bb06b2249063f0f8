// A reversible reaction of any order: kf times its substrate concentrations
// and kb times its product concentrations, one message per molecule taking part.
#include "calcium/chem/chem.h"
#include "calcium/chem/chem_struct.h"
#include "shell/debug.h"

int reaction(Element* element, Action* action) {
  react_type* r = static_cast<react_type*>(element);
  if (debug > 1) ActionHeader("reaction", element, action);
  switch (action->type) {
    case PROCESS: {
      double kf = r->kf, kb = r->kb;
      Msg* m = r->msgin;
      for (unsigned n = r->nmsgin; n && m; --n, m = m->next_in) {
        if (!HasSlots(m, 1)) continue;
        if (m->type == REACT_SUBSTRATE) kf *= SlotValue(m, 0);
        else if (m->type == REACT_PRODUCT) kb *= SlotValue(m, 0);
      }
      r->kfsubs = kf;
      r->kbprod = kb;
      break;
    }
    case INIT:
    case RESET:
      r->kbprod = r->kfsubs = 0;
      break;
    default:
      break;
  }
  return 0;  // SET: the kernel assigns the field
}
