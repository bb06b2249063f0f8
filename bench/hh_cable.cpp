// The passive cable with squid-axon Na and K channels in every compartment.
#include "bench/compartment_bench.h"

int main() {
  bench::Start();
  bench::BuildCable(1000, true);
  bench::Schedule("/cable/##[CLASS=membrane]", "/cable/##[CLASS=channel]", 5e-5);
  bench::Time("HH cable, 1000 compartments", 1000, 5000);
  return 0;
}
