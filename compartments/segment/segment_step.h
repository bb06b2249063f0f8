// Small helpers shared by the segment library's step code.
#pragma once

#include "kernel/library.h"
#include "kernel/schedule.h"

// The period of the clock the element runs on: its step dt (s).
inline double ElementDt(const Element* e) { return clock_value[e->flags & ELEMENT_CLOCK_MASK]; }

// Does any incoming message carry the number `type`?
inline bool HasMsgIn(Element* e, int type) {
  Msg* m = e->msgin;
  for (unsigned int n = e->nmsgin; n && m; --n, m = m->next_in)
    if (m->type == type) return true;
  return false;
}

// The first slot of the last incoming message of number `type`, else `fallback`.
inline double LastSlot(Element* e, int type, double fallback) {
  double v = fallback;
  Msg* m = e->msgin;
  for (unsigned int n = e->nmsgin; n && m; --n, m = m->next_in)
    if (m->type == type && HasSlots(m, 1)) v = SlotValue(m, 0);
  return v;
}
