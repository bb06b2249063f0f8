// graded: records (input - baseline) * scale as an event every step,
// optionally dropping negative values.
#include "kernel/library.h"
#include "sources/buffer/buffer.h"
#include "sources/buffer/buffer_struct.h"

namespace {
constexpr int GRADED_INPUT = 0;
constexpr int GRADED_BASELINE = 1;  // no registered name: a script gives it with addmsgdef
}  // namespace

int GradedEvent(Element* element, Action* action) {
  graded_type* g = static_cast<graded_type*>(element);
  BufferTrace("GradedEvent", DEBUG_GradedEvent, element, action);
  switch (action->type) {
    case PROCESS: {
      double s = g->scale == 0.0f ? 1.0 : g->scale;
      float b = g->baseline;
      for (Msg* m : MsgsIn(g)) {
        if (!HasSlots(m, 1)) continue;
        if (m->type == GRADED_INPUT)
          g->state = static_cast<float>(SlotValue(m, 0));
        else if (m->type == GRADED_BASELINE)
          b = static_cast<float>(SlotValue(m, 0));
      }
      double v = (static_cast<double>(g->state) - b) * s;
      if (g->rectify != 0.0f && v < 0.0) return 1;
      return PutEvent(g, BUFFER_WRAP, v);
    }
    case INIT:
      // Registered with the type; there is nothing to prepare before a step.
      return 1;
    case RESET:
      ClearBuffer(g);
      return 1;
    case CHECK: {
      bool input = false;
      for (Msg* m : MsgsIn(g))
        if (m->type == GRADED_INPUT) input = true;
      if (!input) ErrorMessage("GradedEvent", "No input.", g);
      return 1;
    }
    case DELETE:
      FreeBufferEvents(g);
      return 1;
    default:
      InvalidAction("GradedEvent", element, action);
      return 0;
  }
}
