// The Var gadget. A draw of 400 x 400 over -0.5 .. 1.5 maps world (x, y) to
// pixel (200 (x + 0.5), 200 (1.5 - y)); the var sits at (0.5, 0.5), pixel
// (200, 200). Templates as the var element makes them: a small square of
// half side 0.01 (2 pixels) tagged colour 1 and value 0, a unit square of
// half side 0.5 (100 pixels) tagged colour 63 and value 1. A value v in
// 0..1 morphs the corners to 2 + 98 v pixels from the centre (truncated)
// and takes scale entry 1 + 62 v (truncated); a value outside takes entry 0.
#include "tests/unit/widgets/xserver.h"  // gtest before the X headers: X defines None

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/widgets/templateshape.h"
#include "tests/unit/widgets/xinput.h"
#include "widgets/coredrawP.h"
#include "widgets/drawing.h"
#include "widgets/postscript.h"
#include "widgets/resources.h"
#include "widgets/varP.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;
using xtest::XServer;

constexpr unsigned long kSteelBlue = 0xb0c4de;

struct VarTest : ::testing::Test {
  XServer server;
  void SetUp() override {
    if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.Start("640x480x24"));
  }
};

void Typed(Widget w, const char* resource, const char* text) {
  ZaXtVaSetValues(w, XtVaTypedArg, resource, XtRString, text, static_cast<int>(std::strlen(text) + 1), nullptr);
}

Widget MakeDraw(int width, int height, const char* lo, const char* hi) {
  Widget shell = XtVaAppCreateShell("korvale", "Korvale", topLevelShellWidgetClass, ZkDisplay(), XtNallowShellResize,
                                    True, nullptr);
  Widget d = XtVaCreateManagedWidget("draw", coredrawWidgetClass, shell, XtNwidth, width, XtNheight, height,
                                     XtNborderWidth, 0, nullptr);
  for (const char* r : {XtNxmin, XtNymin}) Typed(d, r, lo);
  for (const char* r : {XtNxmax, XtNymax}) Typed(d, r, hi);
  return d;
}

void Show(Widget draw) {
  XtRealizeWidget(XtParent(draw));
  XtMapWidget(XtParent(draw));
  xinput::Pump();
}

unsigned long PixelAt(Widget draw, int x, int y) {
  XImage* im = XGetImage(ZkDisplay(), XtWindow(draw), x, y, 1, 1, AllPlanes, ZPixmap);
  unsigned long v = XGetPixel(im, 0, 0);
  XDestroyImage(im);
  return v;
}

// Two square templates and the values, owned here as the element owns them.
struct Scene {
  double sx[4] = {-0.01, -0.01, 0.01, 0.01}, sy[4] = {-0.01, 0.01, 0.01, -0.01}, sz[4] = {0, 0, 0, 0};
  double ux[4] = {-0.5, -0.5, 0.5, 0.5}, uy[4] = {-0.5, 0.5, 0.5, -0.5}, uz[4] = {0, 0, 0, 0};
  varShape shapes[2]{};
  double values[5] = {0, 0, 0, 0, 0};
  std::vector<Pixel> scale;
  Widget draw = nullptr, var = nullptr;
  Scene() {
    for (unsigned long i = 0; i < 64; i++) scale.push_back((4 * i) * 0x010101);
    draw = MakeDraw(400, 400, "-0.5", "1.5");
    shapes[0].shape = tshape::Make(draw, "shape0", sx, sy, sz, 4, 6, scale[1]);
    shapes[0].color = 1;
    shapes[1].shape = tshape::Make(draw, "shape1", ux, uy, uz, 4, 6, scale[63]);
    shapes[1].color = 63;
    shapes[1].value[0] = 1;
    var = XtVaCreateManagedWidget("var", varObjectClass, draw, nullptr);
    XtVaSetValues(var, XtNcolorscale, scale.data(), XtNncols, 64, XtNvarValues, values, XtNvarColorVal, 1,
                  XtNvarMorphVal, 1, nullptr);
    Typed(var, XtNpixX, "0.5");
    Typed(var, XtNpixY, "0.5");
    XtVaSetValues(var, XtNvarShapes, shapes, XtNnshapes, 2, XtNshapeflag, 1, nullptr);
  }
  void Set(double v) {
    values[0] = v;
    ZaUpdateVar(var);
    xinput::Pump(2);
  }
};

VarPart& VP(Widget w) { return reinterpret_cast<VarObject>(w)->var; }

TEST_F(VarTest, MorphAndColourFollowTheValue) {
  InChild(server.display(), [] {
    ZkInitialize();
    Scene s;
    Show(s.draw);
    // Template offsets: the templates' positions are 0, so are the offsets.
    XCHECK_EQ(s.shapes[1].xoffset[0], 0.0f);
    // 0: the small square (corners 198 .. 202) in entry 1.
    XCHECK_EQ(PixelAt(s.draw, 200, 200), s.scale[1]);
    XCHECK_EQ(PixelAt(s.draw, 205, 200), kSteelBlue);
    // 0.5: corners at 2 + 49 = 51 pixels out, entry 32.
    s.Set(0.5);
    XCHECK_EQ(PixelAt(s.draw, 155, 200), s.scale[32]);
    XCHECK_EQ(PixelAt(s.draw, 200, 245), s.scale[32]);
    XCHECK_EQ(PixelAt(s.draw, 145, 200), kSteelBlue);
    XCHECK_EQ(VP(s.var).npts, 4);
    XCHECK_EQ(VP(s.var).points[0].x, 149);
    XCHECK_EQ(VP(s.var).points[0].y, 251);
    xinput::Shot(s.draw, "var_half");
    // Back to 0: the half square is erased, the small one drawn in entry 1.
    s.Set(0);
    XCHECK_EQ(PixelAt(s.draw, 155, 200), kSteelBlue);
    XCHECK_EQ(PixelAt(s.draw, 200, 200), s.scale[1]);
    // 1: the unit square in entry 63.
    s.Set(1);
    XCHECK_EQ(PixelAt(s.draw, 105, 200), s.scale[63]);
    XCHECK_EQ(PixelAt(s.draw, 95, 200), kSteelBlue);
    // 2: no bracket: entry 0 over the last figure, which stays.
    s.Set(2);
    XCHECK_EQ(PixelAt(s.draw, 105, 200), s.scale[0]);
    XCHECK_EQ(PixelAt(s.draw, 95, 200), kSteelBlue);
    // With the columns off nothing changes.
    XtVaSetValues(s.var, XtNvarColorVal, 0, XtNvarMorphVal, 0, nullptr);
    s.Set(0.5);
    XCHECK_EQ(PixelAt(s.draw, 105, 200), s.scale[0]);
    // The mode names.
    const char* names[] = {"shape", "colorview", "boxview", "fillboxview", "colorboxview", "graph", "surface",
                           "contour", "Shape", "graphs"};
    int codes[] = {1, 1, 1, 1, 1, 2, 3, 4, -1, -1};
    for (int i = 0; i < 10; i++) XCHECK_EQ(ZaDisplayModeCode(names[i]), codes[i]);
    Typed(s.var, XtNvarmode, "graph");
    XCHECK_EQ(VP(s.var).varmode, 2);
  });
}

TEST_F(VarTest, EqualTemplatesOffsetsAndMorphOfUnequalCounts) {
  InChild(server.display(), [] {
    ZkInitialize();
    Scene s;
    // A third template, tagged 2 in column 1: 1.5 morphs the unit square
    // (4 points) into it (5 points) half-way.
    double fx[5] = {-0.5, -0.5, 0.5, 0.5, -0.5}, fy[5] = {-0.5, 0.5, 0.5, -0.5, -0.5}, fz[5] = {};
    varShape three[3] = {s.shapes[0], s.shapes[1], s.shapes[1]};
    three[2].shape = tshape::Make(s.draw, "shape2", fx, fy, fz, 5, 0, s.scale[10]);
    three[2].color = 10;
    three[2].value[0] = 2;
    XtVaSetValues(s.var, XtNvarShapes, three, XtNnshapes, 3, XtNshapeflag, 1, nullptr);
    Show(s.draw);
    s.Set(1.5);
    // Point 4 runs from the unit square's last point (300, 300), repeated,
    // to (100, 300): half-way is (200, 300). Colour 63 + (10 - 63) / 2 = 36.5.
    XCHECK_EQ(VP(s.var).npts, 5);
    XCHECK_EQ(VP(s.var).points[4].x, 200);
    XCHECK_EQ(VP(s.var).points[4].y, 300);
    XCHECK_EQ(VP(s.var).points[3].x, 300);
    XCHECK_EQ(VP(s.var).points[3].y, 300);
    XCHECK_EQ(PixelAt(s.draw, 200, 200), s.scale[36]);
    // Equal neighbours bracket only their own value, at fraction 0: with all
    // three at 1, the value 1 takes template 0's colour, 0.5 none (entry 0).
    three[0].value[0] = three[1].value[0] = three[2].value[0] = 1;
    s.Set(1);
    XCHECK_EQ(PixelAt(s.draw, 200, 200), s.scale[1]);
    s.Set(0.5);
    XCHECK_EQ(PixelAt(s.draw, 200, 200), s.scale[0]);
    // An x offset: template positions 0 and 0.25 (50 pixels); the offset
    // column moves the small square by 50 v pixels.
    XtVaSetValues(s.var, XtNvarShapes, s.shapes, XtNnshapes, 2, XtNshapeflag, 0, XtNvarMorphVal, 0, nullptr);
    Typed(s.shapes[1].shape, XtNpixX, "0.25");
    XtVaSetValues(s.var, XtNvarXOffsetVal, 1, nullptr);
    XCHECK_EQ(s.shapes[1].xoffset[0], 50.0f);
    XCHECK_EQ(s.shapes[1].xoffset[1], 0.0f);
    s.Set(0.5);
    XCHECK_EQ(VP(s.var).points[0].x, 198 + 25);
    XCHECK_EQ(VP(s.var).points[0].y, 202);
    XCHECK_EQ(PixelAt(s.draw, 225, 200), s.scale[32]);
  });
}

TEST_F(VarTest, TextIsPrintedWithTheGadgetsFont) {
  InChild(server.display(), [] {
    ZkInitialize();
    xtest::CaptureOutput("vartext");
    Scene s;
    Show(s.draw);
    XtVaSetValues(s.var, XtNvarTextVal, 1, nullptr);
    s.Set(0.25);
    XCHECK_EQ(std::string(VP(s.var).text), std::string("0.250000"));
    // The text GC carries a font.
    XGCValues g{};
    XCHECK(XGetGCValues(ZkDisplay(), VP(s.var).textgc, GCFont, &g));
    XCHECK(VP(s.var).textfont != nullptr);
    if (VP(s.var).textfont) XCHECK_EQ(g.font, VP(s.var).textfont->fid);
    // Printing the draw writes the text and the program goes on.
    std::vector<std::string> words = {"xps", "-filename", "var.ps"};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    ZaSetPSparms(static_cast<int>(argv.size()), argv.data());
    XCHECK_EQ(ZaSetPostscript(ZkDisplay(), XtWindow(s.draw)), 1);
    ZaUpdateVar(s.var);
    ZaSetX();
    std::string ps = xtest::ReadFile("var.ps");
    XCHECK(ps.find("(0.250000) show") != std::string::npos);
    // Too few points for a template: the projection says so and keeps the figure.
    double bx[30] = {}, by[30] = {}, bz[30] = {};
    XtVaSetValues(s.shapes[0].shape, "npts", 30, "xpts", bx, "ypts", by, "zpts", bz, nullptr);
    ZaProjectVar(s.var);
    std::string out = xtest::Captured("vartext", ".out");
    XCHECK(out.find("Error:  Project in Var: npts allocation error\n") != std::string::npos);
    XCHECK_EQ(VP(s.var).npts, 4);
    // After the templates change the list grows to the largest plus 20.
    XtVaSetValues(s.var, XtNshapeflag, 1, nullptr);
    XCHECK_EQ(VP(s.var).allocated_pts, 50);
  });
}

}  // namespace
