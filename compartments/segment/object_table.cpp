// Walks the registration tables of the compartment libraries.
#include "compartments/segment/object_table.h"

#include <cstdio>
#include <cstdlib>

#include "kernel/fields.h"
#include "kernel/msg.h"
#include "shell/errors.h"
#include "shell/shell.h"

// Registers object types from rows of data. RegisterObjectTable walks the rows in order and hands
// each to RegisterOne, which fills a temporary record, allocates the prototype, adds the object
// and then attaches actions, messages, field settings and defaults to the stored object. Classes
// are looked up by name along the way, so they must exist before the rows are registered;
// EnsureClass makes one quietly.
void EnsureClass(const char* name) {
  char* words[] = {const_cast<char*>("newclass"), const_cast<char*>(name), nullptr};
  // do_add_class says "OK" at an interactive terminal; a class made at start-up
  // should not, and an existing class is simply kept.
  if (ClassID(name) != 0) return;
  // The level is raised to at least 1 for the call and then put back: 0 becomes 1, while 2 stays
  // 2.
  int level = GetSilent();
  SetSilent(level > 1 ? level : 1);
  do_add_class(2, words);
  SetSilent(level);
}

namespace {

void RegisterOne(const ObjectRow& row) {
  object_type record{};
  record.name = CopyString(row.name);
  record.type = CopyString(row.type);
  record.size = row.size;
  record.function = ToPFI(row.handler);
  HashFunc(row.handler_name, row.handler, "int");

  for (const char* cls : row.classes) {
    if (!cls) break;
    int id = ClassID(cls);
    // An unknown class is reported and left out; the object still joins its other classes.
    if (id == 0) {
      Error();
      std::printf("class '%s' of object '%s' is not defined\n", cls, row.name);
      continue;
    }
    ObjectAddClass(&record, id, 1);
  }
  AddDefaultFieldList(&record);
  // Zeroed memory, so a field without a default in the row starts at zero.
  Element* proto = static_cast<Element*>(std::calloc(1, static_cast<size_t>(row.size)));
  if (!proto) {
    Error();
    std::printf("out of memory\n");
    return;
  }
  record.defaults = proto;
  if (!AddObject(&record)) {
    std::free(proto);
    return;
  }
  // The record is a local, so later changes must go to the stored object, found again by name.
  object_type* object = GetObject(row.name);
  if (!object) return;
  proto->object = object;
  proto->name = CopyString(row.name);
  object->author = CopyString(row.author);

  for (const ActionRow& a : row.actions) {
    if (!a.action) break;
    ActionFunc f = a.function ? a.function : row.handler;
    const char* fname = a.function ? a.function_name : row.handler_name;
    if (!AddActionToObject(object, a.action, reinterpret_cast<void*>(f), 0)) {
      Error();
      std::printf("adding action '%s' to object '%s'\n", a.action, row.name);
    }
    HashFunc(fname, f, "int");
  }
  for (const MsgRow& m : row.msgs) {
    if (!m.name) break;
    int n = 0;
    while (n < 4 && m.slots[n]) ++n;
    MsgListAdd(object, m.name, m.number, m.slots, n);
  }
  for (const FieldRow& f : row.fields) {
    if (!f.field) break;
    SetFieldListProt(object, f.field, f.protection);
    if (f.description) SetFieldListDesc(object, f.field, f.description);
    if (f.value) DirectSetElement(proto, f.field, f.value);
  }
  if (row.description) object->description = CopyString(row.description);
  FieldListMakePermanent(object);
  MsgListMakePermanent(object);
}

}  // namespace

void RegisterObjectTable(const ObjectRow* rows, int count) {
  for (int i = 0; i < count; ++i) RegisterOne(rows[i]);
}
