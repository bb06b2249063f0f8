// The spike generator: emits a spike event on every outgoing message in a
// step whose input is at or above the threshold, at most once per
// abs_refract (s).
#include <cstdio>

#include "kernel/library.h"
#include "kernel/schedule.h"
#include "synapses/newconn/newconn.h"
#include "synapses/newconn/newconn_struct.h"

int DEBUG_Spikegen = 0;

namespace {

void Process(Spikegen_type* s) {
  double threshold = s->thresh;
  double input = threshold - 1.0;  // no input, no spike
  for (Msg* m : MsgsIn(s)) {
    if (!HasSlots(m, 1)) continue;
    if (m->type == SPIKEGEN_INPUT) input = SlotValue(m, 0);
    else if (m->type == SPIKEGEN_THRESH) threshold = SlotValue(m, 0);
  }
  // Half a simulation step of allowance, so that a refractory period of a
  // whole number of steps is not lost to rounding of the times.
  float ready = s->lastevent + s->abs_refract;
  if (input >= threshold && simulation_time + 0.5 * clock_value[0] >= ready) {
    SendSpikeEvents(s);
    s->state = s->output_amp;
    s->lastevent = static_cast<float>(simulation_time);
  } else {
    s->state = 0.0f;
  }
}

}  // namespace

int Spikegen(Element* element, Action* action) {
  Spikegen_type* s = static_cast<Spikegen_type*>(element);
  if (debug + DEBUG_Spikegen > 1) ActionHeader("Spikegen", element, action);
  switch (action->type) {
    case PROCESS:
      Process(s);
      return 1;
    case RESET:
      s->lastevent = -s->abs_refract;
      return 0;
    case CHECK: {
      bool input = false;
      for (Msg* m : MsgsIn(s))
        if (m->type == SPIKEGEN_INPUT) input = true;
      if (!input) ErrorMessage("Spikegen", "State input is required.", element);
      return 0;
    }
    case SAVE2: {
      double since = s->lastevent - simulation_time;
      SaveDoubles(action, &since, 1);
      return 0;
    }
    case RESTORE2: {
      double since = 0.0;
      int left = RestoreDoubles(action, &since, 1, "Spikegen", element);
      if (left == 0) s->lastevent = static_cast<float>(static_cast<float>(since) + simulation_time);
      return left;
    }
    default:
      InvalidAction("Spikegen", element, action);
      return 0;
  }
}
