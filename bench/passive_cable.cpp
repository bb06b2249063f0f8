// A passive unbranched cable of 1000 compartments, dt 50 us, 0.25 s.
#include "bench/compartment_bench.h"

int main() {
  bench::Start();
  bench::BuildCable(1000, false);
  bench::Schedule("/cable/##[CLASS=membrane]", "/cable/##[CLASS=channel]", 5e-5);
  bench::Time("passive cable, 1000 compartments", 1000, 5000);
  return 0;
}
