// The unbranched cable of cable3.k under hsolve, run by the program itself
// in turn with its other sizes and with its NEURON twin (nrn_cable3.py),
// several rounds, medians of each run's own step time:
//  - a large passive cell in chanmode 0: the cost of a compartment-step at
//    100,000 compartments over that at 1,000 (goal: at most 1.5x), with
//    chanmode 3 beside it for comparison, and what the large cable in
//    chanmode 3 gains from the step threads (the wall time of its steps
//    on one thread over that on as many as by default);
//  - the HH cable of 1,000 compartments with hh_channel elements in
//    chanmode 0 against NEURON's hh mechanism on the same cable (goal: at
//    most 0.7x NEURON's time). Its channels' pass is shared among the step
//    threads: its figure is the wall time of the steps (the clock time of
//    the `step` command), with the threads as by default and on one thread
//    (KORVALE_THREADS=1); the ratio is that of one thread on both sides.
// KORVALE_CABLE_ROUNDS sets the number of rounds (default 5).
#include "bench/side_by_side.h"

namespace {

constexpr double kDt = 2.5e-5;  // s, as cable3.k's default

// Seconds per compartment-step of one korvale run of cable3.k, or -1.
double KorvaleRun(const std::string& model, const std::string& dir, int n, int steps, int hh, int mode) {
  side::Result r = side::RunProgram(side::KorvaleArgs({model, std::to_string(n), std::to_string(steps),
                                                       std::to_string(hh), "0", std::to_string(mode)}),
                                    dir);
  const double s = side::Figure(r.out, side::kStepSeconds);
  if (!r.ok || s <= 0) {
    std::printf("cable: the korvale run of %d compartments (hh %d, chanmode %d) failed:\n%s\n", n, hh, mode,
                r.out.c_str());
    return -1;
  }
  return s / (static_cast<double>(n) * steps);
}

// Wall seconds per compartment-step of the cable's steps (HH or passive,
// in a chanmode), with the extra environment words env, or -1.
double KorvaleWall(const std::string& model, const std::string& dir, int n, int steps, int hh, int mode,
                   const std::vector<std::string>& env) {
  auto words = [&](int s) {
    return std::vector<std::string>{model, std::to_string(n), std::to_string(s), std::to_string(hh), "0",
                                    std::to_string(mode)};
  };
  std::string out;
  const double s = side::StepWallSeconds(words(steps), dir, env, &out);
  if (s <= 0) {
    std::printf("cable: the korvale run of the cable (hh %d, chanmode %d) failed:\n%s\n", hh, mode, out.c_str());
    return -1;
  }
  return s / (static_cast<double>(n) * steps);
}

}  // namespace

int main() {
  const std::string peers = side::PeersDir();
  const std::string model = peers + "/cable3.k";
  if (!side::fs::exists(model)) {
    std::printf("cable: %s not found, skipped\n", model.c_str());
    return 0;
  }
  const char* env = std::getenv("KORVALE_CABLE_ROUNDS");
  const int rounds = env && std::atoi(env) > 0 ? std::atoi(env) : 5;
  const bool neuron = side::PythonHas("neuron");
  if (!neuron) std::printf("cable: NEURON is not installed, its twin is skipped\n");
  side::Scratch scratch;
  const std::string dir = scratch.dir.string();
  // Large and small runs of the same number of compartment-steps.
  const int small = 1000, large = 100000, passive_steps = 40000, hh_steps = 4000;
  std::vector<double> p0_small, p0_large, p3_small, p3_large, hh0, hh0_one, nrn, p3_threads, p3_one;
  side::PrintLoad("before");
  for (int r = 0; r < rounds; ++r) {
    for (int mode : {0, 3}) {
      double a = KorvaleRun(model, dir, small, passive_steps, 0, mode);
      double b = KorvaleRun(model, dir, large, passive_steps * small / large, 0, mode);
      if (a < 0 || b < 0) return 1;
      (mode == 0 ? p0_small : p3_small).push_back(a);
      (mode == 0 ? p0_large : p3_large).push_back(b);
    }
    const double k = KorvaleWall(model, dir, small, hh_steps, 1, 0, {});
    const double k1 = KorvaleWall(model, dir, small, hh_steps, 1, 0, {"KORVALE_THREADS=1"});
    if (k < 0 || k1 < 0) return 1;
    const std::string many = "KORVALE_THREADS=" + std::to_string(side::DefaultStepThreads());
    const int large_steps = passive_steps * small / large;
    const double c3 = KorvaleWall(model, dir, large, large_steps, 0, 3, {many});
    const double c3_one = KorvaleWall(model, dir, large, large_steps, 0, 3, {"KORVALE_THREADS=1"});
    if (c3 < 0 || c3_one < 0) return 1;
    p3_threads.push_back(c3);
    p3_one.push_back(c3_one);
    hh0.push_back(k);
    hh0_one.push_back(k1);
    if (neuron) {
      side::Result t = side::RunProgram({"/usr/bin/python3", peers + "/nrn_cable3.py", "3", std::to_string(small),
                                         std::to_string(hh_steps), std::to_string(kDt * 1e3)},
                                        dir);
      const double c = side::Figure(t.out, "cpu=([0-9.eE+-]+)s");
      if (t.ok && c > 0) nrn.push_back(c / (static_cast<double>(small) * hh_steps));
    }
  }
  side::PrintLoad("after");
  std::printf("cable3, medians of %d rounds (ns per compartment-step):\n", rounds);
  auto line = [](const char* what, const std::vector<double>& v) {
    std::printf("  %-44s %8.2f ns\n", what, side::Median(v) * 1e9);
  };
  line("passive, chanmode 0, 1,000 compartments", p0_small);
  line("passive, chanmode 0, 100,000 compartments", p0_large);
  line("passive, chanmode 3, 1,000 compartments", p3_small);
  line("passive, chanmode 3, 100,000 compartments", p3_large);
  const std::string threads = std::to_string(side::DefaultStepThreads()) + " threads";
  line(("HH (hh_channel), chanmode 0, 1,000, " + threads + ", wall").c_str(), hh0);
  line("HH (hh_channel), chanmode 0, 1,000, 1 thread, wall", hh0_one);
  if (!nrn.empty()) line("HH, NEURON, 1,000", nrn);
  std::printf("  %-44s %6.2fx   (for comparison)\n", "chanmode 3, 100,000 over 1,000",
              side::Median(p3_large) / side::Median(p3_small));
  // One cable is one solver element, and in chanmode 3 the solver steps on
  // the calling thread alone (only chanmode 0 shares its rows' terms among
  // the threads; the elimination runs down the tree and back, each row
  // waiting for the one before): the gain is 1.00x, and a figure away from
  // it is the machine's noise.
  std::printf("  %-44s %6.2fx   (wall, 1 thread over %s; the solver steps chanmode 3 on one thread)\n",
              "chanmode 3, 100,000, gain from the threads", side::Median(p3_one) / side::Median(p3_threads),
              threads.c_str());
  side::Report("chanmode 0, 100,000 over 1,000 compartments", side::Median(p0_large) / side::Median(p0_small), 1.5);
  if (!nrn.empty()) {
    // NEURON's twin runs on one thread: so does the side compared with it.
    side::Report("korvale / NEURON, HH cable, chanmode 0, 1 thread", side::Median(hh0_one) / side::Median(nrn), 0.7);
  }
  return 0;
}
