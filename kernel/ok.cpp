// The kernel's success and failure reports after an interactive command.
#include <cstdio>

#include "kernel/kernel.h"
#include "shell/errors.h"
#include "shell/script.h"

namespace {
// Only a command typed at the terminal reports; scripts stay quiet. With no
// script at all (commands run from compiled code) the terminal counts as current.
bool Reporting() {
  ScriptStackEntry* top = CurrentScript();
  bool terminal = !top || (top->file == stdin && !top->text);
  return terminal && IsSilent() <= 0;
}
}  // namespace

void OK() {
  if (Reporting()) std::printf("OK\n");
}

void FAILED() {
  if (Reporting()) std::printf("FAILED\n");
}
