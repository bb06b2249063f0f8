// Shared set-up of the benchmarks that time the real program on a script
// they write: the korvale binary of this build, the shipped start-up file,
// and the CPU seconds of a run, user and system (the median of a few,
// start-up subtracted by the caller with a run of a script that only
// starts). CPU time rather than wall clock, so that a busy machine does not
// count.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sbench {

// The benchmarks live in bench/ of the build tree, the program at its top.
inline std::filesystem::path Korvale() {
  return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "korvale";
}

inline std::string ShippedStartup() { return std::string(KORVALE_SOURCE_DIR) + "/startup/.simrc"; }

struct Run {
  double seconds = -1.0;  // CPU, user and system, start-up included
  std::string out;        // standard output and standard error
  bool ok = false;        // the program ended with status 0
};

// Runs the program in batch mode on `text`, written to `name` in the
// working directory, with the shipped start-up file.
inline Run RunScript(const std::string& name, const std::string& text) {
  std::ofstream(name) << text;
  const std::string out = name + ".out";
  const std::string prog = Korvale().string();
  const std::string startup = ShippedStartup();
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || o < 0) _exit(127);
    dup2(in, 0);
    dup2(o, 1);
    dup2(o, 2);
    unsetenv("DISPLAY");
    execl(prog.c_str(), prog.c_str(), "-altsimrc", startup.c_str(), "-batch", "-notty", "-silent", "2", name.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  Run r;
  r.seconds = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
              1e-6 * static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec);
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::ifstream f(out);
  std::stringstream ss;
  ss << f.rdbuf();
  r.out = ss.str();
  std::remove(out.c_str());
  std::remove(name.c_str());
  return r;
}

// The median CPU seconds of `runs` runs; -1 when a run failed or its
// output lacks `expect` (the script's own check of what it built).
inline double MedianSeconds(int runs, const std::string& name, const std::string& text, const std::string& expect) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    Run r = RunScript(name, text);
    if (!r.ok || r.out.find(expect) == std::string::npos) {
      std::printf("%s: run failed or printed no '%s':\n%s\n", name.c_str(), expect.c_str(), r.out.c_str());
      return -1.0;
    }
    t.push_back(r.seconds);
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

}  // namespace sbench
