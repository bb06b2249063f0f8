// expthresh: a threshold that is theta_0 at the newest event of a buffer
// and relaxes toward theta_s with time constant tau_theta.
#include <cmath>

#include "kernel/event.h"
#include "kernel/library.h"
#include "kernel/schedule.h"
#include "sources/devices/devices.h"
#include "sources/devices/devices_struct.h"

namespace {

constexpr int EXPTHRESH_BUFFER = 0;

// The buffer a BUFFER message names: its slot is bound to the source's
// `name` field, the first field of every element, so that the slot's data
// is the source element itself. A slot bound to another field names no
// element and gives null. The last such message wins.
Element* NamedBuffer(expthresh_type* th, bool* any) {
  Element* buffer = nullptr;
  *any = false;
  for (Msg* m : MsgsIn(th)) {
    if (m->type != EXPTHRESH_BUFFER || !HasSlots(m, 1)) continue;
    *any = true;
    buffer = MSGPTR(m, 0) == static_cast<void*>(m->src) ? m->src : nullptr;
  }
  return buffer;
}

// The newest event of an element with the buffer layout: class buffer, or
// an element whose object type begins its record with the ring (the
// frequency monitor).
const event_type* NewestEvent(Element* e) {
  if (!e) return nullptr;
  static const int buffer_class = ClassID("buffer");
  bool ring = CheckClass(e, buffer_class) ||
              (e->object && e->object->type && std::strcmp(e->object->type, "new_freq_mon_type") == 0);
  if (!ring) return nullptr;
  const Buffer* b = static_cast<const Buffer*>(e);
  if (b->size <= 0 || !b->event || b->current == b->start) return nullptr;
  int capacity = BufferCapacity(b);
  if ((capacity >= 0 && b->size > capacity) || b->current < 0 || b->current >= b->size) return nullptr;
  return &b->event[b->current];
}

}  // namespace

int ExpThresh(Element* element, Action* action) {
  expthresh_type* th = static_cast<expthresh_type*>(element);
  switch (action->type) {
    case PROCESS: {
      bool any;
      const event_type* e = NewestEvent(NamedBuffer(th, &any));
      if (!e) return 1;
      float jump = th->theta_0 - th->theta_s;
      th->state = static_cast<float>(th->theta_s + jump * std::exp((e->time - simulation_time) / th->tau_theta));
      return 1;
    }
    case RESET:
      th->state = th->theta_s;
      return 1;
    case CHECK: {
      bool any;
      Element* buffer = NamedBuffer(th, &any);
      if (!any)
        ErrorMessage("ExpThresh", "No buffer attached.", th);
      else if (!buffer || !CheckClass(buffer, ClassID("buffer")))
        ErrorMessage("ExpThresh", "Invalid buffer sent to thresh.", th);
      return 1;
    }
  }
  return 0;
}
