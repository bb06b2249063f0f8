// The known task functions: the compiled functions a schedule task may run,
// each with the hook that builds its work list.
#include <string>
#include <vector>

#include "kernel/schedule.h"
#include "kernel/schedule_internal.h"
#include "shell/shell.h"

namespace {

struct TaskFunctionEntry {
  TaskFunc function;
  BuildFunc build;
};

// The table is built on first call, so a registration made during static initialisation already
// finds Simulate in it.
std::vector<TaskFunctionEntry>& TaskFunctions() {
  static std::vector<TaskFunctionEntry> table{{Simulate, BUILD_Simulate}};
  return table;
}

}  // namespace

void RegisterTaskFunction(TaskFunc function, BuildFunc build) {
  for (auto& e : TaskFunctions()) {
    // Registering a function again replaces its hook, so each function has at most one entry.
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
  // Returns the table's own typed pointer, so the untyped registry address is compared but never
  // called.
  for (const auto& e : TaskFunctions())
    if (ToPFI(e.function) == address) return e.function;
  return nullptr;
}

BuildFunc FindBuildHook(const char* task_name) {
  // For example, "Simulate" looks up "BUILD_Simulate".
  std::string name = std::string("BUILD_") + task_name;
  PFI address = GetFuncAddress(name.c_str());
  if (!address) return nullptr;
  // Entries may have a null hook; those are skipped.
  for (const auto& e : TaskFunctions())
    if (e.build && ToPFI(e.build) == address) return e.build;
  return nullptr;
}

TaskFunc TaskOfBuildHook(BuildFunc build) {
  // If two functions share a hook, the one registered first wins.
  for (const auto& e : TaskFunctions())
    if (e.build == build) return e.function;
  return nullptr;
}
