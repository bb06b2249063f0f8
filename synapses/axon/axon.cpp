// axon: a projection that delivers each event of its buffer to each of its
// connections once the connection's delay and the latency have passed, on
// every step of the projection while the event is within its duration.
#include "kernel/library.h"
#include "kernel/schedule.h"
#include "synapses/axon/axon.h"
#include "synapses/axon/axon_struct.h"

int DEBUG_DelayConnection = 0;

namespace {

inline int Older(int i, int size) { return i == 0 ? size - 1 : i - 1; }

void Deliver(delay_projection_type* p, Action* action) {
  if (!p->connection) return;
  Buffer* b = ProjectionBuffer(p);
  if (!BufferHasEvents(b)) return;
  // Times are compared in single precision, as the buffer stores them.
  float period = ElementClockPeriod(p);
  float tolerance = static_cast<float>(clock_value[0] / 10.0);
  float window = p->duration < period / 2 ? period : p->duration;
  window -= tolerance;
  float now = static_cast<float>(simulation_time - p->latency);
  float reach = p->tmax + window;
  ConnectionFunc deliver =
      p->connection_object ? CastConnectionFunction<ConnectionFunc>(p->connection_object->function) : nullptr;
  if (!deliver) {
    ErrorMessage("DelayConnection", "No connection function.", p);
    return;
  }
  // The newest event that is due by now.
  int i = b->current;
  while (b->event[i].time > now + tolerance) {
    i = Older(i, b->size);
    if (i == b->start) {
      i = b->start + 1 == b->size ? 0 : b->start + 1;
      break;
    }
  }
  for (;;) {
    Event* ev = &b->event[i];
    float age = now - ev->time;
    if (age > reach) break;
    for (Connection* c = p->connection; c; c = c->next) {
      float t = age - c->delay;
      if (t >= -tolerance && t < window) deliver(c, action, p, ev, t);
    }
    i = Older(i, b->size);
    if (i == b->start) break;
  }
}

void Recalc(delay_projection_type* p) {
  p->tmax = 0.0f;
  for (Connection* c = p->connection; c; c = c->next)
    if (c->delay > p->tmax) p->tmax = c->delay;
  if (Buffer* b = ProjectionBuffer(p)) {
    float need = p->tmax + p->latency + p->duration;
    if (p->duration == 0.0f) need += ElementClockPeriod(p);
    if (need > b->tmin) b->tmin = need;
  }
}

}  // namespace

int DelayConnection(Element* element, Action* action) {
  auto* p = static_cast<delay_projection_type*>(element);
  if (debug + DEBUG_DelayConnection > 1) ActionHeader("DelayConnection", element, action);
  switch (action->type) {
    case PROCESS:
      Deliver(p, action);
      return 0;
    case RESET:
      ResetProjections(p);
      Recalc(p);
      return 0;
    case RECALC:
      Recalc(p);
      return 0;
    case CHECK: {
      bool is_buffer = false;
      Element* source = ProjectionBufferSource(p, &is_buffer);
      if (!source)
        ErrorMessage("Axon", "No buffer attached to axon.", p);
      else if (!is_buffer)
        ErrorMessage("Axon", "Invalid buffer sent to axon.", p);
      CheckProjections(p);
      return 0;
    }
    case CREATE:
      return ProjectionCreate(p, action);
    case COPY:
      return ProjectionCopy(p, action);
    case DELETE:
      ProjectionDelete(p);
      return 1;
    default:
      InvalidAction("DelayConnection", element, action);
      return 0;
  }
}
