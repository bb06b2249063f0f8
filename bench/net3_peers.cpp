// The 4000-cell HH network of net3.k (2% connectivity, dual-exponential
// synapses, dt 0.1 ms) against its twins in NEURON (nrn_net3.py) and Brian2
// (b2_net3.py, cython target), run in turn, several rounds, each for the
// same model time. Figures: the seconds of the run alone: korvale's wall
// time of its steps (the clock time of its `step` command, as
// KORVALE_THREAD_FIGURES prints it; the build of the model and the end of
// the program, whose times move by a tenth of a second from run to run on
// a shared machine, are left out as the twins leave theirs out), with its
// step threads as by default and on one thread
// (KORVALE_THREADS=1); the twins' CPU seconds of their run as they print
// them (run=), each on one thread, and NEURON's wall seconds of its run
// (wall_run=) on as many threads as korvale's default (pc.nthread, set
// before the twin builds its cells). Each ratio gives both sides the same
// threads (korvale's set with KORVALE_THREADS, so that a busy machine does
// not make it take fewer). Goals: at most 0.5x NEURON's time and at most
// Brian2's on one thread; at most NEURON's time on the threads, and a gain
// of at least 3x from one thread to four on an idle machine. The spike
// counts are printed beside them, and, as figures that the machine's load
// moves less than the times, the share of the threaded runs' time that
// the threads spend waiting and each thread's part of the work
// (KORVALE_THREAD_FIGURES).
// KORVALE_NET3_ROUNDS sets the number of rounds (default 5: the machine's
// speed moves from run to run).
#include "bench/side_by_side.h"

#include <sstream>

int main() {
  const std::string dir = side::PeersDir();
  const std::string model = dir + "/net3.k";
  if (!side::fs::exists(model)) {
    std::printf("network: %s not found, skipped\n", model.c_str());
    return 0;
  }
  const char* env = std::getenv("KORVALE_NET3_TSTOP");
  const std::string tstop_s = env && *env ? env : "0.2";  // s of model time
  const std::string tstop_ms = std::to_string(std::atof(tstop_s.c_str()) * 1000.0);
  const bool python = side::Installed("/usr/bin/python3");
  auto has = [&](const char* module) {
    return python && std::system(("/usr/bin/python3 -c 'import " + std::string(module) + "' >/dev/null 2>&1").c_str()) == 0;
  };
  const int nthreads = side::DefaultStepThreads();
  // NEURON's twin on nthreads threads: the thread count is NEURON's own
  // state, set before the script runs as it stands.
  const std::string nrn_threaded = "import sys, runpy; from neuron import h; h.ParallelContext().nthread(" +
                                   std::to_string(nthreads) + "); sys.argv = sys.argv[1:]; runpy.run_path(sys.argv[0], "
                                   "run_name='__main__')";
  struct Twin {
    const char* what;
    bool present;
    std::vector<std::string> argv;
    double goal;    // korvale's time over the twin's
    bool threaded;  // on nthreads threads (its wall time), else on one (its CPU time)
    std::vector<double> cpu;
    std::string spikes;
  } twins[] = {
      {"NEURON", has("neuron"), {"/usr/bin/python3", dir + "/nrn_net3.py", tstop_ms}, 0.5, false, {}, ""},
      {"NEURON, threads", has("neuron") && nthreads > 1,
       {"/usr/bin/python3", "-c", nrn_threaded, dir + "/nrn_net3.py", tstop_ms}, 1.0, true, {}, ""},
      {"Brian2 (cython)", has("brian2"), {"/usr/bin/python3", dir + "/b2_net3.py", tstop_ms, "cython"}, 1.0, false,
       {}, ""},
  };
  for (const Twin& t : twins)
    if (!t.present) std::printf("network: %s is not installed, its twin is skipped\n", t.what);
  side::Scratch scratch;
  std::vector<double> k_wall, k_one, k_waits, k_balance;
  std::string k_spikes, k_one_spikes;
  side::PrintLoad("before");
  const char* rounds_env = std::getenv("KORVALE_NET3_ROUNDS");
  const int rounds = rounds_env && std::atoi(rounds_env) > 0 ? std::atoi(rounds_env) : 5;
  auto spike_count = [&scratch] {
    std::ifstream spikes(scratch.dir / "net3_spikes.txt");
    return std::to_string(std::count(std::istreambuf_iterator<char>(spikes), {}, '\n'));
  };
  for (int r = 0; r < rounds; r++) {
    for (bool one : {false, true}) {
      std::string out;
      const double steps = side::StepWallSeconds({model, tstop_s}, scratch.dir.string(),
                                                 {"KORVALE_THREADS=" + std::to_string(one ? 1 : nthreads)}, &out);
      (one ? k_one_spikes : k_spikes) = spike_count();
      if (steps < 0 || side::Figure(out, side::kStepSeconds) < 0) {
        std::printf("network: the korvale run failed:\n%s\n", out.c_str());
        return 1;
      }
      (one ? k_one : k_wall).push_back(steps);
      if (!one) {
        const double waits = side::Figure(out, "waits ([0-9.]+)%");
        if (waits >= 0) k_waits.push_back(waits);
        std::smatch m;
        if (std::regex_search(out, m, std::regex("work per thread \\(s, chunks\\):([^\n]*)"))) {
          std::vector<double> work;
          std::istringstream in(m[1].str());
          for (std::string w; in >> w;) work.push_back(std::atof(w.c_str()));
          double most = 0, sum = 0;
          for (double w : work) {
            most = std::max(most, w);
            sum += w;
          }
          if (sum > 0) k_balance.push_back(most / (sum / static_cast<double>(work.size())));
        }
      }
    }
    for (Twin& t : twins) {
      if (!t.present) continue;
      side::Result res = side::RunProgram(t.argv, scratch.dir);
      double c = side::Figure(res.out, t.threaded ? "wall_run=([0-9.eE+-]+)s" : " run=([0-9.eE+-]+)s");
      if (res.ok && c > 0) t.cpu.push_back(c);
      std::smatch m;
      if (std::regex_search(res.out, m, std::regex("spikes=([0-9]+)"))) t.spikes = m[1];
    }
  }
  side::PrintLoad("after");
  const double k = side::Median(k_wall), k1 = side::Median(k_one);
  const std::string threads = std::to_string(side::DefaultStepThreads()) + " threads";
  std::printf("net3, %s s of model time, medians of %d rounds (s of the run):\n", tstop_s.c_str(), rounds);
  std::printf("  %-16s %8.3f s   %s spikes (%s, wall)\n", "korvale", k, k_spikes.c_str(), threads.c_str());
  std::printf("  %-16s %8.3f s   %s spikes (1 thread, wall)\n", "korvale", k1, k_one_spikes.c_str());
  // The cost of one cell's step: 4000 cells, dt 0.1 ms.
  const double cell_steps = 4000.0 * std::atof(tstop_s.c_str()) / 1e-4;
  if (cell_steps > 0)
    std::printf("  korvale: %.0f ns per cell-step (%s), %.0f ns (1 thread)\n", k / cell_steps * 1e9, threads.c_str(),
                k1 / cell_steps * 1e9);
  for (const Twin& t : twins) {
    if (t.cpu.empty()) continue;
    std::printf("  %-16s %8.3f s   %s spikes\n", t.what, side::Median(t.cpu), t.spikes.c_str());
  }
  if (!k_waits.empty())
    std::printf("  korvale, %s: %.1f%% of the threads' time in the shared passes spent waiting; the busiest thread "
                "did %.2fx the mean thread's work (1.00: even)\n",
                threads.c_str(), side::Median(k_waits), side::Median(k_balance));
  for (const Twin& t : twins) {
    if (t.cpu.empty()) continue;
    const std::string what = std::string("korvale / ") + t.what + ", " + (t.threaded ? threads : "1 thread");
    side::Report(what.c_str(), (t.threaded ? k : k1) / side::Median(t.cpu), t.goal);
  }
  if (nthreads > 1 && k > 0) {
    const double gain = k1 / k;
    std::printf("%-44s  %6.2fx   goal >= %.2fx (idle machine)   %s\n", ("korvale gain, 1 to " + threads).c_str(), gain,
                3.0, gain >= 3.0 ? "met" : "NOT met");
  }
  // Both sides' gains from their threads, side by side.
  for (const Twin& t : twins)
    if (t.threaded && !t.cpu.empty())
      for (const Twin& u : twins)
        if (!u.threaded && !u.cpu.empty() && std::string(u.what) == "NEURON")
          std::printf("  NEURON gain from its %s: %.2fx (its CPU seconds on one over its wall seconds on them)\n",
                      threads.c_str(), side::Median(u.cpu) / side::Median(t.cpu));
  return 0;
}
