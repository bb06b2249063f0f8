// The life of an element of every object type the program registers, run
// by the real program (under the sanitizers in their build): create it with
// the messages its type takes, reset, step, copy it, delete the copy, copy
// it onto an existing element past the warning limit (at top level, from a
// PROCESS action during a run and from a DELETE action), copy a tree that
// holds it, move it, save and restore it, dump and undump it, delete it,
// stepping in between, and last try to copy and move it from a DELETE
// action while deleteall -force runs (lifecycle_steps.k). The original's fields
// must not change through copying, moving or saving, and no run may report
// a memory fault or end abnormally. The types come from the registry, so a
// new type is covered as soon as it is registered.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "tests/unit/widgets/xserver.h"
#include "tests/unit/library_loaded.h"

namespace fs = std::filesystem;

namespace {

// What a type needs to be created standing alone and to work: the words
// after the path of its create command, and commands run after it, with
// $E standing for the element's path.
struct Setup {
  const char* options;
  std::vector<std::string> commands;
};
const std::map<std::string, Setup> kSetups = {
    {"diskio", {"-filename lc.fmt -accessmode w", {}}},
    {"synchan", {"", {"setfield $E tau1 1e-3 tau2 2e-3 gmax 1e-9"}}},
    {"synchan2", {"", {"setfield $E tau1 1e-3 tau2 2e-3 gmax 1e-9"}}},
    {"hebbsynchan", {"", {"setfield $E tau1 1e-3 tau2 2e-3 gmax 1e-9"}}},
    {"facsynchan", {"", {"setfield $E tau1 1e-3 tau2 2e-3 gmax 1e-9"}}},
    {"asc_file", {"", {"setfield $E filename lc_out.txt append 1 leave_open 1"}}},
    {"par_asc_file", {"", {"setfield $E filename lc_out.txt append 1 leave_open 1"}}},
    {"res_asc_file", {"", {"setfield $E filename lc_out.txt append 1 leave_open 1"}}},
    {"disk_out", {"", {"setfield $E filename lc_out.bin append 1 leave_open 1"}}},
    {"par_disk_out", {"", {"setfield $E filename lc_out.bin append 1 leave_open 1"}}},
    {"spikehistory", {"", {"setfield $E filename lc_spikes.txt leave_open 1"}}},
    {"event_tofile", {"", {"setfield $E fname lc_events.txt"}}},
    {"table", {"", {"call $E TABCREATE 10 0 1"}}},
    {"tabchannel", {"", {"call $E TABCREATE X 10 -0.1 0.05", "setfield $E Xpower 1 Gbar 1e-9"}}},
    {"tabgate", {"", {"call $E TABCREATE alpha 10 -0.1 0.05", "call $E TABCREATE beta 10 -0.1 0.05"}}},
    {"text", {"", {"setfield $E str \"some text\""}}},
    {"variable", {"-datatype float64", {"setfield $E value 2.5"}}},
    {"metadata", {"-datatype float32", {"setfield $E value 1.5"}}},
    // A solver set up over the compartment, in the chanmode where it keeps
    // the elements' own fields.
    {"hsolve", {"", {"setfield $E path /lc/soma chanmode 0", "call $E SETUP"}}},
};

// Known faults owned by other work, so that the rest of the lifecycle runs:
// type -> the steps left out until they are mended. Keep it small.
const std::map<std::string, std::set<std::string>> kExpectedFailures = {};

const char* const kSteps[] = {"copy", "overwrite", "copytree", "move", "saverestore", "dump"};

// The script's first lines for one type: its name, how it is created, the
// incoming messages it takes (one of each type, its slots read from the
// source's x, y and z) and the steps it skips.
std::string Prologue(object_type* o) {
  std::ostringstream s;
  std::string name = o->name;
  s << "maxerrors 100000\n";
  s << "str T = \"" << name << "\"\n";
  // Where the element is; the steps move it into a form or a draw when it
  // cannot stand beside the compartment.
  s << "str P = \"/lc/soma\"\nstr E = \"/lc/soma/obj\"\n";
  auto setup = kSetups.find(name);
  s << "function make_element(path)\n  create " << name << " {path}";
  if (setup != kSetups.end() && setup->second.options[0]) s << ' ' << setup->second.options;
  s << '\n';
  if (setup != kSetups.end()) {
    for (std::string line : setup->second.commands) {
      for (size_t at; (at = line.find("$E")) != std::string::npos;) line.replace(at, 2, "{path}");
      s << "  " << line << '\n';
    }
  }
  s << "end\n";
  // Messages of every type the element takes, and from the element one of
  // each type the compartment takes and a spike to a synaptic channel, all
  // their slots reading x, y and z of the sending element.
  auto messages = [&s](object_type* to, const char* src, const char* dst) {
    static const char* const coords[] = {"x", "y", "z"};
    for (MsgList* m = to ? to->valid_msgs : nullptr; m; m = m->next) {
      if (!m->name) continue;
      s << "  addmsg " << src << ' ' << dst << ' ' << m->name;
      for (int i = 0; i < m->nslots; ++i) s << ' ' << coords[i % 3];
      s << '\n';
    }
  };
  s << "function connect_inputs\n";
  messages(o, "/lc/src", "{E}");
  messages(GetObject("compartment"), "{E}", "/lc/soma");
  s << "  create synchan /lc/syn\n  setfield /lc/syn tau1 1e-3 tau2 2e-3 gmax 1e-9\n";
  s << "  addmsg {E} /lc/syn SPIKE\n";
  s << "end\n";
  auto skip = kExpectedFailures.find(name);
  for (const char* step : kSteps) {
    bool skipped = skip != kExpectedFailures.end() && skip->second.count(step);
    s << "int skip_" << step << " = " << (skipped ? 1 : 0) << '\n';
  }
  return s.str();
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct TypeRun {
  std::string type;
  fs::path dir;
  pid_t pid = -1;
  int status = 0;
  bool timed_out = false;
  std::chrono::steady_clock::time_point started;
};


pid_t Start(const std::string& binary, const fs::path& dir, const std::string& display) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(dir.c_str()) != 0) _exit(126);
  int out = open("output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int in = open("/dev/null", O_RDONLY);
  if (out < 0 || in < 0) _exit(126);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  if (display.empty())
    unsetenv("DISPLAY");
  else
    setenv("DISPLAY", display.c_str(), 1);
  execl(binary.c_str(), binary.c_str(), "-nosimrc", "-batch", "-notty", "lc.k", static_cast<char*>(nullptr));
  _exit(127);
}

// Why a run failed, or empty when it passed.
std::string Verdict(const TypeRun& r) {
  std::string out = ReadAll(r.dir / "output.txt");
  std::ostringstream why;
  if (r.timed_out) why << "did not finish within the time limit; ";
  if (WIFSIGNALED(r.status)) why << "ended by signal " << WTERMSIG(r.status) << "; ";
  // The exit status tells only whether the script reported errors, which
  // refusals do; the sanitizers' reports are looked for in the output.
  for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
    if (out.find(mark) != std::string::npos) why << "reports \"" << mark << "\"; ";
  if (out.find("LIFECYCLE-DONE") == std::string::npos) why << "did not reach its end; ";
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("LIFECYCLE-FAIL", 0) == 0 || line.rfind("  before:", 0) == 0 || line.rfind("  after:", 0) == 0)
      why << "\n  " << line;
  std::string text = why.str();
  if (!text.empty()) text += "\n  (output in " + (r.dir / "output.txt").string() + ")";
  return text;
}

}  // namespace

TEST(Lifecycle, EveryRegisteredType) {
  EnsureLibrariesLoaded();
  const char* source = std::getenv("KORVALE_SOURCE");
  ASSERT_NE(source, nullptr) << "KORVALE_SOURCE is not set";
  std::string steps = ReadAll(fs::path(source) / "tests/unit/lifecycle/lifecycle_steps.k");
  ASSERT_FALSE(steps.empty());
  const std::string binary = KORVALE_BINARY;
  const char* only = std::getenv("LIFECYCLE_TYPE");  // one type, when looking into a failure

  fs::path base = fs::current_path() / "lifecycle_runs";
  fs::remove_all(base);
  std::vector<TypeRun> pending;
  for (int i = 0; i < ObjectCount(); ++i) {
    object_type* o = ObjectAt(i);
    if (!o || !o->name) continue;
    if (only && std::string(only) != o->name) continue;
    TypeRun r;
    r.type = o->name;
    r.dir = base / r.type;
    fs::create_directories(r.dir);
    std::ofstream(r.dir / "lc.k") << Prologue(o) << steps;
    pending.push_back(r);
  }
  ASSERT_FALSE(pending.empty());

  // A private virtual X server, so that widgets and gadgets are made for
  // real. Without one the graphical types are refused at creation and only
  // that is checked.
  xtest::XServer xserver;
  if (xtest::HaveXvfb()) xserver.Start("1024x768x24");
  // A few at a time: each is a whole program.
  const size_t parallel = 4;
  const auto limit = std::chrono::seconds(120);
  std::vector<TypeRun> running, done;
  size_t next = 0;
  while (next < pending.size() || !running.empty()) {
    while (running.size() < parallel && next < pending.size()) {
      TypeRun r = pending[next++];
      r.pid = Start(binary, r.dir, xserver.display());
      r.started = std::chrono::steady_clock::now();
      running.push_back(r);
    }
    bool reaped = false;
    for (size_t k = 0; k < running.size();) {
      TypeRun& r = running[k];
      int status = 0;
      pid_t w = waitpid(r.pid, &status, WNOHANG);
      if (w == 0 && std::chrono::steady_clock::now() - r.started > limit) {
        kill(r.pid, SIGKILL);
        waitpid(r.pid, &status, 0);
        r.timed_out = true;
        w = r.pid;
      }
      if (w == r.pid) {
        r.status = status;
        done.push_back(r);
        running.erase(running.begin() + static_cast<long>(k));
        reaped = true;
      } else {
        ++k;
      }
    }
    if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  int created = 0;
  for (const TypeRun& r : done) {
    std::string why = Verdict(r);
    EXPECT_TRUE(why.empty()) << r.type << ": " << why;
    if (ReadAll(r.dir / "output.txt").find("LIFECYCLE-NOTCREATED") == std::string::npos) ++created;
  }
  // Nearly every type must have gone through the whole life, not just its refusal.
  if (!only) {
    EXPECT_GT(created, static_cast<int>(done.size()) * 3 / 4);
  }
  for (const auto& [type, steps_left_out] : kExpectedFailures)
    EXPECT_NE(GetObject(type.c_str()), nullptr) << "expected-failure entry for an unknown type " << type;
}
