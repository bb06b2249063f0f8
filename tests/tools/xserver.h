// A private virtual X server for the tests that run on a display: Xvfb on a
// display number it chooses itself (-displayfd), stopped by its process id.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace xtest {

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

}  // namespace xtest
