// What the Hines solver's own step costs in chanmode 0, per compartment, on
// the HH cable (hh_channel elements, squid Na and K in every compartment) of
// 1,000 and of 100,000 compartments: the whole step (the channels' task and
// the solver's), and the solver's PROCESS alone, called in a loop, once with
// conductances that change every step (as under spiking: the elimination
// redoes its forward part) and once with conductances that stay (a cell at
// rest: the kept elimination serves), each the best of five runs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/hines_bench.h"
#include "hsolve/hines/hines.h"

namespace {

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ns per compartment of `calls` PROCESS calls of the solver; with
// `refactor` every call finds its elimination constants new, as a step
// whose conductances changed does.
// The best of five such runs: on a shared machine the others' load only
// ever adds time.
double SolverAlone(Element* solve, int n, int calls, bool refactor) {
  Action* process = GetAction("PROCESS");
  double best = 0;
  for (int round = 0; round < 5; ++round) {
    const double t0 = Seconds();
    for (int s = 0; s < calls; ++s) {
      if (refactor) h_program_changed();
      CallElement(solve, process);
    }
    const double t = (Seconds() - t0) * 1e9 / (static_cast<double>(n) * calls);
    if (round == 0 || t < best) best = t;
  }
  return best;
}

void Measure(int n, int steps) {
  const std::string cell = "/cable" + std::to_string(n);
  bench::BuildCable(n, bench::Channels::HH, cell);
  bench::Solve(cell, 0, 2.5e-5);
  Element* solve = GetElement((cell + "/solve").c_str());
  // Into the spike train, so that the channels' conductances are those of a
  // cell at work.
  bench::Run(do_simulate, {"step", std::to_string(400)});
  const double t0 = Seconds();
  bench::Run(do_simulate, {"step", std::to_string(steps)});
  const double whole = (Seconds() - t0) * 1e9 / (static_cast<double>(n) * steps);
  const double changing = SolverAlone(solve, n, steps, true);
  const double kept = SolverAlone(solve, n, steps, false);
  std::printf("HH cable, %6d compartments: whole step %7.2f ns, solver alone %6.2f ns (conductances changing), "
              "%6.2f ns (kept), per compartment\n",
              n, whole, changing, kept);
  bench::Run(do_delete_element, {"delete", cell});
  bench::Run(do_clear_schedule, {"deletetasks"});
}

}  // namespace

// With a number as argument, only the cable of that many compartments.
int main(int argc, char** argv) {
  bench::Start();
  const int only = argc > 1 ? std::atoi(argv[1]) : 0;
  if (only > 0) {
    Measure(only, static_cast<int>(2e7 / only));
    return 0;
  }
  Measure(1000, 20000);
  Measure(100000, 200);
  return 0;
}
