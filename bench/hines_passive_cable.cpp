// The passive 1000-compartment cable under the Hines solver, 50 us steps,
// 0.25 s and 2.5 s simulated, backward Euler and Crank-Nicolson.
#include "bench/hines_bench.h"

int main() {
  bench::Start();
  bench::BuildCable(1000, bench::Channels::NONE);
  bench::Solve("/cable", 0, 5e-5);
  bench::Time("hsolve passive cable, 0.25 s", 1000, 5000);
  bench::Run(do_reset, {"reset"});
  bench::Time("hsolve passive cable, 2.5 s", 1000, 50000);
  bench::Run(do_set_method, {"setmethod", "/cable/solve", "11"});
  bench::Run(do_reset, {"reset"});
  bench::Time("hsolve passive cable, 2.5 s, C-N", 1000, 50000);
  return 0;
}
