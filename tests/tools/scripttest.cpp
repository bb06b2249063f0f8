// Runs one script test: the real korvale binary on NAME.k in batch mode, its
// standard output and standard error (merged, in order) compared with
// NAME.expected.
//
//   korvale_scripttest KORVALE SCRIPT RUNDIR
//
// Beside NAME.k, optional files:
//   NAME.args    the program's words instead of "-nosimrc -batch -notty SCRIPT";
//                the word SCRIPT stands for the script's absolute path,
//                SCRIPTNAME for its file name, SRCDIR for its directory
//                (also as the start of a path, SRCDIR/...).
//                Without it, default.args in the script's directory, when
//                there is one, gives the words of every script there.
//   NAME.stdin   fed to standard input (else /dev/null)
//   NAME.status  the exit status expected (else 0)
// The run happens in RUNDIR, emptied first, with TESTDIR set to the script's
// directory and KORVALE to the binary.
// With KORVALE_SCRIPTTEST_THREADS=N in the environment the script runs twice,
// in RUNDIR/one with KORVALE_THREADS=1 and in RUNDIR/many with
// KORVALE_THREADS=N: the two outputs (paths and the cpu seconds of `step`
// put aside), exit statuses and the files each run left must be the same
// byte for byte, and the run on N threads is then compared as above. The first lines of NAME.expected may be directives:
//   #!tolerance REL [ABS]  numbers compare within REL relative or ABS absolute
//                          difference; without it they compare as text
//   #!sort                 lines compare as sorted sets
//   #!lines REGEX          only the output lines that REGEX matches (in part)
//                          compare; an example model prints its key numbers
//                          among the lines meant for its reader
//   #!startup              keep the start-up announcements (see below)
//   #!varies FILE ...      files the script writes whose bytes differ from run
//                          to run (addresses, processor times): left out when
//                          one thread is compared with several
//   #!xserver [SCREEN]     run the program on a private virtual X server
//                          (Xvfb, -screen 0 SCREEN, default 1024x768x24);
//                          otherwise the program runs with DISPLAY unset
// Trailing blanks of a line and trailing empty lines do not count.
// A file the run creates or rewrites in the script's directory fails the
// test: a script that writes must write in RUNDIR, not in the source tree.
// Paths that differ between machines are replaced in the output before the
// comparison: the script's directory by $SRCDIR, the run directory by $RUNDIR
// and the binary by $KORVALE. Unless #!startup is given, the announcements the
// program makes as it starts ("Starting Korvale", "Executable:", "Startup
// script:", "Simulation Script:", and the kinetics and netCDF libraries'
// licence notices, each with the empty line after it, and the interface
// library's banner with the empty lines around it and its report of a
// missing display) are dropped from the output.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <signal.h>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <map>
#include <vector>

#include "tests/tools/xserver.h"

namespace fs = std::filesystem;

static bool read_file(const fs::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

static std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  std::istringstream in(text);
  while (std::getline(in, cur)) {
    while (!cur.empty() && (cur.back() == ' ' || cur.back() == '\t' || cur.back() == '\r')) cur.pop_back();
    lines.push_back(cur);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

static std::vector<std::string> split_words(const std::string& text) {
  std::vector<std::string> w;
  std::istringstream in(text);
  std::string s;
  while (in >> s) w.push_back(s);
  return w;
}

struct Tolerance {
  bool on = false;
  double rel = 0, abs = 0;
};

// A line cut into text pieces and numbers; numbers are compared within the
// tolerance, text exactly.
static const std::regex number_re(R"([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?|[-+]?(?:nan|inf)\b)");

static bool lines_match(const std::string& exp, const std::string& act, const Tolerance& tol) {
  if (exp == act) return true;
  if (!tol.on) return false;
  auto eb = std::sregex_iterator(exp.begin(), exp.end(), number_re);
  auto ab = std::sregex_iterator(act.begin(), act.end(), number_re);
  std::sregex_iterator end;
  size_t epos = 0, apos = 0;
  for (; eb != end && ab != end; ++eb, ++ab) {
    if (exp.substr(epos, eb->position() - epos) != act.substr(apos, ab->position() - apos)) return false;
    double e = std::strtod(eb->str().c_str(), nullptr);
    double a = std::strtod(ab->str().c_str(), nullptr);
    if (std::isnan(e) || std::isnan(a)) {
      if (!(std::isnan(e) && std::isnan(a))) return false;
    } else if (e != a) {
      double diff = std::fabs(e - a);
      if (!(diff <= tol.abs || diff <= tol.rel * std::max(std::fabs(e), std::fabs(a)))) return false;
    }
    epos = eb->position() + eb->length();
    apos = ab->position() + ab->length();
  }
  if ((eb == end) != (ab == end)) return false;
  return exp.substr(epos) == act.substr(apos);
}

static void replace_all(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
    text.replace(pos, from.size(), to);
}

static const char* const kZantoBanner =
    "--------------------------- Starting ZANTO 2.0 ---------------------------";
static const char* const kNoDisplay = "Zanto: Couldn't open display.  Check DISPLAY envariable";

// The plain files directly in dir with their last change.
static std::map<std::string, fs::file_time_type> source_files(const fs::path& dir) {
  std::map<std::string, fs::file_time_type> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file(ec)) files[entry.path().filename().string()] = entry.last_write_time(ec);
  return files;
}

static bool is_announcement(const std::string& line) {
  for (const char* p : {"Starting Korvale", "Executable:", "Startup script:", "Simulation Script:"})
    if (line.rfind(p, 0) == 0) return true;
  return false;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: korvale_scripttest KORVALE SCRIPT RUNDIR\n";
    return 2;
  }
  fs::path korvale = fs::absolute(argv[1]);
  fs::path script = fs::absolute(argv[2]);
  fs::path rundir = fs::absolute(argv[3]);
  fs::path srcdir = script.parent_path();
  std::string base = script.stem().string();

  std::error_code ec;
  fs::remove_all(rundir, ec);
  fs::create_directories(rundir);

  std::vector<std::string> words = {"-nosimrc", "-batch", "-notty", "SCRIPT"};
  std::string text;
  if (read_file(srcdir / (base + ".args"), text) || read_file(srcdir / "default.args", text))
    words = split_words(text);
  for (auto& w : words) {
    if (w == "SCRIPT") w = script.string();
    else if (w == "SCRIPTNAME") w = script.filename().string();
    else if (w == "SRCDIR") w = srcdir.string();
    else if (w.rfind("SRCDIR/", 0) == 0) w = srcdir.string() + w.substr(6);
  }
  int want_status = 0;
  if (read_file(srcdir / (base + ".status"), text)) want_status = std::atoi(text.c_str());
  fs::path stdin_file = srcdir / (base + ".stdin");
  if (!fs::exists(stdin_file)) stdin_file = "/dev/null";

  std::string expected_text;
  if (!read_file(srcdir / (base + ".expected"), expected_text)) {
    std::cerr << "no expected file for " << script << "\n";
    return 2;
  }
  Tolerance tol;
  bool sorted = false;
  bool keep_startup = false;
  std::string line_filter;  // empty: every line
  std::string xscreen;  // empty: no X server
  std::vector<std::string> varies;  // files left out of the comparison between thread counts
  std::vector<std::string> expected;
  for (auto& l : split_lines(expected_text)) {
    if (expected.empty() && l.rfind("#!tolerance", 0) == 0) {
      auto w = split_words(l);
      tol.on = true;
      tol.rel = w.size() > 1 ? std::atof(w[1].c_str()) : 0;
      tol.abs = w.size() > 2 ? std::atof(w[2].c_str()) : 0;
      continue;
    }
    if (expected.empty() && l == "#!sort") {
      sorted = true;
      continue;
    }
    if (expected.empty() && l.rfind("#!lines ", 0) == 0) {
      line_filter = l.substr(8);
      continue;
    }
    if (expected.empty() && l == "#!startup") {
      keep_startup = true;
      continue;
    }
    if (expected.empty() && l.rfind("#!varies ", 0) == 0) {
      auto w = split_words(l);
      varies.insert(varies.end(), w.begin() + 1, w.end());
      continue;
    }
    if (expected.empty() && l.rfind("#!xserver", 0) == 0) {
      auto w = split_words(l);
      xscreen = w.size() > 1 ? w[1] : "1024x768x24";
      continue;
    }
    expected.push_back(l);
  }

  xtest::XServer xserver;
  if (!xscreen.empty() && !xserver.Start(xscreen)) {
    std::cerr << "could not start Xvfb for " << script << "\n";
    return 2;
  }

  const auto before = source_files(srcdir);
  // Runs the program in dir with KORVALE_THREADS set to threads (unset:
  // null), its merged output into outfile; the wait status, -1 on failure.
  auto run_in = [&](const fs::path& dir, const fs::path& outfile, const char* threads) -> int {
    pid_t pid = fork();
    if (pid < 0) {
      perror("fork");
      return -1;
    }
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      FILE* in = std::fopen(stdin_file.c_str(), "r");
      FILE* out = std::fopen(outfile.c_str(), "w");
      if (!in || !out) _exit(127);
      dup2(fileno(in), 0);
      dup2(fileno(out), 1);
      dup2(fileno(out), 2);
      setenv("TESTDIR", srcdir.c_str(), 1);
      // A script that must watch a whole session of its own runs the binary
      // again under this name.
      setenv("KORVALE", korvale.c_str(), 1);
      if (threads) setenv("KORVALE_THREADS", threads, 1);
      // The outcome must not depend on the display of whoever runs the tests.
      if (xscreen.empty())
        unsetenv("DISPLAY");
      else
        setenv("DISPLAY", xserver.display().c_str(), 1);
      std::vector<char*> args;
      std::string prog = korvale.string();
      args.push_back(prog.data());
      for (auto& w : words) args.push_back(w.data());
      args.push_back(nullptr);
      execv(prog.c_str(), args.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  };

  fs::path outfile = rundir / "output.txt";
  int status = 0;
  const char* compare_threads = std::getenv("KORVALE_SCRIPTTEST_THREADS");
  if (compare_threads && *compare_threads) {
    // The same script on one thread and on several.
    const fs::path one = rundir / "one", many = rundir / "many";
    fs::create_directories(one);
    fs::create_directories(many);
    const int one_status = run_in(one, rundir / "one.txt", "1");
    status = run_in(many, rundir / "many.txt", compare_threads);
    std::string one_text, many_text;
    read_file(rundir / "one.txt", one_text);
    read_file(rundir / "many.txt", many_text);
    // What differs from run to run whatever the threads: the run's folder,
    // the processor time of a run and the date and time of day.
    auto plain = [&](std::string text, const fs::path& dir) {
      replace_all(text, dir.string(), "$RUNDIR");
      static const std::regex cpu(R"(steps in [0-9.]+ cpu seconds)");
      static const std::regex date(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4})");
      return std::regex_replace(std::regex_replace(text, cpu, "steps in $$CPU cpu seconds"), date, "$$DATE");
    };
    std::string why;
    if (one_status != status) why = "exit statuses differ: " + std::to_string(one_status) + " on one thread, " +
                                    std::to_string(status) + " on " + compare_threads + "\n";
    else if (plain(one_text, one) != plain(many_text, many))
      why = "the output differs between one thread and " + std::string(compare_threads) + "\n";
    for (auto it = fs::recursive_directory_iterator(one); why.empty() && it != fs::recursive_directory_iterator();
         ++it) {
      if (!it->is_regular_file()) continue;
      const fs::path rel = fs::relative(it->path(), one);
      if (std::find(varies.begin(), varies.end(), rel.string()) != varies.end()) continue;
      std::string a, b;
      read_file(it->path(), a);
      if (!read_file(many / rel, b) || plain(a, one) != plain(b, many))
        why = "the file " + rel.string() + " differs between the runs\n";
    }
    for (auto it = fs::recursive_directory_iterator(many); why.empty() && it != fs::recursive_directory_iterator();
         ++it)
      if (it->is_regular_file() && !fs::exists(one / fs::relative(it->path(), many)))
        why = "the file " + fs::relative(it->path(), many).string() + " is written on several threads only\n";
    if (!why.empty()) {
      std::cout << why << "---- one thread ----\n"
                << one_text << "---- " << compare_threads << " threads ----\n"
                << many_text << "--------------------\n";
      return 1;
    }
    outfile = rundir / "many.txt";
    rundir = many;
  } else {
    status = run_in(rundir, outfile, nullptr);
  }
  std::string actual_text;
  read_file(outfile, actual_text);
  replace_all(actual_text, korvale.string(), "$KORVALE");
  replace_all(actual_text, rundir.string(), "$RUNDIR");
  replace_all(actual_text, srcdir.string(), "$SRCDIR");
  std::vector<std::string> actual;
  bool after_notice = false;
  for (auto& l : split_lines(actual_text)) {
    bool banner = l == kZantoBanner;
    bool notice =
        l.rfind("kinetics library: ", 0) == 0 || l.rfind("netCDF library version 3.4: ", 0) == 0 || banner;
    // The banner's own empty line before it.
    if (banner && !keep_startup && !actual.empty() && actual.back().empty()) actual.pop_back();
    bool skip =
        !keep_startup && (is_announcement(l) || l == kNoDisplay || notice || (after_notice && l.empty()));
    after_notice = notice;
    if (skip) continue;
    actual.push_back(l);
  }
  if (!line_filter.empty()) {
    std::regex keep(line_filter);
    std::vector<std::string> kept;
    for (auto& l : actual)
      if (std::regex_search(l, keep)) kept.push_back(l);
    actual.swap(kept);
  }

  bool ok = true;
  std::ostringstream why;
  if (WIFSIGNALED(status)) {
    ok = false;
    why << "korvale died of signal " << WTERMSIG(status) << "\n";
  } else if (WEXITSTATUS(status) != want_status) {
    ok = false;
    why << "exit status " << WEXITSTATUS(status) << ", expected " << want_status << "\n";
  }
  for (const auto& [name, when] : source_files(srcdir)) {
    auto old = before.find(name);
    if (old != before.end() && old->second == when) continue;
    ok = false;
    why << "the run wrote " << name << " in the source tree (" << srcdir.string()
        << "): a test writes only in its run directory\n";
  }
  if (sorted) {
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
  }
  size_t n = std::max(expected.size(), actual.size());
  for (size_t i = 0; i < n; ++i) {
    const std::string* e = i < expected.size() ? &expected[i] : nullptr;
    const std::string* a = i < actual.size() ? &actual[i] : nullptr;
    if (e && a && lines_match(*e, *a, tol)) continue;
    ok = false;
    why << "first difference at line " << i + 1 << ":\n"
        << "  expected: " << (e ? "\"" + *e + "\"" : std::string("<end of output>")) << "\n"
        << "  actual:   " << (a ? "\"" + *a + "\"" : std::string("<end of output>")) << "\n";
    break;
  }
  if (!ok) {
    std::cout << why.str() << "---- full output ----\n" << actual_text << "---------------------\n";
    return 1;
  }
  return 0;
}
