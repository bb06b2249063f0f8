// Program start-up, driven through the real korvale binary: the start-up file
// search, the options, the announcements and their silence levels, the
// library headers, the recovery of the start-up file and the simulation
// script, and the exit statuses (batch mode fails visibly when a script is
// missing or aborted).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path Korvale() {
  // The tests run from build/tests; the program is build/korvale.
  return fs::canonical("/proc/self/exe").parent_path().parent_path() / "korvale";
}

struct RunResult {
  int status = -1;
  std::string out, err;
};

std::string ReadAll(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  return s;
}

// Runs korvale with words in dir, with HOME set to home (unset when empty).
RunResult RunKorvale(const std::vector<std::string>& words, const fs::path& dir, const fs::path& home) {
  RunResult r;
  fs::path out = dir / ".stdout", err = dir / ".stderr";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    int in = open("/dev/null", O_RDONLY);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || o < 0 || e < 0) _exit(127);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    if (home.empty())
      unsetenv("HOME");
    else
      setenv("HOME", home.c_str(), 1);
    std::string prog = Korvale().string();
    std::vector<char*> argv{prog.data()};
    std::vector<std::string> copy = words;
    for (auto& w : copy) argv.push_back(w.data());
    argv.push_back(nullptr);
    execv(prog.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  int fo = open(out.c_str(), O_RDONLY), fe = open(err.c_str(), O_RDONLY);
  r.out = ReadAll(fo);
  r.err = ReadAll(fe);
  close(fo);
  close(fe);
  return r;
}

void Write(const fs::path& p, const std::string& text) {
  std::ofstream f(p);
  f << text;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Startup : public ::testing::Test {
 protected:
  fs::path dir, home;
  void SetUp() override {
    ASSERT_TRUE(fs::exists(Korvale())) << Korvale();
    char tmpl[] = "/tmp/korvale_startup_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    home = dir / "home";
    fs::create_directories(home);
    fs::create_directories(dir / "work");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  RunResult In(const std::vector<std::string>& words) { return RunKorvale(words, dir / "work", home); }
};

TEST_F(Startup, NoStartupFileAnywhere) {
  const std::string hint =
      "Cannot find a simrc file in the execdir/working or\n"
      "home directories.  Copy one from startup/.simrc\n"
      "in the KORVALE installation directory and try\n"
      "again or see the README in the same location.\n";
  RunResult r = In({});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, hint);
  EXPECT_EQ(r.out, "");
  // No HOME at all is the same.
  RunResult n = RunKorvale({"-batch"}, dir / "work", fs::path());
  EXPECT_EQ(n.status, 1);
  EXPECT_EQ(n.err, hint);
}

TEST_F(Startup, UsageEndsAtOnceWhereverItStandsAmongTheOptions) {
  const std::string line =
      "usage : " + Korvale().string() +
      " [-usage][-nosimrc][-altsimrc filename][-notty][-nosig][-execdir dirname][-nice nice-level][-nox]"
      "[-defaultcolor][-batch][script arg1 ...]\n";
  for (auto words : {std::vector<std::string>{"-usage"}, std::vector<std::string>{"-batch", "-notty", "-usage"}}) {
    RunResult r = In(words);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, line);
  }
  // After the script name it is the script's argument.
  Write(dir / "work/t.k", "echo args {argc}\n");
  RunResult r = In({"-nosimrc", "-batch", "-notty", "-silent", "1", "t.k", "-usage"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(Has(r.out, "args 1\n")) << r.out;
  EXPECT_FALSE(Has(r.out, "usage : ")) << r.out;
}

TEST_F(Startup, BatchScriptWithArgumentsAndAnnouncements) {
  Write(dir / "work/t.k", "echo first $1 of {argc}\n");
  RunResult r = In({"-nosimrc", "-batch", "-notty", "t.k", "a", "-x"});
  EXPECT_EQ(r.status, 0);
  // Silence 0 in batch mode: the announcements, no banner.
  EXPECT_EQ(r.out.rfind("Starting Korvale\n", 0), 0u) << r.out;
  EXPECT_TRUE(Has(r.out, "Executable:         /")) << r.out;
  EXPECT_TRUE(Has(r.out, "Simulation Script:  t.k\n")) << r.out;
  EXPECT_FALSE(Has(r.out, "K O R V A L E"));
  EXPECT_TRUE(Has(r.out, "first a of 2\n")) << r.out;
  EXPECT_FALSE(Has(r.out, "korvale #"));  // no prompt
}

TEST_F(Startup, AWordThatIsNoOptionNamesTheScript) {
  // Options after it are its arguments: -nosimrc here would otherwise make
  // the start without a start-up file fail.
  Write(dir / "work/-x.k", "echo dashed $1 {argc}\n");
  RunResult r = In({"-nosimrc", "-batch", "-notty", "-silent", "1", "-x", "plain", "-nosimrc"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(Has(r.out, "dashed plain 2\n")) << r.out;
}

TEST_F(Startup, SilenceLevels) {
  Write(dir / "work/t.k", "echo ran\n");
  RunResult quiet = In({"-nosimrc", "-notty", "-silent", "2", "-batch", "t.k"});
  // The interface library's banner and the kinetics library's licence
  // notice are printed at every level.
  EXPECT_EQ(quiet.out,
            "\n--------------------------- Starting ZANTO 2.0 ---------------------------\n\n"
            "kinetics library: free software, distributed with KORVALE under its licence.\n\nran\n");

  // Interactive start at level 1: the banner but not "Starting Korvale".
  Write(dir / "work/q.k", "echo ran\nquit\n");
  RunResult banner = In({"-nosimrc", "-notty", "-silent", "1", "q.k"});
  EXPECT_FALSE(Has(banner.out, "Starting Korvale"));
  EXPECT_TRUE(Has(banner.out,
                  std::string(74, '=') + "\n" + std::string(31, ' ') + "K O R V A L E\n\n" +
                      "Type \"help\" for help with KORVALE.\n" + std::string(74, '=') + "\n\n"))
      << banner.out;

  // Level -1: the 25 library headers in load order.
  RunResult loud = In({"-nosimrc", "-notty", "-silent", "-1", "-batch", "t.k"});
  const char* order[] = {"output", "hh",    "devices", "buffer",   "segment", "user",    "za",
                         "draw",   "widg",  "olf",     "tools",    "concen",  "hines",   "param",
                         "pore",   "newconn", "diskio", "axon",    "synapse", "personal", "simconn",
                         "toolconn", "kin", "chem",    "chan"};
  std::istringstream lines(loud.out);
  std::string l;
  size_t next = 0;
  while (std::getline(lines, l)) {
    if (l.rfind("Loading.. ", 0) != 0) continue;
    ASSERT_LT(next, 25u) << l;
    char expect[64];
    std::snprintf(expect, sizeof expect, "Loading.. %-20s : updated ", (std::string(order[next]) + " library").c_str());
    EXPECT_EQ(l.rfind(expect, 0), 0u) << l;
    next++;
  }
  EXPECT_EQ(next, 25u) << loud.out;
}

TEST_F(Startup, StartupFileSearchOrder) {
  fs::create_directories(dir / "exec");
  Write(dir / "exec/rc", "echo from execdir\n");
  Write(home / "rc", "echo from home\n");
  Write(dir / "work/rc", "echo from work\n");
  // -execdir first, whichever option comes first; then the start runs in it.
  for (auto words : {std::vector<std::string>{"-altsimrc", "rc", "-execdir", (dir / "exec").string()},
                     std::vector<std::string>{"-execdir", (dir / "exec").string(), "-altsimrc", "rc"}}) {
    words.insert(words.end(), {"-batch", "-notty", "-silent", "1"});
    RunResult r = In(words);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(Has(r.out, "from execdir\n")) << r.out;
  }
  // The working directory, then $HOME.
  RunResult w = In({"-altsimrc", "rc", "-batch", "-notty", "-silent", "1"});
  EXPECT_TRUE(Has(w.out, "from work\n")) << w.out;
  fs::remove(dir / "work/rc");
  RunResult h = In({"-altsimrc", "rc", "-batch", "-notty", "-silent", "0"});
  EXPECT_TRUE(Has(h.out, "from home\n")) << h.out;
  EXPECT_TRUE(Has(h.out, "Startup script:     " + (home / "rc").string() + "\n")) << h.out;
  // An option without its word is ignored.
  RunResult m = In({"-batch", "-notty", "-silent", "1", "-altsimrc"});
  EXPECT_TRUE(Has(m.err, "-altsimrc option missing a filename\n")) << m.err;
}

TEST_F(Startup, AbortInStartupFileDropsTheSimulationScript) {
  Write(dir / "work/.simrc", "echo rc begins\nabort\necho rc goes on\n");
  Write(dir / "work/t.k", "echo script ran\n");
  RunResult r = In({"-batch", "-notty", "-silent", "1", "t.k"});
  EXPECT_TRUE(Has(r.out, "rc begins\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "Error running startup script!\n")) << r.out;
  // Batch mode reads on in the start-up file; the script is dropped.
  EXPECT_TRUE(Has(r.out, "rc goes on\n")) << r.out;
  EXPECT_FALSE(Has(r.out, "script ran")) << r.out;
  EXPECT_EQ(r.status, 1);
}

TEST_F(Startup, BatchStatusTellsFailureFromSuccess) {
  struct Case {
    const char* script;  // nullptr: the script is missing
    int status;
    const char* must_print;
  };
  const Case cases[] = {
      {"echo fine\n", 0, "fine\n"},
      // An error that does not abort is no failure of the run.
      {"error\necho survived\n", 0, "survived\n"},
      {"abort\necho after abort\n", 1, "after abort\n"},
      {"maxerrors 0\nerror\necho after errors\n", 1, "after errors\n"},
      {nullptr, 1, "can't open parameter file missing.k\n"},
  };
  for (const Case& c : cases) {
    if (c.script) Write(dir / "work/missing.k", c.script);
    else fs::remove(dir / "work/missing.k");
    RunResult r = In({"-nosimrc", "-batch", "-notty", "-silent", "1", "missing.k"});
    EXPECT_EQ(r.status, c.status) << (c.script ? c.script : "missing") << r.out;
    EXPECT_TRUE(Has(r.out, c.must_print)) << r.out;
  }
}

// A missing script is reported on its own, not at the start-up file's last
// line, which has ended by then.
TEST_F(Startup, MissingScriptIsNotPlacedInTheStartupFile) {
  Write(dir / "work/.simrc", "echo one\necho two\n");
  fs::remove(dir / "work/gone.k");
  RunResult r = In({"-batch", "-notty", "-silent", "1", "gone.k"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(Has(r.out, "can't open parameter file gone.k\n")) << r.out;
  EXPECT_FALSE(Has(r.out, "line 2")) << r.out;
  EXPECT_FALSE(Has(r.out, ".simrc>")) << r.out;
}

// A FIFO would block the start for ever (its open waits for a writer) and
// /dev/zero never ends: neither is taken as the simulation script or as the
// start-up file, and the start ends at once with the missing-file outcome.
TEST_F(Startup, OnlyRegularFilesAreScripts) {
  ASSERT_EQ(mkfifo((dir / "work/fifo.k").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "work/zero.k");
  for (const char* name : {"fifo.k", "zero.k", "fifo", "zero"}) {
    RunResult r = In({"-nosimrc", "-batch", "-notty", "-silent", "1", name});
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_TRUE(Has(r.out, std::string("can't open parameter file ") + name + "\n")) << r.out;
  }
  for (const char* name : {"fifo.k", "zero.k"}) {
    RunResult r = In({"-altsimrc", name, "-batch", "-notty", "-silent", "1"});
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_TRUE(Has(r.err, "Cannot find a simrc file")) << r.err;
  }
}

TEST_F(Startup, DefoutAndExitStatusOfExit) {
  Write(dir / "work/t.k", "echo to file\nexit\n");
  RunResult r = In({"-nosimrc", "-batch", "-notty", "-silent", "1", "-defout", "out.txt", "t.k"});
  EXPECT_EQ(r.status, 0);
  std::ifstream f(dir / "work/out.txt");
  std::stringstream ss;
  ss << f.rdbuf();
  EXPECT_TRUE(Has(ss.str(), "to file\n")) << ss.str();
  EXPECT_FALSE(Has(r.out, "to file"));
}

}  // namespace
