// The Gif gadget in a 200 x 200 CoreDraw on a 24-bit server. With poffset
// the position (100, 100) is pixel x = 100, y = 200 - 100 = 100, so a 64 x
// 32 picture goes to (100 - 32, 100 - 16) = (68, 84); world (0.25, 0.75) in
// the default range 0..1 is (50, 50). Window pixels are the fixture's own
// colours, (r << 16) | (g << 8) | b, inside the copied rectangle and the
// draw's background outside it.
#include "tests/unit/widgets/xserver.h"  // gtest before the X headers: X defines None

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>

#include <cstring>
#include <functional>
#include <string>

#include "tests/unit/widgets/gif_fixtures.h"
#include "widgets/coredrawP.h"
#include "widgets/gifP.h"
#include "widgets/resources.h"
#include "widgets/zanto.h"

namespace {

using giftest::GifSpec;
using xtest::Captured;
using xtest::InChild;
using xtest::XServer;

struct GifGadgetTest : ::testing::Test {
  XServer server;
  void SetUp() override {
    if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.Start("640x480x24"));
  }
};

// 64 x 32 through a palette in which every index is its own colour.
GifSpec Picture() {
  GifSpec s;
  s.screen_w = s.w = 64;
  s.screen_h = s.h = 32;
  for (int i = 0; i < 256; i++) s.global.push_back({i, 255 - i, (i * 5) % 256});
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 64; x++) s.indices.push_back(static_cast<uint8_t>(x + 64 * (y % 4)));
  return s;
}
unsigned long PictureAt(int x, int y) {
  int i = x + 64 * (y % 4);
  return static_cast<unsigned long>(i) << 16 | static_cast<unsigned long>(255 - i) << 8 |
         static_cast<unsigned long>((i * 5) % 256);
}

void Settle(Display* dpy) {
  for (int i = 0; i < 20; i++) {
    XSync(dpy, False);
    ZkEventLoop();
  }
}

void Typed(Widget w, const char* resource, const char* text) {
  ZaXtVaSetValues(w, XtVaTypedArg, resource, XtRString, text, static_cast<int>(std::strlen(text) + 1), nullptr);
}

// Window pixels that differ from want(x, y).
int Mismatches(Widget draw, const std::function<unsigned long(int, int)>& want) {
  XImage* got = XGetImage(XtDisplay(draw), XtWindow(draw), 0, 0, draw->core.width, draw->core.height, AllPlanes,
                          ZPixmap);
  if (got == nullptr) return -1;
  int bad = 0;
  for (int y = 0; y < draw->core.height; y++)
    for (int x = 0; x < draw->core.width; x++) bad += XGetPixel(got, x, y) != want(x, y);
  XDestroyImage(got);
  return bad;
}

struct Box {
  int x, y, w, h;
  bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.x << "," << b.y << "," << b.w << "," << b.h << ")";
}
Box HitBox(Widget g) {
  const PixPart& p = reinterpret_cast<GifObject>(g)->pix;
  return {p.box_x, p.box_y, p.box_w, p.box_h};
}

TEST_F(GifGadgetTest, PlacedOnItsProjectedPosition) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("gifgadget");
    ZkInitialize();
    Display* dpy = ZkDisplay();
    XCHECK(giftest::WriteGif("small.gif", Picture()));
    Widget shell = XtVaAppCreateShell("korvale", "Korvale", topLevelShellWidgetClass, dpy, XtNborderWidth, 0, nullptr);
    Widget draw = XtVaCreateManagedWidget("draw", coredrawWidgetClass, shell, XtNwidth, 200, XtNheight, 200,
                                          XtNborderWidth, 0, nullptr);
    Widget gif = XtVaCreateManagedWidget("gif", gifObjectClass, draw, XtNpixflags, ZaPIX_PIXEL_OFFSET, nullptr);
    Typed(gif, XtNpixX, "100");
    Typed(gif, XtNpixY, "100");
    GifPart& g = reinterpret_cast<GifObject>(gif)->gif;
    // Projected with the default 100 x 100 before any picture.
    XCHECK_EQ(HitBox(gif), (Box{50, 50, 100, 100}));
    // The default name again loads nothing.
    XtVaSetValues(gif, XtNfilename, "image.gif", nullptr);
    XCHECK(g.image == nullptr);
    // Loaded before the draw has a window: nothing drawn until it has one.
    XtVaSetValues(gif, XtNfilename, "small.gif", nullptr);
    XCHECK(g.image != nullptr);
    XCHECK_EQ(g.wx, 64);
    XCHECK_EQ(g.wy, 32);
    XCHECK_EQ(HitBox(gif), (Box{50, 50, 100, 100}));  // not projected again yet
    XtRealizeWidget(shell);
    XtMapWidget(shell);
    Settle(dpy);
    unsigned long bg = draw->core.background_pixel;
    auto placed = [bg](int sx) {
      return [bg, sx](int x, int y) {
        int px = x - 68 + sx;
        if (x < 68 || y < 84 || y >= 84 + 32 || px >= 64) return bg;
        return PictureAt(px, y - 84);
      };
    };
    XCHECK_EQ(Mismatches(draw, placed(0)), 0);
    ZaProjectAndDrawPix(gif, 1);
    Settle(dpy);
    XCHECK_EQ(HitBox(gif), (Box{68, 84, 64, 32}));
    XCHECK_EQ(Mismatches(draw, placed(0)), 0);

    // From 10 pixels into the picture: the copy is cut at the picture's edge.
    XtVaSetValues(gif, XtNsrcx, 10, nullptr);
    ZaDrawForceExpose(draw);
    Settle(dpy);
    XCHECK_EQ(Mismatches(draw, placed(10)), 0);
    XtVaSetValues(gif, XtNsrcx, 0, nullptr);

    // A world position: (0.25, 0.75) is pixel (50, 50), the picture at (18, 34).
    XtVaSetValues(gif, XtNpixflags, 0, nullptr);
    Typed(gif, XtNpixX, "0.25");
    Typed(gif, XtNpixY, "0.75");
    Settle(dpy);
    XCHECK_EQ(HitBox(gif), (Box{18, 34, 64, 32}));
    XCHECK_EQ(Mismatches(draw, [bg](int x, int y) {
                return x >= 18 && x < 18 + 64 && y >= 34 && y < 34 + 32 ? PictureAt(x - 18, y - 34) : bg;
              }),
              0);

    // The preferred geometry is the hit box.
    XtWidgetGeometry ask{}, preferred{};
    XCHECK_EQ(XtQueryGeometry(gif, nullptr, &preferred), XtGeometryYes);
    XCHECK_EQ((Box{preferred.x, preferred.y, preferred.width, preferred.height}), (Box{18, 34, 64, 32}));
    ask.request_mode = CWX | CWY | CWWidth | CWHeight;
    ask.x = 18;
    ask.y = 34;
    ask.width = 64;
    ask.height = 32;
    XCHECK_EQ(XtQueryGeometry(gif, &ask, &preferred), XtGeometryYes);
    ask.request_mode = CWWidth;
    ask.width = 10;
    XCHECK_EQ(XtQueryGeometry(gif, &ask, &preferred), XtGeometryAlmost);

    // A file that cannot be read: no picture, nothing drawn, still picked
    // inside its hit box.
    XtVaSetValues(gif, XtNfilename, "missing.gif", nullptr);
    Settle(dpy);
    XCHECK(g.image == nullptr);
    XCHECK_EQ(Mismatches(draw, [bg](int, int) { return bg; }), 0);
    XEvent press{};
    press.xbutton.type = ButtonPress;
    press.xbutton.window = XtWindow(draw);
    press.xbutton.x = 40;
    press.xbutton.y = 50;
    XCHECK(ZaFindNearestPix(draw, &press) == gif);
    XCHECK_EQ(Captured("gifgadget", ".err"), std::string("xgifload: File not found\n"));
    XtDestroyWidget(shell);
    Settle(dpy);
  });
}

}  // namespace
