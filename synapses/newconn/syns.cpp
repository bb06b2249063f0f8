// SynS_object: a modulation factor m_SynS relaxing with time constant E (s)
// to ModInf = A + B/(1 + exp(C (Vm + D))), for other elements to read (as
// the MOD input of a synaptic channel, say).
#include <cmath>

#include "kernel/library.h"
#include "kernel/schedule.h"
#include "synapses/newconn/newconn.h"
#include "synapses/newconn/newconn_struct.h"

int SynS_f(Element* element, Action* action) {
  SynS_type* s = static_cast<SynS_type*>(element);
  if (debug > 1) ActionHeader("SynS", element, action);
  switch (action->type) {
    case PROCESS: {
      double dt = clock_value[s->flags & ELEMENT_CLOCK_MASK];
      double Vm = 0.0;
      for (Msg* m : MsgsIn(s))
        if (m->type == 0 && HasSlots(m, 1)) Vm = SlotValue(m, 0);
      double inf = s->A + s->B / (1.0 + std::exp((Vm + s->D) * s->C));
      double k = std::exp(-dt / s->E);
      s->m_SynS = s->m_SynS * k + (1.0 - k) * inf;
      break;
    }
    case RESET:
      s->m_SynS = 0.0;
      break;
    case CHECK: {
      bool voltage = false;
      for (Msg* m : MsgsIn(s))
        if (m->type == 0) voltage = true;
      if (!voltage) ErrorMessage("SynS", "No membrane potential.", element);
      break;
    }
    case SAVE2: {
      double v = s->m_SynS;
      SaveDoubles(action, &v, 1);
      break;
    }
    case RESTORE2: {
      double v;
      int left = RestoreDoubles(action, &v, 1, "SynS", element);
      if (left) return left;
      s->m_SynS = static_cast<float>(v);
      break;
    }
    default:
      break;
  }
  return 0;
}
