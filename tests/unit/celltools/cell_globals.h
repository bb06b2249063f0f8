// The libraries started once, with the cell reader's script globals RM = 1
// ohm m^2, RA = 1 ohm m and CM = 0.01 F/m^2, for the tests that read or
// write cell files.
#pragma once

#include "shell/symtab.h"
#include "tests/unit/library_loaded.h"

inline void EnsureCellGlobals() {
  static bool done = false;
  if (done) return;
  done = true;
  EnsureLibrariesLoaded();
  for (const char* g : {"RM", "RA", "CM"}) CreateScriptFloat(g);
  SetScriptDouble("RM", 1.0);
  SetScriptDouble("RA", 1.0);
  SetScriptDouble("CM", 0.01);
}
