// The help folder built beside the program: a page for every command and
// object type the program registers, each with its hand-written text and
// what the tables say, and `help` finding the folder by default.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/script.h"
#include "shell/shell.h"
#include "tests/tools/child_io.h"

namespace fs = std::filesystem;

namespace {

// The tests run from build/tests; the program is build/korvale.
fs::path BuildDir() { return fs::canonical("/proc/self/exe").parent_path().parent_path(); }
fs::path HelpDir() { return BuildDir() / "help"; }

std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs `program -nosimrc -batch -notty script.k` in dir with the script's
// text, KORVALE_HELP set to help_env (unset when empty); standard output.
std::string RunHelp(const fs::path& program, const fs::path& dir, const std::string& script,
                const std::string& help_env = "") {
  fs::create_directories(dir);
  std::ofstream(dir / "s.k") << script;
  fs::path out = dir / ".stdout";
  pid_t pid = fork();
  if (pid == 0) {
    xtest::ChildInDirWithOutput(dir.c_str(), out.c_str());
    if (help_env.empty())
      unsetenv("KORVALE_HELP");
    else
      setenv("KORVALE_HELP", help_env.c_str(), 1);
    execl(program.c_str(), program.c_str(), "-nosimrc", "-nox", "-batch", "-notty", "s.k", nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return ReadText(out);
}

// What the program printed after the start-up announcements (which end with
// the "Simulation Script:" line).
std::string AfterStartup(const std::string& out) {
  size_t p = out.find("Simulation Script:");
  if (p == std::string::npos) return out;
  p = out.find('\n', p);
  return p == std::string::npos ? "" : out.substr(p + 1);
}

TEST(HelpPages, EveryCommandAndObjectTypeHasItsPage) {
  ASSERT_TRUE(fs::is_directory(HelpDir())) << HelpDir();
  SetSilent(3);
  KOROPT_NoX = 1;
  {
    testing::internal::CaptureStdout();
    ASSERT_TRUE(SetupInterp("/proc/self/exe"));
    SimStartup();
    LOAD_LIBRARIES();
    testing::internal::GetCapturedStdout();
  }
  ASSERT_GT(NumFuncs(), 100);
  ASSERT_GT(ObjectCount(), 100);
  std::vector<std::string> missing, untold;
  std::string index = ReadText(HelpDir() / "README");
  auto page_of = [&](const std::string& topic) -> std::string {
    fs::path p = HelpDir() / (topic + ".txt");
    if (!fs::exists(p)) {
      missing.push_back(topic);
      return "";
    }
    std::string text = ReadText(p);
    if (text.find("No description has been written") != std::string::npos) untold.push_back(topic);
    EXPECT_NE(index.find("\n  " + topic + " "), std::string::npos) << topic << " is not in the index";
    return text;
  };
  for (int i = 0; i < NumFuncs(); ++i) {
    const FuncEntry* e = FuncTableEntry(i);
    std::string page = page_of(e->name);
    if (page.empty()) continue;
    std::string type = e->type && *e->type ? e->type : "void";
    EXPECT_NE(page.find("\n  result:  " + type + "\n"), std::string::npos) << e->name;
    EXPECT_NE(page.find("\n  usage:   " + std::string(e->name)), std::string::npos) << e->name;
  }
  for (int i = 0; i < ObjectCount(); ++i) {
    object_type* o = ObjectAt(i);
    std::string page = page_of(o->name);
    if (page.empty()) continue;
    for (MsgList* m = o->valid_msgs; m; m = m->next) {
      std::string line = "  [" + std::to_string(m->type) + "] " + m->name + ":";
      for (int s = 0; s < m->nslots; ++s) line += std::string(" ") + m->slotnames[s];
      EXPECT_NE(page.find(line), std::string::npos) << o->name << ": " << line;
    }
    for (ActionList* a = o->valid_actions; a; a = a->next)
      EXPECT_NE(page.find(std::string(" ") + a->name), std::string::npos) << o->name << ": " << a->name;
  }
  auto join = [](const std::vector<std::string>& v) {
    std::string s;
    for (const auto& t : v) s += " " + t;
    return s;
  };
  EXPECT_TRUE(missing.empty()) << "no page:" << join(missing);
  EXPECT_TRUE(untold.empty()) << "no hand-written text in help/:" << join(untold);
}

TEST(HelpPages, FieldsShowTypeAndProtection) {
  // compartment_type's fields as declared: Vm double, Rm float; a
  // synchan's activation is read-only.
  std::string page = ReadText(HelpDir() / "compartment.txt");
  EXPECT_NE(page.find("\n  rw      Vm                 double         [V]"), std::string::npos) << page;
  EXPECT_NE(page.find("\n  rw      Rm                 float"), std::string::npos) << page;
  EXPECT_NE(page.find("  [2] AXIAL: Vm\n"), std::string::npos) << page;
  EXPECT_NE(page.find("  [1] RAXIAL: Ra Vm\n"), std::string::npos) << page;
  EXPECT_NE(page.find("classes:  membrane segment"), std::string::npos) << page;
  page = ReadText(HelpDir() / "synchan.txt");
  EXPECT_NE(page.find("\n  ro      activation         float"), std::string::npos) << page;
}

TEST(HelpPages, HelpReadcellPrintsThePageByDefault) {
  fs::path dir = fs::current_path() / "help_default";
  std::string out = AfterStartup(RunHelp(BuildDir() / "korvale", dir, "help readcell\n"));
  std::string page = ReadText(HelpDir() / "readcell.txt");
  EXPECT_EQ(out, "\n" + page);
  // The reader's usage text, as its option parser declares it.
  EXPECT_NE(page.find("usage:   readcell file-name cell-name -hsolve -prand SDlen SDdia -rand SDlen SDdia "
                      "-split Number -lambdasplit maxl\n"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("result:  void\n"), std::string::npos) << page;
  // Without a topic: the index.
  out = AfterStartup(RunHelp(BuildDir() / "korvale", dir, "help\n"));
  EXPECT_EQ(out, "\n" + ReadText(HelpDir() / "README"));
}

TEST(HelpPages, DirectoriesNamedOverrideTheDefault) {
  fs::path dir = fs::current_path() / "help_named";
  fs::create_directories(dir / "mine");
  std::ofstream(dir / "mine" / "readcell.txt") << "my own page\n";
  // KORVALE_HELP first, then -helpdir, each before the shipped folder.
  EXPECT_EQ(AfterStartup(RunHelp(BuildDir() / "korvale", dir, "help readcell\n", (dir / "mine").string())),
            "\nmy own page\n");
  EXPECT_EQ(AfterStartup(RunHelp(BuildDir() / "korvale", dir, "help readcell -helpdir mine\n")), "\nmy own page\n");
  EXPECT_EQ(AfterStartup(RunHelp(BuildDir() / "korvale", dir, "help hsolve -helpdir mine\n")),
            "no help available for 'hsolve' in:\n'mine'\n");
}

TEST(HelpPages, ProgramWithoutItsFolderHasNoDefault) {
  // The program reached through a link in a directory that holds no help folder.
  fs::path dir = fs::current_path() / "help_missing";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::create_symlink(BuildDir() / "korvale", dir / "korvale");
  EXPECT_EQ(AfterStartup(RunHelp(dir / "korvale", dir, "help readcell\n")),
            "Must specify a help directory. No default available\n");
}

TEST(HelpPages, InstalledProgramFindsShareKorvaleHelp) {
  // bin/korvale beside share/korvale/help, as an installation lays them out.
  fs::path dir = fs::current_path() / "help_installed";
  fs::remove_all(dir);
  fs::create_directories(dir / "bin");
  fs::create_directories(dir / "share" / "korvale" / "help");
  fs::create_symlink(BuildDir() / "korvale", dir / "bin" / "korvale");
  std::ofstream(dir / "share" / "korvale" / "help" / "readcell.txt") << "installed page\n";
  EXPECT_EQ(AfterStartup(RunHelp(dir / "bin" / "korvale", dir, "help readcell\n")), "\ninstalled page\n");
}

}  // namespace
