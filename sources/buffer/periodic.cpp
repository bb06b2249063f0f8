// periodic: plays its stored events over and over; a new cycle begins in
// the step that plays the last stored event, and event times are scaled by
// `scale` from the cycle's start.
#include "kernel/library.h"
#include "sources/buffer/buffer.h"
#include "sources/buffer/buffer_struct.h"

namespace {

inline float DueTime(const periodic_type* p) { return p->stime + p->event[p->current].time * p->scale; }

}  // namespace

int PeriodicEvent(Element* element, Action* action) {
  periodic_type* p = static_cast<periodic_type*>(element);
  BufferTrace("PeriodicEvent", DEBUG_PeriodicEvent, element, action);
  switch (action->type) {
    case PROCESS: {
      if (!HasEvents(p)) return 1;
      double now = simulation_time;
      double eps = clock_value[0] / 10.0;
      double h = 0.5 * OwnPeriod(p);
      int first = NextPlace(p, p->start);
      if (p->current == p->start) p->current = first;
      double T = DueTime(p);
      if (T > now + eps) return 1;
      // A cycle that falls due entirely within one step (every scaled time
      // within eps of its start, as with a single event at time 0 or scale
      // 0) would restart without end: a step begins at most one new cycle
      // after the one it found running.
      int restarts = 0;
      for (;;) {
        if (now - h <= T && T <= now + h)
          p->state = static_cast<float>(p->event[p->current].magnitude);
        else if (p->mode == 1)
          p->state = 0.0f;
        if (p->current == p->end) {
          p->stime = static_cast<float>(now);
          p->current = first;
          if (++restarts == 2) break;
        } else {
          p->current = NextPlace(p, p->current);
        }
        T = DueTime(p);
        if (T > now + eps) break;
      }
      return 1;
    }
    case RESET:
      ResetBuffer(p);
      p->state = 0.0f;
      p->stime = 0.0f;
      return 1;
    case DELETE:
      FreeBufferEvents(p);
      return 1;
    default:
      InvalidAction("PeriodicEvent", element, action);
      return 0;
  }
}
