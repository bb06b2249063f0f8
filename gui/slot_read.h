// Reading message slots in the displays: a slot that reads a source's table
// entry (MSG_ROUTED) is read where the entry lies now, since the source may
// make the table anew at any time; one flag test keeps the usual read as it
// was.
#pragma once

#include "kernel/library.h"

// Slot i's value stored at *at; a value the source no longer holds leaves
// what is shown there now.
template <class T>
inline void ZaKeepSlotValue(Msg* m, int i, T* at) {
  double v = 0.0;
  if (CurrentSlotValue(m, i, &v)) *at = static_cast<T>(v);
}
