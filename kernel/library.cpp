// The library kit: object-type rows, class set-up and SAVE2/RESTORE2 records.
#include "kernel/library.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "kernel/fields.h"
#include "kernel/pool.h"
#include "kernel/schedule_internal.h"
#include "shell/shell.h"

void EnsureClass(const char* name) {
  char* words[] = {const_cast<char*>("newclass"), const_cast<char*>(name), nullptr};
  // do_add_class says "OK" at an interactive terminal; a class made at start-up
  // should not, and an existing class is simply kept.
  if (ClassID(name) != 0) return;
  int level = GetSilent();
  SetSilent(level > 1 ? level : 1);
  do_add_class(2, words);
  SetSilent(level);
}

namespace {

// The thread rules of the rows, by handler and action: written only here,
// as rows are registered.
struct WorkerRule {
  ActionFunc handler;
  int action;
  ParallelFitFunc fits_messages;
  ParallelFitFunc fits_now;
  WorkerRow row;  // of the first type registered, for its writes
  bool shared;    // false once two rows of one handler disagree
};

bool SameWrites(const WorkerRow& a, const WorkerRow& b) {
  for (int k = 0; k < kWrittenBytesMost; ++k)
    if (a.writes[k].first != b.writes[k].first || a.writes[k].end != b.writes[k].end) return false;
  return true;
}
// A deque, so that the writes handed out stay where they are as rows come.
std::deque<WorkerRule> worker_rules;

void NoteWorkerRules(const ObjectRow& row) {
  for (const WorkerRow& w : row.workers) {
    if (w.action < 0) break;
    WorkerRule* rule = nullptr;
    for (WorkerRule& r : worker_rules)
      if (r.handler == row.handler && r.action == w.action) rule = &r;
    if (!rule) {
      worker_rules.push_back({row.handler, w.action, w.fits_messages, w.fits_now, w, true});
      continue;
    }
    if (rule->fits_messages != w.fits_messages || rule->fits_now != w.fits_now || !SameWrites(rule->row, w)) {
      // Two types of one handler whose steps differ in what may run on a
      // thread: neither is shared, rather than one taking the other's rule.
      ReportError("object '%s': its thread rule for action %d differs from another type's of handler %s\n", row.name,
                  w.action, row.handler_name);
      rule->shared = false;
    }
  }
}

void RegisterOne(const ObjectRow& row) {
  object_type record{};
  record.name = CopyString(row.name);
  record.type = CopyString(row.type);
  record.size = row.size;
  record.function = ToPFI(row.handler);
  if (row.owns) record.flags |= OBJECT_OWNS_DATA;
  for (const ActionRow& a : row.actions) {
    if (!a.action) break;
    if (std::string(a.action) == "DELETE") record.flags |= OBJECT_OWNS_DATA;
  }
  HashFunc(row.handler_name, row.handler, "int");

  for (const char* cls : row.classes) {
    if (!cls) break;
    int id = ClassID(cls);
    if (id == 0) {
      ReportError("class '%s' of object '%s' is not defined\n", cls, row.name);
      continue;
    }
    ObjectAddClass(&record, id, 1);
  }
  AddDefaultFieldList(&record);
  // The record struct of a connection object type is shorter than the
  // element header: its prototype is a zeroed block that names nothing.
  bool is_record = row.size < static_cast<int>(sizeof(element_type));
  size_t proto_size = is_record ? sizeof(element_type) : static_cast<size_t>(row.size);
  Element* proto = static_cast<Element*>(AllocElementRecord(proto_size));
  if (!proto) {
    ReportError("out of memory\n");
    return;
  }
  record.defaults = proto;
  if (!AddObject(&record)) {
    FreeElementRecord(proto);
    return;
  }
  object_type* object = GetObject(row.name);
  if (!object) return;
  if (!is_record) {
    proto->object = object;
    proto->name = ShareName(row.name);
  }
  object->author = CopyString(row.author);

  for (const ActionRow& a : row.actions) {
    if (!a.action) break;
    ActionFunc f = a.function ? a.function : row.handler;
    const char* fname = a.function ? a.function_name : row.handler_name;
    if (!AddActionToObject(object, a.action, reinterpret_cast<void*>(f), 0)) {
      ReportError("adding action '%s' to object '%s'\n", a.action, row.name);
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
  if (row.debug) RegisterDebugFlag((std::string("DEBUG_") + row.handler_name).c_str(), row.debug);
  if (row.process) {
    // A handler without a debug flag of its own traces by the global level alone.
    RegisterDirectStep(row.handler, PROCESS, row.process, row.debug ? row.debug : &kNoDebugFlag, row.process_ask);
  }
  NoteWorkerRules(row);
  FieldListMakePermanent(object);
  MsgListMakePermanent(object);
}

}  // namespace

bool FindWorkerRule(const void* handler, int action, ParallelFitFunc* fits_messages, ParallelFitFunc* fits_now,
                    const RecordBytes** writes) {
  *fits_messages = nullptr;
  *fits_now = nullptr;
  if (writes) *writes = nullptr;
  for (const WorkerRule& r : worker_rules) {
    if (reinterpret_cast<const void*>(r.handler) != handler || r.action != action) continue;
    if (!r.shared) return false;
    *fits_messages = r.fits_messages;
    *fits_now = r.fits_now;
    if (writes && r.row.writes[0].end > 0) *writes = r.row.writes;
    return true;
  }
  return false;
}

void RegisterObjectTable(const ObjectRow* rows, int count) {
  for (int i = 0; i < count; ++i) RegisterOne(rows[i]);
}

void SaveDoubles(Action* action, const double* values, int n) {
  FILE* f = static_cast<FILE*>(action->data);
  if (!f) return;
  int32_t count = n;
  fwrite(&count, sizeof count, 1, f);
  fwrite(values, sizeof(double), static_cast<size_t>(n), f);
}

int RestoreDoubles(Action* action, double* values, int n, const char* handler, Element* element,
                   const char* length_text) {
  FILE* f = static_cast<FILE*>(action->data);
  int32_t count = 0;
  if (!f || fread(&count, sizeof count, 1, f) != 1) count = 0;
  if (count != n) {
    ErrorMessage(handler, length_text, element);
    return count;
  }
  std::vector<double> buffer(static_cast<size_t>(n));
  size_t got = fread(buffer.data(), sizeof(double), static_cast<size_t>(n), f);
  if (got != static_cast<size_t>(n)) {
    // A truncated file: keep the element as it was rather than half-restored;
    // the kernel skips the values that were not read.
    ErrorMessage(handler, "Invalid savedata", element);
    return n - static_cast<int>(got);
  }
  for (int i = 0; i < n; ++i) values[i] = buffer[i];
  return 0;
}

void (*LibraryFunctionAddress(const char* name))() {
  return reinterpret_cast<void (*)()>(GetFuncAddress(name));
}
