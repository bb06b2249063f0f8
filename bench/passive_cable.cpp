// A passive unbranched cable of 1000 compartments, dt 50 us, 0.25 s; also
// the heap each compartment takes with its messages, measured over building
// a second cable of the same shape (see heap_measure.h).
#include "bench/compartment_bench.h"
#include "bench/heap_measure.h"

int main() {
  bench::Start();
  bench::BuildCable(1000, false);
  bench::Schedule("/cable/##[CLASS=membrane]", "/cable/##[CLASS=channel]", 5e-5);
  bench::Time("passive cable, 1000 compartments", 1000, 5000);
  const double heap0 = bench::HeldBytes();
  bench::BuildCable(1000, false, "/heap", "d");
  const double heap1 = bench::HeldBytes();
  std::printf("heap per passive compartment (two messages): %.0f bytes\n", (heap1 - heap0) / 1000.0);
  return 0;
}
