// DumbDraw and Draw. Expected pixels from the mappings: DumbDraw with axis x
// puts world y across (0..1 onto 0..W) and world z up, world x becomes the
// depth; Draw in mode z gives x' = W x, y' = H (1 - y), and with
// perspective scales about the window centre by f = rv / |rv + rz - depth|.
// Rotations are checked against the same turn worked in doubles.
#include "tests/unit/widgets/xserver.h"  // gtest before the X headers: X defines None

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/widgets/xinput.h"
#include "widgets/drawP.h"
#include "widgets/dumbdrawP.h"
#include "widgets/pixP.h"
#include "widgets/resources.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;
using xtest::XServer;

struct Draw3dTest : ::testing::Test {
  XServer server;
  void SetUp() override {
    if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.Start("640x480x24"));
  }
};

struct Record {
  int bits;
  std::string ret;
  float x, y, z;
};
std::vector<Record> records;
void Keep(Widget, XtPointer, XtPointer call) {
  auto* info = static_cast<ZaEventInfo*>(call);
  std::string ret = info->has_item ? "#" + std::to_string(info->item) : (info->ret ? info->ret : "(null)");
  records.push_back({info->bits, ret, info->x, info->y, info->z});
}

void Typed(Widget w, const char* resource, const char* text) {
  ZaXtVaSetValues(w, XtVaTypedArg, resource, XtRString, text, static_cast<int>(std::strlen(text) + 1), nullptr);
}

Widget MakeDraw(WidgetClass wc, int width, int height) {
  Widget shell = XtVaAppCreateShell("korvale", "Korvale", topLevelShellWidgetClass, ZkDisplay(), XtNallowShellResize,
                                    True, nullptr);
  Widget d = XtVaCreateManagedWidget("draw", wc, shell, XtNwidth, width, XtNheight, height, XtNborderWidth, 0, nullptr);
  XtAddCallback(d, XtNcallback, Keep, nullptr);
  XtRealizeWidget(shell);
  XtMapWidget(shell);
  xinput::Pump();
  return d;
}

void Act(Widget w, const char* action, std::vector<const char*> params = {}) {
  std::vector<String> p;
  for (auto* s : params) p.push_back(const_cast<String>(s));
  XtCallActionProc(w, action, nullptr, p.data(), static_cast<Cardinal>(p.size()));
}

void Click(Widget w, int x, int y, Time t) {
  XEvent e{};
  e.type = ButtonPress;
  e.xbutton.x = x;
  e.xbutton.y = y;
  e.xbutton.time = t;
  e.xbutton.button = 1;
  XtCallActionProc(w, "select", &e, nullptr, 0);
  e.type = ButtonRelease;
  XtCallActionProc(w, "unselect", &e, nullptr, 0);
}

std::string AsText(Widget w, const char* type, char value) {
  XrmValue from{1, reinterpret_cast<XPointer>(&value)}, to{0, nullptr};
  if (!XtConvertAndStore(w, type, &from, XtRString, &to)) return "(failed)";
  return to.addr;
}

DumbDrawWidget DDW(Widget w) { return reinterpret_cast<DumbDrawWidget>(w); }
DrawWidget DW(Widget w) { return reinterpret_cast<DrawWidget>(w); }

TEST_F(Draw3dTest, DumbDrawAlongEachAxis) {
  InChild(server.display(), [] {
    ZkInitialize();
    Widget d = MakeDraw(dumbdrawWidgetClass, 200, 100);
    records.clear();
    Act(d, "set_axis", {"x"});
    XCHECK_EQ(records.size(), 1u);
    if (!records.empty()) XCHECK_EQ(records[0].ret, std::string("axis"));
    int px, py, pz;
    ZaTransformPoint(d, 5, 0, 1, &px, &py, &pz);
    XCHECK_EQ(px, 0);
    XCHECK_EQ(py, 0);
    XCHECK_EQ(pz, 5);
    ZaTransformPoint(d, 0, 0.5, 0.25, &px, &py, &pz);
    XCHECK_EQ(px, 100);
    XCHECK_EQ(py, 75);
    // A click at the centre: the viewing coordinate is 0, the others 0.5.
    records.clear();
    Click(d, 100, 50, 100000);
    XCHECK_EQ(records.size(), 1u);
    if (!records.empty()) {
      XCHECK_EQ(records[0].bits, 0x9);
      XCHECK_EQ(records[0].x, 0.0f);
      XCHECK_EQ(records[0].y, 0.5f);
      XCHECK_EQ(records[0].z, 0.5f);
    }
    // Malformed set_axis calls change and report nothing.
    records.clear();
    Act(d, "set_axis", {"xy"});
    Act(d, "set_axis", {"w"});
    Act(d, "set_axis", {"y", "z"});
    XCHECK(records.empty());
    XCHECK_EQ(DDW(d)->dumbdraw.axis, 'x');
    XCHECK_EQ(AsText(d, ZaRAxis, DDW(d)->dumbdraw.axis), std::string("x"));
    // Axis y: zoom scales the x and z ranges only.
    Act(d, "set_axis", {"y"});
    records.clear();
    Act(d, "zoom", {"1.1", "1.1"});
    XCHECK_EQ(records.size(), 1u);
    if (!records.empty()) XCHECK_EQ(records[0].ret, std::string("xmin xmax zmin zmax"));
    CoreDrawPart& c = DDW(d)->coredraw;
    // In single precision: 0.5 -/+ 0.5 x 1.1f.
    XCHECK_EQ(c.xmin, 0.5f - 0.5f * 1.1f);
    XCHECK_EQ(DDW(d)->dumbdraw.zmax, 0.5f + 0.5f * 1.1f);
    XCHECK_EQ(c.ymin, 0.0f);
    XCHECK_EQ(c.ymax, 1.0f);
    // Restore: every range back, its own report.
    records.clear();
    Act(d, "restore");
    XCHECK_EQ(DDW(d)->dumbdraw.zmin, 0.0f);
    if (!records.empty()) XCHECK_EQ(records[0].ret, std::string("ymin ymax xmin xmax zmin zmax"));
    // An inverted z range is refused; a bad axis text keeps the axis.
    ZaXtVaSetValues(d, XtVaTypedArg, XtNzmin, XtRString, "1", 2, XtVaTypedArg, XtNzmax, XtRString, "0", 2, nullptr);
    XCHECK_EQ(DDW(d)->dumbdraw.zmin, 0.0f);
    XCHECK_EQ(DDW(d)->dumbdraw.zmax, 1.0f);
    Typed(d, XtNaxis, "q");
    XCHECK_EQ(DDW(d)->dumbdraw.axis, 'y');
    Typed(d, XtNaxis, "z");
    XCHECK_EQ(DDW(d)->dumbdraw.axis, 'z');
    // Entering over a pix with sub-item 3: ret "" and selected_index untouched.
    Widget p = XtVaCreateManagedWidget("p", pixObjectClass, d, XtVaTypedArg, XtNpixX, XtRString, "0.5", 4,
                                       XtVaTypedArg, XtNpixY, XtRString, "0.5", 4, nullptr);
    XtAddCallback(p, XtNcallback, Keep, nullptr);
    reinterpret_cast<PixObject>(p)->pix.item_index = 3;
    DDW(d)->coredraw.selected_index = 7;
    records.clear();
    XEvent e{};
    e.type = EnterNotify;
    e.xcrossing.x = 101;
    e.xcrossing.y = 51;
    XtCallActionProc(d, "enter", &e, nullptr, 0);
    XCHECK_EQ(records.size(), 1u);
    if (!records.empty()) {
      XCHECK_EQ(records[0].bits, 0x40);
      XCHECK_EQ(records[0].ret, std::string(""));
    }
    XCHECK_EQ(DDW(d)->coredraw.selected_index, 7);
  });
}

TEST_F(Draw3dTest, DrawProjections) {
  InChild(server.display(), [] {
    ZkInitialize();
    Widget d = MakeDraw(drawWidgetClass, 100, 100);
    int px, py, pz;
    ZaTransformPoint(d, 0.5, 0.25, 0, &px, &py, &pz);
    XCHECK_EQ(px, 50);
    XCHECK_EQ(py, 75);
    XCHECK_EQ(pz, 0);
    // A background click at the centre: (0.5, 0.5) at the preset depth 0.
    records.clear();
    Click(d, 50, 50, 100000);
    if (!records.empty()) {
      XCHECK_EQ(records[0].x, 0.5f);
      XCHECK_EQ(records[0].y, 0.5f);
      XCHECK_EQ(records[0].z, 0.0f);
    }
    // Mode x: world y across, world z up; world x only changes the depth.
    records.clear();
    Act(d, "set_transf", {"x"});
    XCHECK_EQ(records.size(), 1u);
    if (!records.empty()) XCHECK_EQ(records[0].ret, std::string("transform"));
    ZaTransformPoint(d, 0, 0.5, 0.25, &px, &py, &pz);
    XCHECK_EQ(px, 50);
    XCHECK_EQ(py, 75);
    ZaTransformPoint(d, 0.9, 0.5, 0.25, &px, &py, &pz);
    XCHECK_EQ(px, 50);
    XCHECK_EQ(py, 75);
    records.clear();
    Click(d, 50, 50, 200000);
    if (!records.empty()) {
      XCHECK_EQ(records[0].x, 0.0f);
      XCHECK_EQ(records[0].y, 0.5f);
      XCHECK_EQ(records[0].z, 0.5f);
    }
    // Mode Z, rv 1, rz 0: depth 0 as in mode z; depth 0.5 twice as far from
    // the centre (50, 50); depth 1 is at the eye.
    Act(d, "set_transf", {"Z"});
    XCHECK_EQ(DW(d)->draw.perspective, 1);
    ZaTransformPoint(d, 0.75, 0.5, 0, &px, &py, &pz);
    XCHECK_EQ(px, 75);
    XCHECK_EQ(py, 50);
    ZaTransformPoint(d, 0.75, 0.25, 0.5, &px, &py, &pz);
    XCHECK_EQ(px, 100);  // 50 + 25 x 2
    XCHECK_EQ(py, 100);  // 50 + 25 x 2
    ZaTransformPoint(d, 0.75, 0.5, 1, &px, &py, &pz);
    XCHECK_EQ(px, 0);
    XCHECK_EQ(py, 0);
    double xs[1] = {0.75}, ys[1] = {0.5}, zs[1] = {1};
    int pxs[1], pys[1], pzs[1];
    ZaTransformPoints(d, xs, ys, zs, pxs, pys, pzs, 1);
    XCHECK_EQ(pxs[0], 75);  // in an array it keeps its parallel position
    XCHECK_EQ(pys[0], 50);
    // Back from the pixel of depth 0.5 to the world point.
    float wx, wy, wz = 0.5f;
    ZaBackTransform(d, 100, 100, &wx, &wy, &wz);
    XCHECK(std::fabs(wx - 0.75f) < 1e-6f && std::fabs(wy - 0.25f) < 1e-6f);
  });
}

TEST_F(Draw3dTest, DrawZoomPanRotateAndBadModes) {
  InChild(server.display(), [] {
    ZkInitialize();
    Widget d = MakeDraw(drawWidgetClass, 100, 100);
    CoreDrawPart& c = DW(d)->coredraw;
    DrawPart& dp = DW(d)->draw;
    records.clear();
    Act(d, "zoom", {"1.05"});
    XCHECK_EQ(records.size(), 1u);
    if (!records.empty()) XCHECK_EQ(records[0].ret, std::string("ymin ymax xmin xmax zmin zmax"));
    // In single precision: 0.5 -/+ 0.5 x 1.05f, about -0.025 and 1.025.
    for (float v : {c.xmin, c.ymin, dp.zmin}) XCHECK_EQ(v, 0.5f - 0.5f * 1.05f);
    for (float v : {c.xmax, c.ymax, dp.zmax}) XCHECK_EQ(v, 0.5f + 0.5f * 1.05f);
    XCHECK(std::fabs(c.xmin + 0.025f) < 1e-6f && std::fabs(c.xmax - 1.025f) < 1e-6f);
    // Pan in mode x moves the y and z ranges.
    Act(d, "restore");
    Act(d, "set_transf", {"x"});
    records.clear();
    Act(d, "pan", {"0.1", "0"});
    if (!records.empty()) XCHECK_EQ(records[0].ret, std::string("ymin ymax zmin zmax"));
    XCHECK_EQ(c.ymin, 0.05f);
    XCHECK_EQ(c.xmin, 0.0f);
    // A letter that is no mode: stored, nothing reported; later changes
    // still change their values but report nothing.
    Act(d, "set_transf", {"z"});
    Act(d, "restore");
    records.clear();
    Act(d, "set_transf", {"q"});
    Act(d, "zoom", {"1.05"});
    XCHECK(records.empty());
    XCHECK_EQ(c.xmin, 0.5f - 0.5f * 1.05f);
    XCHECK_EQ(AsText(d, ZaRTransform, 'Z'), std::string("Z"));
    Act(d, "set_transf", {"z"});
    // Perspective zoom: factors of 0 or less do nothing.
    records.clear();
    Act(d, "pzoom", {"0"});
    Act(d, "pzoom", {"-1"});
    XCHECK(records.empty());
    Act(d, "pzoom", {"0.5"});
    XCHECK_EQ(dp.rv, 0.5f);
    if (!records.empty()) XCHECK_EQ(records.back().ret, std::string("rv"));
    Typed(d, XtNrv, "-2");
    XCHECK_EQ(dp.rv, 1.0f);
    // rotate(0, 0.1) from (1, 1, 1): the horizontal direction turns by
    // atan(0.1) from 45 degrees, vz keeps 1/sqrt(3).
    records.clear();
    Act(d, "rotate", {"0", "0.1"});
    if (!records.empty()) XCHECK_EQ(records.back().ret, std::string("vx vy vz"));
    double angle = M_PI / 4 + std::atan(0.1), s = std::sqrt(2.0 / 3.0);
    XCHECK(std::fabs(dp.hvec[0] - std::cos(angle)) < 1e-5 && std::fabs(dp.hvec[1] - std::sin(angle)) < 1e-5);
    XCHECK(std::fabs(dp.vz - 1 / std::sqrt(3.0)) < 1e-5);
    XCHECK(std::fabs(dp.vx - std::cos(angle) * s) < 1e-5 && std::fabs(dp.vy - std::sin(angle) * s) < 1e-5);
    // A view vector straight down z has no horizontal direction: (0, 1, 0).
    ZaXtVaSetValues(d, XtVaTypedArg, XtNvx, XtRString, "0", 2, XtVaTypedArg, XtNvy, XtRString, "0", 2, XtVaTypedArg,
                    XtNvz, XtRString, "1", 2, nullptr);
    XCHECK_EQ(dp.hvec[0], 0.0f);
    XCHECK_EQ(dp.hvec[1], 1.0f);
    int px, py, pz;
    // An empty range projects nothing.
    ZaXtVaSetValues(d, XtVaTypedArg, XtNzmin, XtRString, "0.5", 4, XtVaTypedArg, XtNzmax, XtRString, "0.5", 4,
                    nullptr);
    XCHECK_EQ(dp.zmin, dp.zmax);
    ZaTransformPoint(d, 0.5, 0.25, 0, &px, &py, &pz);
    XCHECK_EQ(px, ZaPIXEL_GAP);
  });
}

}  // namespace
