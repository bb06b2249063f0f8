// unit: a leaky integrator of injected current,
//   Cm dstate/dt = (Em - state)/Rm + inject + activation + sum of INJECT,
// advanced by the explicit methods only (forward Euler, Adams-Bashforth 2
// and 3); the object's method must be set to one of them.
#include <cstdio>

#include "compartments/segment/segment.h"
#include "compartments/segment/segment_step.h"
#include "compartments/segment/segment_struct.h"
#include "kernel/integrate.h"

namespace {
constexpr int U_INJECT = 0;
}  // namespace

int DEBUG_Unit = 0;

int Unit(Element* element, Action* action) {
  unit_type* u = static_cast<unit_type*>(element);
  if (debug + DEBUG_Unit > 1) std::printf("Unit '%s' action '%s'.\n", Pathname(u), action->name);

  switch (action->type) {
    case PROCESS: {
      double D = (u->Em - u->state) / u->Rm + u->inject + u->activation;
      Msg* m = u->msgin;
      for (unsigned int n = u->nmsgin; n && m; --n, m = m->next_in)
        if (m->type == U_INJECT && HasSlots(m, 1)) D += SlotValue(m, 0);
      u->state = DirectIntegrate(u->object->method, u, "Ustate", u->state, D / u->Cm, ElementDt(u));
      return 0;
    }
    case INIT:
      u->activation = 0;
      return 0;
    case RESET:
      u->activation = 0;
      u->state = u->Em;
      return 0;
    case CHECK:
      if (u->Cm <= 0) ErrorMessage("Unit", "Cm <= 0.", u);
      if (u->Rm == 0) ErrorMessage("Unit", "Rm not set.", u);
      return 0;
    default:
      return 0;
  }
}
