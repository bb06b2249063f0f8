// The diffusive flux, in molecules per time, between two pools joined by a
// surface: D times the mean area over the mean length times the
// concentration difference.
#include <cmath>
#include <cstdio>

#include "calcium/chem/chem.h"
#include "calcium/chem/chem_struct.h"
#include "shell/debug.h"

// The two pool messages supply length, area and concentration, in that slot order. Both fluxes are
// rebuilt from them at each PROCESS, and RESET and INIT only clear the results.
int diffusion(Element* element, Action* action) {
  diffusion_type* d = static_cast<diffusion_type*>(element);
  if (debug > 1) ActionHeader("diffusion", element, action);
  switch (action->type) {
    case PROCESS: {
      double len1 = 0, area1 = 0, conc1 = 0, len2 = 0, area2 = 0, conc2 = 0;
      Msg* m = d->msgin;
      for (unsigned n = d->nmsgin; n && m; --n, m = m->next_in) {
        if (!HasSlots(m, 3)) continue;
        if (m->type == DIFF_POOL1) {
          len1 = SlotValue(m, 0);
          area1 = SlotValue(m, 1);
          conc1 = SlotValue(m, 2);
        } else if (m->type == DIFF_POOL2) {
          len2 = SlotValue(m, 0);
          area2 = SlotValue(m, 1);
          conc2 = SlotValue(m, 2);
        }
      }
      // This mean is the divisor below, which is why CHECK insists on positive lengths.
      double lenmean = (len1 + len2) * d->Dunits * 0.5;
      // The geometric mean lets the smaller area dominate: areas 1 and 4 give 2, where an
      // arithmetic mean gives 2.5. If either area is zero, the flux is zero.
      double areamean = std::sqrt(area1 * area2) * d->Dunits * d->Dunits;
      double difarea = d->D * d->Dunits * d->Dunits * areamean / lenmean;
      if (debug > 0) std::printf("%s: lenmean= %g, areamean= %g, difarea=%g\n", d->name, lenmean, areamean, difarea);
      // Positive when pool 1 is the more concentrated; difflux1 is the exact negative, so the
      // exchange neither creates nor destroys molecules.
      d->difflux2 = (conc1 - conc2) * difarea * CHEM_AVOGADRO * d->units;
      d->difflux1 = -d->difflux2;
      break;
    }
    case INIT:
    case RESET:
      d->difflux1 = d->difflux2 = 0;
      break;
    case CHECK: {
      if (d->D <= 0) ErrorMessage("Diffusion", "Invalid D.", d);
      for (Msg* m : MsgsIn(d)) {
        // Two slots are enough here, since only length and area are tested. A zero area is
        // accepted and merely stops the flux.
        if ((m->type == DIFF_POOL1 || m->type == DIFF_POOL2) && HasSlots(m, 2) &&
            (SlotValue(m, 0) <= 0 || SlotValue(m, 1) < 0))
          ErrorMessage("diffusion", "Incoming len, area data invalid.", d);
      }
      if (CountMsgsIn(d, DIFF_POOL1) != 1) ErrorMessage("diffusion", "incorrect number of msg from pool 1", d);
      if (CountMsgsIn(d, DIFF_POOL2) != 1) ErrorMessage("diffusion", "incorrect number of msg from pool 2", d);
      break;
    }
    default:
      break;
  }
  return 0;
}
