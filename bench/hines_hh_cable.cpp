// The HH cable (squid channels, gNa 1200 S/m^2, gK 360 S/m^2, in all 1000
// compartments) under the Hines solver: in chanmode 0 with hh_channel
// elements, whose conductances the solver reads, in chanmode 1 with
// tabchannels, whose gates the solver computes itself, and in the compiled
// chanmodes 2 to 4, where the tabchannels become the op-code stream.
#include <string>

#include "bench/hines_bench.h"

int main() {
  bench::Start();
  bench::BuildCable(1000, bench::Channels::HH);
  bench::Solve("/cable", 0, 5e-5);
  bench::Time("hsolve HH cable, chanmode 0, 0.25 s", 1000, 5000);
  bench::Run(do_delete_element, {"delete", "/cable"});
  bench::Run(do_clear_schedule, {"deletetasks"});
  bench::BuildCable(1000, bench::Channels::TAB);
  bench::Solve("/cable", 1, 5e-5);
  bench::Time("hsolve HH cable, chanmode 1, 0.25 s", 1000, 5000);
  for (int mode : {2, 3, 4}) {
    bench::Run(do_delete_element, {"delete", "/cable"});
    bench::Run(do_clear_schedule, {"deletetasks"});
    bench::BuildCable(1000, bench::Channels::TAB);
    bench::Solve("/cable", mode, 5e-5);
    const std::string label = "hsolve HH cable, chanmode " + std::to_string(mode) + ", 1 s";
    bench::Time(label.c_str(), 1000, 20000);
  }
  return 0;
}
