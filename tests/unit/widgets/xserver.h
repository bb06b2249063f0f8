// A private virtual X server for the widget tests: Xvfb on a display number
// it chooses itself (-displayfd), stopped by its process id at the end.
// Tests that touch process-wide X state run their body in a child process
// (a death test) so that each body starts from a fresh widget set.
#pragma once

#include <gtest/gtest.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace xtest {

inline bool HaveXvfb() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

// Every wait of the fixtures has a limit, so that a hang fails at once and
// says where: seconds for the server to tell its display number, for it to
// stop, and for a child body to end.
constexpr int kServerStartSeconds = 30;
constexpr int kServerStopSeconds = 10;
constexpr int kChildSeconds = 120;

// Waits for pid to end, at most `seconds`; past that it is killed and
// the phase is named on standard error. False when it had to be killed.
inline bool WaitForExit(pid_t pid, int seconds, const char* phase) {
  for (int waited_ms = 0;; waited_ms += 10) {
    pid_t r = waitpid(pid, nullptr, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return true;
    if (waited_ms >= seconds * 1000) break;
    usleep(10000);
  }
  std::fprintf(stderr, "xtest: %s: no end after %d s; killed\n", phase, seconds);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);  // a killed process always ends
  return false;
}

class XServer {
 public:
  // screen: the -screen 0 geometry, "800x600x24"; extra: more server words.
  bool Start(const std::string& screen, const std::vector<std::string>& extra = {}) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      // The server ends with the test; it holds none of the test's output,
      // so whoever reads that output sees its end when the test ends.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      int null = open("/dev/null", O_RDWR);
      for (int fd : {0, 1, 2}) dup2(null, fd);
      if (null > 2) close(null);
      std::vector<std::string> words = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp",
                                        "-noreset", "-screen", "0", screen};
      words.insert(words.end(), extra.begin(), extra.end());
      std::vector<char*> argv;
      for (auto& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      execvp("Xvfb", argv.data());
      _exit(127);
    }
    close(fds[1]);
    // The server writes its display number once it accepts connections.
    std::string number;
    bool timed_out = false;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kServerStartSeconds);;) {
      long ms = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (ms <= 0) {
        timed_out = true;
        break;
      }
      pollfd p{fds[0], POLLIN, 0};
      int ready = poll(&p, 1, static_cast<int>(ms));
      if (ready < 0 && errno == EINTR) continue;
      char c;
      if (ready <= 0 || read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (number.empty() || timed_out) {
      std::fprintf(stderr, "xtest: reading the display number from Xvfb: %s\n",
                   timed_out ? "no number within the time limit" : "the server ended without one");
      Stop();
      return false;
    }
    display_ = ":" + number;
    return true;
  }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      WaitForExit(pid_, kServerStopSeconds, "waiting for Xvfb to stop");
      pid_ = -1;
    }
  }
  ~XServer() { Stop(); }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A test on its own server of 1024 x 768 pixels, skipped where Xvfb is not
// installed: `struct Name : xtest::OnXvfb {};`, then TEST_F(Name, ...) with
// server.display() for the children.
struct OnXvfb : ::testing::Test {
  XServer server;
  void SetUp() override {
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.Start("1024x768x24"));
  }
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
}

// Checks inside a child body: a failure is printed on the test's own
// standard error (kept aside while the body's output goes to files) and
// makes the child exit 1.
inline int& Failures() {
  static int n = 0;
  return n;
}
inline int& ReportFd() {
  static int fd = 2;
  return fd;
}
#define XCHECK(cond)                                                                        \
  do {                                                                                      \
    if (!(cond)) {                                                                          \
      dprintf(xtest::ReportFd(), "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      xtest::Failures()++;                                                                  \
    }                                                                                       \
  } while (0)
#define XCHECK_EQ(a, b)                                                                                  \
  do {                                                                                                   \
    auto va_ = (a);                                                                                      \
    auto vb_ = (b);                                                                                      \
    if (!(va_ == vb_)) {                                                                                 \
      std::ostringstream os_;                                                                            \
      os_ << va_ << " vs " << vb_;                                                                       \
      dprintf(xtest::ReportFd(), "%s:%d: check failed: %s == %s (%s)\n", __FILE__, __LINE__, #a, #b, \
              os_.str().c_str());                                                                        \
      xtest::Failures()++;                                                                               \
    }                                                                                                    \
  } while (0)

// Sends the body's standard output and error into TAG.out and TAG.err in the
// run directory, so that it can read back what it printed.
inline void CaptureOutput(const std::string& tag) {
  std::fflush(stdout);
  std::fflush(stderr);
  ReportFd() = dup(2);
  if (!std::freopen((tag + ".out").c_str(), "w", stdout) || !std::freopen((tag + ".err").c_str(), "w", stderr))
    _exit(3);
}
inline std::string Captured(const std::string& tag, const char* which) {
  std::fflush(stdout);
  std::fflush(stderr);
  return ReadFile(tag + which);
}

inline void Finish() {
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(Failures() == 0 ? 0 : 1);
}

// A child body that has not ended within kChildSeconds names the phase it
// hung in and exits 124.
inline void ChildTimedOut(int) {
  static const char text[] = "xtest: waiting for the test's child process: no end after the time limit\n";
  ssize_t ignored = write(ReportFd(), text, sizeof text - 1);
  (void)ignored;
  _exit(124);
}
// Runs body in a child process with DISPLAY set to display (unset when empty).
template <class Body>
void InChild(const std::string& display, Body body) {
  EXPECT_EXIT(
      {
        signal(SIGALRM, ChildTimedOut);
        alarm(kChildSeconds);
        if (display.empty())
          unsetenv("DISPLAY");
        else
          setenv("DISPLAY", display.c_str(), 1);
        body();
        Finish();
      },
      ::testing::ExitedWithCode(0), "");
}

inline std::string SourceDir() {
  const char* s = std::getenv("KORVALE_SOURCE");
  return s ? s : ".";
}

}  // namespace xtest
