// X start-up, the event-step rule, top-level shells, the colour scale on
// 24-bit, 16-bit and 8-bit servers, the faked monochrome screens and the
// cursors. Expected pixels come from the visual's own layout (TrueColor:
// 8 bits per component at 16/8/0 for depth 24) and from the scale files the
// tests write, resampled by hand: entry j of an n-line file is line
// floor(j * n / 64).
#include "tests/unit/widgets/xserver.h"  // gtest before the X headers: X defines None

#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xutil.h>

#include <cstring>

#include "kernel/startup.h"
#include <sys/stat.h>

#include <algorithm>

#include "shell/jobs.h"
#include "widgets/colorscale.h"
#include "widgets/cursor.h"
#include "widgets/zanto.h"

namespace {

using xtest::Captured;
using xtest::InChild;
using xtest::XServer;

const char* const kBanner = "\n--------------------------- Starting ZANTO 2.0 ---------------------------\n\n";
const char* const kNoDisplay = "Zanto: Couldn't open display.  Check DISPLAY envariable\n";

// Component k (0-255) as a 16-bit X intensity that every visual stores exactly.
unsigned short C16(int k) { return static_cast<unsigned short>(k * 257); }

// A scale file of n lines whose line i holds (i, 2i, 3i) in 8-bit steps.
std::string ScaleFile(int n, bool final_newline = true) {
  std::string s;
  for (int i = 0; i < n; i++) {
    s += std::to_string(C16(i)) + " " + std::to_string(C16(2 * i)) + " " + std::to_string(C16(3 * i));
    if (i + 1 < n || final_newline) s += "\n";
  }
  return s;
}

Widget PlainShell() {
  return XtVaAppCreateShell("probe", "Probe", applicationShellWidgetClass, ZkDisplay(), XtNwidth, 10, XtNheight,
                            10, nullptr);
}

// The colour the server holds for a pixel of the used colormap, as 8-bit components.
void QueryRGB(Pixel p, int* r, int* g, int* b) {
  XColor c{};
  c.pixel = p;
  XQueryColor(ZkDisplay(), ZaGetUsedColormap(), &c);
  *r = c.red >> 8;
  *g = c.green >> 8;
  *b = c.blue >> 8;
}

struct ServerTest : ::testing::Test {
  XServer server;
  void StartOrSkip(const std::string& screen, const std::vector<std::string>& extra = {}) {
    if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.Start(screen, extra)) << "Xvfb did not start";
  }
};

// The fixtures' waits end: a process that does not stop is killed at the
// limit, and a child body that hangs names its phase and exits 124.
TEST(FixtureLimits, AHangFailsFastAndSaysWhere) {
  pid_t p = fork();
  if (p == 0) {
    execlp("sleep", "sleep", "100", static_cast<char*>(nullptr));
    _exit(127);
  }
  testing::internal::CaptureStderr();
  EXPECT_FALSE(xtest::WaitForExit(p, 1, "waiting for sleep"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "xtest: waiting for sleep: no end after 1 s; killed\n");
  EXPECT_EXIT(
      {
        signal(SIGALRM, xtest::ChildTimedOut);
        alarm(1);
        pause();
      },
      ::testing::ExitedWithCode(124), "waiting for the test's child process");
}

TEST(ToolkitNoDisplay, EachAttemptPrintsBannerAndMessage) {
  InChild("", [] {
    xtest::CaptureOutput("nodisplay");
    InitJobs();
    ZkInitialize();
    XCHECK(ZkDisplay() == nullptr);
    ZkInitialize();
    XCHECK(ZkDisplay() == nullptr);
    XCHECK_EQ(Captured("nodisplay", ".out"), std::string(kBanner) + kBanner);
    XCHECK_EQ(Captured("nodisplay", ".err"), std::string(kNoDisplay) + kNoDisplay);
    for (int i = 0; i < MaxJobs(); i++) XCHECK(JobSlot(i)->function == nullptr);
    // Without X the event functions do nothing.
    XCHECK_EQ(ZkEventLoop(), 0);
    XCHECK_EQ(ZkEventStep(1), 0);
    XCHECK(ZkCreateTopLevelShell("form") == nullptr);
  });
}

TEST(ToolkitMessages, PrefixLongTextsAndTextsNeverFormats) {
  InChild("", [] {
    xtest::CaptureOutput("zkerror");
    std::string long_text(400, 'x');
    int n = ZkError("%s", long_text.c_str());
    ZkError("%s", "50% of %s");
    ZkError("item %d", 7);
    XCHECK_EQ(n, 400 + 8);
    XCHECK_EQ(Captured("zkerror", ".err"), "Zanto: " + long_text + "\nZanto: 50% of %s\nZanto: item 7\n");
  });
}

TEST_F(ServerTest, StartUpOnceEventStepAndShells) {
  StartOrSkip("640x480x24");
  InChild(server.display(), [] {
    xtest::CaptureOutput("startup");
    setenv("SIMPATH", (xtest::SourceDir() + "/startup").c_str(), 1);
    InitJobs();
    ZkInitialize();
    XCHECK(ZkDisplay() != nullptr);
    ZkInitialize();  // the second call prints nothing and adds no job
    XCHECK_EQ(Captured("startup", ".out"), std::string(kBanner));
    int jobs = 0;
    for (int i = 0; i < MaxJobs(); i++)
      if (JobSlot(i)->function == ZkEventLoopJob) {
        jobs++;
        XCHECK_EQ(JobSlot(i)->priority, 1);
      }
    XCHECK_EQ(jobs, 1);

    Display* dpy = ZkDisplay();
    Window win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
    auto queue = [&](int count) {
      for (int i = 0; i < count; i++) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = win;
        e.xclient.format = 32;
        XSendEvent(dpy, win, False, 0, &e);
      }
      XSync(dpy, False);  // the events are now in the client's queue
    };
    XCHECK_EQ(ZkEventLoop(), 0);  // nothing pending
    queue(2);
    XCHECK_EQ(XQLength(dpy), 2);
    XCHECK_EQ(ZkEventStep(1), 0);
    XCHECK_EQ(XPending(dpy), 0);
    queue(1);
    XCHECK_EQ(ZkEventStep(1), 1);
    XCHECK_EQ(XPending(dpy), 0);
    queue(1);
    XCHECK_EQ(ZkEventStep(0), 0);
    XCHECK_EQ(XPending(dpy), 0);
    queue(3);
    XCHECK_EQ(ZkEventLoop(), 0);
    XCHECK_EQ(XPending(dpy), 0);

    XCHECK_EQ(ZaHaveCreatedKorvaleCmap(), 0);
    Widget shell = ZkCreateTopLevelShell("anything");
    XCHECK_EQ(ZaHaveCreatedKorvaleCmap(), 1);  // "hot" from the shipped scales
    XtRealizeWidget(shell);
    XWindowAttributes a;
    XGetWindowAttributes(dpy, XtWindow(shell), &a);
    XCHECK_EQ(a.x, 0);
    XCHECK_EQ(a.y, 0);
    XCHECK_EQ(a.width, 300);
    XCHECK_EQ(a.height, 300);
    XCHECK_EQ(a.map_state, IsUnmapped);
    // The shipped "hot" runs from black to white.
    XCHECK_EQ(ZaColorscale()[0], 0x000000ul);
    XCHECK_EQ(ZaColorscale()[63], 0xfffffful);

    // The window carries the application's name and class.
    XClassHint hint{};
    XCHECK(XGetClassHint(dpy, XtWindow(shell), &hint));
    XCHECK_EQ(std::string(hint.res_name ? hint.res_name : ""), "korvale");
    XCHECK_EQ(std::string(hint.res_class ? hint.res_class : ""), "Korvale");
    XFree(hint.res_name);
    XFree(hint.res_class);

    ZaWMPositionHack(shell, 70000, 25);  // x is cut to 16 bits: 70000 - 65536
    XSizeHints hints{};
    long supplied = 0;
    XCHECK(XGetWMNormalHints(dpy, XtWindow(shell), &hints, &supplied));
    XCHECK_EQ(hints.flags, static_cast<long>(USPosition));
    XCHECK_EQ(hints.x, 4464);
    XCHECK_EQ(hints.y, 25);
  });
}

// A user's resource line under the application's class reaches the shells
// and the widgets in them: "Korvale*background: green" gives the 24-bit
// pixel 0x00ff00 (green is 0 255 0 in the server's colour names), where
// without it the fallback LightSteelBlue holds.
TEST_F(ServerTest, ResourcesUnderTheApplicationClassReachTheShells) {
  StartOrSkip("640x480x24");
  InChild(server.display(), [] {
    xtest::CaptureOutput("resources");
    setenv("SIMPATH", (xtest::SourceDir() + "/startup").c_str(), 1);
    xtest::WriteFile("class.resources", "Korvale*background: green\n");
    setenv("XENVIRONMENT", "class.resources", 1);
    InitJobs();
    ZkInitialize();
    XCHECK(ZkDisplay() != nullptr);
    if (!ZkDisplay()) return;
    Widget shell = ZkCreateTopLevelShell("f");
    Pixel background = 0;
    XtVaGetValues(shell, XtNbackground, &background, nullptr);
    XCHECK_EQ(background, 0x00ff00ul);
    Widget inside = XtVaCreateWidget("inside", widgetClass, shell, XtNwidth, 10, XtNheight, 10, nullptr);
    background = 0;
    XtVaGetValues(inside, XtNbackground, &background, nullptr);
    XCHECK_EQ(background, 0x00ff00ul);
  });
}

// An X error is reported under the toolkit's prefix and the process goes
// on: freeing a pixmap that was never made is refused by the server.
TEST_F(ServerTest, XErrorsAreReportedAndTheSessionGoesOn) {
  StartOrSkip("640x480x24");
  InChild(server.display(), [] {
    xtest::CaptureOutput("xerror");
    setenv("SIMPATH", (xtest::SourceDir() + "/startup").c_str(), 1);
    InitJobs();
    ZkInitialize();
    Display* dpy = ZkDisplay();
    XCHECK(dpy != nullptr);
    if (!dpy) return;
    const std::string pixmap = "Zanto: X error: BadPixmap (invalid Pixmap parameter), request X_FreePixmap\n";
    XFreePixmap(dpy, 0x1fffffff);
    XSync(dpy, False);
    XCHECK_EQ(Captured("xerror", ".err"), pixmap);
    // The same error on the same request is held back and counted; another
    // kind on another request is a report of its own; the counts are told
    // once, after which the next error is reported again.
    for (int i = 0; i < 2000; i++) XFreePixmap(dpy, 0x1fffffff);
    const std::string drawable = "Zanto: X error: BadDrawable (invalid Pixmap or Window parameter), request X_PolyLine\n";
    XPoint line[2] = {{0, 0}, {5, 5}};
    GC good = XCreateGC(dpy, DefaultRootWindow(dpy), 0, nullptr);
    for (int i = 0; i < 5; i++) XDrawLines(dpy, 0x1fffffff, good, line, 2, CoordModeOrigin);
    XSync(dpy, False);
    XCHECK_EQ(Captured("xerror", ".err"), pixmap + drawable);
    ZkReportRepeatedErrors();
    XCHECK_EQ(Captured("xerror", ".err"),
              pixmap + drawable + pixmap.substr(0, pixmap.size() - 1) + " repeated 2000 times\n" +
                  drawable.substr(0, drawable.size() - 1) + " repeated 4 times\n");
    XFreePixmap(dpy, 0x1fffffff);
    XSync(dpy, False);
    ZkReportRepeatedErrors();
    XCHECK(Captured("xerror", ".err").ends_with("repeated 4 times\n" + pixmap));
    // The connection still serves requests.
    Window win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
    XWindowAttributes a;
    XCHECK(XGetWindowAttributes(dpy, win, &a));
    XCHECK_EQ(a.width, 10);
  });
}

// On a 24-bit TrueColor server every visual is read-only: the defaults are
// used, scales load as shared colours, and ZaPixel reads scale indices only.
TEST_F(ServerTest, TrueColorPixelTextsAndReadOnlyLoad) {
  StartOrSkip("640x480x24");
  InChild(server.display(), [] {
    xtest::CaptureOutput("truecolor");
    setenv("SIMPATH", ".", 1);
    ZkInitialize();
    Display* dpy = ZkDisplay();
    int scr = DefaultScreen(dpy);
    XCHECK_EQ(ZaColorSupported(), 1);
    XCHECK_EQ(ZaReadOnlyVisual(), 1);
    XCHECK(ZaGetUsedColormap() == DefaultColormap(dpy, scr));
    XCHECK_EQ(ZaGetUsedDepth(), 24);
    Widget w = PlainShell();
    Pixel black = BlackPixel(dpy, scr), white = WhitePixel(dpy, scr);
    struct Case {
      const char* text;
      Pixel expected;
      bool warns;
    } cases[] = {
        {"0", black, false},  {"31", black, false}, {"32", white, false},   {"63", white, false},
        {"64", white, true},  {"-1", white, true},  {"100", white, true},   {"red", 0xff0000, false},
        {" 40", white, false}, {"40abc", white, false}, {"", white, true},
    };
    for (const Case& c : cases) XCHECK_EQ(ZaGetPixelFromString(w, c.text), c.expected);
    std::string out = Captured("truecolor", ".out");
    XCHECK(out.find("Warning: Cannot allocate color 64. Using white default\n") != std::string::npos);
    XCHECK(out.find("Warning: Cannot allocate color -1. Using white default\n") != std::string::npos);
    XCHECK(out.find("Warning: Cannot allocate color 100. Using white default\n") != std::string::npos);
    XCHECK(out.find("color 40") == std::string::npos);
    XCHECK(ZaGetPixelFromString(nullptr, "red") == 0);

    // Ten lines: entries 0-6 from line 0, 7-12 from line 1, ..., 63 from line 9.
    xtest::WriteFile("ten", ScaleFile(10));
    ZaMakeCmap("ten", 0);
    for (auto [entry, line] : {std::pair{0, 0}, {6, 0}, {7, 1}, {12, 1}, {13, 2}, {32, 5}, {63, 9}}) {
      Pixel expected = (static_cast<Pixel>(line) << 16) | (static_cast<Pixel>(2 * line) << 8) | (3 * line);
      XCHECK_EQ(ZaColorscale()[entry], expected);
    }
    XCHECK_EQ(ZaGetPixelFromString(w, " 7"), 0x010203ul);
    XCHECK_EQ(ZaGetPixelFromString(w, "7abc"), 0x010203ul);
  });
}

// An 8-bit PseudoColor server: 64 read/write cells owned at set-up, loads
// store colours into them and never change the pixel values.
TEST_F(ServerTest, PseudoColorOwnsCellsAndLoadsInPlace) {
  StartOrSkip("640x480x8");
  InChild(server.display(), [] {
    xtest::CaptureOutput("pseudo");
    setenv("SIMPATH", ".", 1);
    ZkInitialize();
    Display* dpy = ZkDisplay();
    XCHECK_EQ(ZaReadOnlyVisual(), 0);
    XCHECK(ZaGetUsedColormap() == DefaultColormap(dpy, DefaultScreen(dpy)));
    std::vector<Pixel> cells(ZaColorscale(), ZaColorscale() + 64);
    std::vector<Pixel> sorted = cells;
    std::sort(sorted.begin(), sorted.end());
    XCHECK(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());  // 64 distinct cells
    // The cells are owned: storing into one succeeds without an X error.
    xtest::WriteFile("ten", ScaleFile(10));
    ZaMakeCmap("ten", 0);
    XSync(dpy, False);
    for (int j = 0; j < 64; j++) XCHECK_EQ(ZaColorscale()[j], cells[static_cast<size_t>(j)]);
    for (auto [entry, line] : {std::pair{0, 0}, {6, 0}, {7, 1}, {12, 1}, {13, 2}, {63, 9}}) {
      int r, g, b;
      QueryRGB(ZaColorscale()[entry], &r, &g, &b);
      XCHECK_EQ(r, line);
      XCHECK_EQ(g, 2 * line);
      XCHECK_EQ(b, 3 * line);
    }
    // 64 lines map one to one; the last has no line break and is still used.
    xtest::WriteFile("sixtyfour", ScaleFile(64, false));
    ZaMakeCmap("sixtyfour", 0);
    for (int j : {0, 1, 62, 63}) {
      int r, g, b;
      QueryRGB(ZaColorscale()[j], &r, &g, &b);
      XCHECK_EQ(r, j);
      XCHECK_EQ(b, 3 * j);
    }
    // 300 lines: only the first 256 count, so entry j is line 4j (red 4j);
    // with all 300, entry 63 would be line 295 (red 255).
    std::string many;
    for (int i = 0; i < 300; i++) many += std::to_string(C16(i < 256 ? i : 255)) + " 0 0\n";
    xtest::WriteFile("many", many);
    ZaMakeCmap("many", 0);
    for (int j : {0, 1, 63}) {
      int r, g, b;
      QueryRGB(ZaColorscale()[j], &r, &g, &b);
      XCHECK_EQ(r, 4 * j);
    }
    for (int j = 0; j < 64; j++) XCHECK_EQ(ZaColorscale()[j], cells[static_cast<size_t>(j)]);

    // An empty file and a file with only a partial triple keep the scale.
    xtest::WriteFile("empty", "");
    xtest::WriteFile("partial", "100 200\n");
    int r0, g0, b0;
    QueryRGB(ZaColorscale()[40], &r0, &g0, &b0);
    ZaMakeCmap("empty", 0);
    ZaMakeCmap("partial", 0);
    int r1, g1, b1;
    QueryRGB(ZaColorscale()[40], &r1, &g1, &b1);
    XCHECK_EQ(r1, r0);
    XCHECK_EQ(b1, b0);
    // Two triples then a cut one: the cut one is skipped, 2 colours remain.
    xtest::WriteFile("cut", "0 0 0\n65535 65535 65535\n7 8\n");
    ZaMakeCmap("cut", 0);
    int r, g, b;
    QueryRGB(ZaColorscale()[31], &r, &g, &b);
    XCHECK_EQ(r, 0);
    QueryRGB(ZaColorscale()[32], &r, &g, &b);
    XCHECK_EQ(r, 255);
    ZaMakeCmap("nosuch", 0);
    ZaMakeCmap("nosuch", 1);
    std::string err = Captured("pseudo", ".err");
    XCHECK(err.find("colormap file 'empty' holds no colors; the colorscale is unchanged\n") != std::string::npos);
    XCHECK(err.find("colormap file 'partial' holds no colors") != std::string::npos);
    XCHECK(err.find("colormap file 'nosuch' not found\n") != std::string::npos);
    XCHECK(err.find("not found") == err.rfind("not found"));  // the quiet load said nothing
  });
}

// The visual classes the server offers at depth 8 decide the set-up: a
// default class other than PseudoColor/GrayScale with a PseudoColor visual
// at hand leads to a private colormap; with none, to read-only defaults.
TEST_F(ServerTest, DefaultVisualClassesChooseTheirBranch) {
  if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  struct Case {
    const char* cc;
  } cases[] = {{"1"}, {"2"}, {"0"}, {"4"}};
  for (const Case& c : cases) {
    XServer s;
    ASSERT_TRUE(s.Start("320x200x8", {"-cc", c.cc}));
    InChild(s.display(), [] {
      xtest::CaptureOutput("classes");
      ZkInitialize();
      Display* dpy = ZkDisplay();
      int scr = DefaultScreen(dpy);
      int defclass = DefaultVisual(dpy, scr)->c_class;
      XVisualInfo t{};
      t.depth = 8;
      t.c_class = PseudoColor;
      int n = 0;
      XVisualInfo* v = XGetVisualInfo(dpy, VisualDepthMask | VisualClassMask, &t, &n);
      bool pseudo = n > 0;
      if (v) XFree(v);
      t.c_class = GrayScale;
      v = XGetVisualInfo(dpy, VisualDepthMask | VisualClassMask, &t, &n);
      bool gray = n > 0;
      if (v) XFree(v);
      bool rw_default = defclass == PseudoColor || defclass == GrayScale;
      if (!pseudo && !gray) {
        XCHECK_EQ(ZaReadOnlyVisual(), 1);
        XCHECK(ZaGetUsedColormap() == DefaultColormap(dpy, scr));
      } else if (rw_default) {
        XCHECK_EQ(ZaReadOnlyVisual(), 0);
        XCHECK(ZaGetUsedColormap() == DefaultColormap(dpy, scr));
      } else {
        XCHECK_EQ(ZaReadOnlyVisual(), 0);
        XCHECK(ZaGetUsedColormap() != DefaultColormap(dpy, scr));
        XCHECK_EQ(ZaGetUsedVisual()->c_class, pseudo ? PseudoColor : GrayScale);
      }
      XCHECK_EQ(ZaColorSupported(), 1);
    });
  }
}

TEST_F(ServerTest, DefaultColorOptionTakesNoCellsAndLoadsShared) {
  StartOrSkip("640x480x8");
  InChild(server.display(), [] {
    xtest::CaptureOutput("defaultcolor");
    setenv("SIMPATH", ".", 1);
    KOROPT_UseDefaultColor = 1;
    ZkInitialize();
    Display* dpy = ZkDisplay();
    XCHECK_EQ(ZaReadOnlyVisual(), 1);
    // Before a load the scale still holds only black and white.
    XCHECK_EQ(ZaColorscale()[5], BlackPixel(dpy, DefaultScreen(dpy)));
    xtest::WriteFile("ten", ScaleFile(10));
    ZaMakeCmap("ten", 0);
    int r, g, b;
    QueryRGB(ZaColorscale()[13], &r, &g, &b);
    XCHECK_EQ(r, 2);
    XCHECK_EQ(g, 4);
    // Shared colours: entries of the same file line share one pixel.
    XCHECK_EQ(ZaColorscale()[0], ZaColorscale()[6]);
  });
}

// Screens the virtual server cannot offer, through the query seam.
int OneCell(Display*, int) { return 1; }
int ManyCells(Display*, int) { return 256; }
int* ShallowDepths(Display*, int, int* count) {
  int* d = static_cast<int*>(std::malloc(2 * sizeof(int)));  // XFree is free()
  d[0] = 1;
  d[1] = 4;
  *count = 2;
  return d;
}
int* RealDepths(Display* dpy, int scr, int* count) { return XListDepths(dpy, scr, count); }
int DepthOne(Display*, int) { return 1; }
int DepthFour(Display*, int) { return 4; }

TEST_F(ServerTest, MonochromeScreensHaveNoColourSupport) {
  StartOrSkip("320x200x24");
  struct Case {
    ZaScreenQueries q;
    const char* message;
  } cases[] = {
      {{OneCell, RealDepths, DepthOne}, "This screen has a depth of 1\nNo Zanto color support in this display\n"},
      {{ManyCells, ShallowDepths, DepthFour},
       "The max available depth is (Monochrome) 4 \nNo support for Zanto colorscales in this display \n"},
  };
  for (const Case& c : cases) {
    InChild(server.display(), [&c] {
      xtest::CaptureOutput("mono");
      ZaSetScreenQueries(&c.q);
      ZkInitialize();
      XCHECK_EQ(ZaColorSupported(), 0);
      XCHECK_EQ(ZaReadOnlyVisual(), 1);
      XCHECK_EQ(Captured("mono", ".err"), std::string(c.message));
      XCHECK(ZaGetUsedColormap() == DefaultColormap(ZkDisplay(), 0));
    });
  }
}

TEST_F(ServerTest, CursorsFromBitmapsOrTheCursorFont) {
  StartOrSkip("320x200x24");
  const std::string bitmap =
      "#define c_width 8\n#define c_height 8\nstatic unsigned char c_bits[] = {\n"
      "0xff,0x81,0x81,0x81,0x81,0x81,0x81,0xff};\n";
  struct Case {
    bool with_default, with_drag, default_broken;
    bool drag_none;
    const char* err;
  } cases[] = {
      {false, false, false, true, ""},
      {true, false, false, false, ""},
      {true, true, false, false, ""},
      {true, true, true, true, "Cannot read bitmap file ./korvale.bmp\n"},
  };
  int k = 0;
  for (const Case& c : cases) {
    std::string dir = "cursors" + std::to_string(k++);
    InChild(server.display(), [&] {
      mkdir(dir.c_str(), 0755);
      if (chdir(dir.c_str()) != 0) _exit(4);
      xtest::CaptureOutput("cursor");
      if (c.with_default) xtest::WriteFile("korvale.bmp", c.default_broken ? "not a bitmap\n" : bitmap);
      if (c.with_drag) xtest::WriteFile("kordrag.bmp", bitmap);
      setenv("SIMPATH", ".", 1);
      ZkInitialize();
      XCHECK(ZaDefaultCursor() != None);
      XCHECK_EQ(ZaDragCursor() == None, c.drag_none);
      XCHECK_EQ(Captured("cursor", ".err"), std::string(c.err));
      Display* dpy = ZkDisplay();
      Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 5, 5, 0, 0, 0);
      ZaCopyCursor(dpy, w);
      ZaRestoreCursor(dpy, w);
      XSync(dpy, False);
    });
  }
}

}  // namespace
