// The xcell element as a simulation drives it: a passive cell of 100, 1000
// and 5000 compartments (a chain along a spiral with a side branch every
// tenth compartment, current into the first) shown by an xcell fed with
// every compartment's Vm, stepped with the xcell redrawn on every step, on
// every 10th step, and never (the cell alone). Runs the whole program in
// process on a private virtual X server (Xvfb) of its own; times are wall
// clock per step, the server's drawing included.
#include <X11/Intrinsic.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/xserver_bench.h"
#include "kernel/kernel.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/interp.h"
#include "shell/script.h"
#include "shell/shell.h"
#include "shell/shell_commands.h"
#include "widgets/zanto.h"

namespace {

using xbench::Settle;

void Do(std::vector<std::string> words) { xbench::Do(std::move(words), true); }

std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

// Wall-clock milliseconds per step of `steps` steps.
double TimeSteps(int steps) {
  Settle();
  auto t0 = std::chrono::steady_clock::now();
  Do({"step", std::to_string(steps)});
  XSync(ZkDisplay(), False);
  return 1e3 * std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / steps;
}

void BenchCell(int n) {
  std::string root = "/cell" + std::to_string(n);
  Do({"create", "neutral", root});
  for (int i = 0; i < n; i++) {
    std::string c = root + "/c" + std::to_string(i);
    double a = 0.05 * i, r = 0.05 + 0.4 * i / n;
    Do({"create", "compartment", c});
    Do({"setfield", c, "Rm", "1e9", "Ra", "1e7", "Cm", "1e-11", "Em", "-0.07", "initVm", "-0.07", "dia",
        i == 0 ? "2e-5" : "2e-6", "x", Num(0.5 + r * std::cos(a)), "y", Num(0.5 + r * std::sin(a))});
    int parent = i % 10 == 5 && i > 10 ? i - 5 : i - 1;
    if (parent >= 0) {
      std::string p = root + "/c" + std::to_string(parent);
      Do({"addmsg", p, c, "AXIAL", "Vm"});
      Do({"addmsg", c, p, "RAXIAL", "Ra", "Vm"});
    }
  }
  Do({"setfield", root + "/c0", "inject", "1e-10"});
  std::string xcell = "/f/d/cell" + std::to_string(n);
  Do({"create", "xcell", xcell, "-path", root + "/#", "-field", "Vm", "-colmin", "-0.07", "-colmax", "-0.06"});
  Do({"addtask", "Simulate", root + "/#", "-action", "PROCESS"});
  Do({"addtask", "Simulate", xcell, "-action", "PROCESS"});
  // About a million compartment-steps per run, so that small cells time
  // long enough to be steady.
  const int steps = std::max(200, 1000000 / n);
  double ms[3];
  const int clocks[3] = {0, 1, 2};  // every step, every 10th, never
  for (int k = 0; k < 3; k++) {
    Do({"useclock", xcell, std::to_string(clocks[k])});
    Do({"reset"});
    ms[k] = TimeSteps(steps);
  }
  std::printf("xcell of %5d compartments: redrawn every step %8.3f ms/step, every 10th %8.3f ms/step, "
              "cell alone %8.3f ms/step\n",
              n, ms[0], ms[1], ms[2]);
  Do({"delete", xcell});
  Do({"delete", root});
}

}  // namespace

int main() {
  std::string display = xbench::StartServer();
  if (display.empty()) {
    std::printf("xcell_redraw: no Xvfb, skipped\n");
    xbench::StopServer();
    return 0;
  }
  setenv("DISPLAY", display.c_str(), 1);
  xbench::StartProgram();
  if (!ZkDisplay()) {
    std::printf("xcell_redraw: the display did not open, skipped\n");
    xbench::StopServer();
    return 0;
  }
  Do({"setclock", "0", "1e-5"});
  Do({"setclock", "1", "1e-4"});
  Do({"setclock", "2", "1e9"});
  Do({"create", "xform", "/f", "[0,0,700,700]"});
  Do({"create", "xcoredraw", "/f/d"});
  Do({"xshow", "/f"});
  Settle();
  for (int n : {100, 1000, 5000}) BenchCell(n);
  xbench::StopServer();
  return 0;
}
