// Ca_concen: a single, well-mixed calcium pool. Its deviation C from the
// base level follows dC/dt = B I - C/tau for the calcium input I summed
// this step; the concentration is Ca = C + Ca_base.
#include <cmath>

#include "compartments/segment/segment.h"
#include "compartments/segment/segment_step.h"
#include "compartments/segment/segment_struct.h"
#include "kernel/exp_euler.h"

int CaConcen(Element* element, Action* action) {
  Ca_concen_type* p = static_cast<Ca_concen_type*>(element);
  if (debug > 1) ActionHeader("CaConcen", element, action);

  switch (action->type) {
    case PROCESS: {
      Msg* m = p->msgin;
      for (unsigned int n = p->nmsgin; n && m; --n, m = m->next_in) {
        if (!HasSlots(m, 1)) continue;
        switch (m->type) {
          case CA_I_CA: p->activation += static_cast<float>(SlotValue(m, 0)); break;
          case CA_FI_CA:
            if (HasSlots(m, 2)) p->activation += static_cast<float>(SlotValue(m, 0) * SlotValue(m, 1));
            break;
          case CA_INCREASE: p->activation += static_cast<float>(std::fabs(SlotValue(m, 0))); break;
          case CA_DECREASE: p->activation -= static_cast<float>(std::fabs(SlotValue(m, 0))); break;
          case CA_BASE: p->Ca_base = SlotValue(m, 0); break;
          default: break;
        }
      }
      // Exponential Euler whatever the object's method: exact for an input
      // held constant through the step.
      const float drive = p->B * p->activation;
      const float rate = 1.0f / p->tau;
      p->C = IntegrateMethod(EEULER_INT, p, "C", p->C, drive, rate, ElementDt(p));
      p->Ca = p->C + p->Ca_base;
      return 0;
    }
    case INIT:
      p->activation = 0;
      return 0;
    case RESET:
      p->activation = 0;
      p->C = 0;
      p->Ca = p->Ca_base;
      return 0;
    case CHECK:
      if (p->tau <= 0) ErrorMessage("CaConcen", "Invalid tau parameters.", p);
      if (p->Ca_base < 0) ErrorMessage("CaConcen", "Base Ca level must be >= 0.", p);
      return 0;
    case SAVE2:
      SaveDoubles(action, &p->Ca, 1);
      return 0;
    case RESTORE2: {
      double ca;
      int r = RestoreDoubles(action, &ca, 1, "CaConcen", p);
      if (r == 0) {
        // The saved quantity is the concentration; the deviation follows the
        // present base level.
        p->Ca = ca;
        p->C = ca - p->Ca_base;
      }
      return r;
    }
    default:
      return 0;
  }
}
