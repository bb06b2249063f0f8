// playback: plays its stored events once per reset; state shows an event's
// magnitude from its step until the next event falls due, and 0 once the
// last one is more than half a step old.
#include "kernel/library.h"
#include "sources/buffer/buffer.h"
#include "sources/buffer/buffer_struct.h"

int PlaybackBuffer(Element* element, Action* action) {
  playback_type* p = static_cast<playback_type*>(element);
  BufferTrace("PlaybackBuffer", DEBUG_PlaybackBuffer, element, action);
  switch (action->type) {
    case PROCESS: {
      if (!HasEvents(p)) return 1;
      double now = simulation_time;
      double eps = clock_value[0] / 10.0;
      double h = 0.5 * OwnPeriod(p);
      if (p->current == p->start) p->current = NextPlace(p, p->start);
      if (p->event[p->current].time > now + eps) return 1;
      for (;;) {
        double t = p->event[p->current].time;
        p->state = (now - h <= t && t <= now + h) ? static_cast<float>(p->event[p->current].magnitude) : 0.0f;
        if (p->current == p->end) break;
        p->current = NextPlace(p, p->current);
        if (p->event[p->current].time > now + eps) break;
      }
      return 1;
    }
    case RESET:
      ResetBuffer(p);
      p->state = 0.0f;
      return 1;
    case DELETE:
      FreeBufferEvents(p);
      return 1;
    default:
      InvalidAction("PlaybackBuffer", element, action);
      return 0;
  }
}
