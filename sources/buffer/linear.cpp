// linear: records gain * (input - thresh) as an event every step.
#include "kernel/library.h"
#include "sources/buffer/buffer.h"
#include "sources/buffer/buffer_struct.h"

namespace {
constexpr int LINEAR_INPUT = 0;
constexpr int LINEAR_THRESH = 1;  // no registered name: a script gives it with addmsgdef
}  // namespace

int LinearEvent(Element* element, Action* action) {
  linear_type* l = static_cast<linear_type*>(element);
  BufferTrace("LinearEvent", DEBUG_LinearEvent, element, action);
  switch (action->type) {
    case PROCESS: {
      // A THRESH message changes only this local copy, so the field keeps its own threshold and
      // applies again on a step without that message.
      float t = l->thresh;
      for (Msg* m : MsgsIn(l)) {
        if (!HasSlots(m, 1)) continue;
        // The input is kept in state, so a step that brings no INPUT message reuses the last one.
        if (m->type == LINEAR_INPUT)
          l->state = static_cast<float>(SlotValue(m, 0));
        else if (m->type == LINEAR_THRESH)
          t = static_cast<float>(SlotValue(m, 0));
      }
      // The event may be negative: gain 2 and threshold 0.25 give 1 for input 0.75 and -0.5 for
      // input 0.
      return PutEvent(l, BUFFER_WRAP, static_cast<double>(l->gain) * (static_cast<double>(l->state) - t));
    }
    case RESET:
      ClearBuffer(l);
      return 1;
    case CHECK: {
      bool input = false;
      for (Msg* m : MsgsIn(l))
        if (m->type == LINEAR_INPUT) input = true;
      // A missing input is only reported; the action still returns 1.
      if (!input) ErrorMessage("LinearEvent", "No input state", l);
      return 1;
    }
    case DELETE:
      FreeBufferEvents(l);
      return 1;
    default:
      InvalidAction("LinearEvent", element, action);
      return 0;
  }
}
