// Operations on the connection lists of projections.
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/fields.h"
#include "kernel/library.h"
#include "shell/interp.h"
#include "shell/shell.h"
#include "synapses/simconn/simconn.h"

namespace {

// Keeps the singly linked list of connection records that hangs off a projection: it resolves the
// record type and its CREATE function, then adds, finds, counts, shows, sets and frees records.
// AddConnection puts new records at the head, so lookups meet the newest first. A projection's
// records share one object type, fixed by CheckConnectionObject, which the connect commands call
// before AddConnection.
Action create_record_action = {const_cast<char*>("CREATE"), CREATE, nullptr, 0, nullptr, nullptr};

}  // namespace

// A CREATE function flagged as a script is reported as none, because AddConnection calls the
// result directly as a compiled function.
ConnectionCreateFunc ConnectionCreateFunction(object_type* object) {
  if (!object) return nullptr;
  int script = 0;
  void* f = GetActionFunc(object, CREATE, &script, nullptr);
  return f && !script ? reinterpret_cast<ConnectionCreateFunc>(f) : nullptr;
}

object_type* NamedConnectionObject(const char* name) {
  object_type* object = GetObject(name);
  if (!object) {
    ReportError("could not find object '%s'\n", name);
    return nullptr;
  }
  // Another object type's handler would be called with connection records.
  if (!ObjectHasClass(object, ClassID("connection"))) {
    ReportError("object '%s' is not a connection object\n", name);
    return nullptr;
  }
  return object;
}

// A null object asks for whatever type the projection already has; if none is recorded either, the
// result is null without a message.
object_type* CheckConnectionObject(Projection* p, object_type* object) {
  if (!p) return nullptr;
  if (!p->connection_object) {
    p->connection_object = object;
    return object;
  }
  if (!object || object == p->connection_object) return p->connection_object;
  ReportError("projection '%s' already has connections of '%s' type\n", p->name ? p->name : "",
              p->connection_object->name ? p->connection_object->name : "");
  return nullptr;
}

Connection* AddConnection(Projection* p, Element* target, object_type* object, ConnectionCreateFunc create) {
  if (!p) return nullptr;
  Connection* c = NewConnectionRecord(object);
  if (!c) {
    ReportError("out of memory\n");
    return nullptr;
  }
  // The record is linked and aimed before CREATE runs, so CREATE sees it in place. A return of 0
  // pops the head again, which relies on CREATE leaving this record first in the list.
  c->next = p->connection;
  p->connection = c;
  c->target = static_cast<Segment*>(target);
  if (create && create(c, &create_record_action, p, c->target) == 0) {
    p->connection = c->next;
    FreeConnectionRecord(c);
    return nullptr;
  }
  return c;
}

int DeleteConnection(Projection* p, Connection* record) {
  if (!p || !record || !p->connection) return 0;
  // Walking the links rather than the records lets the head be removed like any other entry. A
  // record that is not on this list is left unfreed and gives 0.
  for (Connection** link = &p->connection; *link; link = &(*link)->next) {
    if (*link == record) {
      *link = record->next;
      FreeConnectionRecord(record);
      return 1;
    }
  }
  return 0;
}

Connection* GetConnection(Projection* p, int n) {
  if (!p || n < 0) return nullptr;
  Connection* c = p->connection;
  for (int i = 0; c && i < n; ++i) c = c->next;
  return c;
}

Connection* FindConnectionToSegment(Projection* p, Element* element) {
  if (!p || !element) return nullptr;
  for (Connection* c = p->connection; c; c = c->next)
    if (c->target == element) return c;
  return nullptr;
}

char* GetConnectionField(Projection* p, Connection* record, const char* field) {
  // The record is read as an Element, with the connection object supplying the field layout.
  // Success and failure both return a copy, so the caller frees either one the same way.
  char* value = (p && record) ? FieldValue(reinterpret_cast<Element*>(record), p->connection_object, field) : nullptr;
  if (!value) {
    ReportError("could not find field '%s'\n", field ? field : "");
    return CopyString("???");
  }
  return CopyString(value);
}

void ShowConnectionField(Projection* p, Connection* record, const char* field) {
  if (!p || !record || !p->connection_object || !field) return;
  object_type* object = p->connection_object;
  Element* r = reinterpret_cast<Element*>(record);
  if (!std::strcmp(field, "***")) {
    std::printf("connection to '%s'\n", Pathname(record->target));
    ShowObject(object);
  } else if (!std::strcmp(field, "**")) {
    ShowObject(object);
    std::printf("-----------------------------------------------------\n");
    DisplayFields(r, object, reinterpret_cast<char*>(record), object->type, nullptr, 0);
  } else if (!std::strcmp(field, "*")) {
    DisplayFields(r, object, reinterpret_cast<char*>(record), object->type, nullptr, 0);
  } else {
    DisplayField(r, object, field);
  }
}

int SetConnection(Projection*, Connection* record, const char* field, const char* value) {
  if (!record) {
    TraceScript();
    std::printf("connection is undefined\n");
    return 0;
  }
  // One leading dot is dropped, so ".weight" and "weight" name the same field.
  if (field && *field == '.') ++field;
  return SetField(reinterpret_cast<char*>(record), "connection_type", field, value);
}

int CountConnections(Connection* record) {
  int n = 0;
  for (; record; record = record->next) ++n;
  return n;
}

// Counts this element and those after it along next, without checking their class.
int CountProjections(Element* element) {
  int n = 0;
  for (; element; element = element->next) ++n;
  return n;
}

void DeleteProjection(Projection* p) {
  if (!p) return;
  // A list the projection does not own (a byte copy's) belongs to another one.
  if (IsRegisteredProjection(p))
    FreeConnectionList(p);
  else
    p->connection = nullptr;
  ForgetProjection(p);
  // An element still in the tree is freed by the kernel's deletion only.
  if (!p->parent && p != RootElement()) FreeElement(p);
}
