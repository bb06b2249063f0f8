// sigmoid: state = amplitude (tanh(gain (input - thresh)) + 1) / 2, recorded
// every step.
#include <cmath>

#include "kernel/library.h"
#include "sources/buffer/buffer.h"
#include "sources/buffer/buffer_struct.h"

namespace {
constexpr int SIGMOID_INPUT = 0;
constexpr int SIGMOID_THRESH = 1;
constexpr int SIGMOID_GAIN = 2;
constexpr int SIGMOID_AMP = 3;
}  // namespace

int SigmoidEvent(Element* element, Action* action) {
  sigmoid_type* s = static_cast<sigmoid_type*>(element);
  BufferTrace("SigmoidEvent", DEBUG_SigmoidEvent, element, action);
  switch (action->type) {
    case PROCESS: {
      for (Msg* m : MsgsIn(s)) {
        if (!HasSlots(m, 1)) continue;
        // Each message overwrites the element's own field, so its value stays in force on later
        // steps without one; of two messages of the same type, the later in the list wins.
        float v = static_cast<float>(SlotValue(m, 0));
        switch (m->type) {
          case SIGMOID_INPUT: s->input = v; break;
          case SIGMOID_THRESH: s->thresh = v; break;
          case SIGMOID_GAIN: s->gain = v; break;
          case SIGMOID_AMP: s->amplitude = v; break;
        }
      }
      float x = s->gain * (s->input - s->thresh);
      // tanh lies between -1 and 1, so state stays between 0 and amplitude. With amplitude 2, an
      // input equal to thresh gives 1, half the amplitude, whatever the gain.
      s->state = static_cast<float>(s->amplitude * (std::tanh(static_cast<double>(x)) + 1.0) * 0.5);
      return PutEvent(s, BUFFER_WRAP, s->state);
    }
    case RESET:
      ClearBuffer(s);
      return 1;
    case DELETE:
      FreeBufferEvents(s);
      return 1;
    default:
      InvalidAction("SigmoidEvent", element, action);
      return 0;
  }
}
