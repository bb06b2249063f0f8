// A click or a key while a long run steps is still handled: the real
// program runs a cheap model for two thousand million steps (over a minute
// even at tens of nanoseconds per step) on a private X server; this test
// sends the event from its own connection, and the widget's script stops
// the run. The run ending early, with the script's line printed, shows the
// event was dispatched during the run; how long that took is only recorded.
#include "tests/unit/widgets/xserver.h"  // gtest before the X headers

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr long long kSteps = 2000000000;

// The form sits at (0, 0) (there is no window manager); its widgets are
// stacked from y 10 on, 25 pixels apart: the button, then the dialog,
// whose text field starts 27 pixels right of the form's inner edge.
const char* kScript =
    "setclock 0 1e-4\n"
    "create compartment /soma\n"
    "create xform /f [0,0,300,120]\n"
    "create xbutton /f/b -script \"echo clicked; stop\"\n"
    "create xdialog /f/d -script \"echo typed <v>; stop\"\n"
    "xshow /f\n"
    "reset\n"
    "echo running\n"
    "step 2000000000\n";

fs::path Program() { return fs::canonical("/proc/self/exe").parent_path().parent_path() / "korvale"; }

// The program's standard output, read line by line until a deadline.
class Child {
 public:
  bool Start(const std::string& display, const std::string& script) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      dup2(fds[1], 1);
      dup2(fds[1], 2);
      setenv("DISPLAY", display.c_str(), 1);
      std::string simrc = xtest::SourceDir() + "/startup/.simrc";
      std::string program = Program().string();
      execl(program.c_str(), program.c_str(), "-altsimrc", simrc.c_str(), "-batch", "-notty", script.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    out_ = fds[0];
    return pid_ > 0;
  }
  // Reads until a line holds `text` or the deadline passes; all is kept.
  bool WaitFor(const std::string& text, double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (text_.find(text) == std::string::npos) {
      long ms = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (ms <= 0) return false;
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(ms)) <= 0) continue;
      char buffer[4096];
      ssize_t n = read(out_, buffer, sizeof buffer);
      if (n <= 0) {
        eof_ = true;
        return text_.find(text) != std::string::npos;
      }
      text_.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }
  // Waits for the end of the program, ending it after `seconds`.
  bool Finish(double seconds) {
    WaitFor("\x01never", seconds);
    if (!eof_) {
      Stop();
      return false;
    }
    // It has closed its output: it is ending.
    bool ended = xtest::WaitForExit(pid_, xtest::kServerStopSeconds, "waiting for the program to end");
    pid_ = -1;
    return ended;
  }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  ~Child() {
    Stop();
    if (out_ >= 0) close(out_);
  }
  const std::string& text() const { return text_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool eof_ = false;
  std::string text_;
};

// True once a window other than the root lies at (x, y): the form is up.
bool Shown(Display* dpy, int x, int y) {
  Window root = DefaultRootWindow(dpy), child = 0;
  int cx = 0, cy = 0;
  return XTranslateCoordinates(dpy, root, root, x, y, &cx, &cy, &child) && child != 0;
}

void Click(Display* dpy, int x, int y) {
  XTestFakeMotionEvent(dpy, DefaultScreen(dpy), x, y, 0);
  XTestFakeButtonEvent(dpy, 1, True, 0);
  XTestFakeButtonEvent(dpy, 1, False, 0);
  XSync(dpy, False);
}

void Type(Display* dpy, KeySym key) {
  KeyCode code = XKeysymToKeycode(dpy, key);
  XTestFakeKeyEvent(dpy, code, True, 0);
  XTestFakeKeyEvent(dpy, code, False, 0);
  XSync(dpy, False);
}

struct RunEvents : xtest::OnXvfb {};

TEST_F(RunEvents, ClickAndKeyDuringARunAreHandled) {
  std::ofstream("run_events.k") << kScript;
  struct Case {
    const char* what;
    int x, y;                   // where the pointer goes (root pixels)
    std::vector<KeySym> keys;   // typed after a click there
    const char* line;           // what the widget's script prints
  } cases[] = {
      {"button click", 150, 22, {}, "clicked"},
      {"keys in a dialog", 150, 47, {XK_4, XK_2, XK_Return}, "typed 42"},
  };
  Display* dpy = XOpenDisplay(server.display().c_str());
  ASSERT_NE(dpy, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Child child;
    ASSERT_TRUE(child.Start(server.display(), "run_events.k"));
    ASSERT_TRUE(child.WaitFor("running", 60)) << child.text();
    auto up = Clock::now() + std::chrono::seconds(30);
    while (!Shown(dpy, c.x, c.y) && Clock::now() < up) usleep(10000);
    ASSERT_TRUE(Shown(dpy, c.x, c.y));
    usleep(200000);  // well inside the run
    auto sent = Clock::now();
    Click(dpy, c.x, c.y);
    for (KeySym k : c.keys) Type(dpy, k);
    bool seen = child.WaitFor(c.line, 30);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    RecordProperty(c.keys.empty() ? "click_ms" : "keys_ms", std::to_string(ms));
    std::printf("%s seen after %.1f ms\n", c.what, ms);
    EXPECT_TRUE(seen) << child.text();
    ASSERT_TRUE(child.Finish(30)) << "the run was not stopped: " << child.text();
    // The run ended by the script's stop, long before its last step.
    const std::string& out = child.text();
    size_t at = out.find("completed ");
    ASSERT_NE(at, std::string::npos) << out;
    long long steps = std::atoll(out.c_str() + at + 10);
    EXPECT_GT(steps, 0);
    EXPECT_LT(steps, kSteps / 2);
    EXPECT_LT(out.find(c.line), at);
  }
  XCloseDisplay(dpy);
}

}  // namespace
