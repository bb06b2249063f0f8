// The hh_channel step alone: the squid-axon Na and K channels of a
// 1000-compartment cable, each stepped by its own PROCESS in element order
// as the schedule calls them, the compartment voltages held at a spread of
// values over the range a spike sweeps. Prints the time per channel-step,
// the best of several rounds (the machine being shared).
#include <algorithm>

#include "bench/compartment_bench.h"
#include "compartments/hh/hh.h"
#include "kernel/wildcard.h"

int main() {
  bench::Start();
  bench::BuildCable(1000, true);
  bench::Schedule("/cable/##[CLASS=membrane]", "/cable/##[CLASS=channel]", 2.5e-5);
  ElementList* channels = WildcardGetElement(const_cast<char*>("/cable/##[TYPE=hh_channel]"), 0);
  ElementList* compartments = WildcardGetElement(const_cast<char*>("/cable/##[TYPE=compartment]"), 0);
  for (int i = 0; i < compartments->count; ++i) {
    int type = 0;
    double* Vm = reinterpret_cast<double*>(GetFieldAdr(compartments->elements[i], const_cast<char*>("Vm"), &type));
    *Vm = -0.08 + 0.13 * i / compartments->count;  // -80 .. +50 mV
  }
  const int steps = 500, rounds = 21;
  double best = 1e30;
  for (int r = 0; r < rounds; ++r) {
    const double t0 = bench::CpuSeconds();
    for (int s = 0; s < steps; ++s)
      for (int i = 0; i < channels->count; ++i) HHChannelProcess(channels->elements[i]);
    best = std::min(best, bench::CpuSeconds() - t0);
  }
  std::printf("hh_channel step, %d channels: %.2f ns per channel-step (best of %d rounds)\n", channels->count,
              best / (static_cast<double>(steps) * channels->count) * 1e9, rounds);
  FreeElementList(channels);
  FreeElementList(compartments);
  return 0;
}
