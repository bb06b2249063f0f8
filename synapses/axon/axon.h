// The axon library: projections (axon, axonlink) that hand the events of an
// event buffer to their connection records.
#pragma once

#include "kernel/kernel.h"
#include "kernel/projection.h"

extern int DEBUG_DelayConnection;
extern int DEBUG_NoDelayConnection;

int DelayConnection(Element* element, Action* action);    // axon
int NoDelayConnection(Element* element, Action* action);  // axonlink

// The event buffer of the projection: the element named by the last BUFFER
// message, when that message carries the element itself and it is of class
// buffer; else null.
Buffer* ProjectionBuffer(Projection* projection);
// The element the last BUFFER message names, whatever it is (null: none).
Element* ProjectionBufferSource(Projection* projection, bool* is_buffer);
// True when the buffer's ring indices lie inside its array and it holds an event.
bool BufferHasEvents(const Buffer* buffer);

// Period of the element's own clock, simulation time units.
float ElementClockPeriod(const Element* element);

void CheckProjections(Projection* projection);
void ResetProjections(Projection* projection);
void CopyConnections(Element* source_root, Element* destination_root);

// The CREATE, COPY and DELETE steps the two projection types share.
int ProjectionCreate(Projection* projection, Action* action);
int ProjectionCopy(Projection* projection, Action* action);
void ProjectionDelete(Projection* projection);
