// Registration of object types as data: each library of the compartment
// subsystem describes its object types as rows of a table and has them
// registered by RegisterObjectTable, so that what a library registers can be
// read in one place.
#pragma once

#include "kernel/kernel.h"

struct ActionRow {
  const char* action;      // registered action name
  ActionFunc function = nullptr;      // null: the object's handler
  const char* function_name = nullptr;
};

struct MsgRow {
  const char* name;
  int number;
  const char* slots[4] = {};  // slot names, null-terminated
};

struct FieldRow {
  const char* field;
  int protection;          // FIELD_READWRITE / FIELD_READONLY
  const char* description = nullptr;
  const char* value = nullptr;  // default set in the prototype; null: none
};

// Lists in the rows end at the first entry whose name is null.
struct ObjectRow {
  const char* name;
  const char* type;              // record struct name
  int size;                      // bytes
  ActionFunc handler;
  const char* handler_name;
  const char* classes[3];
  ActionRow actions[10];
  MsgRow msgs[10];
  FieldRow fields[14] = {};
  const char* description = nullptr;
  const char* author = nullptr;
};

// Registers each row's object type with its classes, default field list,
// prototype, actions, message types, field protections, descriptions and
// defaults. Reports and skips a row that fails.
void RegisterObjectTable(const ObjectRow* rows, int count);

// Creates a class as the addclass command does; an existing one is kept.
void EnsureClass(const char* name);
