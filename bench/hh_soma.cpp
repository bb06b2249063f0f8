// A single squid-axon soma (membrane area 1e-8 m^2) under 10 uA/cm^2,
// stepped 10^6 times at dt 10 us.
#include "bench/compartment_bench.h"

int main() {
  bench::Start();
  bench::Run(do_create, {"create", "compartment", "/soma"});
  bench::Run(do_set, {"setfield", "/soma", "Rm", "3.333333333e7", "Cm", "1e-10", "Em", "-0.054387", "initVm",
                      "-0.065", "inject", "1e-9"});
  bench::AddSquidChannels("/soma", 1.2e-5, 3.6e-6);
  bench::Schedule("/soma", "/soma/##[CLASS=channel]", 1e-5);
  bench::Time("HH soma", 1, 1000000);
  return 0;
}
