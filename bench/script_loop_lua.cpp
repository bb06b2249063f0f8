// The script loop against Lua 5.4: loop.k and loop.lua of the peers' folder
// (10^7 iterations of an integer add and a float multiply), run in turn,
// several rounds. korvale's figure is its CPU time less that of the same
// script with no iteration (start-up and parsing); Lua's is the loop time it
// prints. Goal: within 4x of Lua.
#include "bench/side_by_side.h"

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
  std::vector<double> k_ns, l_ns;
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
      if (l.ok && s > 0) l_ns.push_back(s / 1e7 * 1e9);
    }
  }
  side::PrintLoad("after");
  double k = side::Median(k_ns);
  std::printf("loop.k: %.1f ns per iteration (median of %d)\n", k, rounds);
  if (!l_ns.empty()) {
    double l = side::Median(l_ns);
    std::printf("loop.lua: %.1f ns per iteration (median of %zu)\n", l, l_ns.size());
    side::Report("korvale / Lua 5.4, script loop", k / l, 4.0);
  }
  return 0;
}
