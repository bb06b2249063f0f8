// The per-step read of a message slot for the compartment libraries' hot
// paths. The two read functions that carry nearly all traffic (float and
// double fields) are recognised and read inline, saving an indirect call per
// slot; any other slot goes through its own read function. The value is the
// same either way.
#pragma once

#include "kernel/msg.h"

inline double SlotValue(Msg* m, int i) {
  Slot* s = MSGSLOT(m) + i;
  if (s->func == DoubleMessageData) return *static_cast<const double*>(s->data);
  if (s->func == FloatMessageData) return *static_cast<const float*>(s->data);
  return s->func(s);
}

// Message types can be redefined on single elements by scripts (addmsgdef),
// so a message of a known number may carry fewer slots than its handler
// reads. Such a message is skipped rather than read past its end.
inline bool HasSlots(const Msg* m, int n) { return m->nslots >= n; }
