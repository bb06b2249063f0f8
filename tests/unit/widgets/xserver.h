// A private virtual X server for the widget tests: Xvfb on a display number
// it chooses itself (-displayfd), stopped by its process id at the end.
// Tests that touch process-wide X state run their body in a child process
// (a death test) so that each body starts from a fresh widget set.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/xserver.h"

namespace xtest {

inline bool HaveXvfb() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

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

// Runs body in a child process with DISPLAY set to display (unset when empty).
template <class Body>
void InChild(const std::string& display, Body body) {
  EXPECT_EXIT(
      {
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
