// Starts the kernel with its libraries once per test program, for the tests
// that need registered object types.
#pragma once

#include "kernel/kernel.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/shell.h"

inline void EnsureLibrariesLoaded() {
  static bool done = false;
  if (done) return;
  done = true;
  SetSilent(2);
  HashInit();
  SimStartup();
  LOAD_LIBRARIES();
}
