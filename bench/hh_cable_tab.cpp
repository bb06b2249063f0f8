// The HH cable of hh_cable.cpp with its squid-axon channels as tabchannels
// (table lookups in place of the rate exponentials), for comparison.
#include "bench/compartment_bench.h"

int main() {
  bench::Start();
  bench::BuildCable(1000, bench::Channels::TAB);
  bench::Schedule("/cable/##[CLASS=membrane]", "/cable/##[CLASS=channel]", 5e-5);
  bench::Time("HH cable with tabchannels, 1000", 1000, 5000);
  return 0;
}
