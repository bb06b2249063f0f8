// A squid-axon soma (membrane area 1e-8 m^2, 10 uA/cm^2, so it fires
// repetitively) stepped 50,000 times at dt 20 us with 0, 1, 4 and 16 plots
// of its potential in one graph: steps per second with -nox (no graph can
// be made there, so this is the model's own rate with the graph commands
// refused) and on a private virtual X server (Xvfb), where every step adds
// one point to every plot, draws it and flushes once per plot (and once
// more with 16 plots whose pixflags f leave the flushing to the event
// loop). Each case
// runs in a child process of its own, so that each starts from a fresh
// program.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/compartment_bench.h"
#include "bench/xserver_bench.h"
#include "gui/za.h"
#include "widgets/zanto.h"

namespace {

constexpr int kSteps = 50000;

void Settle() { xbench::Settle(5, false); }

// One case, in the calling (child) process.
void Case(bool nox, int plots, bool noflush) {
  KOROPT_NoX = nox ? 1 : 0;
  bench::Start();
  bench::Run(do_create, {"create", "compartment", "/soma"});
  bench::Run(do_set, {"setfield", "/soma", "Rm", "3.333333333e7", "Cm", "1e-10", "Em", "-0.054387", "initVm",
                      "-0.065", "inject", "1e-9"});
  bench::AddSquidChannels("/soma", 1.2e-5, 3.6e-6);
  // Graph commands write their refusals under -nox: not part of the rate.
  std::fflush(stdout);
  std::FILE* quiet = std::fopen("/dev/null", "w");
  int saved_out = dup(1), saved_err = dup(2);
  if (quiet) {
    dup2(fileno(quiet), 1);
    dup2(fileno(quiet), 2);
  }
  if (plots > 0) {
    bench::Run(do_create, {"create", "xform", "/f", "[0,0,600,500]"});
    bench::Run(do_create, {"create", "xgraph", "/f/g"});
    bench::Run(do_set, {"setfield", "/f/g", "range", "[0,-0.1,1,0.06]"});
    bench::Run(zashow_on_top, {"xshow", "/f"});
    // Without the graph every addmsg would be one more error, and the
    // shell gives up after ten.
    for (int i = 0; i < plots && GetElement("/f/g"); i++)
      bench::Run(do_add_msg, {"addmsg", "/soma", "/f/g", "PLOT", "Vm", "*v" + std::to_string(i), "*red"});
    // The flag that leaves the flushing to the event loop.
    for (int i = 0; noflush && i < plots && GetElement("/f/g"); i++)
      bench::Run(do_set, {"setfield", "/f/g/v" + std::to_string(i), "pixflags", "f"});
  }
  bench::Run(do_set_clock, {"setclock", "0", "2e-5"});
  bench::Run(do_add_schedule, {"addtask", "Simulate", "/soma", "-action", "PROCESS"});
  bench::Run(do_add_schedule, {"addtask", "Simulate", "/soma/##[CLASS=channel]", "-action", "PROCESS"});
  bench::Run(do_add_schedule, {"addtask", "Simulate", "/##[CLASS=output]", "-action", "PROCESS"});
  bench::Run(do_reset, {"reset"});
  Settle();
  std::fflush(stdout);
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  bool shown = !nox && ZkDisplay() && GetElement("/f/g") != nullptr;
  auto w0 = std::chrono::steady_clock::now();
  double c0 = bench::CpuSeconds();
  bench::Run(do_simulate, {"step", std::to_string(kSteps)});
  if (Display* dpy = ZkDisplay()) XSync(dpy, False);  // until the server has drawn it all
  double cpu = bench::CpuSeconds() - c0;
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
  std::printf("HH soma, dt 20 us, %2d plot%s %-27s %6d steps %7.3f s wall (%7.3f s cpu) %10.4g steps/s\n", plots,
              plots == 1 ? ", " : "s,",
              nox ? "-nox:" : !shown ? "virtual server, no graph:" : noflush ? "virtual server, pixflags f:" : "virtual server:",
              kSteps, wall, cpu, kSteps / wall);
  std::fflush(stdout);
}

void InChild(bool nox, int plots, const std::string& display, bool noflush = false) {
  pid_t pid = fork();
  if (pid == 0) {
    if (display.empty())
      unsetenv("DISPLAY");
    else
      setenv("DISPLAY", display.c_str(), 1);
    Case(nox, plots, noflush);
    _exit(0);
  }
  if (pid > 0) waitpid(pid, nullptr, 0);
}

}  // namespace

int main() {
  for (int plots : {0, 1, 4, 16}) InChild(true, plots, "");
  std::string display = xbench::StartServer();
  if (display.empty()) {
    std::printf("graph plots: no Xvfb, the virtual server cases are not measured\n");
    return 0;
  }
  for (int plots : {0, 1, 4, 16}) InChild(false, plots, display);
  InChild(false, 16, display, true);
  xbench::StopServer();
  return 0;
}
