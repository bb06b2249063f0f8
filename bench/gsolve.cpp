// The stochastic solver's event rate: birth-death (X made at 100 per time
// unit, each lost at 1) for about 10^6 events, and a network at the
// solver's capacity (500 reversible reactions A_i <-> A_i+1 in a ring of 500
// pools of 1000 molecules), for the direct (1) and next-reaction (3) methods.
#include <cstdio>
#include <string>

#include "bench/compartment_bench.h"
#include "kernel/script_objects.h"
#include "kinetics/kin/kin.h"

namespace {

using bench::Run;

// Turns two prototypes, /kpool and /kreac, into object types through addobject. It has to run
// before main creates any kpool or kreac element.
void Kobjects() {
  for (const char* base : {"pool", "reac"}) {
    std::string proto = std::string("/k") + base;
    Run(do_create, {"create", base, proto});
    Run(do_add_extobject, {"addobject", std::string("k") + base, proto});
  }
}

// The events are not counted during the run: their number is the caller's expected rate times
// sim_time, so a wrong events_per_time gives a wrong rate without any sign of it.
double Time(const char* label, int method, double sim_time, double events_per_time) {
  Run(do_set, {"setfield", "/net/g", "method", std::to_string(method)});
  Run(do_change_element, {"ce", "/net"});
  Run(static_cast<void (*)(int, char**)>(do_reset), {"reset"});
  // The 0.1 here must match the clock set in main; 5000 time units become 50,000 steps.
  int steps = static_cast<int>(sim_time / 0.1);
  double t0 = bench::CpuSeconds();
  Run(do_simulate, {"step", std::to_string(steps)});
  double s = bench::CpuSeconds() - t0;
  Run(do_change_element, {"ce", "/"});
  // For the ring, 200 time units at 1000 make 200,000 events and 2000 make 2 million, so methods 1
  // and 3 are compared by rate, not by seconds.
  double events = events_per_time * sim_time;
  std::printf("gsolve %-28s method %d: %9.0f events in %.3f s, %10.3g events/s\n", label, method, events, s,
              s > 0 ? events / s : 0.0);
  return s;
}

}  // namespace

int main() {
  bench::Start();
  Kobjects();
  Run(do_set_clock, {"setclock", "0", "0.1"});
  // Added once and not repeated for the second network, so both rest on this one wildcard.
  Run(do_add_schedule, {"addtask", "Simulate", "/##[CLASS=concentration]", "-action", "PROCESS"});
  Run(do_create, {"create", "neutral", "/net"});
  Run(do_create, {"create", "gsolve", "/net/g"});
  Run(do_create, {"create", "kpool", "/net/X"});
  Run(do_create, {"create", "kreac", "/net/birth"});
  Run(do_set, {"setfield", "/net/birth", "kf", "100"});
  Run(do_add_msg, {"addmsg", "/net/X", "/net/birth", "PRODUCT", "n"});
  // X is on the product side here, so it takes the two rates as B, A; for death, where it is the
  // substrate, the order is A, B.
  Run(do_add_msg, {"addmsg", "/net/birth", "/net/X", "REAC", "B", "A"});
  Run(do_create, {"create", "kreac", "/net/death"});
  // Births at 100 balance deaths at 1 * X when X is 100, which gives 100 + 100 = 200 events per
  // time unit.
  Run(do_set, {"setfield", "/net/death", "kf", "1"});
  Run(do_add_msg, {"addmsg", "/net/X", "/net/death", "SUBSTRATE", "n"});
  Run(do_add_msg, {"addmsg", "/net/death", "/net/X", "REAC", "A", "B"});
  // Stationary birth-death: 200 events per time unit.
  for (int m : {1, 3}) Time("birth-death", m, 5000, 200);
  // The ring reuses the paths /net and /net/g, so the first network is deleted and reaped before
  // they are created again.
  Run(do_delete_element, {"delete", "/net"});
  ElementReaper();
  Run(do_create, {"create", "neutral", "/net"});
  Run(do_create, {"create", "gsolve", "/net/g"});
  const int n = 500;
  for (int i = 0; i < n; ++i) {
    std::string p = "/net/p" + std::to_string(i);
    Run(do_create, {"create", "kpool", p});
    Run(do_set, {"setfield", p, "nInit", "1000"});
  }
  for (int i = 0; i < n; ++i) {
    std::string r = "/net/r" + std::to_string(i);
    // The modulo closes the ring: reaction 499 joins p499 to p0, so each pool takes part in two
    // reactions.
    std::string a = "/net/p" + std::to_string(i), b = "/net/p" + std::to_string((i + 1) % n);
    Run(do_create, {"create", "kreac", r});
    // With 1000 molecules in a pool, 0.001 * 1000 gives 1 event per time unit in each direction.
    Run(do_set, {"setfield", r, "kf", "0.001", "kb", "0.001"});
    Run(do_add_msg, {"addmsg", a, r, "SUBSTRATE", "n"});
    Run(do_add_msg, {"addmsg", b, r, "PRODUCT", "n"});
    Run(do_add_msg, {"addmsg", r, a, "REAC", "A", "B"});
    Run(do_add_msg, {"addmsg", r, b, "REAC", "B", "A"});
  }
  // Each of the 1000 transitions fires at about 1 per time unit.
  for (int m : {1, 3}) Time("500 reactions, 500 pools", m, m == 1 ? 200 : 2000, 1000);
  return 0;
}
