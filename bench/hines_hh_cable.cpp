// The HH cable (squid channels, gNa 1200 S/m^2, gK 360 S/m^2, in all 1000
// compartments) under the Hines solver in chanmode 0: the hh_channel
// elements run as elements and the solver reads their conductances.
#include "bench/hines_bench.h"

int main() {
  bench::Start();
  bench::BuildCable(1000, bench::Channels::HH);
  bench::Solve("/cable", 0, 5e-5);
  bench::Time("hsolve HH cable, chanmode 0, 0.25 s", 1000, 5000);
  return 0;
}
