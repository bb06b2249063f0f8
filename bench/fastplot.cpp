// Fast plots stepped by the schedule on a private virtual X server (Xvfb):
// 10 plots in ring mode of 100 points each fed one sample a step from a
// compartment, for 10^5 steps (microseconds per plot-step); and one WAVEPLOT
// of 1000 points redrawn every step (milliseconds per step). Wall-clock
// times, the server's drawing included (the last request is waited for);
// the same model without the plots (its X event job included) is timed
// too, and its time taken off the plots' share.
#include <X11/Intrinsic.h>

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

using xbench::Seconds;

// Without the last wait for the drawing.
void Settle() { xbench::Settle(3, false); }

void Do(std::vector<std::string> words) { xbench::Do(std::move(words), false); }

}  // namespace

int main() {
  std::string display = xbench::StartServer();
  if (display.empty()) {
    std::printf("fast plot: no Xvfb, not measured\n");
    return 0;
  }
  setenv("DISPLAY", display.c_str(), 1);
  xbench::StartProgram();
  if (!ZkDisplay()) {
    std::printf("fast plot: no display, not measured\n");
    xbench::StopServer();
    return 0;
  }
  Do({"setclock", "0", "1e-4"});
  Do({"addtask", "Simulate", "/pulse,/c", "-action", "PROCESS"});
  Do({"addtask", "Simulate", "/f/##[CLASS=output]", "-action", "PROCESS"});

  // Ten ring plots of one compartment's voltage, driven by a current that
  // swings it over the plots' range.
  Do({"create", "xform", "/f", "[0,0,600,700]"});
  Do({"xshow", "/f"});
  Do({"create", "compartment", "/c"});
  Do({"setfield", "/c", "Rm", "1e8", "Cm", "1e-10", "Em", "-0.07", "initVm", "-0.07"});
  Do({"create", "pulsegen", "/pulse"});
  Do({"setfield", "/pulse", "level1", "1e-9", "width1", "0.01", "delay1", "0.01"});
  Do({"addmsg", "/pulse", "/c", "INJECT", "output"});
  constexpr int kPlots = 10;
  for (int i = 0; i < kPlots; i++) {
    std::string p = "/f/fp" + std::to_string(i);
    Do({"create", "xfastplot", p, "-npts", "100", "-ymin", "-0.08", "-ymax", "0.05", "-hgeom", "8%"});
    Do({"addmsg", "/c", p, "NPLOT", "Vm", "*1", "*0"});
  }
  Do({"reset"});
  Settle();
  constexpr int kSteps = 100000;
  auto t0 = std::chrono::steady_clock::now();
  Do({"step", std::to_string(kSteps)});
  Settle();
  double ring = Seconds(t0);
  for (int i = 0; i < kPlots; i++) Do({"delete", "/f/fp" + std::to_string(i)});
  ElementReaper();
  Do({"reset"});
  t0 = std::chrono::steady_clock::now();
  Do({"step", std::to_string(kSteps)});
  double alone = Seconds(t0);
  std::printf("fast plot, ring mode: %d plots x %d steps: %.3f s (model alone %.3f s), %.2f us per plot-step\n",
              kPlots, kSteps, ring, alone, 1e6 * (ring - alone) / (kPlots * static_cast<double>(kSteps)));

  // One waveform of 1000 points from a table, redrawn whole every step.
  constexpr int kWave = 1000;
  Do({"create", "xfastplot", "/f/wave", "-ymin", "-1", "-ymax", "1"});
  Do({"create", "table", "/tab"});
  Do({"call", "/tab", "TABCREATE", std::to_string(kWave - 1), "0", "1"});
  for (int i = 0; i < kWave; i++)
    Do({"setfield", "/tab", "table->table[" + std::to_string(i) + "]", std::to_string(std::sin(0.02 * i))});
  Do({"addmsg", "/tab", "/f/wave", "WAVEPLOT", "table->table[0]", "*" + std::to_string(kWave)});
  Do({"reset"});
  Settle();
  constexpr int kWaveSteps = 10000;
  t0 = std::chrono::steady_clock::now();
  Do({"step", std::to_string(kWaveSteps)});
  Settle();
  double wave = Seconds(t0) - alone * kWaveSteps / kSteps;
  std::printf("fast plot, waveform: %d points redrawn every step, %d steps: %.3f ms per step\n", kWave, kWaveSteps,
              1e3 * wave / kWaveSteps);
  xbench::StopServer();
  return 0;
}
