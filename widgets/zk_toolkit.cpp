// X start-up, the event loop and the toolkit's messages.
#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xutil.h>

#include <time.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kernel/library.h"
#include "shell/jobs.h"
#include "widgets/colorscale.h"
#include "widgets/cursor.h"
#include "widgets/zanto.h"

namespace {

struct ApplicationData {
  Boolean initialised = False;
  XtAppContext context = nullptr;
  Display* display = nullptr;
};
ApplicationData application_data;

// Installed before the display opens, so every widget of the set starts from
// a 2-pixel LightSteelBlue border on a LightSteelBlue background.
String fallback_resources[] = {
    const_cast<String>("*borderWidth: 2"),
    const_cast<String>("*borderColor: LightSteelBlue"),
    const_cast<String>("*background: LightSteelBlue"),
    nullptr,
};

bool job_added = false;

// An X error is reported and the session goes on; Xlib's own handler would
// end the program over one refused request. One fault often repeats on
// every drawing request (a window destroyed by another client): each kind
// of error on each request is reported once, and how many times it came
// again is told when the run ends, or at once outside a run.
struct RepeatedError {
  std::string text;  // the first report, without the prefix
  long count = 0;    // reports held back since
};
std::map<std::pair<int, int>, RepeatedError> repeated_errors;

int ReportXError(Display* dpy, XErrorEvent* error) {
  auto key = std::make_pair(static_cast<int>(error->error_code), static_cast<int>(error->request_code));
  auto found = repeated_errors.find(key);
  if (found != repeated_errors.end()) {
    found->second.count++;
    return 0;
  }
  char text[256] = "";
  XGetErrorText(dpy, error->error_code, text, sizeof text);
  char number[16];
  std::snprintf(number, sizeof number, "%d", error->request_code);
  char request[128] = "";
  XGetErrorDatabaseText(dpy, "XRequest", number, number, request, sizeof request);
  std::string report = std::string("X error: ") + text + ", request " + request;
  ZkError("%s", report.c_str());
  repeated_errors[key].text = report;
  return 0;
}

// While a run keeps the job table busy its passes come a fraction of a
// microsecond apart: the event job then looks at the X socket only once
// kPollMs of wall time have gone by, and drawn output waits to be flushed
// until a frame of the screen has gone by. The coarse monotonic clock costs
// a few nanoseconds to read and ticks every few milliseconds, which is all
// the precision either needs.
constexpr long long kPollMs = 8;    // a key or click is seen well within 50 ms
constexpr long long kFrameMs = 16;  // about the refresh period of a screen
long long last_poll_ms = 0;
long long last_flush_ms = 0;
Display* flush_pending = nullptr;

long long CoarseMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void FlushNow(Display* display, long long now) {
  XFlush(display);
  flush_pending = nullptr;
  last_flush_ms = now;
}

// Even the coarse clock is not read on every call while the passes are
// much faster than its tick: after each reading that finds the clock where
// it was, twice as many calls (plus one, at most kMaxSkip) go by before the
// next; a reading that finds it moved on reads it again at the next call.
// The calls skipped thus never span much more than a tick.
constexpr int kMaxSkip = 63;
int skip = 0;        // calls to let go by after a reading
int skip_left = 0;   // of those, still to go
long long last_clock_ms = -1;

void ZkEventLoopJobBody(long long now) {
  ZkEventLoop();
  if (flush_pending && now - last_flush_ms >= kFrameMs) FlushNow(flush_pending, now);
}

}  // namespace

void ZkEventLoopJob() {
  if (!GrabCpu()) {
    skip = skip_left = 0;
    ZkEventLoopJobBody(CoarseMs());
    if (!repeated_errors.empty()) ZkReportRepeatedErrors();
    return;
  }
  if (skip_left > 0) {
    --skip_left;
    return;
  }
  long long now = CoarseMs();
  skip = now == last_clock_ms ? std::min(2 * skip + 1, kMaxSkip) : 0;
  skip_left = skip;
  last_clock_ms = now;
  if (now - last_poll_ms < kPollMs) return;
  last_poll_ms = now;
  ZkEventLoopJobBody(now);
}

void ZkFlushSoon(Display* display) {
  if (!display) return;
  // Outside a run every drawing is shown at once, as a script expects.
  if (!GrabCpu()) {
    XFlush(display);
    flush_pending = nullptr;
    return;
  }
  flush_pending = display;
  long long now = CoarseMs();
  if (now - last_flush_ms >= kFrameMs) FlushNow(display, now);
}

void ZkFlushPending() {
  if (flush_pending) FlushNow(flush_pending, CoarseMs());
}

void ZkReportRepeatedErrors() {
  for (auto& [key, e] : repeated_errors)
    if (e.count > 0) ZkError("%s repeated %ld times", e.text.c_str(), e.count);
  repeated_errors.clear();
}

namespace {
// The requests of a run reach the server before it is told what failed,
// so that their errors are counted with the run.
void ReportRunErrors() {
  if (application_data.display) XSync(application_data.display, False);
  ZkReportRepeatedErrors();
}
}  // namespace

void ZkInitialize() {
  if (application_data.initialised) return;
  std::printf("\n--------------------------- Starting ZANTO 2.0 ---------------------------\n\n");
  std::fflush(stdout);
  XtToolkitInitialize();
  // Each attempt starts from a fresh context; an earlier failed one is dropped.
  if (application_data.context) XtDestroyApplicationContext(application_data.context);
  application_data.context = XtCreateApplicationContext();
  XtAppSetFallbackResources(application_data.context, fallback_resources);
  application_data.display = XOpenDisplay(nullptr);
  if (application_data.display == nullptr) {
    ZkError("%s", "Couldn't open display.  Check DISPLAY envariable");
    return;
  }
  application_data.initialised = True;
  XSetErrorHandler(ReportXError);
  int argc = 0;
  XtDisplayInitialize(application_data.context, application_data.display, "korvale", "Korvale", nullptr,
                      0, &argc, nullptr);
  ZaInitColorscale();
  ZaInitCursor();
  if (!job_added) {
    RegisterJobFunction(ZkEventLoopJob);
    AddJob(ZkEventLoopJob, 1);
    // The last points of a run are shown when it ends, and the errors it
    // repeated are counted.
    AddRunEndHook(ZkFlushPending);
    AddRunEndHook(ReportRunErrors);
    job_added = true;
  }
}

int ZkEventLoop() {
  XtAppContext app = application_data.context;
  if (app == nullptr || application_data.display == nullptr) return 0;
  while (XtAppPending(app)) {
    XEvent event;
    XtAppNextEvent(app, &event);
    XtDispatchEvent(&event);
  }
  return 0;
}

int ZkEventStep(int n) {
  XtAppContext app = application_data.context;
  if (app == nullptr || application_data.display == nullptr) return 0;
  if (!XtAppPending(app)) return 0;
  int queued = XQLength(application_data.display);
  if (queued > n) {
    XSync(application_data.display, True);
    return 0;
  }
  XEvent event;
  XtAppNextEvent(app, &event);
  XtDispatchEvent(&event);
  return queued;
}

XtAppContext ZkAppContext() { return application_data.context; }

Display* ZkDisplay() { return application_data.display; }

int _ZkPrintToStderr(const char* text) {
  int n = std::fprintf(stderr, "Zanto: %s\n", text ? text : "");
  std::fflush(stderr);
  return n;
}

int ZkError(const char* format, ...) {
  // A long message is printed whole rather than cut at a fixed size.
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  int need = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (need < 0) {
    va_end(again);
    return _ZkPrintToStderr(format);
  }
  std::vector<char> text(static_cast<size_t>(need) + 1);
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  return _ZkPrintToStderr(text.data());
}

Widget ZkCreateTopLevelShell(const char* /*name*/) {
  Display* dpy = application_data.display;
  if (dpy == nullptr) return nullptr;
  int depth = ZaGetUsedDepth();
  Visual* visual = ZaGetUsedVisual();
  Colormap cmap = ZaGetUsedColormap();
  // An application shell, so that the window's class and the root of every
  // resource lookup below it is the application's own "Korvale".
  Widget shell = XtVaAppCreateShell("korvale", "Korvale", applicationShellWidgetClass, dpy,
                                    XtNmappedWhenManaged, False, XtNallowShellResize, True, XtNinput, True,
                                    XtNcolormap, cmap, XtNvisual, visual, XtNdepth, depth,
                                    XtNbackgroundPixmap, None, XtNx, 0, XtNy, 0, XtNwidth, 300, XtNheight,
                                    300, nullptr);
  if (!ZaHaveCreatedKorvaleCmap()) ZaMakeCmap("hot", 0);
  return shell;
}

void ZaWMPositionHack(Widget shell, int x, int y) {
  if (shell == nullptr || !XtIsRealized(shell)) return;
  XSizeHints hints{};
  hints.flags = USPosition;
  hints.x = static_cast<short>(x);
  hints.y = static_cast<short>(y);
  XSetWMNormalHints(XtDisplay(shell), XtWindow(shell), &hints);
}
