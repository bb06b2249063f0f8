// The kernel's start-up: its registries, the initial element tree and the
// kernel's commands, in the order the rest of the program relies on (the
// basic library's names first, so that a library's own registrations can
// replace them; the tree before the commands that work on it).
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "kernel/smalloc.h"
#include "kernel/startup.h"
#include "shell/jobs.h"
#include "shell/shell.h"

namespace {
void ReaperCleanup() { ElementReaper(); }
}  // namespace

void SimStartup() {
  init_smalloc();
  DATA_basic();
  FUNC_basic();
  InitJobs();
  InitSchedule();
  InitCommandCallbacks();
  AddCommandCallback(quitCallback);
  ClassHashInit();
  BasicClasses();
  ActionHashInit();
  BasicActions();
  ObjectHashInit();
  BasicObjects();
  ElementHashInit();
  StartupElements();
  STARTUP_basic();
  AddCleanup(ReaperCleanup);
}
