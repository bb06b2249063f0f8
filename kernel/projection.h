// The records of the older projection scheme that several libraries share:
// the calling conventions of connection object types, the one allocator of
// connection records, and the list of projections that own their records.
//
// A projection (class projection) owns a singly linked list of connection
// records; each record points at a target element of class segment. Records
// are not elements: they are as long as their connection object type's
// struct and begin with connection_type.
#pragma once

#include "kernel/basic_struct.h"
#include "kernel/buffer_struct.h"
#include "kernel/kernel.h"

// The connection function (the connection object type's handler): one due
// event of the projection's buffer acts on the record's target; t is the
// time since the event became due.
typedef int (*ConnectionFunc)(Connection* record, Action* action, Projection* projection, Event* event, double t);
// CHECK and RESET functions of a connection object type, called with a null action.
typedef int (*ConnectionRecordFunc)(Connection* record, Action* action, Projection* projection);
// The CREATE function, run on every new record; 0 refuses the record.
typedef int (*ConnectionCreateFunc)(Connection* record, Action* action, Projection* projection, Segment* target);

// Object types store every function as a handler; each is cast back to its
// own convention above before it is called.
template <class To, class From>
inline To CastConnectionFunction(From f) {
  return reinterpret_cast<To>(reinterpret_cast<void (*)()>(f));
}

// A zero-filled record of the object type's size (never shorter than
// connection_type); null when memory runs out. Every record, made by a
// connection command or by copying, comes from here and goes back through
// FreeConnectionRecord.
Connection* NewConnectionRecord(object_type* object);
void FreeConnectionRecord(Connection* record);
// Records made and not yet freed (for tests and memory reports).
long ConnectionRecordCount();

// Releases every record of the projection's list and empties it.
void FreeConnectionList(Projection* projection);

// Projections whose lists are their own (entered at CREATE and COPY, left at
// DELETE). A projection that was never entered only forgets its list at
// DELETE: a byte copy of another projection shares that one's records.
void RegisterProjection(Projection* projection);
void ForgetProjection(Projection* projection);
int IsRegisteredProjection(Projection* projection);
int RegisteredProjectionCount();

// Takes out of every registered projection's list the records whose target
// carries ELEMENT_DELETED; the kernel calls it after each deletion, before
// the deleted elements are freed.
void DropDeadConnections();
