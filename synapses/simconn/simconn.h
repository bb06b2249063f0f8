// The simconn library: operations on the connection lists of projections and
// the script commands built on them. The list operations are also entered in
// the registry of compiled functions under their names, so that other
// libraries (toolconn) reach them without including this file.
#pragma once

#include "kernel/kernel.h"
#include "kernel/projection.h"

// The projection's connection object type, recording `object` when it has
// none yet; null (after the error) when it already has another one.
object_type* CheckConnectionObject(Projection* projection, object_type* object);
// A new record of `object` at the head of the list, aimed at target; the
// CREATE function, if any, may refuse it (null).
Connection* AddConnection(Projection* projection, Element* target, object_type* object, ConnectionCreateFunc create);
int DeleteConnection(Projection* projection, Connection* record);
Connection* GetConnection(Projection* projection, int n);  // n-th from the head, 0 the most recent
Connection* FindConnectionToSegment(Projection* projection, Element* element);
char* GetConnectionField(Projection* projection, Connection* record, const char* field);  // caller frees
void ShowConnectionField(Projection* projection, Connection* record, const char* field);
int SetConnection(Projection* ignored, Connection* record, const char* field, const char* value);
int CountConnections(Connection* record);
int CountProjections(Element* element);
void DeleteProjection(Projection* projection);

// The CREATE function of a connection object type, null when it has none.
ConnectionCreateFunc ConnectionCreateFunction(object_type* object);
// The object type a connection command names, or null after the error:
// unknown, or not a connection object type.
object_type* NamedConnectionObject(const char* name);

// Commands.
void do_setconn(int argc, char** argv);              // setconn "void"
void do_showconn(int argc, char** argv);             // showconn "void"
void do_add_connection(int argc, char** argv);       // connect "void"
void do_delete_connection(int argc, char** argv);    // delete_connection "void"
void do_region_connect(int argc, char** argv);       // region_connect "void"
void do_connection_status(int argc, char** argv);    // cstat "void"
char* do_getconn(int argc, char** argv);             // getconn "char*"
