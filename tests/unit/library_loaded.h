// Starts the kernel with its libraries once per test program, for the tests
// that need registered object types.
#pragma once

#include <sstream>
#include <string>
#include <vector>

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

// Runs one command line (words separated by blanks) through the command
// dispatcher.
inline ScriptValue RunLine(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return ExecuteCommand(static_cast<int>(words.size()), argv.data());
}
