// The passive cable with squid-axon Na and K channels in every compartment;
// also the heap each compartment takes with its channels and messages,
// measured over building further cables of the same shape (see
// heap_measure.h), after the first has been timed.
#include "bench/compartment_bench.h"
#include "bench/heap_measure.h"

int main() {
  bench::Start();
  bench::BuildCable(1000, true);
  bench::Schedule("/cable/##[CLASS=membrane]", "/cable/##[CLASS=channel]", 5e-5);
  bench::Time("HH cable, 1000 compartments", 1000, 5000);
  const double bytes = bench::BytesPerCompartment(
      1000, 4, [](const std::string& root, const std::string& prefix) { bench::BuildCable(1000, true, root, prefix); });
  std::printf("heap per HH compartment (two channels, three gates, six messages): %.0f bytes\n", bytes);
  return 0;
}
