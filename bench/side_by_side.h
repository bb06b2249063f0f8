// Side-by-side runs of whole programs: korvale on a model of the peers'
// folder and its twin in another program, run in turn (A B A B ...) so that
// both see the same machine, each run's own figure read from its output,
// medians compared. A twin whose program is not installed is skipped.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace side {

namespace fs = std::filesystem;

// The program under test sits next to the benchmarks' folder of the build.
inline std::string Korvale() { return (fs::canonical("/proc/self/exe").parent_path().parent_path() / "korvale").string(); }

inline std::string SourceDir() { return KORVALE_SOURCE_DIR; }

// The models and their twins: KORVALE_PEERS when set, else the shared folder
// beside the project's worktrees.
inline std::string PeersDir() {
  const char* env = std::getenv("KORVALE_PEERS");
  return env && *env ? env : SourceDir() + "/../shared/peers";
}

inline std::vector<std::string> KorvaleArgs(std::vector<std::string> words) {
  std::vector<std::string> a = {Korvale(), "-altsimrc", SourceDir() + "/startup/.simrc", "-batch", "-notty"};
  a.insert(a.end(), words.begin(), words.end());
  return a;
}

inline bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Whether the system's python3 imports the module (a twin's simulator).
inline bool PythonHas(const std::string& module) {
  return Installed("/usr/bin/python3") &&
         std::system(("/usr/bin/python3 -c 'import " + module + "' >/dev/null 2>&1").c_str()) == 0;
}

struct Result {
  bool ok = false;
  double wall = 0;  // s, the whole process
  double cpu = 0;   // s, user and system time of the whole process
  long peak_kb = 0; // the process's peak resident memory (KB)
  std::string out;  // standard output and error
};

// In a child process: runs argv in dir with extra environment words
// NAME=VALUE (a word NAME= with nothing after it unsets NAME).
[[noreturn]] inline void ExecInChild(const std::vector<std::string>& argv, const std::string& dir,
                                     const std::vector<std::string>& env) {
  if (chdir(dir.c_str()) != 0) _exit(126);
  for (const std::string& e : env) {
    size_t eq = e.find('=');
    if (eq + 1 == e.size())
      unsetenv(e.substr(0, eq).c_str());
    else
      setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
  }
  std::vector<char*> words;
  for (const std::string& w : argv) words.push_back(const_cast<char*>(w.c_str()));
  words.push_back(nullptr);
  execvp(words[0], words.data());
  _exit(127);
}

// Runs argv in dir with extra environment words NAME=VALUE (a word NAME=
// with nothing after it unsets NAME).
inline Result RunProgram(const std::vector<std::string>& argv, const std::string& dir,
                         const std::vector<std::string>& env = {}) {
  Result r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    ExecInChild(argv, dir, env);
  }
  close(fds[1]);
  char buffer[8192];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) r.out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  r.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  r.peak_kb = usage.ru_maxrss;
  r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.ok = pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

// The first number after the pattern's match (its first group when it has
// one), or a negative value when the output does not hold it.
inline double Figure(const std::string& out, const std::string& pattern) {
  std::smatch m;
  if (!std::regex_search(out, m, std::regex(pattern))) return -1;
  return std::atof(m[m.size() > 1 ? 1 : 0].str().c_str());
}

// What korvale prints at the end of a run: the CPU seconds of the steps.
inline const char* kStepSeconds = "completed [0-9]+ steps in ([0-9.eE+-]+) cpu seconds";

inline double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

inline std::string Load() {
  std::ifstream f("/proc/loadavg");
  std::string a, b, c;
  f >> a >> b >> c;
  return a + " " + b + " " + c;
}

inline void PrintLoad(const char* when) {
  std::printf("machine load (1, 5, 15 min) %s: %s on %ld processors\n", when, Load().c_str(),
              sysconf(_SC_NPROCESSORS_ONLN));
}

// One line of a ratio against its goal.
inline void Report(const char* what, double ratio, double goal) {
  if (ratio < 0) {
    std::printf("%-44s  no figure\n", what);
    return;
  }
  std::printf("%-44s  %6.2fx   goal <= %.2fx   %s\n", what, ratio, goal, ratio <= goal ? "met" : "NOT met");
}

// The wall seconds of a korvale run's steps: the clock time of its `step`
// commands as KORVALE_THREAD_FIGURES prints it, with the extra
// environment words `env`; -1 when the run fails. The program prints the
// processor seconds of its steps, which on several step threads add up the
// threads' times, so that figure would not show what the threads gain; and
// the run's whole time holds the model's build and the program's end, which
// move from run to run by more than a short run's steps take.
inline const char* kStepClockSeconds = "steps: ([0-9.eE+-]+) s by the clock";
inline double StepWallSeconds(const std::vector<std::string>& words, const std::string& dir,
                              std::vector<std::string> env, std::string* out = nullptr) {
  env.push_back("KORVALE_THREAD_FIGURES=1");
  Result full = RunProgram(KorvaleArgs(words), dir, env);
  if (out) *out = full.out;
  if (!full.ok) return -1;
  return Figure(full.out, kStepClockSeconds);
}

// The step threads korvale takes by default, as its start-up works them out.
inline int DefaultStepThreads() {
  if (const char* env = std::getenv("KORVALE_THREADS"); env && std::atoi(env) >= 1) return std::atoi(env);
  const long n = sysconf(_SC_NPROCESSORS_ONLN) - 1;
  return n < 1 ? 1 : n < 4 ? static_cast<int>(n) : 4;
}

// A scratch folder for the runs' output files, removed at the end.
struct Scratch {
  fs::path dir;
  Scratch() {
    char name[] = "/tmp/korvale_bench_XXXXXX";
    if (mkdtemp(name)) dir = name;
  }
  ~Scratch() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
};

}  // namespace side
