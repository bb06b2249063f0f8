// The library kit: what every model library uses to plug into the kernel.
//
// Rule: a model library includes kernel/ and shell/ headers only, never
// another library's files. Where one library must read another's records in
// place (the solver reads compartments, channels and synapses), it includes
// that library's <lib>_struct.h and nothing else of it; such records keep
// their field order, pinned with static_assert on offsetof.
//
// A library registers its object types as rows of a table (ObjectRow) walked
// by RegisterObjectTable, each row with its handler's direct steps, all their
// forms and their thread rule in one step record per action (StepRow), reads
// its message slots with SlotValue/HasSlots on
// the hot path, and writes its SAVE2/RESTORE2 records with SaveDoubles and
// RestoreDoubles.
#pragma once

#include <cstddef>
#include <cstdio>

#include "kernel/integrate.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "shell/debug.h"
#include "shell/errors.h"
#include "shell/shell.h"

// ---- steps shared among threads ---------------------------------------------------------

// A type's step record (StepRow) states whether its direct step may run on
// a step thread (the step with its digest and batch forms), and nothing
// else makes a step shareable. A step may be declared so when,
// for every element it is given, it writes only the element's record and
// what the element alone owns, reads other elements only through the
// element's messages (or their digest), allocates nothing shared, draws no
// shared random numbers, prints nothing, and changes no message or element.
// The loop then shares out runs of such elements, none of which reads
// another's record through its messages, and the result is the one of the
// list order. Debug builds stop a step thread that calls what it must not.
// Where the step keeps that promise only for some elements: fits_messages,
// asked whenever the messages have changed, keeps an element out of the
// shared runs for as long as they stay as they are (a message whose reading
// draws random numbers); fits_now, asked before each step of the element
// in a shared run, sends it back to the main thread for that step, which
// takes it after the run in list order (a field set so that the step warns
// or keeps a history). Null: every element fits. A shared INIT step reads
// nothing of other elements, not even through its messages: it readies
// the element's own record for the step.
// writes, where it is given, names the bytes of the record the step may
// write; the step of another element of a run may then read the rest of
// it (values set before the pass, such as the potential of the last INIT)
// without the two being kept apart. None given: the whole record.
using ParallelFitFunc = bool (*)(const Element* element);
struct RecordBytes {
  unsigned short first = 0, end = 0;  // [first, end) of the record; end 0: none
};
inline constexpr int kWrittenBytesMost = 4;
struct WorkerRow {
  bool shared = false;  // the step may run on a step thread
  ParallelFitFunc fits_messages = nullptr;
  ParallelFitFunc fits_now = nullptr;
  RecordBytes writes[kWrittenBytesMost] = {};
};
// The bytes of one field of a record type, for WorkerRow::writes.
#define FIELD_BYTES(type, field)                                 \
  RecordBytes {                                                   \
    static_cast<unsigned short>(offsetof(type, field)),           \
        static_cast<unsigned short>(offsetof(type, field) + sizeof(type::field)) \
  }
// The rule of a step that every element keeps.
inline constexpr WorkerRow kAnyWorker{true};

// ---- step records ---------------------------------------------------------------------------

// Everything about one action that a type's handler steps directly
// (PROCESS or INIT), declared together in the type's row: the direct step
// (see DirectStepFunc) and the forms the loop may call in its place, its
// asking routine and its thread rule. The step traces by the handler's own
// debug flag (the row's debug; none: the global level alone). Only the
// direct step is needed; a null form is one the step does not have.
// RegisterObjectTable registers the record; nothing else does. Rows of one
// handler (types that differ only in fields) share one record: a row
// without a record for the action takes the other's, and two rows whose
// records for it differ are reported, and the handler is then called for
// that action the usual way, rather than one row taking the other's forms.
// A form belongs to its direct step: a step named in two records (of two
// handlers) has one batch and one digest form, wherever they are declared.
struct StepRow {
  int action = -1;                  // PROCESS or INIT; -1: none (the list ends)
  DirectStepFunc step = nullptr;    // the direct step
  BatchStepFunc batch = nullptr;    // the step for a run of elements
  StepPlanFunc plan = nullptr;      // makes an element's digest of its messages ...
  PlannedStepFunc planned = nullptr;  // ... and the step that reads it (both or neither)
  DirectAskFunc ask = nullptr;      // null: the loop asks for the record and its first messages only
  WorkerRow worker = {};            // whether and when the step may run on a step thread
  // The step may hold back the events it sends while its pass steps on
  // several threads; this delivers them (see "held sends" in
  // kernel/schedule.h). One type at most has such a step.
  HeldSendsFunc deliver = nullptr;
  // Where the step threads may hold them too: readies them for a run, and
  // takes what they held once it is done (both or neither).
  ThreadHoldsFunc thread_holds = nullptr;
  ThreadHoldsFunc threads_held = nullptr;
};
inline constexpr int kStepRowsMost = 2;

// ---- object-type rows ---------------------------------------------------------------------

struct ActionRow {
  const char* action;                  // registered action name
  ActionFunc function = nullptr;       // null: the object's handler
  const char* function_name = nullptr;
};

struct MsgRow {
  const char* name;
  int number;
  const char* slots[4] = {};  // slot names, null-terminated
};

struct FieldRow {
  const char* field;
  int protection;               // FIELD_READWRITE / FIELD_READONLY / FIELD_HIDDEN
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
  ActionRow actions[32];
  MsgRow msgs[16];
  FieldRow fields[80] = {};
  const char* description = nullptr;
  const char* author = nullptr;
  int* debug = nullptr;          // the handler's flag, set by debugfunc as DEBUG_<handler_name>
  // The actions the handler steps directly, each with all its forms and
  // its thread rule (see "step records").
  StepRow steps[kStepRowsMost] = {};
  // The records own something that no DELETE action releases (a type with
  // DELETE in its actions is taken to own what DELETE frees). Either way the
  // type must answer COPY, with private copies for the copy or a refusal.
  bool owns = false;
};

// The first five members of a row: object name, record struct, its size,
// handler and the handler's registered name.
#define OBJECT_ROW(name, type, handler) name, #type, static_cast<int>(sizeof(type)), handler, #handler

// Registers each row's object type with its classes, default field list,
// prototype, actions, message types, field protections, descriptions,
// defaults, the handler's debug flag and its step records. Reports and
// skips a row that fails.
void RegisterObjectTable(const ObjectRow* rows, int count);
template <int N>
void RegisterObjectTable(const ObjectRow (&rows)[N]) {
  RegisterObjectTable(rows, N);
}

// Creates a class as the addclass command does, quietly; an existing one is kept.
void EnsureClass(const char* name);

// Runs hook at the start of every reset of the whole simulation, before any
// element's RESET: a library whose elements share a table rebuilt at RESET
// restarts it here.
void AddResetHook(void (*hook)());
// Runs hook whenever a simulation run ends (its last step, stop or reset):
// a library that holds back output during a run lets it out here.
void AddRunEndHook(void (*hook)());
// Runs hook at the end of every such reset, after every element's RESET: a
// library that notes a fault of a model at each element's RESET reports it
// here once.
void AddPostResetHook(void (*hook)());

// ---- message slots on the hot path ----------------------------------------------------------

// The two read functions that carry nearly all traffic (float and double
// fields) are recognised and read inline, saving an indirect call per slot;
// any other slot goes through its own read function. The value is the same
// either way.
inline double SlotValue(Msg* m, int i) {
  Slot* s = MSGSLOT(m) + i;
  if (s->func == DoubleMessageData) return *static_cast<const double*>(s->data);
  if (s->func == FloatMessageData) return *static_cast<const float*>(s->data);
  return s->func(s);
}

// SlotValue without the call: true with the value in *v when slot i is one
// that is read inline, false when it needs its read function. A step loop
// that reads its slots this way has no call in it, so its sums can stay in
// registers; on false it starts over the general way.
inline bool PlainSlotValue(Msg* m, int i, double* v) {
  const Slot* s = MSGSLOT(m) + i;
  if (s->func == DoubleMessageData) {
    *v = *static_cast<const double*>(s->data);
    return true;
  }
  if (s->func == FloatMessageData) {
    *v = *static_cast<const float*>(s->data);
    return true;
  }
  return false;
}

// Message types can be redefined on single elements by scripts (addmsgdef),
// so a message of a known number may carry fewer slots than its handler
// reads. Such a message is skipped rather than read past its end.
inline bool HasSlots(const Msg* m, int n) { return m->nslots >= n; }

// Slot i's value where it lies now, for a reader whose source may make the
// array its slot reads anew at any time (a table's entries, after
// TABCREATE): a slot the kernel keeps a route for (MSG_ROUTED) is followed
// there, every other slot is SlotValue behind one flag test. False, with *v
// untouched, when the source no longer holds the value (a table made smaller).
inline bool CurrentSlotValue(Msg* m, int i, double* v) {
  if (!(m->flags & MSG_ROUTED)) [[likely]] {
    *v = SlotValue(m, i);
    return true;
  }
  return FollowedSlotValue(m, i, v);
}

// ---- helpers of the thread rule's tests ------------------------------------------------

// True when one of the element's incoming messages is of that type.
inline bool HasMessageIn(const Element* element, int type) {
  const Msg* m = element->msgin;
  for (unsigned n = element->nmsgin; n && m; --n, m = m->next_in)
    if (m->type == type) return true;
  return false;
}

// True for an integration method that is a function of its arguments
// alone; the history methods (Gear, Adams-Bashforth) keep their past in
// buffer elements shared by name.
inline bool MethodKeepsNoHistory(int method) {
  return method != GEAR_INT && (method < AB2_INT || method > AB5_INT);
}

// ---- SAVE2/RESTORE2 records -----------------------------------------------------------------
// A 32-bit count, then that many 64-bit doubles, in the open parameter file
// (Action::data).

// Writes the count n and the n values.
void SaveDoubles(Action* action, const double* values, int n);
// Reads a record written for n values into values. Returns 0 when it fits;
// otherwise reports "Invalid savedata length" under handler's name, changes
// nothing, and returns the count read, so the kernel skips that many values.
// A record cut short reports "Invalid savedata" and returns the number of
// values missing.
// length_text is the report of a wrong count (some libraries end it with a full stop).
int RestoreDoubles(Action* action, double* values, int n, const char* handler, Element* element,
                   const char* length_text = "Invalid savedata length");

// ---- routines of other libraries -------------------------------------------------------------
// A routine of type F that another library entered in the function-name
// registry (HashFunc, which keeps the function's type); null when no library
// registered the name, so that the caller can report the missing library
// clearly, and null with a report when the name was registered as a function
// of another type, which the call would reach with the wrong arguments.
// The layering decides which library may call which (the include-rule test
// checks each call by name): one that must reach a library above it uses
// a hook the kit offers instead.
void (*LibraryFunctionAddress(const char* name, FuncSignature signature))();
template <class F>
F LibraryFunction(const char* name) {
  return reinterpret_cast<F>(LibraryFunctionAddress(name, SignatureOf<F>()));
}

// The interface's text elements, for a library below the interface that
// shows a text in one and takes it back (the kinetics text object): set by
// the interface library as it loads; null routines without it.
struct TextWidgetHooks {
  void (*show)(Element* widget, const char* text) = nullptr;
  char* (*current)(Element* widget) = nullptr;  // the text shown now, or null
};
void SetTextWidgetHooks(const TextWidgetHooks& hooks);
const TextWidgetHooks& GetTextWidgetHooks();
