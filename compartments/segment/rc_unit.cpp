// RC: a resistor-capacitor circuit driven towards V0,
//   C dstate/dt = (V0 - state)/R + inject + input,
// so state relaxes to V0 + R (inject + input) with time constant R C. Every
// incoming message adds its first slot to the input, whatever its number.
#include "compartments/segment/segment.h"
#include "compartments/segment/segment_step.h"
#include "compartments/segment/segment_struct.h"
#include "kernel/exp_euler.h"

int DEBUG_RC_Unit = 0;

int RC_Unit(Element* element, Action* action) {
  RCunit_type* rc = static_cast<RCunit_type*>(element);
  if (debug + DEBUG_RC_Unit > 1) ActionHeader("RC_Unit", element, action);

  switch (action->type) {
    case PROCESS: {
      const float drive = rc->V0 / rc->R + rc->inject;
      double A = drive;
      Msg* m = rc->msgin;
      for (unsigned int n = rc->nmsgin; n && m; --n, m = m->next_in)
        if (HasSlots(m, 1)) A += SlotValue(m, 0);
      const float rate = 1.0f / (rc->R * rc->C);
      rc->state = IntegrateMethod(rc->object->method, rc, "Ustate", rc->state, A / rc->C, rate, ElementDt(rc));
      return 0;
    }
    case RESET:
      rc->state = rc->V0;
      return 0;
    case CHECK:
      if (rc->R <= 0 || rc->C <= 0) ErrorMessage("RC_Unit", "Invalid RC time constant", rc);
      return 0;
    default:
      return 0;
  }
}
