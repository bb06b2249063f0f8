// A stand-alone feedback factor computed from the concentration of a substance.
#include "calcium/chem/chem.h"
#include "calcium/chem/chem_struct.h"
#include "shell/debug.h"

int feedback(Element* element, Action* action) {
  feedback_type* f = static_cast<feedback_type*>(element);
  if (debug > 1) ActionHeader("feedback", element, action);
  switch (action->type) {
    case PROCESS: {
      bool any = false;
      double c = 0;
      for (Msg* m : MsgsIn(f)) {
        if (m->type == FB_CONC && HasSlots(m, 1)) {
          c = SlotValue(m, 0);
          any = true;
        }
      }
      // Without a CONC message the factor stays as INIT left it.
      if (any) f->feedback = FeedbackFactor(c, f->thresh, f->form, f->pow, f->sign, f->halfmax);
      break;
    }
    case INIT:
    case RESET:
      f->feedback = 1;
      break;
    default:
      break;
  }
  return 0;
}
