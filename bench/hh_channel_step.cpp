// The hh_channel step alone: the squid-axon Na and K channels of a
// 1000-compartment cable, each stepped by its own PROCESS in element order
// as the schedule calls them, the compartment voltages held at a spread of
// values over the range a spike sweeps; then the same in runs handed to the
// batch step. Prints the time per channel-step of each, the best of several
// rounds (the machine being shared).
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
  const BatchStepFunc batch = HHChannelBatch();
  const int run = 4;  // as the schedule hands runs to the batch step
  double best = 1e30, best_batch = 1e30;
  for (int r = 0; r < rounds; ++r) {
    double t0 = bench::CpuSeconds();
    for (int s = 0; s < steps; ++s)
      for (int i = 0; i < channels->count; ++i) HHChannelProcess(channels->elements[i]);
    best = std::min(best, bench::CpuSeconds() - t0);
    t0 = bench::CpuSeconds();
    for (int s = 0; s < steps; ++s)
      for (int i = 0; i < channels->count; i += run)
        batch(channels->elements + i, std::min(run, channels->count - i));
    best_batch = std::min(best_batch, bench::CpuSeconds() - t0);
  }
  const double per = static_cast<double>(steps) * channels->count;
  std::printf("hh_channel step, %d channels: %.2f ns per channel-step one by one, %.2f ns in runs of %d "
              "(best of %d rounds)\n",
              channels->count, best / per * 1e9, best_batch / per * 1e9, run, rounds);
  FreeElementList(channels);
  FreeElementList(compartments);
  return 0;
}
