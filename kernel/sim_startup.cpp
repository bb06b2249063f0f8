// The kernel's start-up: its registries, the initial element tree and the
// kernel's commands, in the order the rest of the program relies on.
#include "kernel/copy.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "kernel/smalloc.h"
#include "shell/jobs.h"
#include "shell/shell.h"

namespace {
void ReaperCleanup() { ElementReaper(); }
}  // namespace

void SimStartup() {
  InitJobs();
  init_smalloc();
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
  RegisterTreeCommands();
  RegisterMsgCommands();
  RegisterScheduleCommands();
  RegisterFieldCommands();
  RegisterCopyCommands();
  AddCleanup(ReaperCleanup);
}
