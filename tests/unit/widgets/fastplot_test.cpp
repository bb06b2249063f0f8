// The FastPlot on a 24-bit virtual server, in a 100 x 100 window with the
// default borders (left 20, bottom 20): the plot area's bottom is at
// y = 100 - 20 = 80, the x axis on row 81 and the y axis on column 19, the
// x tick on rows 82..85 and the y tick on columns 15..18. Keys come through
// XTest, button presses as fabricated events with chosen times. Expected
// pixels are the foreground black (0), the LightSteelBlue window background
// (0xb0c4de) and the colours the test picks.
#include "tests/unit/widgets/xserver.h"  // gtest before the X headers: X defines None

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "widgets/fastplotP.h"
#include "widgets/zacore.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;
using xtest::XServer;

constexpr unsigned long kBlack = 0;
constexpr unsigned long kBackground = 0xb0c4de;

struct Report {
  int bits;
  std::string ret;
  long time;
  float x, y;
  bool operator==(const Report&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Report& r) {
  return os << "{" << r.bits << " '" << r.ret << "' " << r.time << " " << r.x << "," << r.y << "}";
}
std::ostream& operator<<(std::ostream& os, const std::vector<Report>& list) {
  for (auto& r : list) os << r;
  return os;
}

std::vector<Report> reports;

void Record(Widget, XtPointer, XtPointer call) {
  auto* info = static_cast<ZaEventInfo*>(call);
  reports.push_back({info->bits, info->ret ? info->ret : "(null)", info->time, info->x, info->y});
}

struct FastPlotTest : ::testing::Test {
  XServer server;
  void SetUp() override {
    if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.Start("640x480x24"));
  }
};

void Settle(Display* dpy) {
  for (int i = 0; i < 20; i++) {
    XSync(dpy, False);
    ZkEventLoop();
  }
}

Widget MakePlot() {
  ZkInitialize();
  Display* dpy = ZkDisplay();
  Widget shell = XtVaAppCreateShell("korvale", "Korvale", topLevelShellWidgetClass, dpy, XtNborderWidth, 0, XtNx, 0,
                                    XtNy, 0, nullptr);
  Widget plot = XtVaCreateManagedWidget("plot", fastplotWidgetClass, shell, XtNwidth, 100, XtNheight, 100,
                                        XtNborderWidth, 0, nullptr);
  XtAddCallback(plot, XtNcallback, Record, nullptr);
  XtRealizeWidget(shell);
  XtMapWidget(shell);
  Settle(dpy);
  return plot;
}

struct Window24 {
  XImage* image;
  explicit Window24(Widget w)
      : image(XGetImage(XtDisplay(w), XtWindow(w), 0, 0, w->core.width, w->core.height, AllPlanes, ZPixmap)) {}
  ~Window24() {
    if (image) XDestroyImage(image);
  }
  unsigned long at(int x, int y) const { return XGetPixel(image, x, y); }
};

void Key(Display* dpy, KeySym sym) {
  KeyCode code = XKeysymToKeycode(dpy, sym);
  XTestFakeKeyEvent(dpy, code, True, 0);
  XTestFakeKeyEvent(dpy, code, False, 0);
  Settle(dpy);
}

TEST_F(FastPlotTest, KeysMoveTheTicksAndReport) {
  InChild(server.display(), [] {
    Widget plot = MakePlot();
    Display* dpy = XtDisplay(plot);
    FastPlotPart& p = reinterpret_cast<FastPlotWidget>(plot)->fastplot;
    XtVaSetValues(plot, XtNreset_flag, 1, XtNxval, 20, XtNyval, 78, nullptr);
    Settle(dpy);
    XTestFakeMotionEvent(dpy, 0, 50, 50, 0);
    Settle(dpy);
    reports.clear();
    const Report changed{0x400, "xval yval", 0, 0, 0}, key{0x200, "xval yval", 0, 0, 0};

    // Left at xval = lborder: kept, and still reported twice.
    Key(dpy, XK_Left);
    XCHECK_EQ(p.xval, 20);
    XCHECK_EQ(reports, (std::vector<Report>{changed, key}));
    // Down moves the y tick down a pixel until the plot's bottom, 80.
    for (int expect : {79, 80, 80}) {
      Key(dpy, XK_Down);
      XCHECK_EQ(p.yval, expect);
    }
    Key(dpy, XK_Right);
    XCHECK_EQ(p.xval, 21);
    XCHECK_EQ(reports.size(), 10u);
    {
      Window24 win(plot);
      for (int y = 82; y <= 85; y++) {
        XCHECK_EQ(win.at(21, y), kBlack);
        XCHECK_EQ(win.at(20, y), kBackground);  // the old tick, erased
      }
      for (int x = 15; x <= 18; x++) {
        XCHECK_EQ(win.at(x, 80), kBlack);
        XCHECK_EQ(win.at(x, 78), kBackground);
      }
      XCHECK_EQ(win.at(19, 40), kBlack);  // the axes stay
      XCHECK_EQ(win.at(60, 81), kBlack);
    }
    // Up at the top border stays there.
    p.yval = 0;
    Key(dpy, XK_Up);
    XCHECK_EQ(p.yval, 0);

    // Plain keys report their character; function keys nothing.
    reports.clear();
    Key(dpy, XK_a);
    Key(dpy, XK_F1);
    XCHECK_EQ(reports, (std::vector<Report>{{0x200, "a", 'a', 0, 0}}));
    // A character above 127 reports its code as a signed byte: e-acute,
    // 0xe9, as -23. It goes on a keycode that holds no symbol yet.
    int min_code = 0, max_code = 0, per = 0;
    XDisplayKeycodes(dpy, &min_code, &max_code);
    KeySym* map = XGetKeyboardMapping(dpy, static_cast<KeyCode>(min_code), max_code - min_code + 1, &per);
    int spare = 0;
    for (int code = max_code; code >= min_code && !spare; code--) {
      bool empty = true;
      for (int k = 0; k < per; k++) empty = empty && map[(code - min_code) * per + k] == NoSymbol;
      if (empty) spare = code;
    }
    XFree(map);
    XCHECK(spare != 0);
    KeySym eacute = XK_eacute;
    XChangeKeyboardMapping(dpy, spare, 1, &eacute, 1);
    Settle(dpy);
    reports.clear();
    XTestFakeKeyEvent(dpy, static_cast<unsigned>(spare), True, 0);
    XTestFakeKeyEvent(dpy, static_cast<unsigned>(spare), False, 0);
    Settle(dpy);
    XCHECK_EQ(reports, (std::vector<Report>{{0x200, "\xe9", -23, 0, 0}}));

    // pan takes exactly two steps; any other count does nothing.
    reports.clear();
    String one[] = {const_cast<String>("1")};
    XtCallActionProc(plot, "pan", nullptr, one, 1);
    XCHECK(reports.empty());
    XCHECK_EQ(p.xval, 21);
  });
}

TEST_F(FastPlotTest, ButtonPressesAndDoubleClicks) {
  InChild(server.display(), [] {
    Widget plot = MakePlot();
    reports.clear();
    struct Press {
      unsigned int button;
      Time time;
      int bits;
    } presses[] = {
        {1, 1000, 0x9},    // the first press
        {1, 1399, 0x109},  // 399 ms after it: double, and 1000 stays the last single press
        {1, 1500, 0x9},    // 500 ms after 1000: single
        {3, 1899, 0x10c},  // 399 ms after 1500: double, whatever the button
        {2, 2299, 0xa},    // 799 ms after 1500: single
        {4, 2699, 0x8},    // 400 ms after 2299: single; button 4 has no bit
        {1, 3098, 0x109},  // 399 ms after 2699: double
    };
    for (const Press& press : presses) {
      XEvent e{};
      e.xbutton.type = ButtonPress;
      e.xbutton.display = XtDisplay(plot);
      e.xbutton.window = XtWindow(plot);
      e.xbutton.button = press.button;
      e.xbutton.time = press.time;
      e.xbutton.x = static_cast<int>(press.time % 100);
      e.xbutton.y = 7;
      XtCallActionProc(plot, "notify", &e, nullptr, 0);
      XCHECK(!reports.empty());
      if (reports.empty()) continue;
      XCHECK_EQ(reports.back(), (Report{press.bits, "", 0, static_cast<float>(press.time % 100), 7}));
    }
    XCHECK_EQ(reports.size(), 7u);
  });
}

TEST_F(FastPlotTest, TraceRunsAndFullRedraw) {
  InChild(server.display(), [] {
    Widget plot = MakePlot();
    Display* dpy = XtDisplay(plot);
    // Twenty points along row 40 from x = 25, 3 pixels apart.
    std::vector<XPoint> pts(20);
    for (int i = 0; i < 20; i++) pts[static_cast<size_t>(i)] = {static_cast<short>(25 + 3 * i), 40};
    static int red = 0xff0000;
    XtVaSetValues(plot, XtNpts, pts.data(), XtNnpts, 20, XtNline_flag, 1, XtNreset_flag, 1, XtNcolorptr, &red,
                  nullptr);
    Settle(dpy);
    // Row 40 over the window: which pixels hold which colour.
    auto row = [&](const std::function<unsigned long(int)>& want) {
      Window24 win(plot);
      int bad = 0;
      for (int x = 0; x < 100; x++) bad += win.at(x, 40) != want(x);
      return bad;
    };
    auto red_from_to = [](int a, int b) {
      return [a, b](int x) { return x >= a && x <= b ? 0xff0000ul : kBackground; };
    };
    struct Run {
      int line, first, count;
      std::function<unsigned long(int)> want;
    } runs[] = {
        // Line mode from 10: joined to point 9, so points 9..14, x 52..67.
        {1, 10, 5, red_from_to(52, 67)},
        // From 0: exactly the five points 0..4, x 25..37.
        {1, 0, 5, red_from_to(25, 37)},
        // Single points 10..14 only.
        {0, 10, 5, [](int x) { return x >= 55 && x <= 67 && (x - 55) % 3 == 0 ? 0xff0000ul : kBackground; }},
        // A run past the end of the points stops at the last one, x 82.
        {1, 18, 10, red_from_to(76, 82)},
    };
    for (const Run& run : runs) {
      reinterpret_cast<FastPlotWidget>(plot)->fastplot.line_flag = run.line;
      XClearWindow(dpy, XtWindow(plot));
      ZaUpdateFastPlot(plot, run.first, run.count);
      XSync(dpy, False);
      XCHECK_EQ(row(run.want), 0);
    }
    // Undraw paints the run in the window background.
    reinterpret_cast<FastPlotWidget>(plot)->fastplot.line_flag = 1;
    XClearWindow(dpy, XtWindow(plot));
    ZaUpdateFastPlot(plot, 1, 18);  // x 25..79
    ZaUndrawFastPlot(plot, 10, 5);  // x 52..67
    XSync(dpy, False);
    XCHECK_EQ(row([](int x) { return x >= 25 && x <= 79 && !(x >= 52 && x <= 67) ? 0xff0000ul : kBackground; }), 0);
    // An expose redraws the whole trace in the foreground.
    XClearArea(dpy, XtWindow(plot), 0, 0, 0, 0, True);
    Settle(dpy);
    XCHECK_EQ(row([](int x) {
                if (x == 19) return kBlack;  // the y axis
                return x >= 25 && x <= 82 ? kBlack : kBackground;
              }),
              0);
    // With reset_flag 0 nothing is drawn.
    XtVaSetValues(plot, XtNreset_flag, 0, nullptr);
    Settle(dpy);
    XClearWindow(dpy, XtWindow(plot));
    ZaUpdateFastPlot(plot, 0, 20);
    XClearArea(dpy, XtWindow(plot), 0, 0, 0, 0, True);
    Settle(dpy);
    {
      Window24 win(plot);
      int inked = 0;
      for (int y = 0; y < 100; y++)
        for (int x = 0; x < 100; x++) inked += win.at(x, y) != kBackground;
      XCHECK_EQ(inked, 0);
    }
  });
}

// The whole window against the same picture drawn by plain Xlib at the
// places the widget promises: axes, ticks, title and labels, points.
TEST_F(FastPlotTest, FullPictureMatchesItsLayout) {
  InChild(server.display(), [] {
    Widget plot = MakePlot();
    Display* dpy = XtDisplay(plot);
    std::vector<XPoint> pts = {{30, 20}, {40, 60}, {70, 30}, {90, 75}};
    XtVaSetValues(plot, XtNpts, pts.data(), XtNnpts, 4, XtNline_flag, 0, XtNreset_flag, 1, XtNxval, 50, XtNyval, 30,
                  XtNtitle, "Vm", XtNxtextmin, "0", XtNxtextmid, "5", XtNxtextmax, "9", XtNytextmin, "-", XtNytextmid,
                  "m", XtNytextmax, "+", nullptr);
    Settle(dpy);
    Pixmap ref = XCreatePixmap(dpy, XtWindow(plot), 100, 100, static_cast<unsigned>(DefaultDepth(dpy, 0)));
    GC gc = XCreateGC(dpy, ref, 0, nullptr);
    XSetForeground(dpy, gc, kBackground);
    XFillRectangle(dpy, ref, gc, 0, 0, 100, 100);
    XSetForeground(dpy, gc, kBlack);
    XDrawLine(dpy, ref, gc, 19, 81, 100, 81);
    XDrawLine(dpy, ref, gc, 19, 80, 19, 0);
    XDrawLine(dpy, ref, gc, 50, 82, 50, 85);
    XDrawLine(dpy, ref, gc, 18, 30, 15, 30);
    struct Text {
      const char* s;
      int x, y;
    } texts[] = {{"Vm", 30, 15}, {"0", 20, 98}, {"5", 30, 98}, {"9", 80, 98}, {"-", 2, 80}, {"m", 2, 50}, {"+", 2, 15}};
    for (auto& t : texts) XDrawString(dpy, ref, gc, t.x, t.y, t.s, static_cast<int>(std::strlen(t.s)));
    XDrawPoints(dpy, ref, gc, pts.data(), 4, CoordModeOrigin);
    XImage* want = XGetImage(dpy, ref, 0, 0, 100, 100, AllPlanes, ZPixmap);
    Window24 got(plot);
    int bad = 0, inked = 0;
    for (int y = 0; y < 100; y++)
      for (int x = 0; x < 100; x++) {
        bad += got.at(x, y) != XGetPixel(want, x, y);
        inked += XGetPixel(want, x, y) == kBlack;
      }
    XCHECK_EQ(bad, 0);
    XCHECK(inked > 200);
    XDestroyImage(want);
  });
}

TEST_F(FastPlotTest, SetValuesResizeAndTheIntConverter) {
  InChild(server.display(), [] {
    Widget plot = MakePlot();
    Display* dpy = XtDisplay(plot);
    FastPlotPart& p = reinterpret_cast<FastPlotWidget>(plot)->fastplot;
    XCHECK_EQ(p.wid, 100);
    XCHECK_EQ(p.ht, 100);
    const Report resized{0x400, "xgeom ygeom hgeom wgeom wid ht", 0, 0, 0};
    struct Step {
      const char* what;
      std::vector<std::pair<const char*, int>> set;
      size_t reports;
    } steps[] = {
        {"a flag: resize record and redraw", {{XtNline_flag, 1}}, 1},
        {"top and bottom swapped: nothing", {{XtNtborder, 20}, {XtNbborder, 0}}, 0},
        {"swapped back: a swap again, nothing", {{XtNtborder, 0}, {XtNbborder, 20}}, 0},
        {"a value: resize record and redraw", {{XtNyval, 5}}, 1},
        {"a negative border: set to 0, nothing else", {{XtNrborder, -4}}, 0},
    };
    for (const Step& s : steps) {
      reports.clear();
      std::vector<Arg> args;
      for (auto& [name, value] : s.set) args.push_back({const_cast<String>(name), static_cast<XtArgVal>(value)});
      XtSetValues(plot, args.data(), static_cast<Cardinal>(args.size()));
      Settle(dpy);
      if (reports.size() != s.reports) dprintf(xtest::ReportFd(), "step: %s\n", s.what);
      XCHECK_EQ(reports.size(), s.reports);
      for (auto& r : reports) XCHECK_EQ(r, resized);
    }
    XCHECK_EQ(p.rborder, 0);
    XCHECK_EQ(p.tborder, 0);
    XCHECK_EQ(p.bborder, 20);
    // A new size is copied and reported.
    reports.clear();
    XtResizeWidget(plot, 120, 90, 0);
    XCHECK_EQ(p.wid, 120);
    XCHECK_EQ(p.ht, 90);
    XCHECK_EQ(reports, (std::vector<Report>{resized}));
    // The texts are the widget's own: the caller's buffer may change.
    char title[] = "first";
    XtVaSetValues(plot, XtNtitle, title, nullptr);
    title[0] = 'X';
    XCHECK_EQ(std::string(p.title), std::string("first"));

    // Int to String: into the caller's storage when it is large enough.
    int value = -1234;
    XrmValue from{sizeof(int), reinterpret_cast<XPointer>(&value)};
    char small[3], large[16];
    XrmValue to{sizeof small, small};
    XCHECK(!XtConvertAndStore(plot, XtRInt, &from, XtRString, &to));
    XCHECK_EQ(to.size, 6u);
    to = {sizeof large, large};
    XCHECK(XtConvertAndStore(plot, XtRInt, &from, XtRString, &to));
    XCHECK_EQ(std::string(large), std::string("-1234"));
    XCHECK_EQ(to.size, 6u);
    to = {0, nullptr};
    value = 77;
    XCHECK(XtConvertAndStore(plot, XtRInt, &from, XtRString, &to));
    XCHECK_EQ(std::string(static_cast<const char*>(to.addr)), std::string("77"));
    XCHECK_EQ(to.size, 3u);
  });
}

}  // namespace
