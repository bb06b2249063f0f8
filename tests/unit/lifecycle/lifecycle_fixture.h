// Set-up shared by the lifecycle tests: every library of the program,
// started once per test program as the program starts them.
#pragma once

#include "kernel/kernel.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/shell.h"

inline void EnsureAllLibraries() {
  static bool done = false;
  if (done) return;
  done = true;
  SetSilent(2);
  HashInit();
  SimStartup();
  LOAD_LIBRARIES();
}
