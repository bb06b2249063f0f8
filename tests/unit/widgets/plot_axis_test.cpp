// Plot and Axis gadgets.
// Plot: a CoreDraw of 200 x 200 pixels with range 0..1 maps world (x, y)
// to (200 x, 200 (1 - y)); a plot's default data rectangle 0..1 maps onto
// the 1 x 1 box at the origin, values beyond it sit on its edge. The point
// room starts at 1000 and at least doubles, so 10^6 points one at a time
// end with room 1000 * 2^10 = 1024000.
// Axis: a CoreDraw of 703 x 300 pixels with the frame -0.2..1.2 on both
// axes; world x lies at pixel floor(703 (x + 0.2) / 1.4), world y at
// floor(300 (1 - (y + 0.2) / 1.4)). An axis 0..100 of length 1 from the
// origin spans pixels 100..602 (502 pixels); "8888" in 7x13 is 28 pixels,
// so 17 labels would fit, 10 divisions, a raw step of 10 gives step 20,
// labels 0, 20, ..., 100, and 502 / 10 / 5 = 10 pixels per tenth gives 10
// minor ticks per interval: 51 ticks, value v at pixel
// floor(703 (v / 100 + 0.2) / 1.4).
#include "tests/unit/widgets/xserver.h"  // gtest before the X headers: X defines None

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/unit/widgets/xinput.h"
#include "widgets/axisP.h"
#include "widgets/coredrawP.h"
#include "widgets/plotP.h"
#include "widgets/resources.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;
using xtest::XServer;

constexpr unsigned long kRed = 0xff0000;

struct PlotAxisTest : ::testing::Test {
  XServer server;
  void SetUp() override {
    if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.Start("800x600x24"));
  }
};

void Typed(Widget w, const char* resource, const char* text) {
  ZaXtVaSetValues(w, XtVaTypedArg, resource, XtRString, text, static_cast<int>(std::strlen(text) + 1), nullptr);
}

Widget MakeDraw(int width, int height, const char* lo = "0", const char* hi = "1") {
  Widget shell = XtVaAppCreateShell("korvale", "Korvale", topLevelShellWidgetClass, ZkDisplay(), XtNallowShellResize,
                                    True, nullptr);
  Widget d = XtVaCreateManagedWidget("draw", coredrawWidgetClass, shell, XtNwidth, width, XtNheight, height,
                                     XtNborderWidth, 0, nullptr);
  ZaXtVaSetValues(d, XtVaTypedArg, XtNxmin, XtRString, lo, static_cast<int>(std::strlen(lo) + 1), XtVaTypedArg,
                  XtNxmax, XtRString, hi, static_cast<int>(std::strlen(hi) + 1), XtVaTypedArg, XtNymin, XtRString, lo,
                  static_cast<int>(std::strlen(lo) + 1), XtVaTypedArg, XtNymax, XtRString, hi,
                  static_cast<int>(std::strlen(hi) + 1), nullptr);
  return d;
}

void Show(Widget draw) {
  XtRealizeWidget(XtParent(draw));
  XtMapWidget(XtParent(draw));
  xinput::Pump();
}

PlotPart& PL(Widget p) { return reinterpret_cast<PlotObject>(p)->plot; }
AxisPart& AX(Widget a) { return reinterpret_cast<AxisObject>(a)->axis; }
PixPart& PP(Widget p) { return reinterpret_cast<PixObject>(p)->pix; }

std::set<std::pair<int, int>> PixelsOf(Widget draw, unsigned long colour) {
  int w = draw->core.width, h = draw->core.height;
  XImage* im = XGetImage(ZkDisplay(), XtWindow(draw), 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                         AllPlanes, ZPixmap);
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (XGetPixel(im, x, y) == colour) out.insert({x, y});
  XDestroyImage(im);
  return out;
}

Widget MakePlot(Widget draw, double* xs, double* ys) {
  return XtVaCreateManagedWidget("plot", plotObjectClass, draw, XtNxpts, xs, XtNypts, ys, XtNlinewidth, 0,
                                 XtVaTypedArg, XtNforeground, XtRString, "red", 4, nullptr);
}

TEST_F(PlotAxisTest, PlotPointsEdgesExtremesAndRoom) {
  InChild(server.display(), [] {
    ZkInitialize();
    Widget d = MakeDraw(200, 200);
    std::vector<double> xs(3000), ys(3000);
    Widget p = MakePlot(d, xs.data(), ys.data());
    XCHECK_EQ(PL(p).pts_alloc, 1000);
    XCHECK_EQ(PL(p).topts, 1000);
    XCHECK_EQ(static_cast<int>(PP(p).box_w), 0);  // never picked
    Show(d);
    // One point: projected, not drawn. (0.5, 2.0) lies on the top edge.
    xs[0] = 0.5;
    ys[0] = 2.0;
    ZaAddPtsToPlot(p, 1);
    xinput::Pump();
    XCHECK_EQ(PL(p).pts[0].x, 100);
    XCHECK_EQ(PL(p).pts[0].y, 0);
    XCHECK(PixelsOf(d, kRed).empty());
    // Two points: one segment. The first point is moved so that the
    // segment is level, from (50, 100) to (150, 100): a thin line of 101
    // pixels.
    xs[0] = 0.25;
    ys[0] = 0.5;
    xs[1] = 0.75;
    ys[1] = 0.5;
    ZaAddPtsToPlot(p, 1);  // n not above npts: nothing
    XCHECK_EQ(PL(p).npts, 1);
    PL(p).xminvalue = PL(p).yminvalue = 1e10f;
    PL(p).xmaxvalue = PL(p).ymaxvalue = -1e10f;
    ZaProjectAndDrawPix(p, 0);
    XClearArea(ZkDisplay(), XtWindow(d), 0, 0, 0, 0, False);
    ZaAddPtsToPlot(p, 2);
    xinput::Pump(2);
    std::set<std::pair<int, int>> want;
    for (int x = 50; x <= 150; x++) want.insert({x, 100});
    XCHECK(PixelsOf(d, kRed) == want);
    XCHECK_EQ(PL(p).xminvalue, 0.25f);
    XCHECK_EQ(PL(p).xmaxvalue, 0.75f);
    // Running extremes of 5, 3, 1; npts 0 empties them.
    XtVaSetValues(p, XtNnpts, 0, nullptr);
    XCHECK_EQ(PL(p).yminvalue, 1e10f);
    XCHECK_EQ(PL(p).ymaxvalue, -1e10f);
    const double values[] = {5, 3, 1};
    for (int i = 0; i < 3; i++) {
      xs[static_cast<size_t>(i)] = 0.1 * i;
      ys[static_cast<size_t>(i)] = values[i];
      ZaAddPtsToPlot(p, i + 1);
    }
    XCHECK_EQ(PL(p).ymaxvalue, 5.0f);
    XCHECK_EQ(PL(p).yminvalue, 1.0f);
    // Refused settings keep the old values.
    Typed(p, XtNxmax, "0");
    XCHECK_EQ(PL(p).xmax, 1.0f);
    Typed(p, XtNwy, "0");
    XCHECK_EQ(PL(p).wy, 1.0f);
    XtVaSetValues(p, XtNnpts, -1, nullptr);
    XCHECK_EQ(PL(p).npts, 3);
    // The 1001st point: room 2000, topts follows.
    for (int i = 3; i < 1001; i++) ZaAddPtsToPlot(p, i + 1);
    XCHECK_EQ(PL(p).pts_alloc, 2000);
    XCHECK_EQ(PL(p).topts, 2000);
    // Asking for 2500 points at once: the next multiple of 1000 above, 3000.
    XtVaSetValues(p, XtNnpts, 2500, nullptr);
    XCHECK_EQ(PL(p).pts_alloc, 3000);
    // Not visible: counted, not drawn.
    XtVaSetValues(p, XtNnpts, 0, XtNpixflags, ZaPIX_VISIBLE_NOT, nullptr);
    xinput::Pump();
    XClearArea(ZkDisplay(), XtWindow(d), 0, 0, 0, 0, False);
    ZaAddPtsToPlot(p, 2);
    ZaUpdateWavePlot(p);
    xinput::Pump(2);
    XCHECK_EQ(PL(p).npts, 2);
    XCHECK(PixelsOf(d, kRed).empty());
  });
}

TEST_F(PlotAxisTest, PlotRoomGrowsGeometrically) {
  InChild(server.display(), [] {
    ZkInitialize();
    Widget d = MakeDraw(200, 200);  // never shown: points are projected only
    std::vector<double> xs(1000000, 0.5), ys(1000000, 0.5);
    Widget p = MakePlot(d, xs.data(), ys.data());
    for (int i = 1; i <= 1000000; i++) ZaAddPtsToPlot(p, i);
    XCHECK_EQ(PL(p).npts, 1000000);
    XCHECK_EQ(PL(p).pts_alloc, 1024000);
    XCHECK_EQ(PL(p).topts, 1024000);
    XCHECK_EQ(PL(p).pts[999999].x, 100);
  });
}

int Px(double v) { return static_cast<int>(std::floor(703 * (v + 0.2) / 1.4)); }
int Py(double v) { return static_cast<int>(std::floor(300 * (1 - (v + 0.2) / 1.4))); }

Widget MakeAxis(Widget d, const char* lo, const char* hi) {
  Widget a = XtVaCreateManagedWidget("x_axis", axisObjectClass, d, XtNlinewidth, 0, XtVaTypedArg, XtNtextfont,
                                     XtRString, "7x13", 5, XtVaTypedArg, XtNtextcolor, XtRString, "red", 4, nullptr);
  Typed(a, XtNtickx, "0");
  Typed(a, XtNticky, "-0.05");
  Typed(a, XtNlabeloffset, "3");  // labels clear of the ticks
  ZaXtVaSetValues(a, XtVaTypedArg, XtNaxmin, XtRString, lo, static_cast<int>(std::strlen(lo) + 1), XtVaTypedArg,
                  XtNaxmax, XtRString, hi, static_cast<int>(std::strlen(hi) + 1), nullptr);
  return a;
}

std::vector<std::string> Labels(Widget a) {
  std::vector<std::string> out;
  for (int i = 0; i <= AX(a).last_label; i++) out.push_back(AX(a).labels[i]);
  return out;
}

TEST_F(PlotAxisTest, AxisTicksLabelsAndPixels) {
  InChild(server.display(), [] {
    ZkInitialize();
    Display* dpy = ZkDisplay();
    Widget d = MakeDraw(703, 300, "-0.2", "1.2");
    Widget a = MakeAxis(d, "0", "100");
    XCHECK(Labels(a) == (std::vector<std::string>{"0", "20", "40", "60", "80", "100"}));
    XCHECK_EQ(AX(a).nsegs, 52);
    XCHECK_EQ(AX(a).segs[0].x1, 100);
    XCHECK_EQ(AX(a).segs[0].x2, 602);
    XCHECK_EQ(AX(a).segs[0].y1, Py(0));
    int long_ticks = 0, wrong = 0;
    for (int j = 0; j < 51; j++) {
      const XSegment& s = AX(a).segs[1 + j];
      wrong += s.x1 != Px(2.0 * j / 100) || s.x2 != s.x1 || s.y1 != Py(0);
      bool is_long = s.y2 == Py(-0.05);
      long_ticks += is_long;
      wrong += is_long != (j % 10 == 0);
      if (!is_long) wrong += s.y2 != Py(-0.025);
    }
    XCHECK_EQ(wrong, 0);
    XCHECK_EQ(long_ticks, 6);
    for (int j = 0; j <= 5; j++) {
      XCHECK_EQ(AX(a).label_x[j], Px(0.2 * j));
      XCHECK_EQ(AX(a).label_y[j], Py(-0.15));
    }
    XCHECK_EQ(AX(a).labmin, 0.0f);
    XCHECK_EQ(AX(a).labmax, 100.0f);
    Show(d);
    xinput::Shot(d, "axis");
    // The line and a long tick in the foreground (black), each label's
    // text in red within its extent.
    XImage* im = XGetImage(dpy, XtWindow(d), 0, 0, 703, 300, AllPlanes, ZPixmap);
    int off = 0;
    for (int x = 100; x <= 602; x++) off += XGetPixel(im, x, Py(0)) != BlackPixel(dpy, 0);
    for (int y = Py(0); y <= Py(-0.05); y++) off += XGetPixel(im, Px(0.4), y) != BlackPixel(dpy, 0);
    XCHECK_EQ(off, 0);
    XDestroyImage(im);
    std::set<std::pair<int, int>> red = PixelsOf(d, kRed);
    XFontStruct* font = XLoadQueryFont(dpy, "7x13");
    int labw = XTextWidth(font, "100", 3), half = (font->max_bounds.ascent + font->max_bounds.descent) / 2;
    for (int j = 0; j <= 5; j++) {
      int hits = 0;
      for (auto& [x, y] : red)
        hits += std::abs(x - AX(a).label_x[j]) <= labw / 2 + 1 && y >= AX(a).label_y[j] - half - 1 &&
                y <= AX(a).label_y[j] + half + 1;
      XCHECK(hits > 0);
    }
    XFreeFont(dpy, font);
    // 0.3..1.3 on 0.7 of the length (pixels 100..451, 351 long): step 0.2,
    // 351 * 0.8 / 10 / 4 = 7 pixels per tenth gives 5 minor ticks: every
    // 0.04 from 0.32, the long ones at 0.4, 0.6, ... 1.2 (ticks 2, 7, ...).
    Typed(a, XtNaxlength, "0.7");
    Typed(a, XtNaxmin, "0.3");
    Typed(a, XtNaxmax, "1.3");
    XCHECK(Labels(a) == (std::vector<std::string>{"0.4", "0.6", "0.8", "1", "1.2"}));
    XCHECK_EQ(AX(a).nsegs, 26);
    XCHECK_EQ(AX(a).segs[1].x1, Px(0.7 * 0.02));
    wrong = 0;
    for (int j = 0; j < 25; j++) wrong += (AX(a).segs[1 + j].y2 == Py(-0.05)) != (j % 5 == 2);
    XCHECK_EQ(wrong, 0);
    // An empty range draws nothing at all.
    Typed(a, XtNaxmax, "0.3");
    XCHECK_EQ(AX(a).nsegs, 0);
    XCHECK_EQ(AX(a).last_label, -1);
  });
}

struct Report {
  int bits;
  std::string ret;
};
std::vector<Report> reports;
void Keep(Widget, XtPointer, XtPointer call) {
  auto* info = static_cast<ZaEventInfo*>(call);
  if (!info) return;  // the presses below carry no record
  reports.push_back({info->bits, info->ret ? info->ret : ""});
}

XEvent Pointer(int type, int x, int y) {
  XEvent e{};
  e.type = type;
  if (type == MotionNotify) {
    e.xmotion.x = x;
    e.xmotion.y = y;
  } else {
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.button = 1;
  }
  return e;
}

TEST_F(PlotAxisTest, AxisLabelDragsConvertersAndPlotLink) {
  InChild(server.display(), [] {
    ZkInitialize();
    xtest::CaptureOutput("axis");
    Widget d = MakeDraw(703, 300, "-0.2", "1.2");
    Widget a = MakeAxis(d, "0", "100");
    XtAddCallback(a, XtNcallback, Keep, nullptr);
    Show(d);
    PixClassPart& ops = PixClass(a)->pix_class;
    // The first label, dragged to 151 of the line's 502 pixels: axmin =
    // labmin + D f with f = 151/502; after the release the labels are
    // redone for 30.08..100 (step 10: 40 .. 100).
    XEvent press = Pointer(ButtonPress, AX(a).label_x[0] + 2, AX(a).label_y[0]);
    (*ops.select)(a, &press, nullptr);
    XCHECK_EQ(AX(a).drag_label, 0);
    XEvent move = Pointer(MotionNotify, 100 + 151, Py(0));
    (*ops.motion)(a, &move);
    float expect = static_cast<float>(0 + 100.0 * 151 / 502);
    XCHECK(std::fabs(AX(a).axmin - expect) < 1e-4f);
    XCHECK_EQ(AX(a).axmax, 100.0f);
    reports.clear();
    XEvent release = Pointer(ButtonRelease, 251, Py(0));
    (*ops.unselect)(a, &release);
    XCHECK_EQ(reports.size(), 1u);
    if (!reports.empty()) {
      XCHECK_EQ(reports[0].bits, 0x400);
      XCHECK_EQ(reports[0].ret, std::string("axmin axmax labmin labmax"));
    }
    XCHECK_EQ(AX(a).labmin, 40.0f);
    XCHECK_EQ(AX(a).labmax, 100.0f);
    // Outward by more than half the length: exponential growth,
    // labmin - 0.082085 D e^(-5 f).
    (*ops.select)(a, &press, nullptr);
    XCHECK_EQ(AX(a).labmin, AX(a).axmin);
    double lab = AX(a).labmin, D = AX(a).labmax - AX(a).labmin;
    int x1 = AX(a).segs[0].x1, dx = AX(a).segs[0].x2 - x1;
    XEvent far = Pointer(MotionNotify, x1 - 301, Py(0));
    (*ops.motion)(a, &far);
    double f = -301.0 / dx;
    XCHECK(std::fabs(AX(a).axmin - static_cast<float>(lab - 0.082085 * D * std::exp(-5 * f))) < 1e-3f);
    // Within 0.001 of the far end: 0.
    XEvent end = Pointer(MotionNotify, x1 + dx, Py(0));
    (*ops.motion)(a, &end);
    XCHECK_EQ(AX(a).axmin, 0.0f);
    (*ops.unselect)(a, &release);
    // A middle label shifts the whole range by 2 D (f - 1/2).
    Typed(a, XtNaxmin, "0");
    Typed(a, XtNaxmax, "100");
    XEvent mid = Pointer(ButtonPress, AX(a).label_x[2], AX(a).label_y[2]);
    (*ops.select)(a, &mid, nullptr);
    XCHECK_EQ(AX(a).drag_label, 2);
    x1 = AX(a).segs[0].x1;
    dx = AX(a).segs[0].x2 - x1;
    XEvent right = Pointer(MotionNotify, x1 + 351, Py(0));
    (*ops.motion)(a, &right);
    double shift = 2 * 100.0 * (351.0 / dx - 0.5);
    XCHECK(std::fabs(AX(a).axmin - shift) < 1e-3 && std::fabs(AX(a).axmax - (100 + shift)) < 1e-3);
    (*ops.unselect)(a, &release);
    // With only two labels no drag changes anything.
    // 0..50 on a tenth of the length (50 pixels): one label width fits, one
    // division, a raw step of 50 is a step of 50: labels 0 and 50.
    Typed(a, XtNaxlength, "0.1");
    Typed(a, XtNaxmin, "0");
    Typed(a, XtNaxmax, "50");
    XCHECK_EQ(AX(a).last_label, 1);
    XCHECK_EQ(std::string(AX(a).labels[1]), std::string("50"));
    (*ops.select)(a, &press, nullptr);
    (*ops.motion)(a, &move);
    XCHECK_EQ(AX(a).axmin, 0.0f);
    (*ops.unselect)(a, &release);
    Typed(a, XtNaxlength, "1");
    Typed(a, XtNaxmax, "100");
    // Converters: tick modes and label modes; a bad word is warned about.
    Typed(a, XtNtickmode, "none");
    XCHECK_EQ(AX(a).tickmode, 3);
    Typed(a, XtNaxisTextmode, "nodraw");
    XCHECK_EQ(AX(a).axisTextmode, 2);
    Typed(a, XtNaxisTextmode, "rafill");
    XCHECK_EQ(AX(a).axisTextmode, 4);
    Typed(a, XtNtickmode, "sometimes");
    XCHECK_EQ(AX(a).tickmode, 3);
    XCHECK(xtest::Captured("axis", ".err").find("XtRTickmode") != std::string::npos);
    // A plot following the axis: its x range is the labelled range at once
    // and after each report; destroying the plot unlinks it.
    std::vector<double> xs(4), ys(4);
    Widget p = MakePlot(d, xs.data(), ys.data());
    Typed(a, XtNaxmin, "0");
    Typed(a, XtNaxmax, "100");
    AddXAxisToPlot(a, p);
    XCHECK_EQ(PL(p).xmin, 0.0f);
    XCHECK_EQ(PL(p).xmax, 100.0f);
    Typed(a, XtNaxmax, "50");
    (*ops.unselect)(a, &release);
    XCHECK_EQ(PL(p).xmax, 50.0f);
    XtDestroyWidget(p);
    xinput::Pump();
    (*ops.unselect)(a, &release);  // no plot to update any more
  });
}

}  // namespace
