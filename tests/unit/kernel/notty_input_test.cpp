// The program without a terminal and without -batch (`korvale -notty
// script.k`): after the script it reads its commands from standard input,
// each command's output reaches its standard output at once, it waits idle
// while no job is due, and it ends at the end of standard input.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

fs::path Korvale() { return fs::canonical("/proc/self/exe").parent_path().parent_path() / "korvale"; }

std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Child {
  pid_t pid = -1;
  int to = -1;  // the program's standard input
  fs::path out;
};

Child Start(const fs::path& dir, const std::string& script) {
  fs::create_directories(dir);
  std::ofstream(dir / "s.k") << script;
  Child c;
  c.out = dir / "out.txt";
  int fds[2];
  if (pipe(fds) != 0) return c;
  c.pid = fork();
  if (c.pid == 0) {
    close(fds[1]);
    if (chdir(dir.c_str()) != 0) _exit(127);
    int o = open(c.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0) _exit(127);
    dup2(fds[0], 0);
    dup2(o, 1);
    dup2(o, 2);
    std::string prog = Korvale().string();
    execl(prog.c_str(), prog.c_str(), "-nosimrc", "-nox", "-notty", "s.k", nullptr);
    _exit(127);
  }
  close(fds[0]);
  c.to = fds[1];
  return c;
}

void Send(const Child& c, const std::string& text) {
  ASSERT_EQ(write(c.to, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// Waits (up to 10 s) for the output to hold text.
bool WaitFor(const Child& c, const std::string& text) {
  for (int i = 0; i < 1000; ++i) {
    if (ReadText(c.out).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Closes the program's input and waits (up to 10 s) for it to end; its
// exit status, or -1 when it had to be killed.
int Finish(Child& c, rusage* usage) {
  close(c.to);
  for (int i = 0; i < 1000; ++i) {
    int status = 0;
    pid_t r = wait4(c.pid, &status, WNOHANG, usage);
    if (r == c.pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(c.pid, SIGKILL);
  waitpid(c.pid, nullptr, 0);
  return -1;
}

double CpuSeconds(const rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

TEST(NottyInput, CommandsFromStandardInputAnsweredAtOnceAndEndAtItsEnd) {
  Child c = Start(fs::current_path() / "notty_commands", "echo script ran\n");
  ASSERT_GT(c.pid, 0);
  // Each command's output is in the file before the next command is sent:
  // nothing waits in a buffer while the program waits for input.
  ASSERT_TRUE(WaitFor(c, "script ran\n"));
  Send(c, "echo {2 + 3}\n");
  EXPECT_TRUE(WaitFor(c, "\n5\n")) << ReadText(c.out);
  Send(c, "echo partial -nonewline\n");
  EXPECT_TRUE(WaitFor(c, "partial")) << ReadText(c.out);
  // The last line may lack its line end.
  Send(c, "echo last");
  rusage usage{};
  EXPECT_EQ(Finish(c, &usage), 0) << "the program did not end at the end of its input";
  std::string out = ReadText(c.out);
  EXPECT_NE(out.find("partiallast\n"), std::string::npos) << out;
}

TEST(NottyInput, WaitsIdleWhileNoJobIsDue) {
  Child c = Start(fs::current_path() / "notty_idle", "echo waiting\n");
  ASSERT_GT(c.pid, 0);
  ASSERT_TRUE(WaitFor(c, "waiting\n"));
  Send(c, "echo ready\n");
  ASSERT_TRUE(WaitFor(c, "\nready\n"));
  // A command read and done, none left unread: then a second with nothing
  // to do: a loop that polls without sleeping would
  // use about a second of processor time; waiting, a few hundredths.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  rusage usage{};
  ASSERT_EQ(Finish(c, &usage), 0);
  EXPECT_LT(CpuSeconds(usage), 0.5) << "processor time while idle";
}

}  // namespace
