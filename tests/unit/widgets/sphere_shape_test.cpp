// Sphere and Shape gadgets in a CoreDraw whose range 0..1 maps world x to
// 200 x pixels and world y to 200 (1 - y) (a 200 x 200 window).
// Sphere: r 0.125 moves the centre 25 pixels along x and along y and not at
// all along z, so the pixel radius is floor(sqrt(625 + 625)) = 35 and the
// disc is the box (65, 65, 70, 70); its filled pixels are counted against
// the pixel centres inside a circle of radius 35 about (100, 100), pi 35^2
// (about 3848). Shape: a polyline through world points lands on the pixels
// of the same conversion; hit boxes, picking distances and the growth of
// the projected-point room follow the gadget's rules worked by hand below.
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
#include "widgets/coredrawP.h"
#include "widgets/resources.h"
#include "widgets/shapeP.h"
#include "widgets/sphereP.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;
using xtest::XServer;

constexpr unsigned long kRed = 0xff0000;

struct GadgetTest : ::testing::Test {
  XServer server;
  void SetUp() override {
    if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.Start("640x480x24"));
  }
};

void Typed(Widget w, const char* resource, const char* text) {
  ZaXtVaSetValues(w, XtVaTypedArg, resource, XtRString, text, static_cast<int>(std::strlen(text) + 1), nullptr);
}

Widget MakeDraw(int width, int height) {
  Widget shell = XtVaAppCreateShell("korvale", "Korvale", topLevelShellWidgetClass, ZkDisplay(), XtNallowShellResize,
                                    True, nullptr);
  return XtVaCreateManagedWidget("draw", coredrawWidgetClass, shell, XtNwidth, width, XtNheight, height,
                                 XtNborderWidth, 0, nullptr);
}

void Show(Widget draw) {
  XtRealizeWidget(XtParent(draw));
  XtMapWidget(XtParent(draw));
  xinput::Pump();
}

PixPart& PP(Widget p) { return reinterpret_cast<PixObject>(p)->pix; }
ShapePart& SP(Widget p) { return reinterpret_cast<ShapeObject>(p)->shape; }

std::vector<unsigned long> Pixels(Widget draw) {
  int w = draw->core.width, h = draw->core.height;
  XImage* im = XGetImage(ZkDisplay(), XtWindow(draw), 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                         AllPlanes, ZPixmap);
  std::vector<unsigned long> out;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) out.push_back(XGetPixel(im, x, y));
  XDestroyImage(im);
  return out;
}

std::set<std::pair<int, int>> PixelsOf(Widget draw, unsigned long colour) {
  std::vector<unsigned long> px = Pixels(draw);
  int w = draw->core.width;
  std::set<std::pair<int, int>> out;
  for (size_t i = 0; i < px.size(); i++)
    if (px[i] == colour) out.insert({static_cast<int>(i) % w, static_cast<int>(i) / w});
  return out;
}

TEST_F(GadgetTest, SphereIsADiscOfTheProjectedRadius) {
  InChild(server.display(), [] {
    ZkInitialize();
    Widget d = MakeDraw(200, 200);
    Widget s = XtVaCreateManagedWidget("b", sphereObjectClass, d, XtVaTypedArg, XtNpixX, XtRString, "0.5", 4,
                                       XtVaTypedArg, XtNpixY, XtRString, "0.5", 4, XtVaTypedArg, XtNr, XtRString,
                                       "0.125", 6, XtVaTypedArg, XtNforeground, XtRString, "red", 4, nullptr);
    // Created with radius 1 whatever was asked: 200 pixels along x and along
    // y, s = 80000, within (200 + 200)^2, so radius floor(sqrt(80000)) = 282.
    XCHECK_EQ(reinterpret_cast<SphereObject>(s)->sphere.r, 1.0f);
    XCHECK_EQ(static_cast<int>(reinterpret_cast<SphereObject>(s)->sphere.pix_radius), 282);
    Show(d);
    Typed(s, XtNr, "0.125");
    XCHECK(reinterpret_cast<CoreDrawWidget>(d)->coredraw.drawflags & ZaDRAW_REDRAW_PENDING);
    xinput::Pump();
    XCHECK_EQ(static_cast<int>(reinterpret_cast<SphereObject>(s)->sphere.pix_radius), 35);
    XCHECK_EQ(PP(s).box_x, 65);
    XCHECK_EQ(PP(s).box_y, 65);
    XCHECK_EQ(static_cast<int>(PP(s).box_w), 70);
    XCHECK_EQ(static_cast<int>(PP(s).box_h), 70);
    std::set<std::pair<int, int>> red = PixelsOf(d, kRed);
    xinput::Shot(d, "sphere");
    // Pixel centres inside the circle; the server may differ on the ring of
    // pixels whose centres lie within half a pixel of the boundary.
    int inside = 0, ring = 0, outside_box = 0;
    for (int y = 0; y < 200; y++)
      for (int x = 0; x < 200; x++) {
        double r = std::hypot(x + 0.5 - 100, y + 0.5 - 100);
        bool is_red = red.count({x, y}) != 0;
        if (r < 35) inside++;
        if (std::fabs(r - 35) < 0.75) {
          ring++;
          continue;
        }
        XCHECK_EQ(is_red, r < 35);
        if (is_red && (x < 65 || x >= 135 || y < 65 || y >= 135)) outside_box++;
      }
    XCHECK_EQ(outside_box, 0);
    XCHECK(std::abs(static_cast<int>(red.size()) - inside) <= ring / 4);
    XCHECK(std::abs(static_cast<int>(red.size()) - 3848) < 60);
    // The query answers the box of the last projection.
    XtWidgetGeometry none{}, preferred{};
    XCHECK_EQ(XtQueryGeometry(s, &none, &preferred), XtGeometryYes);
    XCHECK_EQ(preferred.x, 65);
    XCHECK_EQ(static_cast<int>(preferred.width), 70);
    XtWidgetGeometry other{};
    other.request_mode = CWWidth;
    other.width = 10;
    XCHECK_EQ(XtQueryGeometry(s, &other, &preferred), XtGeometryAlmost);
    // Radius 0: one pixel, a 2 x 2 box; a radius past the draw's size too.
    Typed(s, XtNr, "0");
    XCHECK_EQ(static_cast<int>(reinterpret_cast<SphereObject>(s)->sphere.pix_radius), 1);
    XCHECK_EQ(static_cast<int>(PP(s).box_w), 2);
    XCHECK_EQ(PP(s).box_x, 99);
    Typed(s, XtNr, "3");  // 600 px along x and y: s = 720000 > 160000
    XCHECK_EQ(static_cast<int>(reinterpret_cast<SphereObject>(s)->sphere.pix_radius), 1);
    // A colour alone asks for a redisplay, not a new projection.
    xinput::Pump();
    Typed(s, XtNforeground, "blue");
    XCHECK(!(reinterpret_cast<CoreDrawWidget>(d)->coredraw.drawflags & ZaDRAW_REDRAW_PENDING));
  });
}

TEST_F(GadgetTest, ShapePolylineBoxesAndRoom) {
  InChild(server.display(), [] {
    ZkInitialize();
    Display* dpy = ZkDisplay();
    Widget d = MakeDraw(200, 200);
    double xs[3] = {0.25, 0.75, 0.75}, ys[3] = {0.25, 0.25, 0.75}, zs[3] = {0, 0, 0};
    Widget s = XtVaCreateManagedWidget("s", shapeObjectClass, d, XtNxpts, xs, XtNypts, ys, XtNzpts, zs, XtNnpts, 3,
                                       XtNlinewidth, 0, XtVaTypedArg, XtNcapstyle, XtRString, "CapButt", 8,
                                       XtVaTypedArg, XtNforeground, XtRString, "red", 4, nullptr);
    XCHECK_EQ(SP(s).allocated_pts, 20);
    // (50, 150), (150, 150), (150, 50): the box spans the extremes.
    XCHECK_EQ(SP(s).pts[0].x, 50);
    XCHECK_EQ(SP(s).pts[0].y, 150);
    XCHECK_EQ(SP(s).pts[2].y, 50);
    XCHECK_EQ(PP(s).box_x, 50);
    XCHECK_EQ(PP(s).box_y, 50);
    XCHECK_EQ(static_cast<int>(PP(s).box_w), 100);
    XCHECK_EQ(static_cast<int>(PP(s).box_h), 100);
    Show(d);
    xinput::Shot(d, "shape");
    // A thin line with butt caps: exactly the pixels of the two legs.
    std::set<std::pair<int, int>> want;
    for (int x = 50; x <= 150; x++) want.insert({x, 150});
    for (int y = 50; y <= 150; y++) want.insert({150, y});
    XCHECK(PixelsOf(d, kRed) == want);
    // Picking: 9 pixels above the first leg picks, 10 does not.
    Dimension dist = 0;
    (*PixClass(s)->pix_class.select_distance)(s, 100, 141, &dist);
    XCHECK_EQ(static_cast<int>(dist), 9);
    (*PixClass(s)->pix_class.select_distance)(s, 100, 140, &dist);
    XCHECK_EQ(static_cast<int>(dist), 10000);
    // Beyond the end of the second leg only point 0 counts: far.
    (*PixClass(s)->pix_class.select_distance)(s, 150, 45, &dist);
    XCHECK_EQ(static_cast<int>(dist), 10000);
    // One point: a 10 x 10 box centred on it; two on a vertical line: 10 wide.
    XtVaSetValues(s, XtNnpts, 1, nullptr);
    XCHECK_EQ(PP(s).box_x, 45);
    XCHECK_EQ(PP(s).box_y, 145);
    XCHECK_EQ(static_cast<int>(PP(s).box_w), 10);
    XCHECK_EQ(static_cast<int>(PP(s).box_h), 10);
    double vx[2] = {0.5, 0.5}, vy[2] = {0.25, 0.75};
    XtVaSetValues(s, XtNxpts, vx, XtNypts, vy, XtNnpts, 2, nullptr);
    XCHECK_EQ(PP(s).box_x, 95);
    XCHECK_EQ(static_cast<int>(PP(s).box_w), 10);
    XCHECK_EQ(static_cast<int>(PP(s).box_h), 100);
    // Room: 45 points with 20 allocated grow it to 65; -1 keeps the count.
    std::vector<double> many(45, 0.5);
    XtVaSetValues(s, XtNxpts, many.data(), XtNypts, many.data(), XtNzpts, many.data(), XtNnpts, 45, nullptr);
    XCHECK_EQ(SP(s).allocated_pts, 65);
    XtVaSetValues(s, XtNnpts, -1, nullptr);
    XCHECK_EQ(SP(s).npts, 45);
    XtVaSetValues(s, XtNnpts, 30, nullptr);
    XCHECK_EQ(SP(s).allocated_pts, 65);  // room only grows
    // Text only: the text's extent about the position.
    XFontStruct* font = XLoadQueryFont(dpy, "7x13");
    XCHECK(font != nullptr);
    if (font) {
      Widget t = XtVaCreateManagedWidget("t", shapeObjectClass, d, XtVaTypedArg, XtNpixX, XtRString, "0.5", 4,
                                         XtVaTypedArg, XtNpixY, XtRString, "0.5", 4, XtVaTypedArg, XtNtextfont,
                                         XtRString, "7x13", 5, XtNtext, "hi", nullptr);
      int tw = XTextWidth(font, "hi", 2) / 2, th = (font->max_bounds.ascent + font->max_bounds.descent) / 2;
      XCHECK_EQ(PP(t).box_x, 100 - tw);
      XCHECK_EQ(PP(t).box_y, 100 - th);
      XCHECK_EQ(static_cast<int>(PP(t).box_w), 2 * tw);
      XCHECK_EQ(static_cast<int>(PP(t).box_h), 2 * th);
      // More than twice the draw's width away: an empty box at the position.
      Typed(t, XtNpixX, "2.5");
      XCHECK_EQ(PP(t).box_x, 500);
      XCHECK_EQ(static_cast<int>(PP(t).box_w), 0);
      XFreeFont(dpy, font);
    }
    // A new text colour is redrawn in place; a new figure kind asks the
    // draw for one full redraw.
    xinput::Pump();
    CoreDrawPart& cd = reinterpret_cast<CoreDrawWidget>(d)->coredraw;
    Typed(s, XtNtextcolor, "blue");
    XCHECK(!(cd.drawflags & ZaDRAW_REDRAW_PENDING));
    Typed(s, XtNdrawmode, "DrawPoints");
    XCHECK(cd.drawflags & ZaDRAW_REDRAW_PENDING);
    // A line width above 10 at creation becomes 0.
    Widget wide = XtVaCreateManagedWidget("w", shapeObjectClass, d, XtNlinewidth, 11, nullptr);
    XCHECK_EQ(SP(wide).linewidth, 0);
  });
}

TEST_F(GadgetTest, ShapeConvertersAndFigures) {
  InChild(server.display(), [] {
    ZkInitialize();
    xtest::CaptureOutput("conv");
    Widget d = MakeDraw(200, 200);
    Widget s = XtVaCreateManagedWidget("s", shapeObjectClass, d, nullptr);
    // First five characters decide the draw mode; the other words are whole.
    const std::pair<const char*, int> modes[] = {{"DrawLines", 0}, {"DrawSxyz", 1},     {"DrawPoints", 2},
                                                 {"DrawRects", 3}, {"DrawArrows", 4},   {"FillRects", 5},
                                                 {"FillPoly", 6}};
    for (auto& [word, value] : modes) {
      Typed(s, XtNdrawmode, word);
      XCHECK_EQ(SP(s).drawmode, value);
    }
    Typed(s, XtNlinestyle, "LineDoubleDash");
    XCHECK_EQ(SP(s).linestyle, 2);
    Typed(s, XtNjoinstyle, "JoinBevel");
    XCHECK_EQ(SP(s).joinstyle, 2);
    Typed(s, XtNtextmode, "nodraw");
    XCHECK_EQ(SP(s).textmode, 2);
    Typed(s, XtNcapstyle, "CapRound");
    XCHECK_EQ(SP(s).capstyle, 2);
    Typed(s, XtNlinestyle, "LineDash");  // not a whole word: kept
    XCHECK_EQ(SP(s).linestyle, 2);
    XCHECK(xtest::Captured("conv", ".err").find("LineDash") != std::string::npos);
    // A short destination gets the size and fails.
    XrmValue from{10, const_cast<XPointer>("FillPoly")};
    char small[2];
    XrmValue to{1, small};
    XCHECK(!ZaCvtStringToDrawmode(ZkDisplay(), nullptr, nullptr, &from, &to, nullptr));
    XCHECK_EQ(static_cast<int>(to.size), 4);
    // Filled rectangles: one spanned by (50, 150) and (150, 50); a click
    // inside answers 1, on its edge it counts by point 0 only.
    Typed(s, XtNdrawmode, "FillRects");
    Typed(s, XtNlinestyle, "LineSolid");
    Typed(s, XtNforeground, "red");
    double xs[2] = {0.25, 0.75}, ys[2] = {0.25, 0.75}, zs[2] = {0, 2};
    XtVaSetValues(s, XtNxpts, xs, XtNypts, ys, XtNzpts, zs, XtNnpts, 2, nullptr);
    Show(d);
    std::set<std::pair<int, int>> red = PixelsOf(d, kRed);
    XCHECK_EQ(red.size(), 100u * 100u);
    XCHECK(red.count({50, 50}) == 1 && red.count({149, 149}) == 1 && red.count({150, 100}) == 0);
    Dimension dist = 0;
    (*PixClass(s)->pix_class.select_distance)(s, 100, 100, &dist);
    XCHECK_EQ(static_cast<int>(dist), 1);
    XCHECK_EQ(PP(s).proj_z, 2.0f);
    (*PixClass(s)->pix_class.select_distance)(s, 150, 100, &dist);
    XCHECK_EQ(static_cast<int>(dist), 10000);
    // Arrows: from (50, 150) to (150, 50), the barbs 5 pixels back at 45
    // degrees on either side of the shaft: d = (100, -100), u = 200, v = 0,
    // L = 200, a = 5, b = 0: barbs from (145, 50) and (150, 55).
    Typed(s, XtNdrawmode, "DrawArrows");
    Typed(s, XtNlinewidth, "0");
    xinput::Pump();
    red = PixelsOf(d, kRed);
    XCHECK(red.count({145, 50}) == 1 && red.count({150, 55}) == 1 && red.count({100, 100}) == 1);
    xinput::Shot(d, "arrow");
  });
}

}  // namespace
