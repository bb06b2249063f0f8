// The hh_channel step alone: the squid-axon Na and K channels of a
// 1000-compartment cable, each stepped by its own PROCESS in element order
// as the schedule calls them, the compartment voltages held at a spread of
// values over the range a spike sweeps; then the same in runs of 4 and of 8
// handed to the batch step. Prints the time per channel-step of each, the
// best of several rounds (the machine being shared).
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
  // Runs of 4, as the schedule hands them to the batch step now, and of 8,
  // which the eight-lane batch works two groups at a time.
  const int runs[2] = {4, 8};
  double best = 1e30, best_batch[2] = {1e30, 1e30};
  for (int r = 0; r < rounds; ++r) {
    double t0 = bench::CpuSeconds();
    for (int s = 0; s < steps; ++s)
      for (int i = 0; i < channels->count; ++i) HHChannelProcess(channels->elements[i]);
    best = std::min(best, bench::CpuSeconds() - t0);
    for (int k = 0; k < 2; ++k) {
      const int run = runs[k];
      t0 = bench::CpuSeconds();
      for (int s = 0; s < steps; ++s)
        for (int i = 0; i < channels->count; i += run)
          batch(channels->elements + i, std::min(run, channels->count - i));
      best_batch[k] = std::min(best_batch[k], bench::CpuSeconds() - t0);
    }
  }
  const double per = static_cast<double>(steps) * channels->count;
  const char* kind = HHChannelOctoBatch() ? "eight lanes" : HHChannelWideStep() ? "AVX2" : "paired";
  std::printf("hh_channel step, %d channels: %.2f ns per channel-step one by one, %.2f ns in runs of 4, "
              "%.2f ns in runs of 8 (%s batch; best of %d rounds)\n",
              channels->count, best / per * 1e9, best_batch[0] / per * 1e9, best_batch[1] / per * 1e9, kind,
              rounds);
  FreeElementList(channels);
  FreeElementList(compartments);
  return 0;
}
