// The buffer library: event-buffer object types and the getinput and
// clearbuffer commands.
#pragma once

#include "kernel/event.h"
#include "kernel/kernel.h"
#include "kernel/schedule.h"
#include "shell/debug.h"

// Own debug levels of the handlers, set by debugfunc; added to the global level.
extern int DEBUG_GradedEvent;
extern int DEBUG_LinearEvent;
extern int DEBUG_PeriodicEvent;
extern int DEBUG_PlaybackBuffer;
extern int DEBUG_RandomEvent;
extern int DEBUG_SigmoidEvent;
extern int DEBUG_SpikeEvent;
extern int DEBUG_StateEvent;

int GradedEvent(Element* element, Action* action);
int LinearEvent(Element* element, Action* action);
int PeriodicEvent(Element* element, Action* action);
int PlaybackBuffer(Element* element, Action* action);
int RandomEvent(Element* element, Action* action);
int SigmoidEvent(Element* element, Action* action);
int SpikeEvent(Element* element, Action* action);
int StateEvent(Element* element, Action* action);

// CREATE and COPY of every buffer object type, in the handler form.
int BufferCreateAction(Element* element, Action* action);
int BufferCopyAction(Element* element, Action* action);

void do_get_input(int argc, char** argv);
void do_clear_buffer(int argc, char** argv);

void LIBRARY_buffer();
void DATA_buffer();
void STARTUP_buffer();

// The period of the element's own clock (simulation time units).
inline double OwnPeriod(const Element* element) { return clock_value[element->flags & ELEMENT_CLOCK_MASK]; }

// The action trace line at a combined debug level of 2 or more.
inline void BufferTrace(const char* name, int own_level, Element* element, Action* action) {
  if (debug + own_level >= 2) ActionHeader(name, element, action);
}

// A ring that holds at least one event and whose indices lie inside its
// array (the ring fields are plain fields a script can set).
inline bool HasEvents(const Buffer* b) {
  if (b->size <= 0 || !b->event || b->start == b->end) return false;
  if (b->start < 0 || b->start >= b->size || b->end < 0 || b->end >= b->size || b->current < 0 ||
      b->current >= b->size)
    return false;
  int capacity = BufferCapacity(b);
  return capacity < 0 || b->size <= capacity;
}
inline int NextPlace(const Buffer* b, int i) { return (i + 1) % b->size; }
