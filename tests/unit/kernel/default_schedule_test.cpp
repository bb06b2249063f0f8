// The shipped start-up file's schedule: with one element of every registered
// object type that answers PROCESS, each element gets exactly one PROCESS per
// step, every INIT of a step comes before its first PROCESS, and the order of
// a step follows the flow of data (gates before channels before membranes
// before concentrations). The handlers are replaced by a counter, so the test
// grows by itself as libraries register more object types.
//
// It loads every library and runs a script, so it runs in a child process of
// its own and leaves the other tests' kernel alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/schedule.h"
#include "kernel/startup.h"
#include "kernel_fixture.h"
#include "shell/errors.h"
#include "shell/interp.h"
#include "shell/script.h"
#include "shell/shell.h"
#include "sys/leak_check.h"

namespace {

struct Call {
  int action;
  Element* element;
};
std::vector<Call>& Calls() {
  static std::vector<Call> calls;
  return calls;
}
int CountingHandler(Element* element, Action* action) {
  Calls().push_back({action->type, element});
  return 0;
}

int failures = 0;
void Fail(const std::string& text) {
  std::fprintf(stderr, "FAIL: %s\n", text.c_str());
  failures++;
}

int IndexOfFirst(const std::vector<Call>& step, const std::map<Element*, std::string>& type_of, const char* type,
                 int action) {
  for (size_t i = 0; i < step.size(); i++)
    if (step[i].action == action && type_of.at(step[i].element) == type) return static_cast<int>(i);
  return -1;
}

void RunScheduleCheck() {
  SetSilent(2);
  HashInit();
  SimStartup();
  LOAD_LIBRARIES();

  std::string path = std::string(std::getenv("KORVALE_SOURCE") ? std::getenv("KORVALE_SOURCE") : ".") +
                     "/startup/.simrc";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) {
    Fail("cannot open " + path);
    std::exit(1);
  }
  char* words[] = {path.data(), nullptr};
  ParseInit();
  SetScript(nullptr, f, 1, words, 0);
  try {
    Interpreter();
  } catch (TopLevelReturn&) {
    Fail("the start-up file aborted");
  }
  if (ErrorCount() != 0) Fail("the start-up file reported errors");

  // One element of every type that answers PROCESS, under one parent.
  Element* parent = Make("neutral", "sched", RootElement());
  std::map<Element*, std::string> type_of;
  std::vector<object_type*> types;
  for (int i = 0; i < ObjectCount(); i++) {
    object_type* o = ObjectAt(i);
    // The stochastic solver's own kinds (kpool, kreac, kenz) are stepped by
    // the gsolve element that takes them, not by the schedule.
    if (o && o->name && (std::string(o->name) == "kpool" || std::string(o->name) == "kreac" ||
                         std::string(o->name) == "kenz"))
      continue;
    // The graphical types cannot be made without a display (this test has
    // none); their tests run them on a virtual X server.
    bool graphical = false;
    for (const char* c : {"widget", "gadget"})
      if (o && o->defaults && ClassID(c) != 0 && CheckClass(o->defaults, ClassID(c))) graphical = true;
    if (graphical) continue;
    // Connection object types describe records of projections, not elements;
    // their PROCESS is the projection's connection function.
    if (o && ObjectHasClass(o, ClassID("connection"))) continue;
    if (o && GetActionListByType(o, PROCESS)) types.push_back(o);
  }
  if (types.empty()) Fail("no object type answers PROCESS");
  // The file elements live in a data file: a diskio element writing one in
  // the run directory (appending, so that its RESET keeps the children),
  // with a column and a position of the names its format allows.
  Element* file_parent = nullptr;
  auto make = [&](object_type* o) -> Element* {
    std::string n = o->name;
    if (n != "diskio" && n != "variable" && n != "metadata") return Make(o->name, o->name, parent);
    if (!file_parent) {
      const char* words[] = {"diskio", "diskio", "-filename", "schedule_diskio.fmt", "-accessmode", "w", nullptr};
      Action a{const_cast<char*>("CREATE"), CREATE, parent, 6, const_cast<char**>(words), nullptr};
      file_parent = Create("diskio", "diskio", parent, &a, 0);
      if (!file_parent) return nullptr;
      ElementHashPutTree(file_parent);
      SetElement(file_parent, "append", "1");
    }
    if (n == "diskio") return file_parent;
    const char* column[] = {"autoSAVE_diskio", "variable", "-datatype", "float32", nullptr};
    const char* position[] = {"auto3-DPosSAVE_diskio", "metadata", "-datatype", "float32", "-size", "3", nullptr};
    bool var = n == "variable";
    Action a{const_cast<char*>("CREATE"), CREATE, file_parent, var ? 4 : 6,
             const_cast<char**>(var ? column : position), nullptr};
    Element* e = Create(o->name, var ? column[0] : position[0], file_parent, &a, 0);
    if (e) ElementHashPutTree(e);
    return e;
  };
  for (object_type* o : types) {
    Element* e = make(o);
    if (!e) {
      Fail(std::string("cannot create a ") + o->name);
      continue;
    }
    type_of[e] = o->name;
  }
  SimReset();

  // The counter stands in for every PROCESS and INIT handler from now on.
  for (object_type* o : types) {
    for (int action : {PROCESS, INIT}) {
      if (ActionList* entry = GetActionListByType(o, action)) {
        entry->function = reinterpret_cast<void*>(ToPFI(CountingHandler));
        entry->script = 0;
      }
    }
  }
  // The schedule resolves what each element's call goes to when it is built.
  Reschedule();

  const int steps = 3;
  for (int s = 0; s < steps; s++) {
    Calls().clear();
    ExecuteTasks();
    std::map<Element*, int> process_count;
    int last_init = -1, first_process = -1;
    for (size_t i = 0; i < Calls().size(); i++) {
      const Call& c = Calls()[i];
      if (c.action == PROCESS) {
        process_count[c.element]++;
        if (first_process < 0) first_process = static_cast<int>(i);
      } else if (c.action == INIT) {
        last_init = static_cast<int>(i);
      }
    }
    for (const auto& [e, name] : type_of) {
      int n = process_count.count(e) ? process_count[e] : 0;
      if (n != 1) Fail(name + " processed " + std::to_string(n) + " times in step " + std::to_string(s));
    }
    if (last_init >= 0 && first_process >= 0 && last_init > first_process) Fail("an INIT came after a PROCESS");

    // Data flow within the step.
    const char* flow[] = {"vdep_gate", "hh_channel", "compartment", "Ca_concen"};
    int previous = -1;
    const char* previous_name = nullptr;
    for (const char* t : flow) {
      int at = IndexOfFirst(Calls(), type_of, t, PROCESS);
      if (at < 0) continue;  // type not registered in this build
      if (at < previous) Fail(std::string(t) + " ran before " + previous_name);
      previous = at;
      previous_name = t;
    }
  }
  std::fprintf(stderr, "%s\n", failures ? "schedule failed" : "schedule ok");
  CheckLeaksNow();  // while the registries the check set up are still alive
  std::exit(failures ? 1 : 0);
}

TEST(DefaultSchedule, EveryProcessingElementRunsOncePerStepInDataFlowOrder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunScheduleCheck(), ::testing::ExitedWithCode(0), "schedule ok");
}

}  // namespace
