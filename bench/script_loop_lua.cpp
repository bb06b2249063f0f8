// The script loop against Lua 5.4: loop.k and loop.lua of the peers' folder
// (10^7 iterations of an integer add and a float multiply), run in turn,
// several rounds. korvale's figure is its CPU time less that of the same
// script with no iteration (start-up and parsing); Lua's is the loop time it
// prints. The ratio reported is the median of the rounds' own ratios, each
// round's two runs made side by side, so that a change of the machine's load
// between rounds counts little. Goal: within 4x of Lua.
//
// Times on a busy machine vary from run to run; the instructions executed
// do not. Where valgrind is installed, each program is also run under its
// instruction counter at 10^5 iterations and at none, and the instructions
// per iteration of the two are printed with their ratio, a second figure
// that stays the same from one run of the benchmark to the next.
#include "bench/side_by_side.h"

namespace {

// The instructions a run executes, as valgrind's instruction counter
// reports them; negative when the run fails.
double Instructions(std::vector<std::string> argv, const std::string& dir) {
  argv.insert(argv.begin(), {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + dir + "/callgrind.out"});
  side::Result r = side::RunProgram(argv, dir);
  std::smatch m;
  if (!r.ok || !std::regex_search(r.out, m, std::regex("I\\s+refs:\\s+([0-9,]+)"))) return -1;
  std::string digits;
  for (char c : m[1].str())
    if (c != ',') digits += c;
  return std::atof(digits.c_str());
}

// Instructions per iteration of a program run with an iteration count as
// its last word: the difference of a run of `n` and one of none, over `n`.
double InstructionsPerIteration(std::vector<std::string> argv, const std::string& dir) {
  const double n = 1e5;
  argv.push_back("0");
  double empty = Instructions(argv, dir);
  argv.back() = "100000";
  double full = Instructions(argv, dir);
  if (empty < 0 || full < 0) return -1;
  return (full - empty) / n;
}

}  // namespace

int main() {
  const std::string dir = side::PeersDir();
  const std::string model = dir + "/loop.k", twin = dir + "/loop.lua";
  if (!side::fs::exists(model)) {
    std::printf("script loop: %s not found, skipped\n", model.c_str());
    return 0;
  }
  const bool lua = side::Installed("lua5.4") && side::fs::exists(twin);
  if (!lua) std::printf("script loop: lua5.4 is not installed, its twin is skipped\n");
  const std::string n = "10000000";
  std::vector<std::string> empty = {side::Korvale(), "-nosimrc", "-batch", "-notty", model, "0"};
  std::vector<std::string> full = {side::Korvale(), "-nosimrc", "-batch", "-notty", model, n};
  std::vector<double> k_ns, l_ns, ratios;
  side::Scratch scratch;
  side::PrintLoad("before");
  const int rounds = 7;
  for (int r = 0; r < rounds; r++) {
    side::Result e = side::RunProgram(empty, scratch.dir);
    side::Result f = side::RunProgram(full, scratch.dir);
    if (!e.ok || !f.ok || f.out.find("30000000") == std::string::npos) {
      std::printf("script loop: the korvale run failed:\n%s\n", f.out.c_str());
      return 1;
    }
    k_ns.push_back((f.cpu - e.cpu) / 1e7 * 1e9);
    if (lua) {
      side::Result l = side::RunProgram({"lua5.4", twin, n}, scratch.dir);
      double s = side::Figure(l.out, "loop\\s+([0-9.eE+-]+)");
      if (l.ok && s > 0) {
        l_ns.push_back(s / 1e7 * 1e9);
        ratios.push_back(k_ns.back() / l_ns.back());
      }
    }
  }
  side::PrintLoad("after");
  double k = side::Median(k_ns);
  std::printf("loop.k: %.1f ns per iteration (median of %d)\n", k, rounds);
  if (!l_ns.empty()) {
    double l = side::Median(l_ns);
    std::printf("loop.lua: %.1f ns per iteration (median of %zu)\n", l, l_ns.size());
    std::printf("ratio in each round:");
    for (double x : ratios) std::printf(" %.2f", x);
    std::printf("\n");
    side::Report("korvale / Lua 5.4, script loop", side::Median(ratios), 4.0);
  }
  if (!side::Installed("valgrind")) {
    std::printf("instructions per iteration: valgrind is not installed, skipped\n");
    return 0;
  }
  double ki = InstructionsPerIteration({side::Korvale(), "-nosimrc", "-batch", "-notty", model}, scratch.dir);
  std::printf("loop.k: %.0f instructions per iteration\n", ki);
  if (lua) {
    double li = InstructionsPerIteration({"lua5.4", twin}, scratch.dir);
    std::printf("loop.lua: %.0f instructions per iteration\n", li);
    if (ki > 0 && li > 0) side::Report("korvale / Lua 5.4, instructions", ki / li, 4.0);
  }
  return 0;
}
