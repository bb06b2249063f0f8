// The instructions one step costs on one thread, counted by callgrind
// (a figure that the machine's load does not move, where a time would be
// noise): each model of the peers' folder is run twice under callgrind
// with KORVALE_THREADS=1, for a short and a long run, and the difference
// of the two counts is divided by the steps between them and by the
// elements of the model. Goals: an HH soma (a compartment and two
// hh_channels) at most 1100 instructions a step, the 4000-cell network at
// most 1500 a cell-step, the 1000-compartment HH cable stepped element by
// element at most 850 a compartment-step and under the solver in chanmode 1
// at most 525. Skipped where valgrind is not installed.
#include "bench/side_by_side.h"

namespace {

struct Model {
  const char* what;
  std::vector<std::string> short_run, long_run;  // the model's words
  double steps;                                  // steps between the two runs
  double units;                                  // cells or compartments
  double goal;                                   // instructions a unit-step
};

// The instructions callgrind counted in a run of the words; -1 when the run fails.
double Instructions(const std::vector<std::string>& words, const std::string& dir) {
  std::vector<std::string> argv = {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + dir + "/callgrind.out"};
  for (const std::string& w : side::KorvaleArgs(words)) argv.push_back(w);
  argv.insert(argv.end() - static_cast<long>(words.size()), {"-silent", "2"});
  side::Result r = side::RunProgram(argv, dir, {"KORVALE_THREADS=1"});
  if (!r.ok) return -1;
  return side::Figure(r.out, "Collected : ([0-9]+)");
}

}  // namespace

int main() {
  if (!side::Installed("valgrind")) {
    std::printf("step instructions: valgrind is not installed, skipped\n");
    return 0;
  }
  const std::string peers = side::PeersDir();
  // cable3.k's 1000-compartment HH cable (tabchannels under the solver),
  // 200 and 600 steps, in a mode of cable3.k (-1: element by element).
  auto Cable = [&peers](const char* what, const char* mode, double goal) {
    const std::string kind = std::string(mode) == "-1" ? "0" : "1";
    auto words = [&](const char* steps) {
      return std::vector<std::string>{peers + "/cable3.k", "1000", steps, "1", kind, mode};
    };
    return Model{what, words("200"), words("600"), 400, 1000, goal};
  };
  const Model models[] = {
      {"HH soma, per step", {peers + "/soma3.k", "10000", "0"}, {peers + "/soma3.k", "20000", "0"}, 10000, 1, 1100},
      {"network, per cell-step", {peers + "/net3.k", "0.005"}, {peers + "/net3.k", "0.015"}, 100, 4000, 1500},
      Cable("HH cable, elements, per compartment-step", "-1", 850),
      Cable("HH cable, chanmode 1, per compartment-step", "1", 525),
  };
  side::Scratch scratch;
  side::PrintLoad("before");
  for (const Model& m : models) {
    if (!side::fs::exists(m.short_run[0])) {
      std::printf("%-44s  %s not found, skipped\n", m.what, m.short_run[0].c_str());
      continue;
    }
    const double a = Instructions(m.short_run, scratch.dir.string());
    const double b = Instructions(m.long_run, scratch.dir.string());
    if (a < 0 || b < 0) {
      std::printf("%-44s  the run failed\n", m.what);
      continue;
    }
    const double per = (b - a) / (m.steps * m.units);
    std::printf("%-44s  %7.0f instructions   goal <= %.0f   %s\n", m.what, per, m.goal,
                per <= m.goal ? "met" : "NOT met");
  }
  side::PrintLoad("after");
  return 0;
}
