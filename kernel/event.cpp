// Event buffers: the time-ordered ring of (time, magnitude) records that every
// element of class "buffer" carries.
//
// The ring has `size` slots; slot `start` is an empty marker, the events lie at
// start+1 .. end (modulo size) in time order, so at most size-1 are held.
// Two events closer than dt/10 are the same event.
#include "kernel/event.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "kernel/schedule.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell_commands.h"
#include "sys/getopt.h"

// Each switch is added to the global debug level inside its own function, so one function can be
// traced without raising the level for the rest.
int DEBUG_ExpandBuffer = 0;
int DEBUG_IncrementEnd = 0;
int DEBUG_InsertEvent = 0;
int DEBUG_AppendEvent = 0;
int DEBUG_PutEvent = 0;
int DEBUG_GetEventList = 0;

namespace {

// Same-event tolerance, compared in single precision like the stored times.
inline float Tolerance() { return static_cast<float>(clock_value[0] / 10.0); }

// The remainder of a negative number is negative in C++, so size is added before the second
// remainder: Wrap(-1, 10) gives 9. The size must not be zero.
inline int Wrap(int i, int size) { return ((i % size) + size) % size; }

// With size 10, start 7 and end 2 the difference of -5 wraps to 5 events, in slots 8, 9, 0, 1 and
// 2.
inline int EventCount(const Buffer* b) { return b->size > 0 ? Wrap(b->end - b->start, b->size) : 0; }

const char* ModeName(int mode) { return mode == BUFFER_WRAP ? "WRAP" : "EXPAND"; }

// Slot counts of the arrays allocated here, by array.
std::unordered_map<const Event*, int>& Capacities() {
  // Being local to the function, the table is constructed on first use and does not depend on the
  // initialization order of other files.
  static std::unordered_map<const Event*, int> table;
  return table;
}

Event* NewEvents(int n) {
  Event* array = static_cast<Event*>(std::calloc(static_cast<size_t>(n), sizeof(Event)));
  if (array) Capacities()[array] = n;
  return array;
}

// The table entry goes together with the array. A stale one would give its old slot count to
// whatever array is later placed at the same address.
void FreeEvents(Event* array) {
  if (!array) return;
  Capacities().erase(array);
  std::free(array);
}

// The ring fields are plain element fields that setfield can change; a ring
// whose indices no longer lie inside its array is refused, never indexed.
bool RingUsable(const Buffer* b) {
  if (b->size < 0) return false;
  if (b->size == 0) return true;
  // A capacity of -1 means the array was not allocated here. Its real length is unknown, so only
  // the indices are checked against size.
  int capacity = BufferCapacity(b);
  if (capacity >= 0 && b->size > capacity) return false;
  return b->event && b->start >= 0 && b->start < b->size && b->end >= 0 && b->end < b->size &&
         b->current >= 0 && b->current < b->size;
}

bool CheckRing(Buffer* b) {
  if (RingUsable(b)) return true;
  ReportError("buffer '%s' has inconsistent ring fields\n", Pathname(b));
  return false;
}

// What IncrementEnd did, so that callers store only into a slot that is theirs.
enum Growth { GROW_FAILED = 0, GROW_APPENDED = 1, GROW_DROPPED_OLDEST = 2, GROW_RESET = 3 };

// Moves end on by one slot, making room by the given mode when the ring is full. The caller then
// stores its event at the new end. Growth renumbers the slots, so indices taken before the call
// are stale after it.
Growth IncrementEndImpl(Buffer* b, int mode) {
  if (!CheckRing(b)) return GROW_FAILED;
  float tol = Tolerance();
  if (b->size == 0) {
    if (!ExpandBuffer(b, 10)) {
      ReportError("overflow in buffer %s\n", Pathname(b));
      return GROW_FAILED;
    }
  }
  // The ring is full when the slot after end is the marker, so 10 slots hold 9 events.
  if (Wrap(b->end + 1, b->size) != b->start) {
    b->end = Wrap(b->end + 1, b->size);
    return GROW_APPENDED;
  }
  int dbg = debug + DEBUG_IncrementEnd;
  if (mode == BUFFER_EXPAND) {
    if (dbg > 0) {
      ReportWarning("buffer '%s' is full\nAttempting to expand buffer\n", Pathname(b));
    }
    if (ExpandBuffer(b, 10)) {
      // Expansion puts the marker at 0 and the newest event at count with free slots behind it, so
      // this step needs no wrapping.
      b->end = b->end + 1;
      return GROW_APPENDED;
    }
    ReportError("overflow in buffer %s\n", Pathname(b));
    return GROW_FAILED;
  }
  if (mode == BUFFER_WRAP) {
    // In a full ring, dropping the oldest event turns its slot into the marker and the old marker
    // slot into the new end. With size 4, start 0 and end 3, start becomes 1 and end 0, and the
    // count stays 3.
    int oldest = Wrap(b->start + 1, b->size);
    auto drop_oldest = [b, oldest]() {
      b->end = b->start;
      b->start = oldest;
    };
    // The oldest event is given up only once it is older than tmin by the tolerance. A younger one
    // is still wanted, so the ring grows instead.
    float age = static_cast<float>(simulation_time) - b->event[oldest].time;
    if (age >= b->tmin + tol) {
      drop_oldest();
      return GROW_DROPPED_OLDEST;
    }
    if (dbg > 0) {
      ReportWarning("buffer '%s' is full. Attempting to expand...\n", Pathname(b));
    }
    if (ExpandBuffer(b, 10)) {
      b->end = b->end + 1;
      return GROW_APPENDED;
    }
    ReportError("overflow in buffer '%s'\n", Pathname(b));
    // When growth fails in this mode the oldest event is dropped after all, whatever its age, so
    // that the new one still finds a slot.
    drop_oldest();
    return GROW_DROPPED_OLDEST;
  }
  b->end = b->start;
  return GROW_RESET;
}

}  // namespace

int BufferCreate(Buffer* buffer) {
  buffer->event_size = sizeof(Event);
  return 1;
}

int BufferCopy(Buffer* buffer, Action* action) {
  Buffer* copy = action ? static_cast<Buffer*>(action->data) : nullptr;
  if (!copy) {
    ReportError("unable to copy events from '%s'\n", Pathname(buffer));
    return 0;
  }
  // The copy starts as a byte copy of the original and must not share its array.
  copy->event = nullptr;
  if (buffer->size > 0 && buffer->event) {
    int capacity = BufferCapacity(buffer);
    // Copying more slots than the array was allocated with would read past its end, so the copy is
    // left empty instead.
    if (capacity >= 0 && buffer->size > capacity) {
      copy->size = copy->start = copy->end = copy->current = 0;
      ReportError("unable to copy events from '%s'\n", Pathname(buffer));
      return 0;
    }
    copy->event = NewEvents(buffer->size);
    if (!copy->event) {
      copy->size = copy->start = copy->end = copy->current = 0;
      ReportError("unable to copy events from '%s'\n", Pathname(buffer));
      return 0;
    }
    // The slots are copied in place without being renumbered, because the copy's start, end and
    // current came over with the byte copy and must keep pointing at the same events.
    std::memcpy(copy->event, buffer->event, static_cast<size_t>(buffer->size) * sizeof(Event));
  } else {
    copy->size = copy->start = copy->end = copy->current = 0;
  }
  return 1;
}

// Gives 0 when there is no array, -1 for an array that was not allocated here, and otherwise the
// slot count it was allocated with, which may differ from size.
int BufferCapacity(const Buffer* buffer) {
  if (!buffer || !buffer->event) return 0;
  auto it = Capacities().find(buffer->event);
  return it == Capacities().end() ? -1 : it->second;
}

// Leaves the buffer valid with no slots, so that it can be filled again. DeleteBuffer frees the
// buffer itself as well.
void FreeBufferEvents(Buffer* buffer) {
  if (!buffer) return;
  FreeEvents(buffer->event);
  buffer->event = nullptr;
  buffer->size = buffer->start = buffer->end = buffer->current = 0;
}

void DeleteBuffer(Buffer* buffer) {
  if (!buffer) return;
  FreeEvents(buffer->event);
  std::free(buffer);
}

// Only the indices change. The array and its size are kept, and the old records stay in their
// slots outside the range that counts as held.
void ClearBuffer(Buffer* buffer) {
  buffer->current = 0;
  buffer->start = 0;
  buffer->end = 0;
}

// Moves current back to the marker while keeping the events. PreviousEvent, FindEvent and
// GetEventList read backwards from current, so they find nothing until it moves on.
int ResetBuffer(Buffer* buffer) {
  buffer->current = buffer->start;
  return buffer->start;
}

int AddEventBuffer(Buffer* buffer, int n) {
  Event* array = n > 0 ? NewEvents(n) : nullptr;
  if (!array) {
    ReportError(" unable to create a new event buffer for '%s'\n", Pathname(buffer));
    buffer->size = 0;
    return 0;
  }
  // The old array is released only after the new one has been obtained. Its events are discarded,
  // and the n new slots take up to n-1 events before the ring is full.
  FreeEvents(buffer->event);
  buffer->event = array;
  buffer->size = n;
  ClearBuffer(buffer);
  return 1;
}

// Adds n slots by copying the ring into a larger array, which invalidates pointers into the old
// one. With size 4, start 2, end 1 and current 0, expansion by 10 gives start 0, end 3, current 2
// and size 14.
int ExpandBuffer(Buffer* buffer, int n) {
  if (!CheckRing(buffer)) return 0;
  int dbg = debug + DEBUG_ExpandBuffer;
  int newsize = buffer->size + n;
  Event* array = (n > 0 && newsize > 0) ? NewEvents(newsize) : nullptr;
  if (!array) {
    if (dbg > 1) std::printf("buffer expansion failed.");
    return 0;
  }
  int count = 0;
  int current = 0;
  if (buffer->event && buffer->size > 0) {
    count = EventCount(buffer);
    // Marker to 0, oldest to 1, newest to count.
    for (int i = 0; i <= count; ++i) array[i] = buffer->event[Wrap(buffer->start + i, buffer->size)];
    // The distance from the marker becomes the new index, since the marker moves to slot 0. It has
    // to be computed before start and size are replaced below.
    current = Wrap(buffer->current - buffer->start, buffer->size);
    FreeEvents(buffer->event);
  }
  buffer->event = array;
  buffer->end = count;
  buffer->current = current;
  buffer->start = 0;
  buffer->size = newsize;
  if (dbg > 1) std::printf("buffer expansion successful.");
  return 1;
}

void IncrementEnd(Buffer* buffer, int mode) { IncrementEndImpl(buffer, mode); }

// Stores a value at the current simulation time. The place is found from current, not from end as
// in AppendEvent, and current moves to the stored event.
int PutEvent(Buffer* buffer, int mode, double value) {
  if (!buffer) {
    std::puts("PutEvent : NULL buffer");
    return 0;
  }
  int dbg = debug + DEBUG_PutEvent;
  if (dbg > 2) {
    std::printf("PutEvent buffer '%s' mode ", Pathname(buffer));
    std::puts(ModeName(mode));
  }
  if (!CheckRing(buffer)) return 0;
  float tol = Tolerance();
  if (mode == BUFFER_WRAP && buffer->size == 0) {
    if (dbg > 0) std::printf("PutEvent : expanding zero sized buffer '%s'\n", Pathname(buffer));
    if (!ExpandBuffer(buffer, 10)) {
      ReportError("overflow in buffer '%s'\n", Pathname(buffer));
      return 0;
    }
  }
  Event ev{static_cast<float>(simulation_time), value};
  if (buffer->size == 0 || buffer->start == buffer->end) {
    if (buffer->current != buffer->start) {
      ReportError("illegal current buffer location\nresetting current buffer location to buffer end\n");
    }
    if (IncrementEndImpl(buffer, mode) == GROW_FAILED) return 0;
    buffer->event[buffer->end] = ev;
    buffer->current = buffer->end;
    return 1;
  }
  float d = ev.time - buffer->event[buffer->current].time;
  // A later event goes into the slot after current. If current is behind end, that overwrites the
  // next stored event; only at end does the ring need another slot, and then current + 1 is the
  // new end.
  if (d > tol) {
    if (buffer->current == buffer->end) {
      if (IncrementEndImpl(buffer, mode) == GROW_FAILED) return 0;
    }
    buffer->current = Wrap(buffer->current + 1, buffer->size);
    buffer->event[buffer->current] = ev;
    return 1;
  }
  if (d < -tol) {
    if (buffer->current == buffer->start) buffer->current = Wrap(buffer->start + 1, buffer->size);
    ErrorMessage("PutEvent", "Cannot add event.", buffer);
    return 0;
  }
  // The event replaces the one at current. The marker slot must not hold an event, so a current
  // that rests there first steps to the oldest one.
  if (buffer->current == buffer->start) buffer->current = Wrap(buffer->start + 1, buffer->size);
  buffer->event[buffer->current] = ev;
  return 1;
}

int InsertEvent(Buffer* buffer, const Event* event, int mode) {
  if (!buffer || !event) return 0;
  int dbg = debug + DEBUG_InsertEvent;
  if (dbg > 2) std::printf("InsertEvent buffer '%s' mode %d\n", Pathname(buffer), mode);
  if (!CheckRing(buffer)) return 0;
  float tol = Tolerance();
  // The event is copied first because it may lie in this ring's own array, which growth frees.
  Event ev = *event;
  if (buffer->size == 0 || buffer->start == buffer->end) {
    if (IncrementEndImpl(buffer, mode) == GROW_FAILED) return 0;
    buffer->event[buffer->end] = ev;
    return 1;
  }
  int size = buffer->size;
  int count = EventCount(buffer);
  // First event, oldest first, not more than tol before the new one; else the newest.
  int koff = count;
  // Offsets count from the marker, so 1 is the oldest event. With times 1, 2, 3 and a small
  // tolerance, 2.5 stops at offset 3 and goes before it, while 4 matches none, leaves koff at the
  // newest and is appended.
  for (int off = 1; off <= count; ++off) {
    if (buffer->event[Wrap(buffer->start + off, size)].time >= ev.time - tol) {
      koff = off;
      break;
    }
  }
  int k = Wrap(buffer->start + koff, size);
  float d = ev.time - buffer->event[k].time;
  // An event within tol of a stored one is that event (the boundary included,
  // as PutEvent treats it).
  if (std::fabs(d) <= tol) {
    buffer->event[k] = ev;
    return 1;
  }
  // Only an event later than the newest gets here, since the search stops at any stored time that
  // is not earlier by more than the tolerance. Unlike PutEvent, this leaves current on the event
  // it was on.
  if (d > tol) {
    Growth g = IncrementEndImpl(buffer, mode);
    if (g == GROW_FAILED) return 0;
    buffer->event[buffer->end] = ev;
    return 1;
  }
  // Insert before k. Work in distances from the marker, which survive the
  // renumbering that growth does.
  int curoff = Wrap(buffer->current - buffer->start, size);
  Growth g = IncrementEndImpl(buffer, mode);
  if (g == GROW_FAILED) return 0;
  if (g == GROW_RESET) {
    buffer->event[buffer->end] = ev;
    return 1;
  }
  // The marker has moved forward by one event, so both distances shrink by one. An insertion point
  // stays at 1 or above to keep off the marker, and a current whose event was dropped falls back
  // to it.
  if (g == GROW_DROPPED_OLDEST) {
    koff = koff > 1 ? koff - 1 : 1;
    curoff = curoff > 0 ? curoff - 1 : 0;
  }
  size = buffer->size;
  int newcount = EventCount(buffer);
  // Events move up starting from the newest, so none is overwritten before it is copied. With a
  // new count of 4 and koff 2, offset 3 goes to 4 and 2 goes to 3, which frees 2.
  for (int off = newcount; off > koff; --off)
    buffer->event[Wrap(buffer->start + off, size)] = buffer->event[Wrap(buffer->start + off - 1, size)];
  buffer->event[Wrap(buffer->start + koff, size)] = ev;
  // The event at current has moved up one place, so current follows it and still refers to the
  // same event.
  if (curoff >= koff && curoff < newcount) {
    ReportWarning("event insertion prior to current taking place\n");
    curoff += 1;
  }
  buffer->current = Wrap(buffer->start + curoff, size);
  return 1;
}

// Adds an event at the end of the ring without searching. Within the tolerance of the newest it
// replaces that one, and an earlier event is refused. The event at current stays the same unless
// it is the one replaced or dropped.
int AppendEvent(Buffer* buffer, const Event* event, int mode) {
  if (!buffer || !event) return 0;
  int dbg = debug + DEBUG_AppendEvent;
  if (dbg > 2) {
    std::printf("AppendEvent buffer '%s' mode ", Pathname(buffer));
    std::puts(ModeName(mode));
  }
  // PutEvent gives a buffer without slots its first ones in this mode; here the event is refused.
  if (mode == BUFFER_WRAP && buffer->size == 0) {
    std::printf("zero sized buffer '%s'\n", Pathname(buffer));
    return 0;
  }
  if (!CheckRing(buffer)) return 0;
  float tol = Tolerance();
  if (buffer->size == 0 || buffer->start == buffer->end) {
    if (IncrementEndImpl(buffer, mode) == GROW_FAILED) return 0;
    buffer->event[buffer->end] = *event;
    return 1;
  }
  float d = event->time - buffer->event[buffer->end].time;
  if (d > tol) {
    if (IncrementEndImpl(buffer, mode) == GROW_FAILED) return 0;
  } else if (d < -tol) {
    ReportError("cannot append event to buffer '%s'\n", Pathname(buffer));
    return 0;
  }
  buffer->event[buffer->end] = *event;
  return 1;
}

// Overwrites the record where it lies. The time is not compared with its neighbours, so the caller
// has to keep the order.
void ReplaceEvent(Buffer* buffer, const Event* src, Event* dst) {
  if (!buffer || !src || !dst) return;
  std::memcpy(dst, src, sizeof(Event));
}

// Steps back k events from current, with k 0 giving the current event itself. With the marker at 0
// and current at 3, k may be 0 to 2; 3 would reach the marker and gives null.
Event* PreviousEvent(Buffer* buffer, int k) {
  if (!buffer || buffer->size == 0 || !buffer->event || k < 0 || !RingUsable(buffer)) return nullptr;
  if (buffer->current == buffer->start) return nullptr;
  int available = Wrap(buffer->current - buffer->start, buffer->size);
  if (k >= available) return nullptr;
  return &buffer->event[Wrap(buffer->current - k, buffer->size)];
}

// Searches from current back to the oldest event, so events after current are not found. The time
// must match exactly in single precision, without the tolerance used elsewhere.
Event* FindEvent(Buffer* buffer, double time) {
  if (!buffer || buffer->size == 0 || !buffer->event || !RingUsable(buffer)) return nullptr;
  float t = static_cast<float>(time);
  for (int i = buffer->current; i != buffer->start; i = Wrap(i - 1, buffer->size))
    if (buffer->event[i].time == t) return &buffer->event[i];
  return nullptr;
}

// Collects the times of events between t - window and t, newest first, starting at current and
// widening both ends by the tolerance.
int GetEventList(Buffer* buffer, float* times, int max, double t, double window) {
  if (!buffer) return 0;
  int dbg = debug + DEBUG_GetEventList;
  if (dbg > 1) std::printf("GetEventList '%s' %f %f\n", Pathname(buffer), t, window);
  if (buffer->size == 0 || !buffer->event || buffer->start == buffer->end ||
      buffer->current == buffer->start || !RingUsable(buffer))
    return 0;
  float tol = Tolerance();
  // The lower bound does not go below -tol. With t 1 and a window of 3 the difference is -2, so
  // the bound becomes -tol.
  float lower = static_cast<float>(t - window) < -tol ? -tol : static_cast<float>(t - window) - tol;
  float upper = static_cast<float>(t) + tol;
  int n = 0;
  for (int i = buffer->current; i != buffer->start; i = Wrap(i - 1, buffer->size)) {
    float et = buffer->event[i].time;
    // Times fall as the scan goes back, so the first one below the bound ends it. Times above the
    // upper bound are merely passed over, since older ones may still fit.
    if (et < lower) break;
    // At most max - 1 times are written, so a max of 10 yields up to 9.
    if (n + 1 >= max) break;
    if (et <= upper) {
      if (dbg > 0) std::printf("event %f\n", et);
      times[n++] = et;
    }
  }
  return n;
}

int do_insert_event(int argc, char** argv) {
  initopt(argc, argv, "buffer-element time amplitude ...");
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
  }
  // The words after the path come in time-amplitude pairs.
  if (status < 0 || optargc < 2 || (optargc - 2) % 2 != 0) {
    printoptusage(argc, argv);
    return 0;
  }
  Element* element = GetElement(optargv[1]);
  if (!element) {
    InvalidPath(optargv[0], optargv[1]);
    return 0;
  }
  // The cast below checks nothing itself, so the class has to be confirmed first.
  if (!CheckClass(element, ClassID("buffer"))) {
    std::printf("'%s' is not a buffer\n", Pathname(element));
    return 0;
  }
  Buffer* buffer = static_cast<Buffer*>(element);
  // The pairs may come in any time order, because InsertEvent finds the place of each. Expand mode
  // makes a full ring grow instead of dropping its oldest event.
  for (int i = 2; i + 1 < optargc; i += 2) {
    Event ev{Atof(optargv[i]), static_cast<double>(Atof(optargv[i + 1]))};
    InsertEvent(buffer, &ev, BUFFER_EXPAND);
  }
  return 1;
}
