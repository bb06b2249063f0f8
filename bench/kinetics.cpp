// Kinetic networks of N pools and N bimolecular reactions (pool i and pool
// i+1 make pool i+2, reversibly), dt 1e-3: ns per element-step through the
// fast message table and through the old message walk; then 1000 resets of
// a 1000-element model.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/compartment_bench.h"
#include "kinetics/kin/kin.h"

namespace {

std::string P(int i, int n) { return "/net/p" + std::to_string(i % n); }

void Build(int n, bool old_path) {
  using bench::Run;
  Run(do_create, {"create", "neutral", "/net"});
  // A float field read by a message sends an element down the old path.
  if (old_path) {
    Run(do_create, {"create", "reac", "/floatsrc"});
    Run(do_set, {"setfield", "/floatsrc", "kf", "1"});
  }
  for (int i = 0; i < n; ++i) {
    Run(do_create, {"create", "pool", P(i, n)});
    Run(do_set, {"setfield", P(i, n), "nInit", "1000"});
    if (old_path) Run(do_add_msg, {"addmsg", "/floatsrc", P(i, n), "REMAINING", "kf"});
  }
  for (int i = 0; i < n; ++i) {
    std::string r = "/net/r" + std::to_string(i);
    Run(do_create, {"create", "reac", r});
    Run(do_set, {"setfield", r, "kf", "1e-4", "kb", "0.1"});
    Run(do_add_msg, {"addmsg", P(i, n), r, "SUBSTRATE", "n"});
    Run(do_add_msg, {"addmsg", P(i + 1, n), r, "SUBSTRATE", "n"});
    Run(do_add_msg, {"addmsg", P(i + 2, n), r, "PRODUCT", "n"});
    Run(do_add_msg, {"addmsg", r, P(i, n), "REAC", "A", "B"});
    Run(do_add_msg, {"addmsg", r, P(i + 1, n), "REAC", "A", "B"});
    Run(do_add_msg, {"addmsg", r, P(i + 2, n), "REAC", "B", "A"});
    if (old_path) Run(do_add_msg, {"addmsg", "/floatsrc", r, "KF", "kf"});
  }
}

void Clear() {
  bench::Run(do_delete_element, {"delete", "/net"});
  if (GetElement("/floatsrc")) bench::Run(do_delete_element, {"delete", "/floatsrc"});
  ElementReaper();
}

// The old path's RESET warns once per element: those lines go nowhere.
void QuietReset() {
  std::fflush(stdout);
  int saved = dup(1);
  int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  bench::Run(static_cast<void (*)(int, char**)>(do_reset), {"reset"});
  std::fflush(stdout);
  dup2(saved, 1);
  close(null);
  close(saved);
  ResetErrors();
}

double StepRate(int n, bool old_path) {
  Build(n, old_path);
  QuietReset();
  int steps = 2000000 / n;
  double t0 = bench::CpuSeconds();
  bench::Run(do_simulate, {"step", std::to_string(steps)});
  double s = bench::CpuSeconds() - t0;
  Clear();
  return s * 1e9 / (2.0 * n * steps);
}

}  // namespace

int main() {
  bench::Start();
  bench::Run(do_set_clock, {"setclock", "0", "1e-3"});
  bench::Run(do_add_schedule, {"addtask", "Simulate", "/net/##[CLASS=segment][CLASS!=concentration]", "-action",
                               "PROCESS"});
  bench::Run(do_add_schedule, {"addtask", "Simulate", "/net/##[CLASS=concentration]", "-action", "PROCESS"});
  MaxWarnings(1 << 30);
  for (int n : {100, 1000, 10000}) {
    double fast = StepRate(n, false);
    double old = StepRate(n, true);
    std::printf("kinetics N=%-6d %8.1f ns/element-step fast, %8.1f ns old message walk\n", n, fast, old);
  }
  Build(500, false);
  double t0 = bench::CpuSeconds();
  for (int i = 0; i < 1000; ++i) bench::Run(static_cast<void (*)(int, char**)>(do_reset), {"reset"});
  double s = bench::CpuSeconds() - t0;
  std::printf("kinetics 1000 resets of 1000 elements: %.3f s, fast table %ld entries in use, %ld allocated (%ld KB)\n",
              s, FastMsgUsed(), FastMsgCapacity(), FastMsgCapacity() * static_cast<long>(sizeof(double*)) / 1024);
  return 0;
}
