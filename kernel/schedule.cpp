// The schedule: tasks in addtask order, and the working schedule of the tasks
// that actually run each step. The standard task Simulate calls one action on
// a list of elements captured at Reschedule, so a step does no path
// expansion, action lookup or handler lookup. This file holds the tables,
// their commands and the building of a pass; the step itself is in
// schedule_step.cpp.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/integrate.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "kernel/schedule_internal.h"
#include "kernel/wildcard.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "shell/shell_commands.h"

using namespace schedule_parts;

namespace schedule_parts {

Task schedule[MAXTASKS];
int max_tasks = 0;
Task* working_schedule[MAXTASKS];
int working_tasks = 0;
int passes_running = 0;
int pass_threads = 1;
DirectStepFunc held_sends_step = nullptr;

bool HoldsSimulateData(const Task* task) {
  return task->function == Simulate && task->build_kind > 1 && task->build_data;
}

void PrintTaskWords(const Task* task) {
  for (int i = 0; i < task->argc; ++i) std::printf("%s\t", task->argv[i]);
  std::printf("\n");
}

}  // namespace schedule_parts

namespace {

void FreeSimulateData(SimulateData* data) {
  if (!data) return;
  ForgetStepProgram();
  FreeElementList(data->list);
  std::free(data->entries);
  std::free(data->kinds);
  std::free(data->plan_at);
  delete data;
}

// Build data is either a Simulate record or a private copy of the words.
void ReleaseBuildData(Task* task) {
  if (HoldsSimulateData(task)) {
    FreeSimulateData(static_cast<SimulateData*>(task->build_data));
  } else if (task->build_data) {
    FreeArgv(task->build_kind, static_cast<char**>(task->build_data));
  }
  task->build_data = nullptr;
  task->build_kind = 0;
}

}  // namespace

void InitSchedule() {
  for (int i = 0; i < MAXTASKS; ++i) {
    // A schedule made anew lets go of what its entries held.
    ReleaseBuildData(&schedule[i]);
    if (schedule[i].argv) FreeArgv(schedule[i].argc, schedule[i].argv);
    schedule[i] = Task{};
    working_schedule[i] = nullptr;
  }
  max_tasks = 0;
  working_tasks = 0;
  StepThreads();  // KORVALE_THREADS is read as the program starts
  static const bool run_setting_read = (ReadSharedRunSetting(), true);  // and this, once
  (void)run_setting_read;
}

bool schedule_stale = false;
bool schedule_rebuild_due = false;

namespace {

void RescheduleIfDue() {
  if (schedule_rebuild_due) Reschedule();
}

}  // namespace

void ClearWorkingSchedule() {
  ForgetStepProgram();
  working_tasks = 0;
  schedule_rebuild_due = false;
  ClearIntegrateCache();
}

int WorkingTasks() {
  RescheduleIfDue();
  return working_tasks;
}

Task* GetWorkingTask(int i) {
  RescheduleIfDue();
  if (i < 0 || i >= working_tasks) return nullptr;
  return working_schedule[i];
}

Task* GetSchedule() { return schedule; }
int GetMaxTasks() { return max_tasks; }

void MarkScheduleStale() {
  schedule_stale = true;
  step_ready = 0;
}

void MarkScheduleForRebuild() {
  schedule_rebuild_due = true;
  step_ready = 0;
}

void DropDeletedFromSchedule() {
  schedule_stale = false;
  ForgetStepProgram();
  for (int t = 0; t < working_tasks; ++t) {
    Task* task = working_schedule[t];
    if (task->build_kind != SIMULATE_KIND || !HoldsSimulateData(task)) continue;
    SimulateData* data = static_cast<SimulateData*>(task->build_data);
    int kept = 0;
    for (int i = 0; i < data->list->count; ++i) {
      if (data->list->elements[i]->flags & ELEMENT_DELETED) continue;
      data->list->elements[kept] = data->list->elements[i];
      data->entries[kept] = data->entries[i];
      data->kinds[kept] = data->kinds[i];
      ++kept;
    }
    data->list->count = kept;
    data->plans_made = false;
  }
  ++message_changes;
}

void Reschedule(int, char**) {
  // Called by a handler during a step: the lists of that step stay as they
  // are until it ends, and are built before the next.
  if (passes_running > 0) {
    MarkScheduleForRebuild();
    return;
  }
  ForgetStepProgram();
  schedule_stale = false;
  schedule_rebuild_due = false;
  ClearIntegrateCache();
  working_tasks = 0;
  for (int i = 0; i < max_tasks; ++i) {
    Task* task = &schedule[i];
    if (!task->argv || !task->argv[0]) continue;
    BuildFunc hook = FindBuildHook(task->argv[0]);
    if (hook && hook(task->argc, task->argv, task)) working_schedule[working_tasks++] = task;
  }
}

namespace {
HeldSendsFunc held_sends_deliver = nullptr;
ThreadHoldsFunc held_sends_on_threads = nullptr;
ThreadHoldsFunc held_sends_of_threads = nullptr;
}  // namespace

thread_local int step_holds_into = -1;

bool sends_may_wait = false;
bool sends_held = false;
bool stepping_sent_back = false;

void RegisterHeldSends(DirectStepFunc step, HeldSendsFunc deliver, ThreadHoldsFunc thread_holds,
                       ThreadHoldsFunc threads_held) {
  held_sends_step = step;
  held_sends_deliver = deliver;
  held_sends_on_threads = thread_holds && threads_held ? thread_holds : nullptr;
  held_sends_of_threads = held_sends_on_threads ? threads_held : nullptr;
}

// A run of the pass may hold its sends on the step threads where the only
// steps its threads could send back are those that hold their sends: a
// holder that fires then holds on the thread, into the chunk's share of
// the holds, and every other element's step is taken on a thread as it
// would be anyway. Something sent back for another reason could see the
// holds of later elements delivered before its own sends.
void schedule_parts::BeginThreadHolds(SimulateData* data) {
  data->threads_hold = false;
  if (!data->any_holding || !held_sends_on_threads) return;
  for (const SimulateData::StepKind& kind : data->step_kinds)
    if (kind.fits_now && kind.step != held_sends_step) return;
  data->threads_hold = held_sends_on_threads();
}

// Before anything else may send or hold: what the threads held comes
// after what was held before the run, and before what is held after it.
void schedule_parts::EndThreadHolds(SimulateData* data) {
  if (!data->threads_hold) return;
  data->threads_hold = false;
  if (held_sends_of_threads()) sends_held = true;
}

namespace {
std::vector<const void*> held_sends_bystanders;
}  // namespace

void RegisterHeldSendsBystander(ActionFunc handler) {
  held_sends_bystanders.push_back(reinterpret_cast<const void*>(handler));
}

bool IsHeldSendsBystander(const void* handler) {
  for (const void* h : held_sends_bystanders)
    if (h == handler) return true;
  return false;
}

void DeliverHeldSends() {
  if (sends_held && held_sends_deliver) held_sends_deliver();
  sends_held = false;
}

namespace {

// The action-list entry and direct step of the i-th element of a pass, from
// the element's object type as it is now.
void CaptureEntry(SimulateData* data, int i) {
  const int type = data->action.type;
  ActionList* entry = GetActionListByType(data->list->elements[i]->object, type);
  data->entries[i] = entry;
  data->kinds[i] = 0;
  data->plans_made = false;
  ++message_changes;
  ForgetStepProgram();
  if (!entry || entry->script) return;
  const int* level = nullptr;
  DirectAskFunc ask = nullptr;
  DirectStepFunc step = FindDirectStep(entry->function, type, &level, &ask);
  if (!step) return;
  int k = 0;
  while (k < data->ndebug_levels && data->debug_levels[k] != level) ++k;
  if (k == data->ndebug_levels) {
    if (k == SimulateData::kMaxDebugLevels) return;  // called the usual way
    data->debug_levels[data->ndebug_levels++] = level;
  }
  StepPlanFunc plan = nullptr;
  const PlannedStepFunc planned = FindPlannedStep(step, &plan);
  ParallelFitFunc fits_messages = nullptr, fits_now = nullptr;
  const RecordBytes* writes = nullptr;
  const bool shared = FindWorkerRule(entry->function, type, &fits_messages, &fits_now, &writes);
  const SimulateData::StepKind kind{step,   ask,           planned,  planned ? plan : nullptr, FindBatchStep(step),
                                    shared, fits_messages, fits_now, writes};
  std::vector<SimulateData::StepKind>& kinds = data->step_kinds;
  size_t at = 1;
  while (at < kinds.size() && !(kinds[at].step == kind.step && kinds[at].ask == kind.ask &&
                                kinds[at].planned == kind.planned && kinds[at].plan == kind.plan &&
                                kinds[at].shared == kind.shared && kinds[at].fits_messages == kind.fits_messages &&
                                kinds[at].fits_now == kind.fits_now && kinds[at].writes == kind.writes))
    ++at;
  if (at == kinds.size()) {
    if (at > 0xffff) return;  // more kinds than an index holds: called the usual way
    kinds.push_back(kind);
  }
  data->kinds[i] = static_cast<unsigned short>(at);
  if (planned) data->any_planned = true;
  if (shared) data->any_shared = true;
  if (step == held_sends_step) data->any_holding = true;
}

}  // namespace

namespace {
// True from a reset's reschedule until the tasks change: only then can an
// action change wait for a reset that the model has had already.
bool schedule_from_reset = false;
}  // namespace

void NoteRescheduleAtReset() { schedule_from_reset = true; }

int RescheduleElementActions(Element* element, int action_type) {
  // Lists due to be built again take the element in before the next step;
  // until then they may hold freed elements, whose place a new element
  // (this one) may have taken.
  if (schedule_rebuild_due) return 0;
  int waiting = 0;
  for (int t = 0; t < max_tasks; ++t) {
    Task* task = &schedule[t];
    if (!task->argv || !task->argv[0] || task->function != Simulate) continue;
    // A pass not built since its task was added waits for a reset anyway.
    if (task->build_kind != SIMULATE_KIND || !HoldsSimulateData(task)) continue;
    SimulateData* data = static_cast<SimulateData*>(task->build_data);
    // Only the passes that run keep their lists true to the tree (deleteall
    // empties the working schedule and leaves the others' lists behind).
    bool working = false;
    for (int w = 0; w < working_tasks && !working; ++w) working = working_schedule[w] == task;
    bool held = false;
    for (int i = 0; working && i < data->list->count; ++i) {
      if (data->list->elements[i] != element) continue;
      CaptureEntry(data, i);
      held = true;
    }
    if (held || !schedule_from_reset || task->argc < 2) continue;
    const char* action_name = nullptr;
    for (int i = 2; i < task->argc; ++i)
      if (std::strcmp(task->argv[i], "-action") == 0) action_name = i + 1 < task->argc ? task->argv[i + 1] : nullptr;
    Action* action = action_name ? GetAction(action_name) : nullptr;
    if (!action || action->type != action_type) continue;
    if (!element->object || (element->flags & (ELEMENT_HSOLVED | ELEMENT_BLOCKED))) continue;
    if (!GetActionFunc(element->object, action_type, nullptr, nullptr)) continue;
    // Newly answering the pass's action: the pass takes it in at the next
    // reschedule when its path names it.
    ElementList* found = WildcardGetElement(task->argv[1], TRAVERSE_SKIP_BLOCKED | TRAVERSE_COMPONENTS);
    for (int i = 0; found && i < found->count; ++i)
      if (found->elements[i] == element) {
        ++waiting;
        break;
      }
    FreeElementList(found);
  }
  return waiting;
}

int BUILD_Simulate(int argc, char** argv, Task* task) {
  if (HoldsSimulateData(task)) {
    FreeSimulateData(static_cast<SimulateData*>(task->build_data));
    task->build_data = nullptr;
    task->build_kind = 0;
  }
  const char* action_name = nullptr;
  for (int i = 2; i < argc; ++i)
    if (std::strcmp(argv[i], "-action") == 0) action_name = i + 1 < argc ? argv[i + 1] : nullptr;
  Action* action = action_name ? GetAction(action_name) : nullptr;
  if (!action || argc < 2) {
    ReportError("no action specified\n");
    return 0;
  }
  ElementList* found = WildcardGetElement(argv[1], TRAVERSE_SKIP_BLOCKED | TRAVERSE_COMPONENTS);
  ElementList* list = CreateElementList(10);
  for (int i = 0; i < found->count; ++i) {
    Element* e = found->elements[i];
    if (!e->object || (e->flags & (ELEMENT_HSOLVED | ELEMENT_BLOCKED))) continue;
    if (!GetActionFunc(e->object, action->type, nullptr, nullptr)) continue;
    AddElementToList(e, list);
  }
  FreeElementList(found);

  auto* data = new SimulateData{};
  data->list = list;
  data->action = *action;
  data->action.argc = 0;
  data->action.argv = nullptr;
  data->entries = static_cast<ActionList**>(std::calloc(static_cast<size_t>(list->count > 0 ? list->count : 1),
                                                        sizeof(ActionList*)));
  const size_t room = static_cast<size_t>(list->count > 0 ? list->count : 1);
  data->kinds = static_cast<unsigned short*>(std::calloc(room, sizeof(unsigned short)));
  data->step_kinds.assign(1, SimulateData::StepKind{});
  data->plan_at = static_cast<unsigned*>(std::calloc(room, sizeof(unsigned)));
  data->ndebug_levels = 0;
  size_t bytes = 0;
  for (int i = 0; i < list->count; ++i) {
    const Element* e = list->elements[i];
    // An element of the type of the one before it takes the same entry and
    // kind, found once for the run of them.
    if (i > 0 && e->object == list->elements[i - 1]->object) {
      data->entries[i] = data->entries[i - 1];
      data->kinds[i] = data->kinds[i - 1];
    } else {
      CaptureEntry(data, i);
    }
    bytes += static_cast<size_t>(e->object->size) + static_cast<size_t>(e->nmsgin) * sizeof(Msg);
  }
  data->ask_ahead = bytes > kAskAheadBytes;
  task->build_data = data;
  task->build_kind = SIMULATE_KIND;
  return list->count >= 1 ? 1 : 0;
}

int CHECK_Simulate() {
  RescheduleIfDue();
  std::vector<std::string> actions;
  for (int i = 0; i < working_tasks; ++i) {
    Task* task = working_schedule[i];
    if (!HoldsSimulateData(task)) continue;
    const char* name = static_cast<SimulateData*>(task->build_data)->action.name;
    if (!name) continue;
    bool seen = false;
    for (const auto& a : actions) seen = seen || a == name;
    if (!seen) actions.emplace_back(name);
  }
  auto for_each_listed = [](auto&& fn) {
    for (int i = 0; i < working_tasks; ++i) {
      Task* task = working_schedule[i];
      if (!HoldsSimulateData(task)) continue;
      SimulateData* data = static_cast<SimulateData*>(task->build_data);
      for (int j = 0; j < data->list->count; ++j) fn(i, data, data->list->elements[j]);
    }
  };
  for (const auto& name : actions) {
    for_each_listed([](int, SimulateData*, Element* e) { e->flags &= ~ELEMENT_MARKER; });
    for_each_listed([&name](int i, SimulateData* data, Element* e) {
      if (name != data->action.name) return;
      if (debug > 0) std::printf("%-50s %20s\n", Pathname(e), name.c_str());
      if (e->flags & ELEMENT_MARKER) {
        ReportError("'%s' multiply invoked with action '%s'. Check task [%d]\n", Pathname(e), name.c_str(), i + 1);
      }
      e->flags |= ELEMENT_MARKER;
    });
  }

  ElementList* all = WildcardGetElement("/##[]", TRAVERSE_SKIP_BLOCKED | TRAVERSE_COMPONENTS);
  for (int i = 0; i < all->count; ++i) all->elements[i]->flags &= ~ELEMENT_MARKER;
  for_each_listed([](int, SimulateData*, Element* e) { e->flags |= ELEMENT_MARKER; });
  for (int i = 0; i < all->count; ++i) {
    Element* e = all->elements[i];
    if ((e->flags & ELEMENT_MARKER) || !e->object) continue;
    bool answers = false;
    for (const auto& name : actions) answers = answers || CheckActionName(e->object, name.c_str()) >= 0;
    if (answers) {
      ReportWarning("'%s' is not scheduled for simulation.\n", Pathname(e));
    }
  }
  FreeElementList(all);
  return 1;
}

void do_add_schedule(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: %s task_function [args ...]\n", argv[0]);
    return;
  }
  // The table is fixed; an entry past it would be written out of bounds.
  if (max_tasks >= MAXTASKS) {
    ReportError("%s: the schedule is full (%d tasks)\n", argv[0], MAXTASKS);
    return;
  }
  Task* task = &schedule[max_tasks];
  schedule_from_reset = false;
  int nwords = argc - 1;
  char** words = argv + 1;
  ReleaseBuildData(task);
  // A reused slot may still name the function of its former task, which
  // would make the words stored below pass for that task's build record.
  task->function = nullptr;
  BuildFunc hook = FindBuildHook(words[0]);
  if (hook) {
    // Set the function first so that the hook recognises and later releases its own record.
    task->function = TaskOfBuildHook(hook);
    hook(nwords, words, task);
  } else {
    task->build_data = CopyArgv(nwords, words);
    task->build_kind = nwords;
  }
  TaskFunc function = FindTaskFunction(words[0]);
  if (!function) {
    std::printf("could not find task function '%s'\n", words[0]);
    return;
  }
  task->function = function;
  if (task->argv) FreeArgv(task->argc, task->argv);
  task->argv = CopyArgv(nwords, words);
  task->argc = nwords;
  ++max_tasks;
}

void do_clear_schedule(int, char**) {
  ForgetStepProgram();
  // The entries keep their memory until their slots are reused.
  max_tasks = 0;
  working_tasks = 0;
}

void do_list_tasks(int, char**) {
  RescheduleIfDue();
  std::printf("\nWORKING SIMULATION SCHEDULE\n\n");
  for (int i = 0; i < working_tasks; ++i) {
    std::printf("[%d] ", i + 1);
    PrintTaskWords(working_schedule[i]);
  }
  std::printf("\n");
}
