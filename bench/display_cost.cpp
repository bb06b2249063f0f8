// What an open display costs a run: the HH soma of gui3.k stepped under
// -nox, then with a display open (a private virtual X server) and no graph,
// then with one graph plotting Vm every step, in turn, several rounds; the
// medians of the steps' CPU seconds compared. Goals: no graph within 1.1x
// of -nox, one graph within 3x.
#include "bench/side_by_side.h"
#include "bench/xserver_bench.h"

int main() {
  const std::string model = side::PeersDir() + "/gui3.k";
  if (!side::fs::exists(model)) {
    std::printf("display cost: %s not found, skipped\n", model.c_str());
    return 0;
  }
  std::string display = xbench::StartServer();
  if (display.empty()) {
    std::printf("display cost: Xvfb could not be started, skipped\n");
    return 0;
  }
  side::Scratch scratch;
  // The graph's x axis as long as the run (5 s of model time), so the trace
  // fills it; the display alone is compared over a longer run, its cost
  // being small beside the program's fixed costs.
  const std::string steps = "200000", long_steps = "1000000", xmax = "5";
  struct Kind {
    const char* what;
    std::vector<std::string> words;
    std::vector<std::string> env;
    std::vector<double> cpu, wall;
  } kinds[] = {
      {"-nox", {"-nox", model, long_steps, "0"}, {"DISPLAY="}, {}, {}},
      {"display, no graph", {model, long_steps, "0"}, {"DISPLAY=" + display}, {}, {}},
      {"-nox", {"-nox", model, steps, "0"}, {"DISPLAY="}, {}, {}},
      {"display, one graph", {model, steps, "1", xmax}, {"DISPLAY=" + display}, {}, {}},
  };
  side::PrintLoad("before");
  const int rounds = 7;
  for (int r = 0; r < rounds; r++)
    for (Kind& k : kinds) {
      side::Result res = side::RunProgram(side::KorvaleArgs(k.words), scratch.dir, k.env);
      double cpu = side::Figure(res.out, side::kStepSeconds);
      if (!res.ok || cpu < 0) {
        std::printf("display cost: the run '%s' failed:\n%s\n", k.what, res.out.c_str());
        xbench::StopServer();
        return 1;
      }
      k.cpu.push_back(cpu);
      k.wall.push_back(res.wall);
    }
  side::PrintLoad("after");
  xbench::StopServer();
  std::printf("gui3.k, medians of %d rounds (CPU s of the steps; wall s of the whole program):\n", rounds);
  for (const Kind& k : kinds)
    std::printf("  %-20s %8s steps %8.4f cpu s   %8.4f wall s\n", k.what, k.words[k.words[0] == "-nox" ? 2 : 1].c_str(),
                side::Median(k.cpu), side::Median(k.wall));
  side::Report("display, no graph / -nox", side::Median(kinds[1].cpu) / side::Median(kinds[0].cpu), 1.1);
  side::Report("display, one graph / -nox", side::Median(kinds[3].cpu) / side::Median(kinds[2].cpu), 3.0);
  return 0;
}
