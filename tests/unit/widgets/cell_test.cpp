// The Cell gadget and the link lists of a cell. Expected values by hand:
// a CoreDraw of 200 x 200 with the range 0..1 maps world (x, y) to pixel
// (200 x, 200 (1 - y)); a grey scale of 64 entries g = 4 i (pixel value
// g * 0x010101 on the 24-bit screen); a value v takes entry
// floor(64 (v - colmin) / (colmax - colmin)) clamped to 0..63; with
// diarange -20 a compartment of diameter d is 20 (d - diamin) / (diamax -
// diamin) pixels wide. Link codes from the degrees: 1 more than one link,
// 2 a leaf, 4 the soma; the low nibble is the tolist end.
#include "tests/unit/widgets/xserver.h"  // gtest before the X headers: X defines None

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/widgets/xinput.h"
#include "widgets/cellP.h"
#include "widgets/coredrawP.h"
#include "widgets/resources.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;
using xtest::XServer;

constexpr unsigned long kSteelBlue = 0xb0c4de;

// ---------------------------------------------------------------------------
// Link lists, without a display.

struct Links {
  int n;
  std::vector<int> from, to, shape;
};
Links Make(int n, const std::vector<std::vector<int>>& sources, int soma, int mode, int capacity = -1) {
  if (capacity < 0) capacity = n;
  Links l{0, std::vector<int>(static_cast<size_t>(capacity)), std::vector<int>(static_cast<size_t>(capacity)),
          std::vector<int>(static_cast<size_t>(capacity))};
  l.n = ZaCellMakeLinks(n, sources, soma, mode, l.from.data(), l.to.data(), l.shape.data(), capacity);
  return l;
}

TEST(CellLinks, ChainInMiddleAndEndModes) {
  // a, b, c: a and c exchange messages only with b.
  std::vector<std::vector<int>> chain = {{1}, {0, 2}, {1}};
  Links m = Make(3, chain, -1, ZaCELL_MIDDLE_COORDS);
  ASSERT_EQ(m.n, 2);
  EXPECT_EQ(m.from[0], 0);
  EXPECT_EQ(m.to[0], 1);
  EXPECT_EQ(m.shape[0], 0x21);
  EXPECT_EQ(m.from[1], 1);
  EXPECT_EQ(m.to[1], 2);
  EXPECT_EQ(m.shape[1], 0x12);
  // End mode turns the first link round: a is a leaf.
  Links e = Make(3, chain, -1, ZaCELL_END_COORDS);
  ASSERT_EQ(e.n, 2);
  EXPECT_EQ(e.from[0], 1);
  EXPECT_EQ(e.to[0], 0);
  EXPECT_EQ(e.shape[0], 0x12);
  EXPECT_EQ(e.from[1], 1);
  EXPECT_EQ(e.to[1], 2);
  EXPECT_EQ(e.shape[1], 0x12);
  // With the soma at a, the link at the soma's position (0) keeps its way
  // and a's end carries the soma bit: 0x40 + leaf at the from end.
  Links s = Make(3, chain, 0, ZaCELL_END_COORDS);
  EXPECT_EQ(s.from[0], 0);
  EXPECT_EQ(s.to[0], 1);
  EXPECT_EQ(s.shape[0], 0x61);
}

TEST(CellLinks, IsolatedCompartmentIsASelfLink) {
  Links l = Make(2, {{}, {-1}}, -1, ZaCELL_END_COORDS);  // -1: a sender that is no compartment
  ASSERT_EQ(l.n, 2);
  for (int k = 0; k < 2; k++) {
    EXPECT_EQ(l.from[static_cast<size_t>(k)], k);
    EXPECT_EQ(l.to[static_cast<size_t>(k)], k);
    EXPECT_EQ(l.shape[static_cast<size_t>(k)], 4);
  }
}

TEST(CellLinks, LoopedCellIsRefusedWithoutWritingPastTheLists) {
  // 100 compartments, each hearing from every other: far more links than
  // compartments. The lists hold exactly 100 entries (the sanitizer build
  // catches a write past them).
  const int n = 100;
  std::vector<std::vector<int>> all(static_cast<size_t>(n));
  for (int m = 0; m < n; m++)
    for (int s = 0; s < n; s++)
      if (s != m) all[static_cast<size_t>(m)].push_back(s);
  EXPECT_EQ(Make(n, all, -1, ZaCELL_END_COORDS).n, -1);
  // A ring of 4 makes 4 links for 4 compartments: not looped.
  EXPECT_EQ(Make(4, {{1, 3}, {0, 2}, {1, 3}, {2, 0}}, -1, ZaCELL_END_COORDS).n, 4);
  // Lists shorter than the compartments: refused, nothing written past them.
  EXPECT_EQ(Make(3, {{1}, {0, 2}, {1}}, -1, ZaCELL_END_COORDS, 1).n, -1);
}

TEST(CellLinks, SomaFromDiameters) {
  double big[] = {10, 2, 2, 2};
  EXPECT_EQ(ZaCellFindSoma(big, 4), 0);
  double equal[] = {2, 2, 2, 2};
  EXPECT_EQ(ZaCellFindSoma(equal, 4), -1);
  double one[] = {3};
  EXPECT_EQ(ZaCellFindSoma(one, 1), 0);
  double later[] = {2, 2, 9, 2};
  EXPECT_EQ(ZaCellFindSoma(later, 4), 2);
}

// ---------------------------------------------------------------------------
// The gadget on a virtual screen.

struct CellTest : ::testing::Test {
  XServer server;
  void SetUp() override {
    if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.Start("640x480x24"));
  }
};

struct Record {
  int bits;
  int has_item, item;
};
std::vector<Record> records;
void Keep(Widget, XtPointer, XtPointer call) {
  auto* info = static_cast<ZaEventInfo*>(call);
  records.push_back({info->bits, info->has_item, info->item});
}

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

unsigned long PixelAt(Widget draw, int x, int y) {
  XImage* im = XGetImage(ZkDisplay(), XtWindow(draw), x, y, 1, 1, AllPlanes, ZPixmap);
  unsigned long v = XGetPixel(im, 0, 0);
  XDestroyImage(im);
  return v;
}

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

// The cell's data, owned here as the element type owns it.
struct Data {
  std::vector<double> x, y, z, dia, color;
  std::vector<int> from, to, shape;
  std::vector<Pixel> scale;
  Data() {
    for (unsigned long i = 0; i < 64; i++) scale.push_back((4 * i) * 0x010101);
  }
};

Widget MakeCell(Widget draw, Data& d, int soma, const char* mode) {
  Widget c = XtVaCreateManagedWidget("cell", cellObjectClass, draw, nullptr);
  XtAddCallback(c, XtNcallback, Keep, nullptr);
  XtVaSetValues(c, XtNxpts, d.x.data(), XtNypts, d.y.data(), XtNzpts, d.z.data(), XtNdia, d.dia.data(), XtNcolor,
                d.color.data(), XtNcolorscale, d.scale.data(), XtNncols, 64, XtNfromlist, d.from.data(), XtNtolist,
                d.to.data(), XtNshapelist, d.shape.data(), XtNsoma, soma, nullptr);
  Typed(c, XtNcellmode, mode);
  XtVaSetValues(c, XtNnpts, static_cast<int>(d.x.size()), XtNnlist, static_cast<int>(d.from.size()), nullptr);
  return c;
}

CellPart& CC(Widget c) { return reinterpret_cast<CellObject>(c)->cell; }
PixPart& PP(Widget c) { return reinterpret_cast<CellObject>(c)->pix; }

// A chain along y = 0.5 at x = 0.2, 0.5, 0.8: pixels (40, 100), (100, 100),
// (160, 100).
Data Chain(int mode) {
  Data d;
  d.x = {0.2, 0.5, 0.8};
  d.y = {0.5, 0.5, 0.5};
  d.z = {0, 0, 0};
  d.dia = {0.5, 0.5, 0.5};
  d.color = {0.3, 0.7, 1.5};
  Links l = Make(3, {{1}, {0, 2}, {1}}, -1, mode);
  d.from.assign(l.from.begin(), l.from.begin() + l.n);
  d.to.assign(l.to.begin(), l.to.begin() + l.n);
  d.shape.assign(l.shape.begin(), l.shape.begin() + l.n);
  return d;
}

TEST_F(CellTest, ColoursOfIsolatedDiscs) {
  InChild(server.display(), [] {
    ZkInitialize();
    Widget draw = MakeDraw(200, 200);
    Data d;
    // Five isolated compartments: self links, code 4, discs 10 pixels wide.
    d.x = {0.1, 0.3, 0.5, 0.7, 0.9};
    d.y = {0.5, 0.5, 0.5, 0.5, 0.5};
    d.z = {0, 0, 0, 0, 0};
    d.dia = {0.5, 0.5, 0.5, 0.5, 0.5};
    d.color = {0.3, 0.7, -0.2, 1.0, 1.5};
    Links l = Make(5, {{}, {}, {}, {}, {}}, -1, ZaCELL_END_COORDS);
    d.from = l.from;
    d.to = l.to;
    d.shape = l.shape;
    Widget c = MakeCell(draw, d, -1, "endcoords");
    Show(draw);
    for (int i = 0; i < 5; i++) XCHECK_EQ(CC(c).diaproj[i], 10);
    // Entries floor(64 v) clamped: 19, 44, 0, 63, 63.
    int entry[] = {19, 44, 0, 63, 63};
    for (int i = 0; i < 5; i++) {
      int px = 20 + 40 * i;
      XCHECK_EQ(PixelAt(draw, px, 100), d.scale[static_cast<size_t>(entry[i])]);
      XCHECK_EQ(PixelAt(draw, px + 7, 100), kSteelBlue);
    }
    xinput::Shot(draw, "cell_discs");
    // Fixed colmin and colmax: 0.5 .. 1.5 moves 0.7 to floor(64 * 0.2) = 12.
    Typed(c, XtNcolmin, "0.5");
    Typed(c, XtNcolmax, "1.5");
    xinput::Pump();
    XCHECK_EQ(PixelAt(draw, 60, 100), d.scale[12]);
    XCHECK_EQ(PixelAt(draw, 180, 100), d.scale[63]);
    XCHECK_EQ(PixelAt(draw, 20, 100), d.scale[0]);
    // An empty colour range is refused: both keep their values.
    Typed(c, XtNcolmax, "0.5");
    XCHECK_EQ(CC(c).colmin, 0.5f);
    XCHECK_EQ(CC(c).colmax, 1.5f);
    Typed(c, XtNdiamin, "1");
    XCHECK_EQ(CC(c).diamin, 0.0f);
    XCHECK_EQ(CC(c).diamax, 1.0f);
  });
}

TEST_F(CellTest, ChainInEndAndMiddleCoordinates) {
  InChild(server.display(), [] {
    ZkInitialize();
    Widget draw = MakeDraw(200, 200);
    Data e = Chain(ZaCELL_END_COORDS);
    Widget c = MakeCell(draw, e, -1, "endcoords");
    Show(draw);
    // End mode: link (1, 0) in point 0's colour (entry 19) and width (10),
    // link (1, 2) in point 2's (entry 63).
    XCHECK_EQ(PixelAt(draw, 70, 100), e.scale[19]);
    XCHECK_EQ(PixelAt(draw, 70, 97), e.scale[19]);
    XCHECK_EQ(PixelAt(draw, 70, 92), kSteelBlue);
    XCHECK_EQ(PixelAt(draw, 130, 100), e.scale[63]);
    XCHECK_EQ(PixelAt(draw, 100, 88), kSteelBlue);
    xinput::Shot(draw, "cell_end");
    XtDestroyWidget(c);
    xinput::Pump();

    Widget draw2 = MakeDraw(200, 200);
    Data m = Chain(ZaCELL_MIDDLE_COORDS);
    MakeCell(draw2, m, -1, "middle");
    Show(draw2);
    // Middle mode: each point owns the half links around it: point 0 from
    // x = 10 to the middle 70, point 1 from 70 to 130, point 2 from 130 to 190.
    XCHECK_EQ(PixelAt(draw2, 30, 100), m.scale[19]);
    XCHECK_EQ(PixelAt(draw2, 100, 100), m.scale[44]);
    XCHECK_EQ(PixelAt(draw2, 170, 100), m.scale[63]);
    XCHECK_EQ(PixelAt(draw2, 5, 100), kSteelBlue);
    XCHECK_EQ(PixelAt(draw2, 197, 100), kSteelBlue);
    xinput::Shot(draw2, "cell_middle");
  });
}

TEST_F(CellTest, PickingByDistanceAndTheHighlight) {
  InChild(server.display(), [] {
    ZkInitialize();
    Widget draw = MakeDraw(200, 200);
    Data e = Chain(ZaCELL_END_COORDS);
    Widget c = MakeCell(draw, e, -1, "endcoords");
    Show(draw);
    // The hit box spans the points with 10 pixels round them.
    XCHECK_EQ(PP(c).box_x, 30);
    XCHECK_EQ(PP(c).box_y, 90);
    XCHECK_EQ(static_cast<int>(PP(c).box_w), 140);
    XCHECK_EQ(static_cast<int>(PP(c).box_h), 20);
    auto distance = [&](int x, int y) {
      Dimension d = 0;
      (*reinterpret_cast<PixClassRec*>(XtClass(c))->pix_class.select_distance)(c, static_cast<Position>(x),
                                                                               static_cast<Position>(y), &d);
      return static_cast<int>(d);
    };
    // 19 pixels off link (1, 0) picks its tolist point 0; 20 picks nothing.
    XCHECK_EQ(distance(70, 119), 19);
    XCHECK_EQ(PP(c).item_index, 0);
    XCHECK_EQ(distance(70, 120), 10000);
    XCHECK_EQ(PP(c).item_index, -1);
    XCHECK_EQ(distance(130, 81), 19);
    XCHECK_EQ(PP(c).item_index, 2);
    // Beyond the end of every link (the foot off the link): nothing.
    XCHECK_EQ(distance(35, 100), 10000);
    // A real click reports the point through the callback.
    records.clear();
    xinput::MoveTo(XtWindow(draw), 70, 105);
    records.clear();
    std::vector<unsigned long> before = Pixels(draw);
    xinput::Button(1, true);
    XCHECK(PP(c).pixflags & ZaPIX_IS_SELECTED);
    XCHECK_EQ(records.size(), 1u);
    if (!records.empty()) {
      XCHECK_EQ(records[0].bits, 0x9);
      XCHECK_EQ(records[0].has_item, 1);
      XCHECK_EQ(records[0].item, 0);
    }
    XCHECK(Pixels(draw) != before);  // the highlight shows
    xinput::Button(1, false);
    XCHECK(!(PP(c).pixflags & ZaPIX_IS_SELECTED));
    XCHECK(Pixels(draw) == before);  // and is gone again, exactly
    // With hlt1 nothing is drawn, but the state still toggles.
    PP(c).pixflags |= ZaPIX_HLT1;
    PP(c).item_index = 0;
    (*reinterpret_cast<PixClassRec*>(XtClass(c))->pix_class.highlight)(c, nullptr);
    XCHECK(PP(c).pixflags & ZaPIX_IS_SELECTED);
    xinput::Pump();
    XCHECK(Pixels(draw) == before);
  });
}

TEST_F(CellTest, SomaWidthsAndTheCallersCoordinates) {
  InChild(server.display(), [] {
    ZkInitialize();
    Widget draw = MakeDraw(200, 200);
    Data d = Chain(ZaCELL_END_COORDS);
    d.dia = {0.5, 2.0, 0.5};
    // Soma at point 1: widths 20 (2 - 0) / 1 = 40 for it, 10 for the others.
    Widget c = MakeCell(draw, d, 1, "endcoords");
    Show(draw);
    XCHECK_EQ(CC(c).diaproj[1], 40);
    XCHECK_EQ(CC(c).diaproj[0], 10);
    // The soma disc, 40 wide, in point 1's colour (entry 44), over the links.
    XCHECK_EQ(PixelAt(draw, 100, 100), d.scale[44]);
    XCHECK_EQ(PixelAt(draw, 100, 82), d.scale[44]);
    XCHECK_EQ(PixelAt(draw, 100, 78), kSteelBlue);
    // Inside the soma circle (radius 0.5 * 2 * 20 = 20) the soma wins.
    Dimension dist = 0;
    (*reinterpret_cast<PixClassRec*>(XtClass(c))->pix_class.select_distance)(c, 100, 115, &dist);
    XCHECK_EQ(PP(c).item_index, 1);
    XCHECK_EQ(static_cast<int>(dist), 15);
    // Widths are limited to half the window when drawn: diameter 10 gives
    // 200 pixels, drawn 100 wide.
    d.dia[1] = 10;
    ZaProjectAndDrawPix(c, 1);
    xinput::Pump();
    XCHECK_EQ(CC(c).diaproj[1], 200);
    XCHECK_EQ(PixelAt(draw, 100, 52), d.scale[44]);
    XCHECK_EQ(PixelAt(draw, 100, 48), kSteelBlue);
    // A soma of width 0 is no disc.
    d.dia[1] = 0;
    XClearArea(ZkDisplay(), XtWindow(draw), 0, 0, 0, 0, False);
    ZaProjectAndDrawPix(c, 0);
    ZaUpdateCell(c);
    xinput::Pump();
    XCHECK_EQ(PixelAt(draw, 100, 100), d.scale[63]);  // the link (1, 2) drawn last
    XCHECK_EQ(PixelAt(draw, 100, 90), kSteelBlue);
    // The position moves the points; the caller's coordinates stay exactly
    // as they were (0.2 + 0.1 - 0.1 is not 0.2 in doubles).
    Typed(c, XtNpixX, "0.1");
    XCHECK_EQ(CC(c).xproj[0], 60);
    XCHECK(d.x[0] == 0.2 && d.x[1] == 0.5 && d.x[2] == 0.8);
  });
}

TEST_F(CellTest, WorldWidthsAndTheCellmodeConverter) {
  InChild(server.display(), [] {
    ZkInitialize();
    Widget draw = MakeDraw(200, 200);
    Data d = Chain(ZaCELL_END_COORDS);
    d.dia = {1, 1, 1};
    Widget c = MakeCell(draw, d, -1, "endcoords");
    // diarange 0.125 world units per diameter unit: an eighth of the range,
    // 25 pixels, across a link along x seen along z.
    Typed(c, XtNdiarange, "0.125");
    XCHECK_EQ(CC(c).diaproj[0], 25);
    XCHECK_EQ(CC(c).diaproj[2], 25);
    XCHECK_EQ(static_cast<int>(CC(c).maxdia), 25);
    XCHECK_EQ(CC(c).cellmode, ZaCELL_END_COORDS);
    Typed(c, XtNcellmode, "middle");
    XCHECK_EQ(CC(c).cellmode, ZaCELL_MIDDLE_COORDS);
    xtest::CaptureOutput("cellmode");
    Typed(c, XtNcellmode, "sideways");
    std::string err = xtest::Captured("cellmode", ".err");
    XCHECK(err.find("XtRCellmode") != std::string::npos);
    XCHECK_EQ(CC(c).cellmode, ZaCELL_MIDDLE_COORDS);
    // A negative count keeps the old one; a larger one grows the work arrays.
    XtVaSetValues(c, XtNnpts, -4, nullptr);
    XCHECK_EQ(CC(c).npts, 3);
    XCHECK_EQ(CC(c).allocated, 100);
    XtVaSetValues(c, XtNnpts, 0, nullptr);
    XtVaSetValues(c, XtNnpts, 0, XtNnlist, 0, nullptr);
    XtVaSetValues(c, XtNnpts, 250, XtNxpts, nullptr, nullptr);
    XCHECK_EQ(CC(c).allocated, 300);
  });
}

}  // namespace
