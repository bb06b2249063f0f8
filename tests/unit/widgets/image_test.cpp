// The Image widget on the virtual server: it takes the size of the picture
// it loads and shows the picture's own pixels (24-bit: each window pixel is
// the fixture's colour, (r << 16) | (g << 8) | b), an interlaced copy alike,
// the chosen rectangle at its place with the LightSteelBlue (0xb0c4de)
// window background around it; on 8 bits the median-cut colours (bin x 8).
#include "tests/unit/widgets/xserver.h"  // gtest before the X headers: X defines None

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <functional>

#include "tests/unit/widgets/gif_fixtures.h"
#include "widgets/imageP.h"
#include "widgets/zanto.h"

namespace {

using giftest::GifSpec;
using giftest::RGB;
using xtest::Captured;
using xtest::InChild;
using xtest::XServer;

constexpr unsigned long kBackground = 0xb0c4de;
const char* const kBanner = "\n--------------------------- Starting ZANTO 2.0 ---------------------------\n\n";

struct ImageTest : ::testing::Test {
  XServer server;
  void StartOrSkip(const std::string& screen) {
    if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.Start(screen)) << "Xvfb did not start";
  }
};

// 200 x 150 through a palette of 256 colours.
GifSpec Picture(bool interlace) {
  GifSpec s;
  s.screen_w = s.w = 200;
  s.screen_h = s.h = 150;
  s.interlace = interlace;
  for (int i = 0; i < 256; i++) s.global.push_back({i, (i * 7) % 256, 255 - i});
  for (int y = 0; y < 150; y++)
    for (int x = 0; x < 200; x++) s.indices.push_back(static_cast<uint8_t>((x + 3 * y) % 256));
  return s;
}

RGB PictureAt(int x, int y) {
  int i = (x + 3 * y) % 256;
  return {i, (i * 7) % 256, 255 - i};
}

unsigned long Pixel24(const RGB& c) {
  return static_cast<unsigned long>(c.r) << 16 | static_cast<unsigned long>(c.g) << 8 | static_cast<unsigned long>(c.b);
}

void Settle(Display* dpy) {
  for (int i = 0; i < 20; i++) {
    XSync(dpy, False);
    ZkEventLoop();
  }
}

void SetString(Widget w, const char* name, const char* value) { XtVaSetValues(w, name, value, nullptr); }

// Window pixels that differ from want(x, y) over the widget's window.
int Mismatches(Widget w, const std::function<unsigned long(int, int)>& want) {
  Display* dpy = XtDisplay(w);
  int width = w->core.width, height = w->core.height;
  XImage* got = XGetImage(dpy, XtWindow(w), 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                          ZPixmap);
  if (got == nullptr) return -1;
  int bad = 0;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) bad += XGetPixel(got, x, y) != want(x, y);
  XDestroyImage(got);
  return bad;
}

TEST_F(ImageTest, SizeAndPixelsOnTrueColor) {
  StartOrSkip("640x480x24");
  InChild(server.display(), [] {
    xtest::CaptureOutput("image24");
    ZkInitialize();
    Display* dpy = ZkDisplay();
    XCHECK(giftest::WriteGif("picture.gif", Picture(false)));
    XCHECK(giftest::WriteGif("laced.gif", Picture(true)));
    Widget shell = XtVaAppCreateShell("korvale", "Korvale", topLevelShellWidgetClass, dpy, XtNallowShellResize, True,
                                      XtNborderWidth, 0, nullptr);
    Widget image = XtVaCreateManagedWidget("image", imageWidgetClass, shell, XtNborderWidth, 0, nullptr);
    ImageWidget iw = reinterpret_cast<ImageWidget>(image);
    // Before any load: no picture, the default 100 x 100.
    XCHECK(iw->image.image == nullptr);
    XCHECK_EQ(static_cast<int>(image->core.width), 100);
    XtRealizeWidget(shell);
    XtMapWidget(shell);
    Settle(dpy);

    SetString(image, XtNfilename, "picture.gif");
    Settle(dpy);
    XCHECK_EQ(iw->image.wx, 200);
    XCHECK_EQ(iw->image.wy, 150);
    XCHECK_EQ(static_cast<int>(image->core.width), 200);
    XCHECK_EQ(static_cast<int>(image->core.height), 150);
    XCHECK_EQ(static_cast<int>(shell->core.width), 200);
    auto picture = [](int x, int y) { return Pixel24(PictureAt(x, y)); };
    XCHECK_EQ(Mismatches(image, picture), 0);

    SetString(image, XtNfilename, "laced.gif");
    Settle(dpy);
    XCHECK_EQ(Mismatches(image, picture), 0);

    // The same name again does not reload: the file may even be gone.
    std::remove("laced.gif");
    char again[] = "laced.gif";
    SetString(image, XtNfilename, again);
    Settle(dpy);
    XCHECK(iw->image.image != nullptr);
    XCHECK_EQ(Mismatches(image, picture), 0);

    // A rectangle from (10, 20) shown at (5, 7): only the part inside the
    // picture, 190 x 130 at most.
    XtVaSetValues(image, XtNsrcx, 10, XtNsrcy, 20, XtNdstx, 5, XtNdsty, 7, nullptr);
    Settle(dpy);
    XCHECK_EQ(Mismatches(image, [](int x, int y) {
                if (x < 5 || y < 7 || x >= 5 + 190 || y >= 7 + 130) return kBackground;
                return Pixel24(PictureAt(x - 5 + 10, y - 7 + 20));
              }),
              0);
    XtVaSetValues(image, XtNsrcx, 0, XtNsrcy, 0, XtNdstx, 0, XtNdsty, 0, nullptr);

    // Only the height of the rectangle: the window keeps its size, the rows
    // below 50 are background.
    XtVaSetValues(image, XtNwy, 50, nullptr);
    Settle(dpy);
    XCHECK_EQ(static_cast<int>(image->core.height), 150);
    XCHECK_EQ(Mismatches(image, [](int x, int y) { return y < 50 ? Pixel24(PictureAt(x, y)) : kBackground; }), 0);
    XCHECK_EQ(Captured("image24", ".out"), std::string(kBanner) + std::string("Image Set Image  curwx=200 curwy=150 reqwx=200 reqwy=50\n"));

    // A missing file: the message, no picture, the size of the last file.
    SetString(image, XtNfilename, "missing.gif");
    Settle(dpy);
    XCHECK(iw->image.image == nullptr);
    XCHECK_EQ(iw->image.wx, 200);
    XCHECK_EQ(iw->image.wy, 50);
    XCHECK_EQ(Mismatches(image, [](int, int) { return kBackground; }), 0);
    // A damaged one (the screen descriptor cut short): giflib's text, no
    // picture, and the widget goes on.
    xtest::WriteFile("broken.gif", "GIF89a\x10");
    SetString(image, XtNfilename, "broken.gif");
    Settle(dpy);
    XCHECK(iw->image.image == nullptr);
    SetString(image, XtNfilename, "picture.gif");
    Settle(dpy);
    XCHECK_EQ(static_cast<int>(image->core.height), 150);
    XCHECK_EQ(Mismatches(image, picture), 0);
    XCHECK_EQ(Captured("image24", ".err"), std::string("xgifload: File not found\nxgifload: ") +
                                               GifErrorString(D_GIF_ERR_NO_SCRN_DSCR) + "\n");
    // A damaged file after a picture: giflib's text, and the window is left
    // blank instead of showing the old picture or ending the program.
    SetString(image, XtNfilename, "broken.gif");
    Settle(dpy);
    XCHECK(iw->image.image == nullptr);
    XCHECK_EQ(Mismatches(image, [](int, int) { return kBackground; }), 0);
    XtDestroyWidget(shell);
    Settle(dpy);
  });
}

TEST_F(ImageTest, MedianCutColoursOnPseudoColor) {
  StartOrSkip("800x600x8");
  InChild(server.display(), [] {
    xtest::CaptureOutput("image8");
    ZkInitialize();
    Display* dpy = ZkDisplay();
    // Four bands: red, green, a mixed colour and white.
    GifSpec s;
    s.screen_w = s.w = 40;
    s.screen_h = s.h = 10;
    s.global = {{255, 0, 0}, {0, 255, 0}, {10, 200, 100}, {255, 255, 255}};
    for (int y = 0; y < 10; y++)
      for (int x = 0; x < 40; x++) s.indices.push_back(static_cast<uint8_t>(x / 10));
    XCHECK(giftest::WriteGif("bands.gif", s));
    Widget shell = XtVaAppCreateShell("korvale", "Korvale", topLevelShellWidgetClass, dpy, XtNallowShellResize, True,
                                      nullptr);
    Widget image = XtVaCreateManagedWidget("image", imageWidgetClass, shell, XtNborderWidth, 0, nullptr);
    XtRealizeWidget(shell);
    XtMapWidget(shell);
    Settle(dpy);
    SetString(image, XtNfilename, "bands.gif");
    Settle(dpy);
    XCHECK_EQ(static_cast<int>(image->core.width), 40);
    XImage* got = XGetImage(dpy, XtWindow(image), 0, 0, 40, 10, AllPlanes, ZPixmap);
    XCHECK(got != nullptr);
    if (got) {
      for (int band = 0; band < 4; band++) {
        XColor c{};
        c.pixel = XGetPixel(got, band * 10 + 5, 5);
        XQueryColor(dpy, DefaultColormap(dpy, 0), &c);
        RGB in = s.global[static_cast<size_t>(band)];
        XCHECK_EQ(c.red >> 8, in.r & 0xf8);
        XCHECK_EQ(c.green >> 8, in.g & 0xf8);
        XCHECK_EQ(c.blue >> 8, in.b & 0xf8);
        for (int y = 0; y < 10; y++)
          for (int x = band * 10; x < band * 10 + 10; x++) XCHECK_EQ(XGetPixel(got, x, y), c.pixel);
      }
      XDestroyImage(got);
    }
    XCHECK_EQ(Captured("image8", ".err"), std::string());
  });
}

}  // namespace
