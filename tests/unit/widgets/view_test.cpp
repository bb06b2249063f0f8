// The View gadget over a 3 x 3 sheet. A draw of 300 x 300 over 0 .. 3 maps
// world (x, y) to pixel (100 x, 100 (3 - y)); the points sit at 0.5, 1.5,
// 2.5, pixels 50, 150, 250. Templates: a square of half side 0.05 (5
// pixels) tagged value 0 and colour 1, one of half side 0.4 (40 pixels)
// tagged value 1 and colour 63. A value v in 0..1 gives a square of half
// side 5 + 35 v (truncated) in scale entry 1 + 62 v (truncated); outside,
// the colour of the lowest or the highest template.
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
#include "widgets/resources.h"
#include "widgets/viewP.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;
using xtest::XServer;

constexpr unsigned long kSteelBlue = 0xb0c4de;

struct ViewTest : ::testing::Test {
  XServer server;
  void SetUp() override {
    if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.Start("640x480x24"));
  }
};

struct Record {
  int bits, has_item, item;
};
std::vector<Record> records;
void Keep(Widget, XtPointer, XtPointer call) {
  auto* info = static_cast<ZaEventInfo*>(call);
  records.push_back({info->bits, info->has_item, info->item});
}

void Typed(Widget w, const char* resource, const char* text) {
  ZaXtVaSetValues(w, XtVaTypedArg, resource, XtRString, text, static_cast<int>(std::strlen(text) + 1), nullptr);
}

unsigned long PixelAt(Widget draw, int x, int y) {
  XImage* im = XGetImage(ZkDisplay(), XtWindow(draw), x, y, 1, 1, AllPlanes, ZPixmap);
  unsigned long v = XGetPixel(im, 0, 0);
  XDestroyImage(im);
  return v;
}

struct Sheet {
  double sx[4] = {-0.05, -0.05, 0.05, 0.05}, sy[4] = {-0.05, 0.05, 0.05, -0.05}, sz[4] = {};
  double bx[4] = {-0.4, -0.4, 0.4, 0.4}, by[4] = {-0.4, 0.4, 0.4, -0.4}, bz[4] = {};
  double x[9], y[9], z[9] = {};
  float col1[9] = {}, col2[9] = {};
  float* columns[5] = {col1, col2, nullptr, nullptr, nullptr};
  varShape shapes[2]{};
  std::vector<Pixel> scale;
  Widget draw = nullptr, view = nullptr;
  Sheet() {
    for (unsigned long i = 0; i < 64; i++) scale.push_back((4 * i) * 0x010101);
    for (int i = 0; i < 9; i++) {
      x[i] = 0.5 + i % 3;
      y[i] = 0.5 + i / 3;
      col1[i] = static_cast<float>(i) / 8;
    }
    Widget shell = XtVaAppCreateShell("korvale", "Korvale", topLevelShellWidgetClass, ZkDisplay(),
                                      XtNallowShellResize, True, nullptr);
    draw = XtVaCreateManagedWidget("draw", coredrawWidgetClass, shell, XtNwidth, 300, XtNheight, 300, XtNborderWidth,
                                   0, nullptr);
    Typed(draw, XtNxmax, "3");
    Typed(draw, XtNymax, "3");
    shapes[0].shape = tshape::Make(draw, "shape0", sx, sy, sz, 4, 6, scale[1]);
    shapes[0].color = 1;
    shapes[1].shape = tshape::Make(draw, "shape1", bx, by, bz, 4, 6, scale[63]);
    shapes[1].color = 63;
    shapes[1].value[0] = 1;
    view = XtVaCreateManagedWidget("view", viewObjectClass, draw, nullptr);
    XtAddCallback(view, XtNcallback, Keep, nullptr);
    XtVaSetValues(view, "colorscale", scale.data(), "ncols", 64, XtNviewValues, columns, XtNviewColorVal, 1,
                  XtNviewMorphVal, 1, nullptr);
    XtVaSetValues(view, "varShapes", shapes, "nshapes", 2, "shapeflag", 1, "xpts", x, "ypts", y, "zpts", z,
                  XtNncoords, 9, nullptr);
    XtRealizeWidget(shell);
    XtMapWidget(shell);
    xinput::Pump();
  }
  int Centre(int i, int* cy) const {
    *cy = 250 - 100 * (i / 3);
    return 50 + 100 * (i % 3);
  }
};

ViewPart& VW(Widget w) { return reinterpret_cast<ViewObject>(w)->view; }
PixPart& PP(Widget w) { return reinterpret_cast<ViewObject>(w)->pix; }

TEST_F(ViewTest, NineSquaresByValue) {
  InChild(server.display(), [] {
    ZkInitialize();
    Sheet s;
    for (int i = 0; i < 9; i++) {
      int cy, cx = s.Centre(i, &cy);
      int half = static_cast<int>(5 + 35 * (i / 8.0));
      int entry = static_cast<int>(1 + 62 * (i / 8.0));
      XCHECK_EQ(PixelAt(s.draw, cx, cy), s.scale[static_cast<size_t>(entry)]);
      XCHECK_EQ(PixelAt(s.draw, cx + half - 2, cy), s.scale[static_cast<size_t>(entry)]);
      XCHECK_EQ(PixelAt(s.draw, cx + half + 3, cy), kSteelBlue);
      XCHECK_EQ(PixelAt(s.draw, cx, cy - half - 3), kSteelBlue);
    }
    xinput::Shot(s.draw, "view_sheet");
    // Point 0 grows to the full square and back: the big one is erased.
    s.col1[0] = 1;
    ZaUpdateView(s.view);
    xinput::Pump(2);
    XCHECK_EQ(PixelAt(s.draw, 80, 250), s.scale[63]);
    s.col1[0] = 0;
    ZaUpdateView(s.view);
    xinput::Pump(2);
    XCHECK_EQ(PixelAt(s.draw, 80, 250), kSteelBlue);
    XCHECK_EQ(PixelAt(s.draw, 50, 250), s.scale[1]);
    // Outside every template value: the highest template's colour above,
    // the lowest's below.
    s.col1[1] = 2;
    s.col1[2] = -1;
    ZaUpdateView(s.view);
    xinput::Pump(2);
    XCHECK_EQ(PixelAt(s.draw, 150, 250), s.scale[63]);
    XCHECK_EQ(PixelAt(s.draw, 250, 250), s.scale[1]);
    // The text column prints the point's value.
    XtVaSetValues(s.view, XtNviewTextVal, 2, nullptr);
    s.col2[8] = 0.5f;
    ZaUpdateView(s.view);
    XCHECK_EQ(std::string(VW(s.view).text), std::string("0.500000"));
  });
}

TEST_F(ViewTest, PickingTheNearestPoint) {
  InChild(server.display(), [] {
    ZkInitialize();
    Sheet s;
    auto distance = [&](int x, int y) {
      Dimension d = 0;
      (*reinterpret_cast<PixClassRec*>(XtClass(s.view))->pix_class.select_distance)(
          s.view, static_cast<Position>(x), static_cast<Position>(y), &d);
      return static_cast<int>(d);
    };
    // The hit box covers the points only.
    XCHECK_EQ(PP(s.view).box_x, 40);
    // (the top row's y, 300 (1 - 2.5 / 3), comes out just below 50 in doubles)
    XCHECK_EQ(PP(s.view).box_y, static_cast<int>(300 * (1 - 2.5 / 3)) - 10);
    XCHECK_EQ(static_cast<int>(PP(s.view).box_w), 220);
    XCHECK_EQ(distance(150, 150), 0);
    XCHECK_EQ(PP(s.view).item_index, 4);
    // 22 pixels away (484 squared) still picks; 23 (529) does not.
    XCHECK_EQ(distance(150 + 22, 150), 22);
    XCHECK_EQ(PP(s.view).item_index, 4);
    XCHECK_EQ(distance(250, 250 - 23), 10000);
    XCHECK_EQ(PP(s.view).item_index, -1);
    // A click reports the point's index.
    xinput::MoveTo(XtWindow(s.draw), 250, 55);
    records.clear();
    xinput::Button(1, true);
    xinput::Button(1, false);
    XCHECK_EQ(records.size(), 1u);
    if (!records.empty()) {
      XCHECK_EQ(records[0].bits, 0x9);
      XCHECK_EQ(records[0].has_item, 1);
      XCHECK_EQ(records[0].item, 8);
    }
    // With clickable_not the view is never picked.
    Typed(s.view, "pixflags", "2");
    XCHECK_EQ(distance(150, 150), 10000);
    // The position moves the points; the caller's coordinates stay exactly.
    Typed(s.view, "pixflags", "0");
    Typed(s.view, XtNpixX, "0.1");
    XCHECK_EQ(VW(s.view).coordpts[0].x, 60);
    XCHECK(s.x[0] == 0.5 && s.x[1] == 1.5 && s.x[2] == 2.5);
    // More points than room: the per-point state grows with them.
    double x[40] = {}, y[40] = {}, z[40] = {};
    float c[40] = {};
    float* cols[5] = {c, nullptr, nullptr, nullptr, nullptr};
    XtVaSetValues(s.view, "xpts", x, "ypts", y, "zpts", z, XtNviewValues, cols, XtNncoords, 40, nullptr);
    XCHECK_EQ(VW(s.view).allocated_coords, 40);
    ZaUpdateView(s.view);
    // Names of the modes.
    Typed(s.view, XtNviewmode, "contour");
    XCHECK_EQ(VW(s.view).viewmode, 4);
  });
}

}  // namespace
