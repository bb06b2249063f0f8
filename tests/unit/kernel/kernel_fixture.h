// Shared set-up of the kernel unit tests: the shell's registries and the
// kernel's start-up, once per test program, and a test object type "probe"
// whose handler logs every action it receives.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/library.h"
#include "kernel/schedule.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "kernel/startup.h"
#include "tests/unit/library_loaded.h"

struct probe_type : element_type {
  double value;
};

// "ACTION path" for every call of the probe handler, in call order.
inline std::vector<std::string>& ProbeLog() {
  static std::vector<std::string> log;
  return log;
}

// The probe handler: logs; a CREATE whose first option word is "fail" fails.
inline int ProbeHandler(Element* e, Action* action) {
  ProbeLog().push_back(std::string(action->name ? action->name : "?") + " " + Pathname(e));
  if (action->type == CREATE && action->argc > 2 && std::string(action->argv[2]) == "fail") return 0;
  return 1;
}

// Registers a probe-like object type through the same kit as the libraries.
inline void RegisterProbe(const char* name, ActionFunc handler) {
  const ObjectRow row{name,      "probe_type", static_cast<int>(sizeof(probe_type)),
                      handler,   name,         {"segment"},
                      {{"CREATE"}, {"DELETE"}, {"RESET"}, {"QUIT"}, {"EVENT"}}, {}};
  RegisterObjectTable(&row, 1);
}

inline void EnsureKernel() {
  static bool done = false;
  if (done) return;
  done = true;
  HashInit();
  SimStartup();
  LIBRARY_buffer();
  RegisterProbe("probe", ProbeHandler);
}

// Creates an element the way the create command does (attached and hashed).
inline Element* Make(const char* object, const char* name, Element* parent, int index = 0) {
  Element* e = Create(object, name, parent, nullptr, index);
  if (e) ElementHashPutTree(e);
  return e;
}

// Adds the task "Simulate /##[] -action PROCESS" as addtask does.
inline void AddProcessTask() {
  std::vector<std::string> words{"addtask", "Simulate", "/##[]", "-action", "PROCESS"};
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  do_add_schedule(static_cast<int>(words.size()), argv.data());
}

// Deletes every child of the root except proto and output, and reaps.
inline void ClearTree() {
  Element* root = RootElement();
  std::vector<Element*> doomed;
  for (Element* c = root->child; c; c = c->next) {
    std::string n = c->name;
    if (n != "proto" && n != "output") doomed.push_back(c);
  }
  for (Element* c : doomed) DeleteElement(c);
  ElementReaper();
  SetWorkingElement(root);
  ProbeLog().clear();
  ResetErrors();  // reports of one test must not add up to an abort in another
}

// Where the schedule tests start: an empty tree and schedule, clock 0 at
// 1 s, step 0.
inline void StartEmptySchedule() {
  ClearTree();
  InitSchedule();
  SetClock(0, 1.0);
  SetCurrentStep(0);
}

// One step of the schedule as the step command takes it.
inline void StepOnce() {
  ExecuteTasks();
  ++current_step;
  simulation_time += clock_value[0];
}

// The value of one command line and what it printed.
struct CommandResult {
  ScriptValue value{};
  std::string out, err;
  // The value's text (a string the command made) belongs to the result.
  CommandResult() = default;
  CommandResult(const CommandResult& o) : value(o.value), out(o.out), err(o.err) { OwnText(); }
  CommandResult& operator=(const CommandResult& o) {
    if (this != &o) {
      FreeScriptValue(&value);
      value = o.value;
      out = o.out;
      err = o.err;
      OwnText();
    }
    return *this;
  }
  ~CommandResult() { FreeScriptValue(&value); }
  void OwnText() {
    if (value.type == ScriptValue::STR && value.value.r_str) value.value.r_str = CopyString(value.value.r_str);
    else if (value.type == ScriptValue::ARGLIST && value.value.r_arglist) {
      int n = 0;
      while (value.value.r_arglist[n]) n++;
      value.value.r_arglist = CopyArgv(n, value.value.r_arglist);
    }
  }
  std::string str() const { return value.type == ScriptValue::STR && value.value.r_str ? value.value.r_str : ""; }
  int num() const { return value.type == ScriptValue::INT ? value.value.r_int : -999; }
};

// Runs one command line (words separated by blanks) through the command
// dispatcher with stdout and stderr captured; an abort gives no value.
inline CommandResult RunCommandLine(const std::string& line) {
  CommandResult r{};
  ResetErrors();
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  try {
    r.value = RunLine(line);
  } catch (const TopLevelReturn&) {
    r.value = MakeNoneValue();
  }
  std::fflush(stdout);
  std::fflush(stderr);
  r.out = testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  return r;
}
