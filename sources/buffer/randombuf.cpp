// random: a Poisson-like train; each step fires with probability
// rate * dt (dt the element's own clock period), with an amplitude drawn
// uniformly between min_amp and max_amp.
#include "kernel/library.h"
#include "kernel/random.h"
#include "sources/buffer/buffer.h"
#include "sources/buffer/buffer_struct.h"

namespace {
constexpr int RANDOM_RATE = 0;
constexpr int RANDOM_MINMAX = 1;
}  // namespace

int RandomEvent(Element* element, Action* action) {
  random_type* r = static_cast<random_type*>(element);
  BufferTrace("RandomEvent", DEBUG_RandomEvent, element, action);
  switch (action->type) {
    case INIT:
      if (r->reset) r->state = r->reset_value;
      return 1;
    case PROCESS: {
      for (Msg* m : MsgsIn(r)) {
        if (m->type == RANDOM_RATE && HasSlots(m, 1)) {
          r->rate = static_cast<float>(SlotValue(m, 0));
        } else if (m->type == RANDOM_MINMAX && HasSlots(m, 2)) {
          r->min_amp = static_cast<float>(SlotValue(m, 0));
          r->max_amp = static_cast<float>(SlotValue(m, 1));
        }
      }
      float p = static_cast<float>(static_cast<double>(r->rate) * OwnPeriod(r));
      // A certain event draws no number, so the shared sequence is not advanced.
      bool fire = p >= 1.0f || p >= Q_RNG();
      if (!fire) return 1;
      if (r->min_amp == r->max_amp)
        r->state = r->min_amp;
      else
        r->state = r->min_amp + (r->max_amp - r->min_amp) * Q_RNG();
      return PutEvent(r, BUFFER_WRAP, r->state);
    }
    case RESET:
      ClearBuffer(r);
      r->state = r->reset_value;
      return 1;
    case DELETE:
      FreeBufferEvents(r);
      return 1;
    default:
      InvalidAction("RandomEvent", element, action);
      return 0;
  }
}
