// Graph widget: a 700 x 560 window showing the world frame -0.2..1.2, so
// world (x, y) lies at pixel (700 (x + 0.2) / 1.4, 560 (1 - (y + 0.2) / 1.4)):
// world (0, 0) at (100, 480), (0.5, 0.5) at (350, 280), (1, 0) at (600, 480).
// Expected ranges from the graph's rules by hand: zoom(0.9, 0.9) of 0..100
// keeps the centre 50 and 0.9 of the half-width 50: 5..95; pan(0.1, 0)
// moves by a tenth of the half-width: 5..105; autoscale of the one point
// (3, 3) widens an empty x range by 0.1 and an empty y range by 0.05 on
// both sides; a band over world 0..0.5 of the square keeps half of 0..100.
// The first x label dragged 30% of the way along the x axis's line (f the
// dragged pixels over the line's length) sets axmin to labmin + f (labmax -
// labmin) = 100 f; relabelled for about 30..100 (R 70, 17 labels fit, a raw
// step of 7 gives 10) the first label is 30.
#include "tests/unit/widgets/xserver.h"  // gtest before the X headers: X defines None

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/widgets/xinput.h"
#include "widgets/axisP.h"
#include "widgets/graphP.h"
#include "widgets/plotP.h"
#include "widgets/resources.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;
using xtest::XServer;

struct GraphTest : ::testing::Test {
  XServer server;
  void SetUp() override {
    if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.Start("800x600x24"));
  }
};

struct Report {
  std::string who;
  int bits;
  std::string ret;
};
std::vector<Report> reports;
void Keep(Widget, XtPointer client, XtPointer call) {
  auto* info = static_cast<ZaEventInfo*>(call);
  if (!info) return;
  reports.push_back({static_cast<const char*>(client), info->bits,
                     info->has_item ? "#" + std::to_string(info->item) : (info->ret ? info->ret : "")});
}
std::vector<Report> Of(int bits) {
  std::vector<Report> out;
  for (auto& r : reports)
    if (r.bits == bits) out.push_back(r);
  return out;
}

void Typed(Widget w, const char* resource, const char* text) {
  ZaXtVaSetValues(w, XtVaTypedArg, resource, XtRString, text, static_cast<int>(std::strlen(text) + 1), nullptr);
}

Widget MakeGraph() {
  Widget shell = XtVaAppCreateShell("korvale", "Korvale", topLevelShellWidgetClass, ZkDisplay(), XtNallowShellResize,
                                    True, nullptr);
  Widget g = XtVaCreateManagedWidget("graph", graphWidgetClass, shell, XtNwidth, 700, XtNheight, 560, XtNborderWidth,
                                     0, nullptr);
  XtAddCallback(g, XtNcallback, Keep, const_cast<char*>("graph"));
  return g;
}

Widget MakeAxis(Widget g, const char* name, bool vertical) {
  Widget a = XtVaCreateManagedWidget(name, axisObjectClass, g, XtNlinewidth, 0, XtVaTypedArg, XtNtextfont,
                                     XtRString, "7x13", 5, nullptr);
  if (vertical) {
    Typed(a, XtNaxx, "0");
    Typed(a, XtNaxy, "1");
    Typed(a, XtNtickx, "-0.05");
    Typed(a, XtNaxisTextmode, "radraw");
  } else {
    Typed(a, XtNtickx, "0");
    Typed(a, XtNticky, "-0.05");
  }
  Typed(a, XtNlabeloffset, "3");
  Typed(a, XtNaxmin, "0");
  Typed(a, XtNaxmax, "100");
  XtAddCallback(a, XtNcallback, Keep, const_cast<char*>(name));
  return a;
}

Widget MakePlot(Widget g, double* xs, double* ys, const char* colour) {
  return XtVaCreateManagedWidget("plot", plotObjectClass, g, XtNxpts, xs, XtNypts, ys, XtVaTypedArg, XtNforeground,
                                 XtRString, colour, static_cast<int>(std::strlen(colour) + 1), nullptr);
}

void Show(Widget w) {
  XtRealizeWidget(XtParent(w));
  XtMapWidget(XtParent(w));
  xinput::Pump();
}

GraphPart& GP(Widget g) { return reinterpret_cast<GraphWidget>(g)->graph; }
AxisPart& AX(Widget a) { return reinterpret_cast<AxisObject>(a)->axis; }
PixPart& PP(Widget p) { return reinterpret_cast<PixObject>(p)->pix; }

bool Near(float a, double b, double tolerance = 1e-4) { return std::fabs(a - b) <= tolerance; }
bool Range(Widget g, double x0, double x1, double y0, double y1, double tolerance = 1e-4) {
  GraphPart& r = GP(g);
  bool ok = Near(r.gxmin, x0, tolerance) && Near(r.gxmax, x1, tolerance) && Near(r.gymin, y0, tolerance) &&
            Near(r.gymax, y1, tolerance);
  if (!ok) std::fprintf(stderr, "range %g %g %g %g\n", r.gxmin, r.gxmax, r.gymin, r.gymax);
  return ok;
}

TEST_F(GraphTest, OffsetsKeysAutoscaleAndRefusals) {
  InChild(server.display(), [] {
    ZkInitialize();
    Widget g = MakeGraph();
    Widget xa = MakeAxis(g, "x_axis", false);
    Widget ya = MakeAxis(g, "y_axis", true);
    std::vector<double> xs(10, 3.0), ys(10, 3.0);
    Widget p[3];
    const char* colours[] = {"red", "blue", "green"};
    for (int i = 0; i < 3; i++) p[i] = MakePlot(g, xs.data(), ys.data(), colours[i]);
    // Only gadgets become children.
    XtVaCreateWidget("stray", widgetClass, g, XtNwidth, 1, XtNheight, 1, nullptr);
    XCHECK_EQ(reinterpret_cast<CompositeWidget>(g)->composite.num_children, 5u);
    Typed(g, XtNxoffset, "10");
    XCHECK_EQ(PP(p[0]).pixX, 0.0f);
    XCHECK(Near(PP(p[1]).pixX, 0.1));
    XCHECK(Near(PP(p[2]).pixX, 0.2));
    Typed(g, XtNxoffset, "0");
    Show(g);
    xinput::MoveTo(XtWindow(g), 650, 20);  // background, for the keys
    reports.clear();
    xinput::TapSym(XK_greater);
    XCHECK(Range(g, 5, 95, 5, 95));
    XCHECK(Near(AX(xa).axmin, 5) && Near(AX(xa).axmax, 95) && Near(AX(ya).axmin, 5));
    XCHECK(Near(reinterpret_cast<PlotObject>(p[0])->plot.xmin, 5));
    XCHECK_EQ(Of(0x400).size(), 1u);
    if (!Of(0x400).empty()) XCHECK_EQ(Of(0x400)[0].ret, std::string("gxmin gxmax gymin gymax"));
    xinput::TapSym(XK_u);
    XCHECK(Range(g, 0, 100, 0, 100));
    xinput::TapSym(XK_Left);
    XCHECK(Range(g, 5, 105, 0, 100));
    xinput::TapSym(XK_u);
    // A reversed request is refused whole.
    ZaXtVaSetValues(g, XtVaTypedArg, XtNgxmin, XtRString, "50", 3, XtVaTypedArg, XtNgxmax, XtRString, "10", 3,
                    nullptr);
    XCHECK(Range(g, 0, 100, 0, 100));
    // Autoscale: nothing plotted yet changes nothing and reports nothing.
    reports.clear();
    xinput::TapSym(XK_a);
    XCHECK(Range(g, 0, 100, 0, 100));
    XCHECK(Of(0x400).empty());
    ZaAddPtsToPlot(p[0], 1);
    xinput::TapSym(XK_a);
    XCHECK(Range(g, 3, 3.1, 2.95, 3.05, 1e-6));
    XCHECK(Near(AX(xa).axmax, 3.1, 1e-6) && Near(AX(ya).axmin, 2.95, 1e-6));
    XCHECK_EQ(Of(0x400).size(), 1u);
    // Ctrl Left moves the left margin in by 0.05.
    reports.clear();
    String params[] = {const_cast<String>("0.05"), const_cast<String>("0"), const_cast<String>("0")};
    XtCallActionProc(g, "bds", nullptr, params, 3);
    XCHECK(Near(reinterpret_cast<GraphWidget>(g)->coredraw.xmin, -0.15, 1e-6));
    XCHECK_EQ(Of(0x400).size(), 1u);
    if (!Of(0x400).empty()) XCHECK_EQ(Of(0x400)[0].ret, std::string("xmin xmax ymin ymax"));
    // Texts: the title child's text and the axis titles follow the graph's.
    XCHECK_EQ(std::string(GP(g).title), std::string("graph"));
    Typed(g, XtNxlabel, "time");
    XCHECK_EQ(std::string(AX(xa).title), std::string("time"));
    Typed(g, XtNyunits, "mV");
    XCHECK_EQ(std::string(AX(ya).units), std::string("mV"));
    XCHECK_EQ(std::string(AX(ya).unitsjustify), std::string("Left"));
  });
}

TEST_F(GraphTest, RubberBandZooms) {
  InChild(server.display(), [] {
    ZkInitialize();
    Widget g = MakeGraph();
    std::vector<double> xs(10, 0.0), ys(10, 0.0);
    for (int i = 0; i < 3; i++) MakePlot(g, xs.data(), ys.data(), "red");
    Show(g);
    Window win = XtWindow(g);
    // A press and release without moving: nothing.
    xinput::MoveTo(win, 100, 480);
    reports.clear();
    xinput::Button(1, true);
    xinput::Button(1, false);
    XCHECK(Of(0x400).empty());
    XCHECK(Range(g, 0, 100, 0, 100));
    // From world (0, 0) to (0.5, 0.5): 0..50 on both axes.
    usleep(500 * 1000);
    xinput::MoveTo(win, 100, 480);
    xinput::Button(1, true);
    xinput::MoveTo(win, 200, 380);
    xinput::MoveTo(win, 350, 280);
    xinput::Button(1, false);
    XCHECK(Range(g, 0, 50, 0, 50, 1e-3));
    XCHECK_EQ(Of(0x400).size(), 1u);
    // The other way round does the same, from the new range: 0..25.
    usleep(500 * 1000);
    xinput::MoveTo(win, 350, 280);
    xinput::Button(1, true);
    xinput::MoveTo(win, 100, 480);
    xinput::Button(1, false);
    XCHECK(Range(g, 0, 25, 0, 25, 1e-3));
  });
}

// While the button is held the band shows along its four sides in the
// graph's foreground colour, on 24-bit and on 8-bit screens, and the zoom
// on release leaves none of it.
TEST(GraphBand, TheRubberBandShowsWhileDragging) {
  if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  for (const char* screen : {"800x600x24", "800x600x8"}) {
    XServer server;
    ASSERT_TRUE(server.Start(screen));
    InChild(server.display(), [screen] {
      ZkInitialize();
      Widget g = MakeGraph();
      Show(g);
      Window win = XtWindow(g);
      Pixel fg = reinterpret_cast<GraphWidget>(g)->zacomposite.fg;
      Pixel bg = g->core.background_pixel;
      auto pixel = [&](int x, int y) {
        XImage* im = XGetImage(ZkDisplay(), win, x, y, 1, 1, AllPlanes, ZPixmap);
        unsigned long v = XGetPixel(im, 0, 0);
        XDestroyImage(im);
        return v;
      };
      // Sides: rows 200 and 100 from column 150 to 400, columns 150 and 400.
      auto sides = [&](Pixel want) {
        int wrong = 0;
        for (int x = 160; x <= 390; x += 10) wrong += (pixel(x, 200) != want) + (pixel(x, 100) != want);
        for (int y = 110; y <= 190; y += 10) wrong += (pixel(150, y) != want) + (pixel(400, y) != want);
        return wrong;
      };
      std::string tag = std::string(screen) + ": ";
      XCHECK_EQ(tag + std::to_string(sides(bg)), tag + "0");
      xinput::MoveTo(win, 150, 200);
      xinput::Button(1, true);
      xinput::MoveTo(win, 300, 150);
      xinput::MoveTo(win, 400, 100);
      XCHECK_EQ(tag + std::to_string(sides(fg)), tag + "0");
      xinput::Button(1, false);
      xinput::Pump();
      XCHECK_EQ(tag + std::to_string(sides(bg)), tag + "0");
    });
  }
}

TEST_F(GraphTest, DraggingTheFirstLabelRescales) {
  InChild(server.display(), [] {
    ZkInitialize();
    Widget g = MakeGraph();
    Widget xa = MakeAxis(g, "x_axis", false);
    MakeAxis(g, "y_axis", true);
    std::vector<double> xs = {0, 50, 100}, ys = {0, 100, 50};
    Widget p = MakePlot(g, xs.data(), ys.data(), "red");
    ZaUpdatePlotAxes(g, 1, 1);  // the trace in data units 0..100
    ZaAddPtsToPlot(p, 3);
    Show(g);
    xinput::Shot(g, "graph");
    int x1 = AX(xa).segs[0].x1, dx = AX(xa).segs[0].x2 - x1;
    XCHECK(std::abs(x1 - 100) <= 1 && std::abs(dx - 500) <= 1);
    int moved = static_cast<int>(std::lround(0.3 * dx));
    Window win = XtWindow(g);
    xinput::MoveTo(win, AX(xa).label_x[0] + 2, AX(xa).label_y[0]);
    reports.clear();
    xinput::Button(1, true);
    xinput::MoveTo(win, x1 + moved, AX(xa).label_y[0]);
    xinput::Button(1, false);
    XCHECK(Near(AX(xa).axmin, 100.0 * moved / dx, 1e-3));
    XCHECK(Near(AX(xa).axmin, 30, 0.2));
    XCHECK_EQ(AX(xa).axmax, 100.0f);
    auto fields = Of(0x400);
    XCHECK_EQ(fields.size(), 1u);
    if (!fields.empty()) {
      XCHECK_EQ(fields[0].who, std::string("x_axis"));
      XCHECK_EQ(fields[0].ret, std::string("axmin axmax labmin labmax"));
    }
    XCHECK_EQ(AX(xa).labmin, 30.0f);
    XCHECK_EQ(AX(xa).labmax, 100.0f);
    xinput::Shot(g, "graph_dragged");
  });
}

}  // namespace
