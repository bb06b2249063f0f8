// Shared set-up of the benchmarks that draw: a private virtual X server
// (Xvfb) of their own, waiting until it has drawn what was asked, wall-clock
// timing, and (for those that run the whole program in process) the
// program's start and one command line at a time.
#pragma once

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/script.h"
#include "shell/shell.h"
#include "shell/shell_commands.h"
#include "shell/value.h"
#include "tests/tools/xserver.h"
#include "widgets/zanto.h"

namespace xbench {

// A private Xvfb on a display number it picks itself; StartServer returns
// ":N", or "" where Xvfb could not be started.
inline xtest::XServer& Server() {
  static xtest::XServer server;
  return server;
}
inline std::string StartServer() { return Server().Start("1024x768x24") ? Server().display() : ""; }
inline void StopServer() { Server().Stop(); }

// `rounds` times: every request to the server answered, then the events it
// sent handled; with `last_sync` once more until the server has drawn what
// those events asked for.
inline void Settle(int rounds = 3, bool last_sync = true) {
  Display* dpy = ZkDisplay();
  if (!dpy) return;
  for (int i = 0; i < rounds; i++) {
    XSync(dpy, False);
    ZkEventLoop();
  }
  if (last_sync) XSync(dpy, False);
}

inline double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The whole program's start, quiet, as the binary does it before reading
// its first command.
inline void StartProgram() {
  SetSilent(2);
  HashInit();
  STARTUP_shell();
  SetUpFuncTable();
  SimStartup();
  LOAD_LIBRARIES();
}

// One command line, word by word. With `fresh_errors` the shell's error
// count starts again at 0 first, so that a run of refused commands never
// reaches the count at which the shell gives up.
inline void Do(std::vector<std::string> words, bool fresh_errors) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  if (fresh_errors) ResetErrors();
  ScriptValue v = ExecuteCommand(static_cast<int>(words.size()), argv.data());
  FreeScriptValue(&v);
}

}  // namespace xbench
