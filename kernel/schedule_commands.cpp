// Registration of the clock, schedule, integration and event-buffer commands,
// the known task functions, and the object type "passive_buffer".
#include <initializer_list>
#include <string>
#include <vector>

#include "kernel/event.h"
#include "kernel/fields.h"
#include "kernel/integrate.h"
#include "kernel/schedule.h"
#include "kernel/schedule_internal.h"
#include "shell/jobs.h"
#include "shell/shell.h"

namespace {

struct TaskFunctionEntry {
  TaskFunc function;
  BuildFunc build;
};

std::vector<TaskFunctionEntry>& TaskFunctions() {
  static std::vector<TaskFunctionEntry> table{{Simulate, BUILD_Simulate}};
  return table;
}

void RegisterPassiveBuffer() {
  object_type record{};
  record.name = CopyString("passive_buffer");
  record.type = CopyString("passive_type");
  record.size = static_cast<int>(sizeof(passive_type));
  record.function = ToPFI(PassiveBuffer);
  record.description = CopyString("Event buffer that keeps the history of multistep integration methods");
  record.author = CopyString("");
  ObjectAddClass(&record, 3, 1);  // "buffer"
  AddDefaultFieldList(&record);
  if (!AddObject(&record)) return;
  object_type* object = GetObject("passive_buffer");
  if (!object) return;
  for (const char* action : {"CREATE", "COPY", "RESET", "DELETE"})
    AddActionToObject(object, action, reinterpret_cast<void*>(ToPFI(PassiveBuffer)), 0);
}

}  // namespace

void RegisterTaskFunction(TaskFunc function, BuildFunc build) {
  for (auto& e : TaskFunctions()) {
    if (e.function == function) {
      e.build = build;
      return;
    }
  }
  TaskFunctions().push_back({function, build});
}

TaskFunc FindTaskFunction(const char* name) {
  PFI address = GetFuncAddress(name);
  if (!address) return nullptr;
  for (const auto& e : TaskFunctions())
    if (ToPFI(e.function) == address) return e.function;
  return nullptr;
}

BuildFunc FindBuildHook(const char* task_name) {
  std::string name = std::string("BUILD_") + task_name;
  PFI address = GetFuncAddress(name.c_str());
  if (!address) return nullptr;
  for (const auto& e : TaskFunctions())
    if (e.build && ToPFI(e.build) == address) return e.build;
  return nullptr;
}

TaskFunc TaskOfBuildHook(BuildFunc build) {
  for (const auto& e : TaskFunctions())
    if (e.build == build) return e.function;
  return nullptr;
}

void RegisterScheduleCommands() {
  struct Command {
    const char* command;
    const char* function_name;
    PFI function;
    const char* type;
  };
  const Command commands[] = {
      {"step", "do_simulate", ToPFI(do_simulate), "void"},
      {"reset", "do_reset", ToPFI(do_reset), "void"},
      {"showclocks", "ShowClocks", ToPFI(ShowClocks), "void"},
      {"setclock", "do_set_clock", ToPFI(do_set_clock), "void"},
      {"check", "CheckSimulation", ToPFI(CheckSimulation), "void"},
      {"stop", "SetBreakFlag", ToPFI(SetBreakFlag), "void"},
      {"deletetasks", "do_clear_schedule", ToPFI(do_clear_schedule), "void"},
      {"addtask", "do_add_schedule", ToPFI(do_add_schedule), "void"},
      {"resched", "Reschedule", ToPFI(Reschedule), "void"},
      {"showsched", "do_list_tasks", ToPFI(do_list_tasks), "void"},
      {"useclock", "do_element_clock", ToPFI(do_element_clock), "void"},
      {"putevent", "do_insert_event", ToPFI(do_insert_event), "int"},
      {"setmethod", "do_set_method", ToPFI(do_set_method), "void"},
      {"getclock", "do_getclock", ToPFI(do_getclock), "float"},
  };
  for (const auto& c : commands) {
    AddFunc(c.command, c.function, c.type);
    HashFunc(c.function_name, c.function, c.type);
  }
  // Names that tasks, jobs and object definitions use without a command.
  HashFunc("ExecuteTasks", ToPFI(ExecuteTasks), "int");
  HashFunc("StepSimulation", ToPFI(StepSimulation), "int");
  HashFunc("TStepSimulation", ToPFI(TStepSimulation), "int");
  HashFunc("Simulate", ToPFI(Simulate), "int");
  HashFunc("BUILD_Simulate", ToPFI(BUILD_Simulate), "int");
  HashFunc("BufferCopy", ToPFI(BufferCopy), "int");
  HashFunc("BufferCreate", ToPFI(BufferCreate), "int");
  RegisterJobFunction(StepSimulation);
  RegisterJobFunction(TStepSimulation);

  RegisterDebugFlag("DEBUG_ExpandBuffer", &DEBUG_ExpandBuffer);
  RegisterDebugFlag("DEBUG_IncrementEnd", &DEBUG_IncrementEnd);
  RegisterDebugFlag("DEBUG_InsertEvent", &DEBUG_InsertEvent);
  RegisterDebugFlag("DEBUG_AppendEvent", &DEBUG_AppendEvent);
  RegisterDebugFlag("DEBUG_PutEvent", &DEBUG_PutEvent);
  RegisterDebugFlag("DEBUG_GetEventList", &DEBUG_GetEventList);

  RegisterPassiveBuffer();
}
