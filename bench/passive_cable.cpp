// A passive unbranched cable of 1000 compartments, dt 50 us, 0.25 s; also
// the heap each compartment takes with its messages, measured over building
// further cables of the same shape (see heap_measure.h).
#include "bench/compartment_bench.h"
#include "bench/heap_measure.h"

int main() {
  bench::Start();
  bench::BuildCable(1000, false);
  bench::Schedule("/cable/##[CLASS=membrane]", "/cable/##[CLASS=channel]", 5e-5);
  bench::Time("passive cable, 1000 compartments", 1000, 5000);
  const double bytes = bench::BytesPerCompartment(
      1000, 4, [](const std::string& root, const std::string& prefix) { bench::BuildCable(1000, false, root, prefix); });
  std::printf("heap per passive compartment (two messages): %.0f bytes\n", bytes);
  return 0;
}
