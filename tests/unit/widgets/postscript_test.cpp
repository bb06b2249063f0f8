// The drawing primitives and their PostScript pages. Expected texts are
// worked by hand from the page fit (c = min(8.5/W, 11/H), scale 72c,
// offsets (8.5/W - c) 36 W and (11/H - c) 36 H, line width w / (100 c)),
// the gray rule (the pixel's luminance 0.299 R + 0.587 G + 0.114 B, turned
// round to 1 - luminance on the black background of a bare window) and the
// window-to-page turn y -> H - y; the X
// pictures are compared with ones drawn by plain Xlib calls at positions
// derived from the font metrics.
#include "tests/unit/widgets/xserver.h"  // gtest before the X headers: X defines None

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/stat.h>

#include <cstring>
#include <regex>

#include "widgets/drawing.h"
#include "widgets/postscript.h"

namespace {

using xtest::Captured;
using xtest::InChild;
using xtest::ReadFile;
using xtest::XServer;

int Parms(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  return ZaSetPSparms(static_cast<int>(argv.size()), argv.data());
}

struct Page {
  Display* dpy;
  Window win;
  GC gc;
};

Page OpenWindow(int w, int h) {
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) _exit(5);
  Window win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, static_cast<unsigned>(w),
                                   static_cast<unsigned>(h), 0, 0, 0);
  GC gc = XCreateGC(dpy, win, 0, nullptr);
  return {dpy, win, gc};
}

size_t Count(const std::string& s, const std::string& part) {
  size_t n = 0;
  for (size_t p = s.find(part); p != std::string::npos; p = s.find(part, p + 1)) n++;
  return n;
}

struct PSTest : ::testing::Test {
  XServer server;
  void SetUp() override {
    if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.Start("640x480x24"));
  }
};

TEST(PSSettings, UsageStatusAndOptions) {
  InChild("", [] {
    xtest::CaptureOutput("parms");
    const std::string usage =
        "usage: xps [-maxgray maxgray(0-256)][-mingray mingray][-inverse 0/1]\n"
        "[-dpi screendpi][-filename name][-printer][-help][-usage]\n";
    XCHECK_EQ(Parms({"xps"}), 0);
    XCHECK_EQ(Parms({"xps", "-color"}), 0);  // not an option of the table: ignored, no message
    XCHECK_EQ(Parms({"xps", "-filename", "p.ps", "-maxgray", "200x", "-dpi", "abc", "-help"}), 0);
    Parms({"xps", "-printer", "-inverse", "0", "-usage"});
    // Equal bounds are refused; the other settings of the call still apply.
    Parms({"xps", "-mingray", "200", "-inverse", "1"});
    ZaPSSettings s = ZaGetPSparms();
    XCHECK_EQ(s.max_gray, 200);
    XCHECK_EQ(s.min_gray, 0);
    XCHECK_EQ(s.inverse, 1);
    XCHECK_EQ(s.dpi, 0);
    XCHECK_EQ(Captured("parms", ".out"),
              usage + "status : maxgray = 256, mingray = 0, inverse = 1, dpi = 100\noutput to printer\n" + usage +
                  "status : maxgray = 200, mingray = 0, inverse = 1, dpi = 0\noutput to file 'p.ps'\n" + usage +
                  "status : maxgray = 200, mingray = 0, inverse = 0, dpi = 0\noutput to printer\n");
    XCHECK_EQ(Captured("parms", ".err"), std::string("xps: maxgray and mingray must differ; mingray stays 0\n"));
  });
}

TEST_F(PSTest, PageOfOneWindow) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("page");
    Parms({"xps", "-filename", "page.ps"});
    Page p = OpenWindow(400, 300);
    // Pixel 64 on 24-bit TrueColor is blue 64 of 255: luminance
    // 0.114 * 64/255 = 0.0286118, printed 1 - 0.0286118.
    XSetForeground(p.dpy, p.gc, 64);
    XCHECK_EQ(ZaSetPostscript(p.dpy, p.win), 1);
    XCHECK_EQ(ZaOutputMode, 1);
    ZaDrawLine(p.dpy, p.win, p.gc, 10, 10, 20, 20);
    ZaDrawLine(p.dpy, p.win, p.gc, 0, 300, 400, 0);  // same gray and width: no new lines for them
    XSetLineAttributes(p.dpy, p.gc, 3, LineSolid, CapButt, JoinMiter);
    XSetForeground(p.dpy, p.gc, WhitePixel(p.dpy, 0));
    XRectangle r = {5, 6, 10, 20};
    ZaFillRectangles(p.dpy, p.win, p.gc, &r, 1);
    XSetForeground(p.dpy, p.gc, BlackPixel(p.dpy, 0));
    XSegment seg = {1, 2, 3, 4};
    ZaDrawSegments(p.dpy, p.win, p.gc, &seg, 1);
    ZaSetX();
    XCHECK_EQ(ZaOutputMode, 0);
    XCHECK_EQ(ReadFile("page.ps"),
              std::string("%!\ninitgraphics\n1.530000 1.530000 scale\n0.000000 166.499985 translate\n"
                          "0.971388 setgray\n0.470588 setlinewidth\nnewpath\n10 290 moveto\n20 280 lineto\nstroke\n"
                          "newpath\n0 0 moveto\n400 300 lineto\nstroke\n"
                          "0 setgray\nnewpath\n5 294 moveto\n15 294 lineto\n15 274 lineto\n5 274 lineto\n"
                          "closepath fill\n"
                          "1 setgray\n1.411765 setlinewidth\nnewpath\n1 298 moveto\n3 296 lineto\nstroke\n"
                          "showpage "));
    XCHECK_EQ(std::system("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pnggray -sOutputFile=page.png page.ps"), 0);
  });
}

TEST_F(PSTest, PageFitForEitherLimitingSide) {
  struct Case {
    int w, h;
    const char* lines;
  } cases[] = {
      {400, 300, "1.530000 1.530000 scale\n0.000000 166.499985 translate\n"},
      {500, 500, "1.224000 1.224000 scale\n0.000000 89.999985 translate\n"},
      // Height limits: c = 11/600, scale 1.32, TX = (8.5/300 - 11/600) 36 300 = 108.
      {300, 600, "1.320000 1.320000 scale\n10"},
  };
  for (const Case& c : cases) {
    InChild(server.display(), [&c] {
      xtest::CaptureOutput("fit");
      Parms({"xps", "-filename", "fit.ps"});
      Page p = OpenWindow(c.w, c.h);
      ZaSetPostscript(p.dpy, p.win);
      ZaSetX();
      std::string page = ReadFile("fit.ps");
      XCHECK_EQ(page.substr(0, 16 + std::strlen(c.lines)), std::string("%!\ninitgraphics\n") + c.lines);
      if (c.w == 300) {
        float tx = 0, ty = 1;
        std::sscanf(page.c_str() + page.find("scale\n") + 6, "%f %f", &tx, &ty);
        XCHECK(std::abs(tx - 108.0f) < 1e-3f);
        XCHECK_EQ(ty, 0.0f);
      }
    });
  }
}

TEST_F(PSTest, PolylinesKeepTheEndsOfStraightRuns) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("lines");
    Parms({"xps", "-filename", "lines.ps"});
    Page p = OpenWindow(400, 300);
    XSetForeground(p.dpy, p.gc, WhitePixel(p.dpy, 0));
    std::vector<XPoint> run;
    for (short x = 0; x <= 50; x++) run.push_back({x, 100});
    for (short y = 99; y >= 80; y--) run.push_back({50, y});
    std::vector<XPoint> back = {{0, 0}, {10, 0}, {5, 0}};
    std::vector<XPoint> zigzag;
    for (short i = 0; i < 300; i++) zigzag.push_back({i, static_cast<short>(i % 2)});
    ZaSetPostscript(p.dpy, p.win);
    ZaDrawLines(p.dpy, p.win, p.gc, run.data(), static_cast<int>(run.size()), CoordModeOrigin);
    ZaDrawLines(p.dpy, p.win, p.gc, back.data(), 3, CoordModeOrigin);
    XPoint one = {7, 8};
    ZaDrawLines(p.dpy, p.win, p.gc, &one, 1, CoordModeOrigin);
    ZaSetX();
    std::string page = ReadFile("lines.ps");
    const std::string header = "%!\ninitgraphics\n1.530000 1.530000 scale\n0.000000 166.499985 translate\n";
    XCHECK_EQ(page, header +
                        "newpath\n0 setgray\n0.470588 setlinewidth\n0 200 moveto\n50 200 lineto\n50 201 lineto\n"
                        "50 220 lineto\nstroke\n"
                        "newpath\n0 300 moveto\n10 300 lineto\n5 300 lineto\n5 300 lineto\nstroke\n"
                        "newpath\n7 292 moveto\n7 292 lineto\nstroke\nshowpage ");
    // 299 turns: the counter passes 200 at the 202nd, where the path is stroked and begun again.
    Parms({"xps", "-filename", "zigzag.ps"});
    ZaSetPostscript(p.dpy, p.win);
    ZaDrawLines(p.dpy, p.win, p.gc, zigzag.data(), 300, CoordModeOrigin);
    ZaSetX();
    page = ReadFile("zigzag.ps");
    XCHECK_EQ(Count(page, "stroke\n"), 2u);
    XCHECK_EQ(Count(page, "lineto\n"), 2u * 299u + 1u);
    XCHECK(page.find("202 300 lineto\nstroke\nnewpath\n202 300 moveto\n") != std::string::npos);
  });
}

TEST_F(PSTest, TextArcsAndPolygonsRenderOnThePage) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("figures");
    Parms({"xps", "-filename", "figures.ps"});
    Page p = OpenWindow(400, 300);
    XFontStruct* font = XLoadQueryFont(p.dpy, "fixed");
    XCHECK(font != nullptr);
    XSetForeground(p.dpy, p.gc, WhitePixel(p.dpy, 0));  // prints black
    ZaSetPostscript(p.dpy, p.win);
    const char* text = "a(b)\\c";
    ZaDrawLtAlignedString(p.dpy, p.win, p.gc, font, 20, 40, text, 6);
    ZaFillArc(p.dpy, p.win, p.gc, 100, 100, 50, 50, 0, 360 * 64);
    ZaFillArc(p.dpy, p.win, p.gc, 300, 100, 0, 50, 0, 360 * 64);  // flat: nothing
    std::vector<XPoint> poly;
    for (int k = 0; k < 250; k++) poly.push_back({static_cast<short>(250 + k % 50), static_cast<short>(200 + k / 50)});
    ZaFillPolygon(p.dpy, p.win, p.gc, poly.data(), 250, CoordModeOrigin);
    ZaSetX();
    std::string page = ReadFile("figures.ps");
    int size = font->max_bounds.ascent + font->max_bounds.descent;
    int baseline = 40 + size / 2;
    int start = 20 + font->max_bounds.rbearing - font->min_bounds.lbearing;
    std::string expected_text = "/Helvetica findfont " + std::to_string(size) + " scalefont setfont\n" +
                                std::to_string(start) + " " + std::to_string(300 - baseline) +
                                " moveto\n(a\\(b\\)\\\\c) show\n";
    XCHECK(page.find(expected_text) != std::string::npos);
    XCHECK(Captured("figures", ".out").find("not yet implemented") == std::string::npos);
    XCHECK_EQ(Count(page, "arc\n"), 1u);
    XCHECK_EQ(Count(page, "closepath fill\n"), 1u + 2u);  // the arc, the polygon in two pieces
    // Rendered at 72 dpi the page is 612 x 792; the circle's centre (125, 125)
    // lies at 1.53 (125, 300 - 125 + 166.5) from the lower left, radius 38.
    XCHECK_EQ(std::system("gs -q -dSAFER -dBATCH -dNOPAUSE -r72 -sPAPERSIZE=letter -dFIXEDMEDIA -sDEVICE=pnggray -sOutputFile=figures.png "
                          "figures.ps && convert figures.png -crop 1x1+191+270 -depth 8 gray:centre.raw && "
                          "convert figures.png -crop 1x1+251+270 -depth 8 gray:outside.raw"),
              0);
    std::string centre = ReadFile("centre.raw"), outside = ReadFile("outside.raw");
    XCHECK_EQ(centre.size(), 1u);
    XCHECK_EQ(static_cast<unsigned char>(centre[0]), 0u);
    XCHECK_EQ(static_cast<unsigned char>(outside[0]), 255u);
  });
}

TEST_F(PSTest, SpoolerArgumentsAndFailures) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("spool");
    unlink("fail");  // left by an earlier run of this test
    mkdir("fakebin", 0755);
    xtest::WriteFile("fakebin/lpr",
                     "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > args.txt\ncat > spooled.ps\n"
                     "[ -f fail ] && exit 2\nexit 0\n");
    chmod("fakebin/lpr", 0755);
    std::string path = std::string(getcwd(nullptr, 0)) + "/fakebin:/usr/bin:/bin";
    setenv("PATH", path.c_str(), 1);
    Page p = OpenWindow(400, 300);
    // Pixel 64 on 24-bit TrueColor is blue 64 of 255: luminance
    // 0.114 * 64/255 = 0.0286118, printed 1 - 0.0286118.
    XSetForeground(p.dpy, p.gc, 64);
    struct Case {
      const char* printer;
      const char* args;
    } cases[] = {{"q1", "-h\n-Pq1\n"}, {nullptr, "-h\n-Plw\n"}, {"a b;rm x", "-h\n-Pa b;rm x\n"}};
    for (const Case& c : cases) {
      if (c.printer)
        setenv("PRINTER", c.printer, 1);
      else
        unsetenv("PRINTER");
      XCHECK_EQ(ZaSetPostscript(p.dpy, p.win), 1);
      ZaDrawLine(p.dpy, p.win, p.gc, 1, 1, 2, 2);
      ZaSetX();
      XCHECK_EQ(ReadFile("args.txt"), std::string(c.args));
      std::string page = ReadFile("spooled.ps");
      XCHECK(page.rfind("%!\ninitgraphics\n", 0) == 0);
      XCHECK(page.size() > 9 && page.substr(page.size() - 9) == "showpage ");
    }
    xtest::WriteFile("fail", "");
    unsetenv("PRINTER");
    ZaSetPostscript(p.dpy, p.win);
    ZaSetX();
    setenv("PATH", "/nonexistent", 1);
    XCHECK_EQ(ZaSetPostscript(p.dpy, p.win), 0);
    ZaDrawLine(p.dpy, p.win, p.gc, 1, 1, 2, 2);  // no page: nothing written, no crash
    ZaSetX();
    // File mode with a file that cannot be made.
    Parms({"xps", "-filename", "no/such/dir/p.ps"});
    XCHECK_EQ(ZaSetPostscript(p.dpy, p.win), 0);
    XCHECK(!PSPageOpen());
    ZaSetX();
    XCHECK_EQ(Captured("spool", ".err"),
              std::string("printing to printer 'lw' failed\ncould not open pipe to printer 'lw'\n"
                          "could not create PostScript file 'no/such/dir/p.ps': No such file or directory\n"));
  });
}

// X mode: long requests split so that a polyline stays connected, strings
// placed by the font metrics, and a mode other than 0 or 1 draws nothing.
TEST_F(PSTest, ScreenDrawingSplitsAndPlacesText) {
  InChild(server.display(), [] {
    Display* dpy = XOpenDisplay(nullptr);
    int scr = DefaultScreen(dpy);
    Window root = DefaultRootWindow(dpy);
    unsigned depth = static_cast<unsigned>(DefaultDepth(dpy, scr));
    Pixmap a = XCreatePixmap(dpy, root, 200, 100, depth), b = XCreatePixmap(dpy, root, 200, 100, depth);
    GC gc = XCreateGC(dpy, a, 0, nullptr);
    XFontStruct* font = XLoadQueryFont(dpy, "fixed");
    XSetFont(dpy, gc, font->fid);
    auto clear = [&](Pixmap pm) {
      XSetForeground(dpy, gc, BlackPixel(dpy, scr));
      XFillRectangle(dpy, pm, gc, 0, 0, 200, 100);
      XSetForeground(dpy, gc, WhitePixel(dpy, scr));
      XSetBackground(dpy, gc, BlackPixel(dpy, scr));
    };
    auto pixel = [&](Pixmap pm, int x, int y) {
      XImage* im = XGetImage(dpy, pm, x, y, 1, 1, AllPlanes, ZPixmap);
      unsigned long v = XGetPixel(im, 0, 0);
      XDestroyImage(im);
      return v;
    };
    auto same = [&]() {
      XImage* ia = XGetImage(dpy, a, 0, 0, 200, 100, AllPlanes, ZPixmap);
      XImage* ib = XGetImage(dpy, b, 0, 0, 200, 100, AllPlanes, ZPixmap);
      bool eq = true;
      for (int y = 0; y < 100 && eq; y++)
        for (int x = 0; x < 200 && eq; x++) eq = XGetPixel(ia, x, y) == XGetPixel(ib, x, y);
      XDestroyImage(ia);
      XDestroyImage(ib);
      return eq;
    };
    const unsigned long white = WhitePixel(dpy, scr);

    // Points m-1 and m lie on the two sides of a request boundary (m = R/8);
    // the segment between them is drawn only if the chunks share a point.
    long m = XMaxRequestSize(dpy) / 8;
    std::vector<XPoint> pts(static_cast<size_t>(m + 500), XPoint{5, 5});
    pts[static_cast<size_t>(m - 1)] = {10, 60};
    for (size_t i = static_cast<size_t>(m); i < pts.size(); i++) pts[i] = {150, 60};
    clear(a);
    ZaDrawLines(dpy, a, gc, pts.data(), static_cast<int>(pts.size()), CoordModeOrigin);
    XCHECK_EQ(pixel(a, 80, 60), white);
    // Segments past one request: the last one is still drawn.
    long per = XMaxRequestSize(dpy) / 16 - 1;
    std::vector<XSegment> segs(static_cast<size_t>(per + 3), XSegment{0, 0, 0, 0});
    segs.back() = {120, 90, 180, 90};
    ZaDrawSegments(dpy, a, gc, segs.data(), static_cast<int>(segs.size()));
    XCHECK_EQ(pixel(a, 150, 90), white);

    // Text: w the text's width, h half the font height; the baseline at y + h.
    const char* text = "Korvale";  // 7 characters of 6 pixels: odd widths arise for 7
    int w = XTextWidth(font, text, 7), h = (font->max_bounds.ascent + font->max_bounds.descent) / 2;
    struct Case {
      void (*draw)(Display*, Drawable, GC, XFontStruct*, int, int, const char*, int);
      int start_x;
      bool image;
    } cases[] = {
        {ZaDrawCenteredString, 100 - w / 2, false}, {ZaFillCenteredString, 100 - w / 2, true},
        {ZaDrawRtAlignedString, 100 - w, false},    {ZaFillRtAlignedString, 100 - w, true},
        {ZaDrawLtAlignedString, 100, false},
    };
    for (const Case& c : cases) {
      clear(a);
      c.draw(dpy, a, gc, font, 100, 50, text, 7);
      clear(b);
      if (c.image)
        XDrawImageString(dpy, b, gc, c.start_x, 50 + h, text, 7);
      else
        XDrawString(dpy, b, gc, c.start_x, 50 + h, text, 7);
      XCHECK(same());
    }
    // Vertical: H the full height, each character at x - c/2, first baseline y - 3H/2.
    int H = font->max_bounds.ascent + font->max_bounds.descent, cw = XTextWidth(font, "a", 1);
    clear(a);
    ZaDrawVertString(dpy, a, gc, font, 100, 50, "abc", 3);
    clear(b);
    for (int i = 0; i < 3; i++) XDrawString(dpy, b, gc, 100 - cw / 2, 50 - (3 * H) / 2 + i * H, "abc" + i, 1);
    XCHECK(same());

    // Mode 2 draws nothing at all.
    ZaOutputMode = 2;
    clear(a);
    clear(b);
    ZaDrawLine(dpy, a, gc, 0, 0, 199, 99);
    ZaDrawCenteredString(dpy, a, gc, font, 100, 50, text, 7);
    ZaFillArc(dpy, a, gc, 10, 10, 40, 40, 0, 360 * 64);
    XRectangle r = {0, 0, 50, 50};
    ZaFillRectangles(dpy, a, gc, &r, 1);
    XCHECK(same());
    ZaOutputMode = 0;
  });
}

}  // namespace
