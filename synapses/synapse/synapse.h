// The synapse library: connection object types of the projection scheme.
// Every function works on one connection record.
#pragma once

#include "kernel/kernel.h"
#include "kernel/projection.h"

// Connection functions (the object types' handlers).
int SimpleSynapse(Connection* record, Action* action, Projection* projection, Event* event, double t);
int SynapseA(Connection* record, Action* action, Projection* projection, Event* event, double t);
int SynapseB(Connection* record, Action* action, Projection* projection, Event* event, double t);

int CHECK_SimpleSynapse(Connection* record, Action* action, Projection* projection);
int RESET_SynapseB(Connection* record, Action* action, Projection* projection);
int CREATE_SimpleSynapse(Connection* record, Action* action, Projection* projection, Segment* target);
// The kernel's field display calls SHOW functions as handlers, with the
// record in place of the element.
int SynapseField(Element* record, Action* action);
