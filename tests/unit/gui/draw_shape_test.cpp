// xsphere and xshape elements on a virtual X server, in an xcoredraw whose
// draw widget is made 200 x 200 pixels with the range 0..1 on both axes, so
// that world (x, y) lands on pixel (200 x, 200 (1 - y)).
// Sphere at (0.5, 0.5) with r 0.125: moving the centre by r along x and
// along y moves it 25 pixels each (along z not at all), so the pixel radius
// is floor(sqrt(625 + 625)) = 35 and the disc holds about pi 35^2 = 3848
// pixels centred on (100, 100). Shape through (0,0) (1,0) (1,1) scaled to
// (0.25..0.75): a red polyline along y = 150 from x = 50 to 150, then along
// x = 150 up to y = 50. Copies own their gadgets and tables: deleting the
// source leaves the copy drawing its own points.
#include "tests/unit/gui/za_fixture.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gui/draw/draw.h"
#include "gui/draw/draw_struct.h"
#include "tests/unit/widgets/xinput.h"
#include "widgets/pixP.h"
#include "widgets/shapeP.h"
#include "widgets/sphereP.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;

constexpr unsigned long kRed = 0xff0000;
constexpr unsigned long kBlue = 0x0000ff;

int& x_errors = zatest::XErrors();

using zatest::Do;

void Start(const char* tag) { zatest::StartChild(tag, zatest::kCountXErrors); }

Widget W(const char* path) { return zatest::ElementWidget(path); }

// A form with an xcoredraw /f/d whose draw widget is 200 x 200 pixels.
Widget MakeDraw() {
  Do({"create", "xform", "/f", "[0,0,400,400]"});
  Do({"create", "xcoredraw", "/f/d"});
  Do({"xshow", "/f"});
  xinput::Pump();
  Widget d = W("/f/d");
  if (!d) return nullptr;
  XtResizeWidget(d, 200, 200, 0);
  xinput::Pump();
  return d;
}

std::set<std::pair<int, int>> PixelsOf(Widget draw, unsigned long colour) {
  xinput::Pump();
  XSync(XtDisplay(draw), False);
  int w = draw->core.width, h = draw->core.height;
  XImage* im = XGetImage(XtDisplay(draw), XtWindow(draw), 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                         AllPlanes, ZPixmap);
  std::set<std::pair<int, int>> out;
  if (!im) return out;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (XGetPixel(im, x, y) == colour) out.insert({x, y});
  XDestroyImage(im);
  return out;
}

// The pixels of the polyline (50,150) -> (150,150) -> (150,50).
std::set<std::pair<int, int>> Corner() {
  std::set<std::pair<int, int>> line;
  for (int x = 50; x <= 150; x++) line.insert({x, 150});
  for (int y = 50; y <= 150; y++) line.insert({150, y});
  return line;
}

struct DrawShapes : xtest::OnXvfb {};

TEST_F(DrawShapes, SphereIsADiscOfRadius35) {
  InChild(server.display(), [] {
    Start("sphere");
    Widget d = MakeDraw();
    XCHECK(d != nullptr);
    if (!d) return;
    XCHECK_EQ(static_cast<int>(d->core.width), 200);
    XCHECK_EQ(static_cast<int>(d->core.height), 200);
    Do({"create", "xsphere", "/f/d/b", "-tx", "0.5", "-ty", "0.5", "-r", "0.125", "-fg", "red"});
    auto* b = reinterpret_cast<xsphere_type*>(GetElement("/f/d/b"));
    XCHECK(b != nullptr);
    if (!b) return;
    XCHECK_EQ(b->r, 0.125f);
    Widget g = W("/f/d/b");
    XCHECK(g && XtIsSubclass(g, sphereObjectClass));
    XCHECK_EQ(static_cast<int>(reinterpret_cast<SphereObject>(g)->sphere.pix_radius), 35);
    std::set<std::pair<int, int>> red = PixelsOf(d, kRed);
    xinput::Shot(d, "xsphere");
    int outside = 0, wrong = 0;
    for (auto [x, y] : red) {
      double r = std::hypot(x + 0.5 - 100, y + 0.5 - 100);
      if (x < 65 || x >= 135 || y < 65 || y >= 135) outside++;
      if (r > 35.75) wrong++;
    }
    XCHECK_EQ(outside, 0);
    XCHECK_EQ(wrong, 0);
    XCHECK(std::abs(static_cast<int>(red.size()) - 3848) < 60);
    // The radius read back from the gadget; a sphere is not copied, and the
    // refused copy leaves the source's gadget alone.
    Do({"copy", "/f/d/b", "/f/d/b2"});
    ElementReaper();
    XCHECK(GetElement("/f/d/b2") == nullptr);
    XCHECK(W("/f/d/b") == g);
    Do({"setfield", "/f/d/b", "fg", "blue"});
    XCHECK(PixelsOf(d, kBlue).size() == red.size());
    Do({"delete", "/f/d/b"});
    ElementReaper();
    XCHECK(PixelsOf(d, kBlue).empty());
    XCHECK_EQ(x_errors, 0);
  });
}

TEST_F(DrawShapes, ShapeDrawsItsPointsAndCopiesOwnThem) {
  InChild(server.display(), [] {
    Start("shape");
    Widget d = MakeDraw();
    XCHECK(d != nullptr);
    if (!d) return;
    Do({"create", "xshape", "/f/d/s", "-coords", "[0.25,0.25,0]", "[0.75,0.25,0]", "[0.75,0.75,0]", "-fg", "red"});
    auto* s = reinterpret_cast<xshape_type*>(GetElement("/f/d/s"));
    XCHECK(s != nullptr);
    if (!s) return;
    XCHECK_EQ(s->npts, 3);
    Widget g = W("/f/d/s");
    XCHECK(g && XtIsSubclass(g, shapeObjectClass));
    ShapePart& sp = reinterpret_cast<ShapeObject>(g)->shape;
    XCHECK(sp.xpts == s->xpts->table && sp.ypts == s->ypts->table && sp.zpts == s->zpts->table);
    XCHECK_EQ(sp.npts, 3);
    std::set<std::pair<int, int>> red = PixelsOf(d, kRed);
    xinput::Shot(d, "xshape");
    XCHECK(red == Corner());

    // Growing the tables moves the arrays; the gadget follows them.
    Do({"setfield", "/f/d/s", "npts", "30"});
    XCHECK_EQ(s->xpts->xdivs, 50);
    XCHECK_EQ(s->allocated_pts, 51);
    XCHECK(sp.xpts == s->xpts->table && sp.npts == 30);
    XCHECK_EQ(s->xpts->table[2], 0.75);
    XCHECK_EQ(s->ypts->table[29], 0.0);
    Do({"setfield", "/f/d/s", "npts", "3"});

    // A copy has its own tables, texts and gadget: deleting the source
    // leaves it drawing (in blue, to tell it from the source).
    Do({"copy", "/f/d/s", "/f/d/c"});
    auto* c = reinterpret_cast<xshape_type*>(GetElement("/f/d/c"));
    XCHECK(c != nullptr);
    if (!c) return;
    XCHECK(c->xpts != s->xpts && c->xpts->table != s->xpts->table);
    XCHECK(c->value != s->value && c->fg != s->fg);
    XCHECK(W("/f/d/c") != g);
    XCHECK_EQ(c->npts, 3);
    Do({"setfield", "/f/d/c", "fg", "blue"});
    Do({"delete", "/f/d/s"});
    ElementReaper();
    XCHECK(PixelsOf(d, kRed).empty());
    XCHECK(PixelsOf(d, kBlue) == Corner());
    XCHECK_EQ(c->xpts->table[1], 0.75);
    Do({"delete", "/f/d/c"});
    ElementReaper();
    XCHECK(PixelsOf(d, kBlue).empty());
    XCHECK_EQ(x_errors, 0);
  });
}

// Refused copies of a pix and of a draw window (whose subtree copy is then
// removed without its COPY having run) leave the sources' widgets in place.
TEST_F(DrawShapes, RefusedCopiesFreeNothingOfTheirSource) {
  InChild(server.display(), [] {
    Start("refused");
    Widget d = MakeDraw();
    XCHECK(d != nullptr);
    if (!d) return;
    Do({"create", "xpix", "/f/d/p"});
    Do({"create", "xshape", "/f/d/s", "-coords", "[0.25,0.25,0]", "[0.75,0.25,0]", "[0.75,0.75,0]", "-fg", "red"});
    Widget p = W("/f/d/p"), s = W("/f/d/s");
    Do({"copy", "/f/d/p", "/f/d/p2"});
    Do({"copy", "/f/d", "/f/d2"});
    ElementReaper();
    XCHECK(GetElement("/f/d/p2") == nullptr && GetElement("/f/d2") == nullptr);
    XCHECK(W("/f/d/p") == p && W("/f/d/s") == s && W("/f/d") == d);
    Do({"setfield", "/f/d/p", "tx", "0.3"});
    XCHECK(PixelsOf(d, kRed) == Corner());
    Do({"delete", "/f/d"});
    ElementReaper();
    XCHECK(GetElement("/f/d/s") == nullptr);
    XCHECK_EQ(x_errors, 0);
  });
}

}  // namespace

namespace {

// Registration, without a display: the three types, their extra actions
// and message type, and creation refused for want of a draw.
TEST(DrawShapeTypes, RegisteredAndCreateNothingWithoutADraw) {
  zatest::EnsureStarted();
  struct Type {
    const char* name;
    const char* description_start;
  };
  const Type types[] = {{"xsphere", "test pix\n"}, {"xshape", "back compat, draws assorted shapes\n"},
                        {"xgif", "draws gif images as a pix\n"}};
  for (const Type& t : types) {
    object_type* o = GetObject(t.name);
    ASSERT_NE(o, nullptr) << t.name;
    EXPECT_EQ(std::string(o->description).rfind(t.description_start, 0), 0u) << t.name;
    EXPECT_EQ(GetFieldListProt(o, "widget"), FIELD_HIDDEN) << t.name;
    EXPECT_NE(GetActionListByType(o, ZAWASDROPPED), nullptr) << t.name;
    EXPECT_NE(GetActionListByType(o, COPY), nullptr) << t.name;
  }
  object_type* shape = GetObject("xshape");
  for (int a : {static_cast<int>(DUMP), static_cast<int>(XSHAPE_ADDPT), static_cast<int>(XSHAPE_MOVEPT),
                static_cast<int>(SHOW)})
    EXPECT_NE(GetActionListByType(shape, a), nullptr) << a;
  EXPECT_EQ(GetActionListByType(GetObject("xsphere"), SHOW), nullptr);
  MsgList* path = GetMsgListByName(shape, "PATH");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->type, 0);
  ASSERT_EQ(path->nslots, 1);
  EXPECT_STREQ(path->slotnames[0], "dummy");
  std::string out = zatest::Capture([] {
    for (const char* type : {"xsphere", "xshape", "xgif"}) Do({"create", type, std::string("/lone_") + type});
  });
  for (const char* type : {"xsphere", "xshape", "xgif"})
    EXPECT_EQ(GetElement((std::string("/lone_") + type).c_str()), nullptr) << type;
}

}  // namespace
