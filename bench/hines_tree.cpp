// The 1023-compartment binary tree (3/2 power rule) under the Hines solver,
// 50 us steps, 0.25 s and 2.5 s simulated.
#include "bench/hines_bench.h"

int main() {
  bench::Start();
  int n = bench::BuildTree(10);
  bench::Solve("/tree", 0, 5e-5);
  bench::Time("hsolve binary tree, 0.25 s", n, 5000);
  bench::Run(do_reset, {"reset"});
  bench::Time("hsolve binary tree, 2.5 s", n, 50000);
  return 0;
}
