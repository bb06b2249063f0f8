// A 100 x 100 sheet of cells one unit apart, each with a randomspike source
// (20 Hz) and a synchan, wired by planarconnect with a destination ellipse
// of radius 4 around every source, then stepped at dt 0.1 ms for 1 s of
// simulated time (10000 steps; an argument gives another number of steps).
// Reports the wiring time and synapse count, then the spike events queued
// per second (the expected count, rate x time x synapses) and steps per
// second.
#include <cstdlib>
#include <string>

#include "bench/compartment_bench.h"
#include "synapses/newconn/newconn.h"
#include "synapses/newconn/newconn_struct.h"

int main(int argc, char** argv) {
  bench::Start();
  constexpr int kSide = 100;
  constexpr double kDt = 1e-4;
  const int kSteps = argc > 1 ? std::atoi(argv[1]) : 10000;
  bench::Run(do_create, {"create", "neutral", "/sheet"});
  Element* sheet = GetElement("/sheet");
  for (int i = 0; i < kSide * kSide; ++i) {
    Element* cell = Create("neutral", "cell", sheet, nullptr, i);
    Element* r = Create("randomspike", "spike", cell, nullptr, 0);
    Element* s = Create("synchan", "syn", cell, nullptr, 0);
    auto* rs = static_cast<Randomspike_type*>(r);
    rs->rate = rs->realrate = 20.0f;
    auto* sc = static_cast<Synchan_type*>(s);
    sc->tau1 = 1e-3f;
    sc->tau2 = 3e-3f;
    sc->gmax = 1e-9f;
    for (Element* e : {r, s}) {
      e->x = static_cast<float>(i % kSide);
      e->y = static_cast<float>(i / kSide);
    }
  }
  double t0 = bench::CpuSeconds();
  bench::Run(do_planarconnect, {"planarconnect", "/sheet/cell[]/spike", "/sheet/cell[]/syn", "-relative",
                                "-sourcemask", "box", "-1", "-1", "1000", "1000", "-destmask", "ellipse", "0", "0",
                                "4", "4"});
  double wiring = bench::CpuSeconds() - t0;
  long synapses = 0;
  for (Element* cell = sheet->child; cell; cell = cell->next)
    for (Element* e = cell->child; e; e = e->next)
      if (e->object && std::string(e->object->name) == "synchan") synapses += static_cast<Synchan_type*>(e)->nsynapses;
  std::printf("sheet wiring: %ld synapses in %.3f s\n", synapses, wiring);
  std::fflush(stdout);
  bench::Run(do_set_clock, {"setclock", "0", std::to_string(kDt)});
  bench::Run(do_add_schedule, {"addtask", "Simulate", "/sheet/cell[]/syn", "-action", "INIT"});
  bench::Run(do_add_schedule, {"addtask", "Simulate", "/sheet/cell[]/spike", "-action", "PROCESS"});
  bench::Run(do_add_schedule, {"addtask", "Simulate", "/sheet/cell[]/syn", "-action", "PROCESS"});
  bench::Run(do_reset, {"reset"});
  t0 = bench::CpuSeconds();
  bench::Run(do_simulate, {"step", std::to_string(kSteps)});
  double run = bench::CpuSeconds() - t0;
  // Every spike of a source becomes one event per outgoing SPIKE message.
  long spikes_expected = static_cast<long>(20.0 * kSteps * kDt * synapses);
  std::printf("sheet run: %d steps in %.3f s, %.3g steps/s, about %.3g events/s (%ld events)\n", kSteps, run,
              run > 0 ? kSteps / run : 0.0, run > 0 ? spikes_expected / run : 0.0, spikes_expected);
  return 0;
}
