// Runs the example of every help page with the real program, so that no
// page shows a user lines that do not work:
//
//   korvale_helpexamples KORVALE HELPDIR SIMRC FIXTURES RUNDIR
//
// A page's example is the block of indented lines after a line "Example:"
// (or "Example (needs a display):"), up to the first empty line or the end
// of the page (help/README states the form for the writers of pages). Each
// runs as a script of its own, in RUNDIR/TOPIC (emptied first, holding a
// copy of every file of FIXTURES, the demo folder, so that an example may
// read "branched_cell.p" as a user working there would), with
//   KORVALE -altsimrc SIMRC -nox -batch -notty example.k
// and standard input empty. It fails on a non-zero exit, a signal, a run
// of more than a minute, or any error, warning, usage or refusal line in its
// output; the failed pages are named, each with its output. An example that needs a
// display runs without -nox on a private Xvfb; where none can be started
// those pages are named as skipped, with the reason.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/xserver.h"
#include "tests/tools/child_io.h"

namespace fs = std::filesystem;

namespace {

struct Example {
  std::string topic;
  std::string script;
  bool display = false;
};

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

size_t Indent(const std::string& line) {
  size_t n = 0;
  while (n < line.size() && line[n] == ' ') ++n;
  return n;
}

// The examples of one page, de-indented by the indent of their first line.
std::vector<Example> ExamplesOf(const std::string& topic, const std::string& text) {
  std::vector<Example> found;
  std::istringstream in(text);
  std::string line;
  Example* open = nullptr;
  size_t indent = 0;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (open) {
      if (line.empty() || Indent(line) == 0) {
        open = nullptr;
      } else {
        if (open->script.empty()) indent = Indent(line);
        open->script += line.substr(std::min(indent, Indent(line))) + "\n";
        continue;
      }
    }
    if (line == "Example:" || line == "Example (needs a display):") {
      found.push_back({topic, "", line != "Example:"});
      open = &found.back();
    }
  }
  return found;
}

// Errors and warnings, a command's answer to words it cannot take (its
// usage line), the plain refusals some commands print without the error
// prefix (at the start of a line, where the program's own messages
// begin), and the sanitizers' reports.
bool IsComplaint(const std::string& line) {
  static const std::regex complaint(
      "^(\\*\\* Error|\\*{1,2} Warning|usage: |Error|ERROR|Warning|WARNING)|"
      ": (Too (few|many) (command )?arguments|Unknown command option|Ambiguous command option|"
      "Expecting a command option|[Ss]cript variable .* not found)|runtime error:|Sanitizer");
  static const std::regex refusal("^[^ \\t].*(not found|could not|cannot|can't|unable to|[Ii]nvalid|not known)");
  return std::regex_search(line, complaint) || std::regex_search(line, refusal);
}

// Runs one example; empty when it passed, else why not and its output.
std::string Run(const fs::path& korvale, const fs::path& simrc, const fs::path& fixtures, const fs::path& dir,
                const Example& ex, const std::string& display) {
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  for (const auto& f : fs::directory_iterator(fixtures, ec))
    if (f.is_regular_file()) fs::copy_file(f.path(), dir / f.path().filename(), ec);
  std::ofstream(dir / "example.k") << ex.script;
  const fs::path out = dir / "output.txt";
  pid_t pid = fork();
  if (pid < 0) return "cannot fork\n";
  if (pid == 0) {
    xtest::ChildInDirWithOutput(dir.c_str(), out.c_str());
    if (display.empty())
      unsetenv("DISPLAY");
    else
      setenv("DISPLAY", display.c_str(), 1);
    alarm(60);
    std::vector<std::string> words = {korvale.string(), "-altsimrc", simrc.string()};
    if (display.empty()) words.push_back("-nox");
    for (const char* w : {"-batch", "-notty", "example.k"}) words.push_back(w);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const std::string output = ReadText(out);
  std::ostringstream why;
  if (WIFSIGNALED(status))
    why << (WTERMSIG(status) == SIGALRM ? "ran longer than a minute" : "died of signal " + std::to_string(WTERMSIG(status)))
        << "\n";
  else if (WEXITSTATUS(status) != 0)
    why << "exit status " << WEXITSTATUS(status) << "\n";
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line))
    if (IsComplaint(line)) {
      why << "complains: " << line << "\n";
      break;
    }
  if (why.str().empty()) return "";
  return why.str() + "---- example ----\n" + ex.script + "---- output ----\n" + output + "----------------\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: korvale_helpexamples KORVALE HELPDIR SIMRC FIXTURES RUNDIR\n";
    return 2;
  }
  const fs::path korvale = fs::absolute(argv[1]), helpdir = argv[2], simrc = fs::absolute(argv[3]),
                 fixtures = argv[4], rundir = fs::absolute(argv[5]);
  std::vector<fs::path> pages;
  for (const auto& e : fs::directory_iterator(helpdir))
    if (e.path().extension() == ".txt") pages.push_back(e.path());
  std::sort(pages.begin(), pages.end());
  std::vector<Example> examples;
  size_t without = 0;
  for (const fs::path& p : pages) {
    std::vector<Example> mine = ExamplesOf(p.stem().string(), ReadText(p));
    if (mine.empty()) ++without;
    examples.insert(examples.end(), mine.begin(), mine.end());
  }

  xtest::XServer xserver;
  bool have_display = false;
  for (const Example& ex : examples)
    if (ex.display) {
      have_display = xserver.Start("1024x768x24");
      break;
    }
  std::vector<std::string> failed, skipped;
  std::map<std::string, int> seen;
  size_t ran = 0;
  for (const Example& ex : examples) {
    if (ex.display && !have_display) {
      skipped.push_back(ex.topic);
      continue;
    }
    // A page's second example runs in TOPIC.2, and so on.
    const int n = ++seen[ex.topic];
    const std::string name = n == 1 ? ex.topic : ex.topic + "." + std::to_string(n);
    std::string why = Run(korvale, simrc, fixtures, rundir / name, ex, ex.display ? xserver.display() : "");
    ++ran;
    if (why.empty()) continue;
    failed.push_back(name);
    std::cout << "==== the example of the page " << name << ": " << why;
  }
  std::cout << ran << " examples run from " << pages.size() << " pages (" << without << " pages without one)\n";
  if (!skipped.empty()) {
    std::cout << "skipped, as no virtual X server (Xvfb) could be started for the examples that need a display:";
    for (const auto& s : skipped) std::cout << " " << s;
    std::cout << "\n";
  }
  if (failed.empty()) return 0;
  std::cout << failed.size() << " failed:";
  for (const auto& f : failed) std::cout << " " << f;
  std::cout << "\n";
  return 1;
}
