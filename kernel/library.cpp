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

// The step records of the rows, by handler and action: written only here,
// as rows are registered.
struct StepRecord {
  ActionFunc handler;
  StepRow row;
  const int* debug_level;
  bool agreed;  // false once two rows disagree: the handler is called the usual way
};
// A deque, so that the writes handed out stay where they are as rows come.
std::deque<StepRecord> step_records;

bool SameWorker(const WorkerRow& a, const WorkerRow& b) {
  for (int k = 0; k < kWrittenBytesMost; ++k)
    if (a.writes[k].first != b.writes[k].first || a.writes[k].end != b.writes[k].end) return false;
  return a.shared == b.shared && a.fits_messages == b.fits_messages && a.fits_now == b.fits_now;
}
bool SameRecord(const StepRecord& a, const StepRecord& b) {
  return a.row.step == b.row.step && a.row.batch == b.row.batch && a.row.plan == b.row.plan &&
         a.row.planned == b.row.planned && a.row.ask == b.row.ask && SameWorker(a.row.worker, b.row.worker) &&
         a.row.deliver == b.row.deliver &&
         a.debug_level == b.debug_level;
}
// Two records of one direct step that name different forms of it.
bool FormsClash(const StepRecord& a, const StepRecord& b) {
  if (a.row.step != b.row.step) return false;
  return (a.row.batch && b.row.batch && a.row.batch != b.row.batch) ||
         (a.row.planned && b.row.planned && (a.row.planned != b.row.planned || a.row.plan != b.row.plan));
}

void NoteStepRecords(const ObjectRow& row) {
  for (const StepRow& s : row.steps) {
    if (s.action < 0) break;
    if (!s.step || !s.plan != !s.planned) {
      ReportError("object '%s': its step record for action %d lacks %s\n", row.name, s.action,
                  s.step ? "half of its digest form" : "its direct step");
      continue;
    }
    // A handler without a debug flag of its own traces by the global level alone.
    StepRecord record{row.handler, s, row.debug ? row.debug : &kNoDebugFlag, true};
    StepRecord* same = nullptr;
    bool clash = false;
    for (StepRecord& r : step_records) {
      if (r.handler == row.handler && r.row.action == s.action) same = &r;
      clash = clash || FormsClash(r, record);
    }
    // Rather than one type taking another's forms or thread rule, the
    // action goes through the handler, which every form must match.
    if (same) {
      if (SameRecord(*same, record)) continue;
      ReportError("object '%s': its step record for action %d differs from another type's of handler %s\n",
                  row.name, s.action, row.handler_name);
      same->agreed = false;
      continue;
    }
    if (clash)
      ReportError("object '%s': its step record for action %d names other forms of its direct step than another "
                  "type's\n",
                  row.name, s.action);
    record.agreed = !clash;
    step_records.push_back(record);
    if (s.deliver && record.agreed) RegisterHeldSends(s.step, s.deliver, s.thread_holds, s.threads_held);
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
  NoteStepRecords(row);
  FieldListMakePermanent(object);
  MsgListMakePermanent(object);
}

}  // namespace

namespace {
const StepRecord* FindRecord(const void* handler, int action) {
  for (const StepRecord& r : step_records)
    if (reinterpret_cast<const void*>(r.handler) == handler && r.row.action == action) return r.agreed ? &r : nullptr;
  return nullptr;
}
// The first record of step that names the form.
template <class Form>
const StepRecord* FindForm(DirectStepFunc step, Form StepRow::*form) {
  if (!step) return nullptr;
  for (const StepRecord& r : step_records)
    if (r.agreed && r.row.step == step && r.row.*form) return &r;
  return nullptr;
}
}  // namespace

DirectStepFunc FindDirectStep(const void* handler, int action, const int** debug_level, DirectAskFunc* ask) {
  const StepRecord* r = FindRecord(handler, action);
  if (ask) *ask = r ? r->row.ask : nullptr;
  if (!r) return nullptr;
  if (debug_level) *debug_level = r->debug_level;
  return r->row.step;
}

PlannedStepFunc FindPlannedStep(DirectStepFunc step, StepPlanFunc* plan) {
  const StepRecord* r = FindForm(step, &StepRow::planned);
  if (plan) *plan = r ? r->row.plan : nullptr;
  return r ? r->row.planned : nullptr;
}

BatchStepFunc FindBatchStep(DirectStepFunc step) {
  const StepRecord* r = FindForm(step, &StepRow::batch);
  return r ? r->row.batch : nullptr;
}

bool FindWorkerRule(const void* handler, int action, ParallelFitFunc* fits_messages, ParallelFitFunc* fits_now,
                    const RecordBytes** writes) {
  const StepRecord* r = FindRecord(handler, action);
  const bool shared = r && r->row.worker.shared;
  *fits_messages = shared ? r->row.worker.fits_messages : nullptr;
  *fits_now = shared ? r->row.worker.fits_now : nullptr;
  if (writes) *writes = shared && r->row.worker.writes[0].end > 0 ? r->row.worker.writes : nullptr;
  return shared;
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

void (*LibraryFunctionAddress(const char* name, FuncSignature signature))() {
  bool other_type = false;
  PFI f = GetFuncAddressOfType(name, signature, &other_type);
  if (other_type) ReportError("the routine '%s' is registered as a function of another type than its caller's\n", name);
  return reinterpret_cast<void (*)()>(f);
}

namespace {
TextWidgetHooks text_widget_hooks;
}  // namespace

void SetTextWidgetHooks(const TextWidgetHooks& hooks) { text_widget_hooks = hooks; }
const TextWidgetHooks& GetTextWidgetHooks() { return text_widget_hooks; }
