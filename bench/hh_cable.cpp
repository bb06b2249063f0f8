// The passive cable with squid-axon Na and K channels in every compartment;
// also the heap each compartment takes with its channels and messages,
// measured over building a second cable of the same shape (see
// heap_measure.h), after the first has been timed.
#include "bench/compartment_bench.h"
#include "bench/heap_measure.h"

int main() {
  bench::Start();
  bench::BuildCable(1000, true);
  bench::Schedule("/cable/##[CLASS=membrane]", "/cable/##[CLASS=channel]", 5e-5);
  bench::Time("HH cable, 1000 compartments", 1000, 5000);
  const double heap0 = bench::HeldBytes();
  bench::BuildCable(1000, true, "/heap", "d");
  const double heap1 = bench::HeldBytes();
  std::printf("heap per HH compartment (two channels, three gates, six messages): %.0f bytes\n",
              (heap1 - heap0) / 1000.0);
  return 0;
}
