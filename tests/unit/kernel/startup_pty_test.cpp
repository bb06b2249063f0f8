// An interactive session on a pseudo-terminal: the prompt carries the
// command number, a kernel command typed at the terminal is acknowledged
// with "OK", and Ctrl-C during a long foreground `step` comes back to the
// prompt with the simulation job gone from the job table.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path Korvale() { return fs::canonical("/proc/self/exe").parent_path().parent_path() / "korvale"; }

class Session {
 public:
  bool Start() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return false;
    std::string slave = ptsname(master_);
    std::string prog = Korvale().string();
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      int s = open(slave.c_str(), O_RDWR);
      if (s < 0) _exit(127);
      ioctl(s, TIOCSCTTY, 0);
      dup2(s, 0);
      dup2(s, 1);
      dup2(s, 2);
      if (s > 2) close(s);
      close(master_);
      setenv("TERM", "vt100", 1);
      char* argv[] = {prog.data(), const_cast<char*>("-nosimrc"), nullptr};
      execv(prog.c_str(), argv);
      _exit(127);
    }
    return pid_ > 0;
  }

  ~Session() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  void Send(const std::string& text) {
    ssize_t n = write(master_, text.data(), text.size());
    (void)n;
  }

  // Reads until `text` has appeared after the reading position, or the time
  // runs out; returns what was read.
  bool WaitFor(const std::string& text, std::string* seen = nullptr, int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      size_t at = buffer_.find(text, pos_);
      if (at != std::string::npos) {
        if (seen) *seen = buffer_.substr(pos_, at + text.size() - pos_);
        pos_ = at + text.size();
        return true;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buf[4096];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      buffer_.append(buf, static_cast<size_t>(n));
    }
    if (seen) *seen = buffer_.substr(pos_);
    return false;
  }

  int Wait(int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      // Keep the terminal drained so the program never blocks on output.
      WaitFor("\x01never\x01", nullptr, 20);
    }
    return -1;
  }

  const std::string& All() const { return buffer_; }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  std::string buffer_;
  size_t pos_ = 0;
};

TEST(StartupTerminal, PromptOkAndInterruptedStep) {
  ASSERT_TRUE(fs::exists(Korvale()));
  Session s;
  ASSERT_TRUE(s.Start());
  std::string seen;
  ASSERT_TRUE(s.WaitFor("korvale #0 > ", &seen)) << s.All();
  EXPECT_NE(seen.find("K O R V A L E"), std::string::npos) << seen;

  s.Send("create neutral /a\n");
  ASSERT_TRUE(s.WaitFor("korvale #1 > ", &seen)) << s.All();
  EXPECT_NE(seen.find("OK"), std::string::npos) << seen;

  // A step far too long to finish: interrupted once it runs.
  s.Send("step 2000000000\n");
  ASSERT_TRUE(s.WaitFor("step 2000000000", nullptr)) << s.All();
  usleep(300000);
  s.Send("\x03");
  ASSERT_TRUE(s.WaitFor("korvale #", &seen)) << s.All();

  s.Send("showjobs\n");
  ASSERT_TRUE(s.WaitFor("cpu ", &seen)) << s.All();
  EXPECT_EQ(seen.find("StepSimulation"), std::string::npos) << seen;
  EXPECT_NE(seen.find("iofunc"), std::string::npos) << seen;

  // The program still works and ends on quit.
  s.Send("echo alive\n");
  ASSERT_TRUE(s.WaitFor("alive", nullptr)) << s.All();
  s.Send("quit\n");
  EXPECT_EQ(s.Wait(), 0) << s.All();
}

// The editor on a real terminal: typed "echo abc", two moves left and X
// overwrite the b (aXc); after Tab X is inserted (aXbc); Ctrl-W takes the
// word left of the cursor; "!!" repeats the last line; an escape sequence
// bound with addescape to <^P> recalls the previous line.
TEST(StartupTerminal, EditingKeys) {
  ASSERT_TRUE(fs::exists(Korvale()));
  Session s;
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitFor("korvale #0 > ", nullptr)) << s.All();
  s.Send("echo abc\x02\x02X\n");
  ASSERT_TRUE(s.WaitFor("\naXc", nullptr)) << s.All();
  s.Send("echo abc\x02\x02\tX\n");
  ASSERT_TRUE(s.WaitFor("\naXbc", nullptr)) << s.All();
  s.Send("echo one two\x17three\n");
  ASSERT_TRUE(s.WaitFor("\none three", nullptr)) << s.All();
  s.Send("!!\n");
  ASSERT_TRUE(s.WaitFor("echo one three", nullptr)) << s.All();
  ASSERT_TRUE(s.WaitFor("\none three", nullptr)) << s.All();
  s.Send("addescape [A <^P>\n");
  ASSERT_TRUE(s.WaitFor("korvale #5 > ", nullptr)) << s.All();
  s.Send("echo marker\n");
  ASSERT_TRUE(s.WaitFor("\nmarker", nullptr)) << s.All();
  ASSERT_TRUE(s.WaitFor("korvale #6 > ", nullptr)) << s.All();
  s.Send("\x1b[A\n");
  ASSERT_TRUE(s.WaitFor("\nmarker", nullptr)) << s.All();
  s.Send("quit\n");
  EXPECT_EQ(s.Wait(), 0) << s.All();
}

// Keys typed before the terminal is switched to the editor's settings (here
// at once, while the program is still starting) are not lost.
TEST(StartupTerminal, TypeAheadBeforeTheSwitch) {
  ASSERT_TRUE(fs::exists(Korvale()));
  Session s;
  ASSERT_TRUE(s.Start());
  s.Send("echo typed early\n");
  ASSERT_TRUE(s.WaitFor("\ntyped early", nullptr)) << s.All();
  s.Send("quit\n");
  EXPECT_EQ(s.Wait(), 0) << s.All();
}

}  // namespace
