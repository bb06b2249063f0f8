// axonlink: a projection that hands the newest event of its buffer to every
// connection on each of its steps, without delay.
#include "kernel/library.h"
#include "synapses/axon/axon.h"
#include "synapses/axon/axon_struct.h"

// On a PROCESS step the event at the buffer's current index goes to each record in the
// projection's list through the connection object's function, with 0.0 as the last argument. A
// missing list, an empty buffer or a missing function ends the step before anything is delivered.
// RESET first resets the connection records, then does the same buffer work as RECALC.
int DEBUG_NoDelayConnection = 0;

int NoDelayConnection(Element* element, Action* action) {
  auto* p = static_cast<projection_type*>(element);
  if (debug + DEBUG_NoDelayConnection > 1) ActionHeader("NoDelayConnection", element, action);
  switch (action->type) {
    case PROCESS: {
      if (!p->connection) return 0;
      Buffer* b = ProjectionBuffer(p);
      if (!BufferHasEvents(b)) return 0;
      ConnectionFunc deliver =
          p->connection_object ? CastConnectionFunction<ConnectionFunc>(p->connection_object->function) : nullptr;
      if (!deliver) {
        ReportError("no connection func for '%s'.\n", Pathname(p));
        return 0;
      }
      Event* ev = &b->event[b->current];
      for (Connection* c = p->connection; c; c = c->next) deliver(c, action, p, ev, 0.0);
      return 0;
    }
    case RESET:
    case RECALC: {
      if (action->type == RESET) ResetProjections(p);
      Buffer* b = ProjectionBuffer(p);
      float period = ElementClockPeriod(p);
      // tmin is raised and never lowered here: with a period of 0.5, a tmin of 0.2 becomes 0.5 and
      // a tmin of 1.0 stays.
      if (b && period > b->tmin) b->tmin = period;
      return 0;
    }
    case CHECK:
      CheckProjections(p);
      return 0;
    case CREATE:
      return ProjectionCreate(p, action);
    case COPY:
      return ProjectionCopy(p, action);
    case DELETE:
      ProjectionDelete(p);
      return 1;
    default:
      InvalidAction("NoDelayConnection", element, action);
      return 0;
  }
}
