// Step threads on a busy machine: several runs of the 4000-cell network of
// net3.k at once, as a parameter sweep runs them, take the wall time of the
// whole batch with the default threads, with one thread each
// (KORVALE_THREADS=1) and with the default count fixed (KORVALE_THREADS set
// to it, the threads a run took before the default looked at the machine),
// in turn, several rounds. Goal: the default within 5% of one thread each
// (ratio <= 1.05). Beside it, a lone run's gain from its default threads
// over one thread (wall time of the whole run, model building included).
// KORVALE_BUSY_RUNS sets the runs at once (default 8), KORVALE_BUSY_TSTOP
// the model time (default 0.3 s), KORVALE_BUSY_ROUNDS the rounds (default 3).
#include "bench/side_by_side.h"

namespace {

int EnvInt(const char* name, int fallback) {
  const char* env = std::getenv(name);
  return env && std::atoi(env) > 0 ? std::atoi(env) : fallback;
}

// Starts argv in dir with the environment words, its output thrown away.
pid_t Start(const std::vector<std::string>& argv, const std::string& dir, const std::vector<std::string>& env) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, 1);
    dup2(null, 2);
  }
  side::ExecInChild(argv, dir, env);
}

// The wall seconds of n runs started together, each in a folder of its
// own; negative when one fails.
double Batch(int n, const std::vector<std::string>& argv, const side::fs::path& scratch,
             const std::vector<std::string>& env) {
  std::vector<pid_t> pids;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) {
    const side::fs::path dir = scratch / ("run" + std::to_string(i));
    side::fs::create_directories(dir);
    pids.push_back(Start(argv, dir.string(), env));
  }
  bool ok = true;
  for (pid_t pid : pids) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return ok ? wall : -1;
}

void Uptime(const char* when) {
  std::printf("uptime %s: ", when);
  std::fflush(stdout);
  if (std::system("uptime") != 0) std::printf("\n");
}

}  // namespace

int main() {
  const std::string model = side::PeersDir() + "/net3.k";
  if (!side::fs::exists(model)) {
    std::printf("busy machine: %s not found, skipped\n", model.c_str());
    return 0;
  }
  const int runs = EnvInt("KORVALE_BUSY_RUNS", 8);
  const int rounds = EnvInt("KORVALE_BUSY_ROUNDS", 3);
  const char* tstop_env = std::getenv("KORVALE_BUSY_TSTOP");
  const std::string tstop = tstop_env && *tstop_env ? tstop_env : "0.3";
  const std::vector<std::string> argv = side::KorvaleArgs({model, tstop});
  const std::string fixed = "KORVALE_THREADS=" + std::to_string(side::DefaultStepThreads());
  struct Setting {
    const char* what;
    std::vector<std::string> env;
    std::vector<double> batch, lone;
  } settings[] = {
      {"default threads", {"KORVALE_THREADS="}, {}, {}},
      {"one thread each", {"KORVALE_THREADS=1"}, {}, {}},
      {"default count fixed", {fixed}, {}, {}},
  };
  side::Scratch scratch;
  Uptime("before");
  for (int r = 0; r < rounds; ++r) {
    for (Setting& s : settings) {
      const double b = Batch(runs, argv, scratch.dir, s.env);
      const double l = Batch(1, argv, scratch.dir, s.env);
      if (b < 0 || l < 0) {
        std::printf("busy machine: a korvale run of %s failed\n", model.c_str());
        return 1;
      }
      s.batch.push_back(b);
      s.lone.push_back(l);
    }
  }
  Uptime("after");
  std::printf("net3, %s s of model time, %d runs at once on %ld processors, medians of %d rounds (s of wall time):\n",
              tstop.c_str(), runs, sysconf(_SC_NPROCESSORS_ONLN), rounds);
  for (const Setting& s : settings)
    std::printf("  %-22s %8.2f s for the %d runs   %8.2f s alone\n", s.what, side::Median(s.batch), runs,
                side::Median(s.lone));
  const double one = side::Median(settings[1].batch);
  side::Report("busy: default / one thread each", side::Median(settings[0].batch) / one, 1.05);
  side::Report("busy: default count fixed / one thread each", side::Median(settings[2].batch) / one, 1.05);
  std::printf("  lone run: default threads %.2fx as fast as one thread (%d threads at most)\n",
              side::Median(settings[1].lone) / side::Median(settings[0].lone), side::DefaultStepThreads());
  return 0;
}
