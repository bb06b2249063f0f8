// spike: records output_amp on every step whose input is at or above the
// threshold, at most once per abs_refract.
#include "kernel/library.h"
#include "sources/buffer/buffer.h"
#include "sources/buffer/buffer_struct.h"

namespace {
constexpr int SPIKE_INPUT = 0;
constexpr int SPIKE_THRESH = 1;
}  // namespace

int SpikeEvent(Element* element, Action* action) {
  spike_type* s = static_cast<spike_type*>(element);
  BufferTrace("SpikeEvent", DEBUG_SpikeEvent, element, action);
  switch (action->type) {
    case PROCESS: {
      double x = 0.0;
      double t = s->thresh;
      for (Msg* m : MsgsIn(s)) {
        if (!HasSlots(m, 1)) continue;
        if (m->type == SPIKE_INPUT)
          x = SlotValue(m, 0);
        else if (m->type == SPIKE_THRESH)
          t = SlotValue(m, 0);
      }
      if (x < t) {
        s->state = 0.0f;
        return 1;
      }
      // Half a step of slack, so that abs_refract a whole number of steps
      // still lets the step at exactly that distance fire.
      if (HasEvents(s) && s->current != s->start &&
          simulation_time - s->abs_refract + 0.5 * clock_value[0] < s->event[s->current].time) {
        s->state = 0.0f;
        return 1;
      }
      s->state = s->output_amp;
      return PutEvent(s, BUFFER_WRAP, s->output_amp);
    }
    case RESET:
      ClearBuffer(s);
      return 1;
    case CHECK: {
      bool input = false;
      for (Msg* m : MsgsIn(s))
        if (m->type == SPIKE_INPUT) input = true;
      if (!input) ErrorMessage("Spike", "State input is required.", s);
      return 1;
    }
    case DELETE:
      FreeBufferEvents(s);
      return 1;
    default:
      InvalidAction("Spike", element, action);
      return 0;
  }
}
