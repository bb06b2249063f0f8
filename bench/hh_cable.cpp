// The passive cable with squid-axon Na and K channels in every compartment;
// also the heap each compartment takes with its channels and messages.
#include <malloc.h>

#include "bench/compartment_bench.h"

int main() {
  bench::Start();
  const size_t heap0 = mallinfo2().uordblks;
  bench::BuildCable(1000, true);
  const size_t heap1 = mallinfo2().uordblks;
  bench::Schedule("/cable/##[CLASS=membrane]", "/cable/##[CLASS=channel]", 5e-5);
  bench::Time("HH cable, 1000 compartments", 1000, 5000);
  std::printf("heap per HH compartment (two channels, three gates, six messages): %.0f bytes\n",
              static_cast<double>(heap1 - heap0) / 1000.0);
  return 0;
}
