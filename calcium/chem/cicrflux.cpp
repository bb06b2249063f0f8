// Calcium flux through open IP3 receptors between two pools, in molecules
// per time: (c1 - c2) x^power maxflux.
#include "calcium/chem/chem.h"
#include "calcium/chem/chem_struct.h"
#include "shell/debug.h"

// PROCESS rebuilds both fluxes from the incoming messages alone, so nothing carries over from the
// step before, and a pool or receptor whose message is absent counts as zero.
int cicrflux(Element* element, Action* action) {
  flux_type* f = static_cast<flux_type*>(element);
  if (debug > 1) ActionHeader("cicrflux", element, action);
  switch (action->type) {
    case PROCESS: {
      double c1 = 0, c2 = 0, x = 0;
      Msg* m = f->msgin;
      for (unsigned n = f->nmsgin; n && m; --n, m = m->next_in) {
        if (!HasSlots(m, 1)) continue;
        if (m->type == FLUX_CONC1) c1 = SlotValue(m, 0);
        else if (m->type == FLUX_CONC2) c2 = SlotValue(m, 0);
        else if (m->type == FLUX_IP3R) x = SlotValue(m, 0);
      }
      // The sign follows the gradient: c1 = 3 and c2 = 1 make deltaflux2 positive and deltaflux1
      // its exact negative, so the two pools' terms cancel.
      f->deltaflux2 = (c1 - c2) * HillPower(x, f->power) * f->maxflux * CHEM_AVOGADRO * f->units;
      f->deltaflux1 = -f->deltaflux2;
      break;
    }
    case INIT:
    case RESET:
      f->deltaflux1 = f->deltaflux2 = 0;
      break;
    case CHECK:
      if (f->maxflux <= 0) ErrorMessage("cicrflux", "Invalid D", f);
      // Exactly one of each is required because PROCESS overwrites c1, c2 and x; a second message
      // would replace the first, not add to it.
      if (CountMsgsIn(f, FLUX_CONC1) != 1 || CountMsgsIn(f, FLUX_CONC2) != 1 || CountMsgsIn(f, FLUX_IP3R) != 1)
        ErrorMessage("cicrflux", "incorrect number of msg.", f);
      break;
    default:
      break;
  }
  return 0;
}
