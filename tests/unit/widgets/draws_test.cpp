// CoreDraw and the Pix gadget: the hit box and crosshair of a plain pix
// (world 0..1 onto a 200 x 100 window: x' = 200 x, y' = 100 (1 - y)), keys
// sent through XTest (zoom about the centre by 1.1: 0.5 -/+ 0.55; pan by a
// tenth of the half-width), presses and releases on pixes, the double-click
// clock at its 399/400 ms boundary with fabricated events, the exclusive-or
// highlight, and the clamping of pixel coordinates.
#include "tests/unit/widgets/xserver.h"  // gtest before the X headers: X defines None

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/unit/widgets/xinput.h"
#include "widgets/coredrawP.h"
#include "widgets/pixP.h"
#include "widgets/resources.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;
using xtest::XServer;

constexpr unsigned long kSteelBlue = 0xb0c4de;

struct DrawTest : ::testing::Test {
  XServer server;
  void SetUp() override {
    if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.Start("640x480x24"));
  }
};

struct Record {
  std::string who;
  int bits;
  long time;
  std::string ret;  // the text, or "#n" for a sub-item index
  float x, y, z;
};
std::vector<Record> records;
void Keep(Widget, XtPointer client, XtPointer call) {
  auto* info = static_cast<ZaEventInfo*>(call);
  std::string ret = info->has_item ? "#" + std::to_string(info->item) : (info->ret ? info->ret : "(null)");
  records.push_back({static_cast<const char*>(client), info->bits, info->time, ret, info->x, info->y, info->z});
}
std::vector<Record> Of(int bits) {
  std::vector<Record> out;
  for (auto& r : records)
    if (r.bits == bits) out.push_back(r);
  return out;
}

void Typed(Widget w, const char* resource, const char* text) {
  ZaXtVaSetValues(w, XtVaTypedArg, resource, XtRString, text, static_cast<int>(std::strlen(text) + 1), nullptr);
}

Widget MakeDraw(WidgetClass wc, int width, int height, const char* name = "draw") {
  Widget shell = XtVaAppCreateShell("korvale", "Korvale", topLevelShellWidgetClass, ZkDisplay(), XtNallowShellResize,
                                    True, nullptr);
  Widget d = XtVaCreateManagedWidget(name, wc, shell, XtNwidth, width, XtNheight, height, XtNborderWidth, 0, nullptr);
  XtAddCallback(d, XtNcallback, Keep, const_cast<char*>(name));
  return d;
}

Widget MakePix(Widget draw, const char* name, const char* x, const char* y) {
  Widget p = XtVaCreateManagedWidget(name, pixObjectClass, draw, XtVaTypedArg, XtNpixX, XtRString, x,
                                     static_cast<int>(std::strlen(x) + 1), XtVaTypedArg, XtNpixY, XtRString, y,
                                     static_cast<int>(std::strlen(y) + 1), nullptr);
  XtAddCallback(p, XtNcallback, Keep, const_cast<char*>(name));
  return p;
}

void Show(Widget draw) {
  XtRealizeWidget(XtParent(draw));
  XtMapWidget(XtParent(draw));
  xinput::Pump();
}

PixPart& PP(Widget p) { return reinterpret_cast<PixObject>(p)->pix; }
CoreDrawPart& CP(Widget d) { return reinterpret_cast<CoreDrawWidget>(d)->coredraw; }

XEvent Button(int type, int x, int y, Time time, unsigned int button = 1) {
  XEvent e{};
  e.type = type;
  e.xbutton.x = x;
  e.xbutton.y = y;
  e.xbutton.time = time;
  e.xbutton.button = button;
  return e;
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

TEST_F(DrawTest, HitBoxAndCrosshairOfAPlainPix) {
  InChild(server.display(), [] {
    ZkInitialize();
    Display* dpy = ZkDisplay();
    Widget d = MakeDraw(coredrawWidgetClass, 200, 100);
    Widget p = MakePix(d, "p", "0.5", "0.5");
    // Projected on insertion: (100, 50), the box 20 x 20 around it.
    XCHECK_EQ(PP(p).box_x, 90);
    XCHECK_EQ(PP(p).box_y, 40);
    XCHECK_EQ(static_cast<int>(PP(p).box_w), 20);
    XCHECK_EQ(static_cast<int>(PP(p).box_h), 20);
    Show(d);
    std::vector<unsigned long> px = Pixels(d);
    int black = 0, wrong = 0;
    for (int y = 0; y < 100; y++)
      for (int x = 0; x < 200; x++) {
        bool on_cross = x == 100 || y == 50;
        unsigned long v = px[static_cast<size_t>(y * 200 + x)];
        black += v == BlackPixel(dpy, 0);
        wrong += v != (on_cross ? BlackPixel(dpy, 0) : kSteelBlue);
      }
    XCHECK_EQ(black, 299);
    XCHECK_EQ(wrong, 0);
    xinput::Shot(d, "crosshair");
    // The distance is taken to the box's corner: from (100, 50) it is sqrt(200).
    Dimension dist = 0;
    (*PixClass(p)->pix_class.select_distance)(p, 100, 50, &dist);
    XCHECK_EQ(static_cast<int>(dist), 14);
    // drawflags 1: exposures draw no child.
    Typed(d, XtNdrawflags, "1");
    XClearArea(dpy, XtWindow(d), 0, 0, 0, 0, True);
    xinput::Pump();
    black = 0;
    for (unsigned long v : Pixels(d)) black += v == BlackPixel(dpy, 0);
    XCHECK_EQ(black, 0);
    // A float resource read back as text.
    float value = 0.25f;
    XrmValue from{sizeof value, reinterpret_cast<XPointer>(&value)}, to{0, nullptr};
    XCHECK(XtConvertAndStore(d, XtRFloat, &from, XtRString, &to));
    XCHECK_EQ(std::string(to.addr), std::string("0.25"));
  });
}

TEST_F(DrawTest, KeysZoomPanAndRestore) {
  InChild(server.display(), [] {
    ZkInitialize();
    records.clear();
    Widget d = MakeDraw(coredrawWidgetClass, 200, 100);
    Show(d);
    xinput::MoveTo(XtWindow(d), 100, 50);
    xinput::TapSym(XK_less);
    XCHECK_EQ(Of(0x400).size(), 1u);
    if (!Of(0x400).empty()) XCHECK_EQ(Of(0x400)[0].ret, std::string("xmin xmax ymin ymax"));
    XCHECK_EQ(CP(d).xmin, -0.05f);
    XCHECK_EQ(CP(d).xmax, 1.05f);
    XCHECK_EQ(CP(d).ymin, -0.05f);
    XCHECK_EQ(CP(d).ymax, 1.05f);
    xinput::TapSym(XK_u);
    XCHECK_EQ(CP(d).xmin, 0.0f);
    XCHECK_EQ(CP(d).ymax, 1.0f);
    xinput::TapSym(XK_Left);
    XCHECK_EQ(CP(d).xmin, 0.05f);
    XCHECK_EQ(CP(d).xmax, 1.05f);
    XCHECK_EQ(CP(d).ymin, 0.0f);
    XCHECK_EQ(CP(d).ymax, 1.0f);
    XCHECK_EQ(Of(0x400).size(), 3u);
  });
}

TEST_F(DrawTest, PressReleaseDragAndDropOnPixes) {
  InChild(server.display(), [] {
    ZkInitialize();
    Widget d = MakeDraw(coredrawWidgetClass, 200, 100);
    Widget a = MakePix(d, "A", "0.25", "0.5");  // (50, 50)
    Widget b = MakePix(d, "B", "0.75", "0.5");  // (150, 50)
    Show(d);
    records.clear();
    xinput::MoveTo(XtWindow(d), 50, 50);
    records.clear();  // the enter
    xinput::Button(1, true);
    XCHECK(PP(a).pixflags & ZaPIX_IS_SELECTED);
    xinput::MoveTo(XtWindow(d), 150, 50);
    xinput::Button(1, false);
    XCHECK_EQ(records.size(), 3u);
    if (records.size() == 3) {
      XCHECK_EQ(records[0].who, std::string("A"));
      XCHECK_EQ(records[0].bits, 0x9);
      XCHECK_EQ(records[0].x, 0.25f);
      XCHECK_EQ(records[0].y, 0.5f);
      XCHECK_EQ(records[1].who, std::string("A"));
      XCHECK_EQ(records[1].bits, 0x800);
      XCHECK_EQ(records[1].ret, std::string("#0"));
      XCHECK_EQ(records[1].x, 0.75f);
      XCHECK_EQ(records[2].who, std::string("B"));
      XCHECK_EQ(records[2].bits, 0x1000);
      XCHECK_EQ(records[2].time, records[1].time);
      XCHECK_EQ(records[2].ret, std::string("#0"));
    }
    XCHECK(!(PP(a).pixflags & ZaPIX_IS_SELECTED));  // unselected last
    XCHECK(CP(d).selected == nullptr);
    // A click on the background reports the press only.
    usleep(500 * 1000);
    records.clear();
    xinput::Click(XtWindow(d), 100, 90, 1);
    XCHECK_EQ(records.size(), 1u);
    if (!records.empty()) {
      XCHECK_EQ(records[0].who, std::string("draw"));
      XCHECK_EQ(records[0].bits, 0x9);
      XCHECK_EQ(records[0].ret, std::string(""));
    }
    // Two presses 150 ms apart: the second is a double click carrying the
    // time of the first.
    usleep(500 * 1000);
    records.clear();
    xinput::Click(XtWindow(d), 100, 90, 1);
    usleep(150 * 1000);
    xinput::Click(XtWindow(d), 100, 90, 1);
    XCHECK_EQ(records.size(), 2u);
    if (records.size() == 2) {
      XCHECK_EQ(records[0].bits, 0x9);
      XCHECK_EQ(records[1].bits, 0x101);
      XCHECK_EQ(records[1].time, records[0].time);
    }
    // Button 3 on B: 0xc; released outside the draw: only the drag.
    usleep(500 * 1000);
    records.clear();
    xinput::MoveTo(XtWindow(d), 150, 50);
    xinput::Button(3, true);
    xinput::MoveTo(XtWindow(d), 300, 50);
    xinput::Button(3, false);
    XCHECK_EQ(records.size(), 2u);
    if (records.size() == 2) {
      XCHECK_EQ(records[0].bits, 0xc);
      XCHECK_EQ(records[1].who, std::string("B"));
      XCHECK_EQ(records[1].bits, 0x800);
    }
    (void)b;
  });
}

TEST_F(DrawTest, DoubleClickBoundaryWithFabricatedEvents) {
  InChild(server.display(), [] {
    ZkInitialize();
    Widget d = MakeDraw(coredrawWidgetClass, 200, 100, "one");
    Widget e = MakeDraw(coredrawWidgetClass, 200, 100, "two");
    Show(d);
    Show(e);
    records.clear();
    Time t0 = 1000000;
    auto press = [&](Widget w, Time t) {
      XEvent down = Button(ButtonPress, 10, 10, t), up = Button(ButtonRelease, 10, 10, t + 1);
      XtCallActionProc(w, "select", &down, nullptr, 0);
      XtCallActionProc(w, "unselect", &up, nullptr, 0);
    };
    press(d, t0);        // single
    press(d, t0 + 399);  // double
    press(d, t0 + 300);  // within 399 ms of the single press: double again
    press(d, t0 + 400);  // 400 ms: single, the clock moves on
    press(e, t0 + 500);  // another draw, 100 ms later: double
    XCHECK_EQ(records.size(), 5u);
    if (records.size() == 5) {
      int want_bits[5] = {0x9, 0x101, 0x101, 0x9, 0x101};
      long want_time[5] = {1000000, 1000000, 1000000, 1000400, 1000400};
      for (int i = 0; i < 5; i++) {
        XCHECK_EQ(records[static_cast<size_t>(i)].bits, want_bits[i]);
        XCHECK_EQ(records[static_cast<size_t>(i)].time, want_time[i]);
      }
      XCHECK_EQ(records[4].who, std::string("two"));
    }
    // Outside the draw: nothing, and the state stays.
    records.clear();
    XEvent out = Button(ButtonPress, 250, 10, t0 + 5000);
    XtCallActionProc(d, "select", &out, nullptr, 0);
    XCHECK(records.empty());
    // A click 1 pixel from the top left corner is inside.
    XEvent corner = Button(ButtonPress, 1, 1, t0 + 9000);
    XtCallActionProc(d, "select", &corner, nullptr, 0);
    XCHECK_EQ(records.size(), 1u);
  });
}

TEST_F(DrawTest, PickingHighlightAndRedraws) {
  InChild(server.display(), [] {
    ZkInitialize();
    Widget d = MakeDraw(coredrawWidgetClass, 200, 100);
    Widget a = MakePix(d, "A", "0.5", "0.5");
    Widget b = MakePix(d, "B", "0.5", "0.5");  // the same box: ties keep the earlier child
    Show(d);
    XEvent at = Button(ButtonPress, 100, 50, 0);
    XCHECK(ZaFindNearestPix(d, &at) == a);
    Typed(a, XtNpixflags, "2");  // clickable_not
    XCHECK(ZaFindNearestPix(d, &at) == b);
    Typed(b, XtNpixflags, "2");
    XCHECK(ZaFindNearestPix(d, &at) == d);
    // The box's own corner is not strictly inside.
    XEvent corner = Button(ButtonPress, 90, 40, 0);
    Typed(a, XtNpixflags, "0");
    XCHECK(ZaFindNearestPix(d, &corner) == d);
    xinput::Pump();

    // Selecting and unselecting draws and removes the exclusive-or box.
    ZaEventInfo info{};
    info.ret = const_cast<char*>("");
    std::vector<unsigned long> before = Pixels(d);
    (*PixClass(a)->pix_class.select)(a, &at, &info);
    XSync(ZkDisplay(), False);
    std::vector<unsigned long> selected = Pixels(d);
    int changed = 0;
    for (size_t i = 0; i < before.size(); i++) changed += before[i] != selected[i];
    XCHECK_EQ(changed, 30 * 30);  // the box grown by 5 on each side
    (*PixClass(a)->pix_class.unselect)(a, &at);
    XSync(ZkDisplay(), False);
    XCHECK(Pixels(d) == before);
    // hlt1 without hlt2: nothing is drawn at all.
    Typed(a, XtNpixflags, "8192");
    xinput::Pump();
    before = Pixels(d);
    (*PixClass(a)->pix_class.select)(a, &at, &info);
    XSync(ZkDisplay(), False);
    XCHECK(Pixels(d) == before);

    // Visible_not and resizable_not keep the box where it is; clearing
    // resizable_not alone does not re-project, clearing visible_not does.
    Typed(a, XtNpixflags, "1024");
    Typed(a, XtNpixX, "0.25");
    XCHECK_EQ(PP(a).box_x, 90);
    Typed(a, XtNpixflags, "0");
    XCHECK_EQ(PP(a).box_x, 90);
    Typed(a, XtNpixflags, "1");
    Typed(a, XtNpixX, "0.75");
    XCHECK_EQ(PP(a).box_x, 90);
    Typed(a, XtNpixflags, "0");
    XCHECK_EQ(PP(a).box_x, 140);
    xinput::Pump();
    // A move asks for one redraw, however many arrive before it is handled.
    XCHECK(!(CP(d).drawflags & ZaDRAW_REDRAW_PENDING));
    Typed(a, XtNpixX, "0.5");
    XCHECK(CP(d).drawflags & ZaDRAW_REDRAW_PENDING);
    Typed(a, XtNpixY, "0.25");
    XCHECK(CP(d).drawflags & ZaDRAW_REDRAW_PENDING);
    xinput::Pump();
    XCHECK(!(CP(d).drawflags & ZaDRAW_REDRAW_PENDING));
    // The 11th child makes room for 20.
    for (int i = 0; i < 9; i++) MakePix(d, "more", "0", "0");
    XCHECK_EQ(reinterpret_cast<CompositeWidget>(d)->composite.num_slots, 20u);
  });
}

TEST_F(DrawTest, PixelCoordinatesAreClampedAndNaNLeavesAGap) {
  InChild(server.display(), [] {
    ZkInitialize();
    Display* dpy = ZkDisplay();
    Widget d = MakeDraw(coredrawWidgetClass, 200, 100);
    int px, py, pz;
    double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // x 350 of 0..1 on 200 pixels is pixel 70000: kept at 16384.
    ZaTransformPoint(d, 350, 0.5, 0, &px, &py, &pz);
    XCHECK_EQ(px, 16384);
    XCHECK_EQ(py, 50);
    ZaTransformPoint(d, -inf, 0.5, 0, &px, &py, &pz);
    XCHECK_EQ(px, -16384);
    ZaTransformPoint(d, nan, 0.5, 0, &px, &py, &pz);
    XCHECK_EQ(px, ZaPIXEL_GAP);
    XCHECK_EQ(py, ZaPIXEL_GAP);
    double xs[3] = {0.1, nan, 0.9}, ys[3] = {0.5, 0.5, 1e9}, zs[3] = {0, 0, 0};
    int pxs[3], pys[3], pzs[3];
    ZaTransformPoints(d, xs, ys, zs, pxs, pys, pzs, 3);
    XCHECK_EQ(pxs[0], 20);
    XCHECK_EQ(pxs[1], ZaPIXEL_GAP);
    XCHECK_EQ(pys[2], -16384);
    // A pix at a position that is not a number is neither drawn nor picked.
    Widget p = MakePix(d, "p", "nan", "0.5");
    Show(d);
    XCHECK_EQ(static_cast<int>(PP(p).box_w), 0);
    int black = 0;
    for (unsigned long v : Pixels(d)) black += v == BlackPixel(dpy, 0);
    XCHECK_EQ(black, 0);
    // An empty range is accepted and shows nothing.
    Typed(p, XtNpixX, "0.5");
    XCHECK_EQ(static_cast<int>(PP(p).box_w), 20);
    Typed(d, XtNxmax, "0");
    Typed(d, XtNxmin, "0");
    XCHECK_EQ(CP(d).xmin, 0.0f);
    XCHECK_EQ(CP(d).xmax, 0.0f);
    ZaTransformPoint(d, 0, 0.5, 0, &px, &py, &pz);
    XCHECK_EQ(px, ZaPIXEL_GAP);
    XCHECK_EQ(static_cast<int>(PP(p).box_w), 0);
    // An inverted range is refused.
    Typed(d, XtNxmax, "1");
    ZaXtVaSetValues(d, XtVaTypedArg, XtNxmin, XtRString, "2", 2, XtVaTypedArg, XtNxmax, XtRString, "1", 2, nullptr);
    XCHECK_EQ(CP(d).xmin, 0.0f);
    XCHECK_EQ(CP(d).xmax, 1.0f);
    // Lines break at a gap.
    xinput::Pump();
    XClearWindow(dpy, XtWindow(d));
    int lx[5] = {10, 50, ZaPIXEL_GAP, 60, 100}, ly[5] = {10, 10, ZaPIXEL_GAP, 20, 20};
    ZaDrawPixelLines(dpy, XtWindow(d), PP(p).gc, lx, ly, 5);
    XSync(dpy, False);
    std::vector<unsigned long> px2 = Pixels(d);
    auto at = [&](int x, int y) { return px2[static_cast<size_t>(y * 200 + x)]; };
    XCHECK_EQ(at(30, 10), BlackPixel(dpy, 0));
    XCHECK_EQ(at(80, 20), BlackPixel(dpy, 0));
    int between = 0;
    for (int y = 0; y < 100; y++)
      for (int x = 51; x < 60; x++) between += at(x, y) == BlackPixel(dpy, 0);
    XCHECK_EQ(between, 0);
  });
}

}  // namespace
