// freq_monitor: a running event rate. Trigger messages decide each step
// whether an event is made; the element is its own event ring, and the
// rate is the sum of the magnitudes of the events not older than the
// window tmin, each weighted by exp(exponent * age), divided by tmin.
#include <cmath>

#include "kernel/event.h"
#include "kernel/library.h"
#include "kernel/schedule.h"
#include "sources/devices/devices.h"
#include "sources/devices/devices_struct.h"

namespace {

constexpr int NONZERO_TRIG = 0;
constexpr int ZERO_TRIG = 1;
constexpr int POSITIVE_TRIG = 2;
constexpr int NEGATIVE_TRIG = 3;
constexpr int WINDOW = 4;
constexpr int CONTINUOUS = 5;

// Ring indices inside the array the kernel allocated (they are plain
// fields a script can set).
bool RingUsable(const new_freq_mon_type* f) {
  if (f->size <= 0 || !f->event) return false;
  int capacity = BufferCapacity(f);
  if (capacity >= 0 && f->size > capacity) return false;
  return f->start >= 0 && f->start < f->size && f->current >= 0 && f->current < f->size && f->end >= 0 &&
         f->end < f->size;
}

}  // namespace

int NewFrequencyMonitor(Element* element, Action* action) {
  new_freq_mon_type* f = static_cast<new_freq_mon_type*>(element);
  if (debug > 1) ActionHeader("FrequencyMonitor", element, action);
  switch (action->type) {
    case PROCESS: {
      bool event = false;
      double magnitude = 1.0;
      for (Msg* m : MsgsIn(f)) {
        if (!HasSlots(m, 1)) continue;
        switch (m->type) {
          case NONZERO_TRIG: event = SlotValue(m, 0) != 0.0; break;
          case ZERO_TRIG: event = SlotValue(m, 0) == 0.0; break;
          case POSITIVE_TRIG: event = SlotValue(m, 0) > 0.0; break;
          case NEGATIVE_TRIG: event = SlotValue(m, 0) < 0.0; break;
          case CONTINUOUS:
            magnitude = SlotValue(m, 0);
            event = true;
            break;
          case WINDOW:
            // The window length, in simulation time units.
            f->tmin = static_cast<float>(SlotValue(m, 0));
            break;
        }
      }
      if (event) PutEvent(f, BUFFER_WRAP, magnitude);
      f->frequency = 0.0f;
      if (!RingUsable(f) || f->start == f->end) return 1;
      // A window of no length holds no rate.
      if (!(f->tmin > 0.0f)) return 1;
      int i = f->current;
      if (f->event[i].time == 0.0f) return 1;
      float sum = 0.0f;
      for (;;) {
        const event_type& e = f->event[i];
        float age = static_cast<float>(simulation_time - e.time);
        if (age > f->tmin) break;
        if (f->exponent != 0.0f)
          sum = static_cast<float>(sum + std::exp(static_cast<double>(age * f->exponent)) * e.magnitude);
        else
          sum = static_cast<float>(sum + e.magnitude);
        i = i == 0 ? f->size - 1 : i - 1;
        if (i == f->start) break;
      }
      f->frequency = sum / f->tmin;
      return 1;
    }
    case RESET:
      ClearBuffer(f);
      if (RingUsable(f)) {
        f->event[0].time = 0.0f;
        f->event[0].magnitude = 0.0;
      }
      f->frequency = 0.0f;
      return 1;
    case CREATE:
      return BufferCreate(f);
    case COPY:
      return BufferCopy(f, action);
    case DELETE:
      FreeBufferEvents(f);
      return 1;
  }
  return 0;
}
