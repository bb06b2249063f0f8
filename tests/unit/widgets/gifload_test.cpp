// GIF loading: files written by giflib's encoder (tests/unit/widgets/
// gif_fixtures.h) read back through XGIFLoad. Expected pixels are the
// fixture's own colours: on TrueColor the visual's masks place 8-bit
// components (24-bit: copied; 5-6-5: the top 5, 6, 5 bits); on PseudoColor
// the median cut keeps a picture of at most 256 distinct 5-bit bins as one
// colour per bin, bin x 8, so (255, 0, 0) shows as (248, 0, 0). The
// quantizer cases with 2 and 3 colours are worked by hand in the comments.
#include "tests/unit/widgets/xserver.h"  // gtest before the X headers: X defines None

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <functional>
#include <set>

#include "tests/unit/widgets/gif_fixtures.h"
#include "widgets/xgifload.h"
#include "widgets/zanto.h"

namespace {

using giftest::GifSpec;
using giftest::RGB;
using xtest::Captured;
using xtest::InChild;
using xtest::XServer;

struct GifServerTest : ::testing::Test {
  XServer server;
  void StartOrSkip(const std::string& screen) {
    if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.Start(screen)) << "Xvfb did not start";
  }
};

// 256 colours that differ in every component, and a pattern through them.
std::vector<RGB> Palette256() {
  std::vector<RGB> p;
  for (int i = 0; i < 256; i++) p.push_back({i, 255 - i, (i * 37) % 256});
  return p;
}

GifSpec Pattern(int w, int h) {
  GifSpec s;
  s.screen_w = s.w = w;
  s.screen_h = s.h = h;
  s.global = Palette256();
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) s.indices.push_back(static_cast<uint8_t>((x * 31 + y * 17) % 256));
  return s;
}

unsigned long TrueColor24(const RGB& c) {
  return static_cast<unsigned long>(c.r) << 16 | static_cast<unsigned long>(c.g) << 8 | static_cast<unsigned long>(c.b);
}

// Every pixel of the image against the expected colour on a 24-bit server.
int Mismatches24(XImage* image, int w, int h, const std::function<RGB(int, int)>& want) {
  int bad = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) bad += XGetPixel(image, x, y) != TrueColor24(want(x, y));
  return bad;
}

int OpenDescriptors() {
  int n = 0;
  for (int fd = 0; fd < 1024; fd++) n += fcntl(fd, F_GETFD) != -1;
  return n;
}

TEST_F(GifServerTest, MessagesAndTheProgramGoesOn) {
  StartOrSkip("640x480x24");
  InChild(server.display(), [] {
    xtest::CaptureOutput("gifmsg");
    ZkInitialize();
    XCHECK(giftest::WriteGif("good.gif", Pattern(200, 150)));
    std::vector<unsigned char> whole = giftest::ReadBytes("good.gif");
    // Cut inside the global map (13 + 768 bytes), and inside the raster.
    giftest::WriteBytes("cutmap.gif", std::vector<unsigned char>(whole.begin(), whole.begin() + 400));
    giftest::WriteBytes("cut.gif", std::vector<unsigned char>(whole.begin(), whole.begin() + whole.size() * 2 / 3));
    giftest::WriteBytes("empty.gif", {});
    xtest::WriteFile("text.gif", "this is not a picture\n");
    struct Case {
      const char* file;
      std::string message;
    } cases[] = {
        {"missing.gif", "File not found"},
        {"text.gif", GifErrorString(D_GIF_ERR_NOT_GIF_FILE)},
        {"empty.gif", GifErrorString(D_GIF_ERR_READ_FAILED)},
        {"cutmap.gif", GifErrorString(D_GIF_ERR_NO_SCRN_DSCR)},
        {"cut.gif", GifErrorString(D_GIF_ERR_READ_FAILED)},
    };
    std::string expected;
    for (const Case& c : cases) {
      int w = -7, h = -7;
      XImage* image = XGIFLoad(c.file, nullptr, &w, &h);
      XCHECK(image == nullptr);
      XCHECK_EQ(w, -7);  // no size before the file is decoded
      XCHECK_EQ(h, -7);
      expected += "xgifload: " + c.message + "\n";
    }
    XCHECK_EQ(Captured("gifmsg", ".err"), expected);
    // Loads, failed or not, leave no descriptor open.
    int open_before = OpenDescriptors();
    for (const char* f : {"text.gif", "cut.gif", "good.gif"})
      if (XImage* i = XGIFLoad(f, nullptr, nullptr, nullptr)) XDestroyImage(i);
    XCHECK_EQ(OpenDescriptors(), open_before);
    int w = 0, h = 0;
    XImage* image = XGIFLoad("good.gif", nullptr, &w, &h);
    XCHECK(image != nullptr);
    XCHECK_EQ(w, 200);
    XCHECK_EQ(h, 150);
    if (image) XDestroyImage(image);
  });
}

TEST_F(GifServerTest, PixelsOnTrueColor24) {
  StartOrSkip("640x480x24");
  InChild(server.display(), [] {
    xtest::CaptureOutput("gif24");
    ZkInitialize();
    std::vector<RGB> pal = Palette256();
    GifSpec plain = Pattern(13, 11);
    GifSpec laced = plain;
    laced.interlace = true;
    // Three rows, interlaced: stored as rows 0, 2, 1.
    GifSpec three = Pattern(4, 3);
    three.interlace = true;
    // No global map: 0 black, 1 white.
    GifSpec bare;
    bare.screen_w = bare.w = 5;
    bare.screen_h = bare.h = 2;
    bare.global = {{10, 20, 30}, {40, 50, 60}};
    bare.indices = {0, 1, 1, 0, 1, 1, 0, 0, 1, 0};
    // A four-colour raster behind a map cut to two: 2 and 3 show black.
    GifSpec beyond = bare;
    beyond.global = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};
    beyond.indices = {0, 1, 2, 3, 1, 3, 2, 0, 1, 2};
    // A smaller image at an offset with its own map, on the background colour.
    GifSpec offset;
    offset.screen_w = 8;
    offset.screen_h = 6;
    offset.global = {{1, 2, 3}, {200, 100, 50}};
    offset.background = 1;
    offset.left = 2;
    offset.top = 1;
    offset.w = 3;
    offset.h = 2;
    offset.local = {{9, 8, 7}, {6, 5, 4}, {250, 240, 230}, {0, 0, 255}};
    offset.indices = {0, 1, 2, 3, 2, 1};

    auto pattern = [&pal](int x, int y) { return pal[static_cast<size_t>((x * 31 + y * 17) % 256)]; };
    struct Case {
      const char* file;
      GifSpec spec;
      void (*patch)(const std::string&);
      int w, h;
      std::function<RGB(int, int)> want;
    } cases[] = {
        {"plain.gif", plain, nullptr, 13, 11, pattern},
        {"laced.gif", laced, nullptr, 13, 11, pattern},
        {"three.gif", three, nullptr, 4, 3, pattern},
        {"bare.gif", bare, [](const std::string& f) { giftest::StripGlobalMap(f); }, 5, 2,
         [&bare](int x, int y) { return bare.indices[static_cast<size_t>(y * 5 + x)] ? RGB{255, 255, 255} : RGB{0, 0, 0}; }},
        {"beyond.gif", beyond, [](const std::string& f) { giftest::HalveGlobalMap(f); }, 5, 2,
         [&beyond](int x, int y) {
           int i = beyond.indices[static_cast<size_t>(y * 5 + x)];
           return i < 2 ? beyond.global[static_cast<size_t>(i)] : RGB{0, 0, 0};
         }},
        {"offset.gif", offset, nullptr, 8, 6,
         [&offset](int x, int y) {
           if (x < 2 || x >= 5 || y < 1 || y >= 3) return RGB{200, 100, 50};
           return offset.local[offset.indices[static_cast<size_t>((y - 1) * 3 + (x - 2))]];
         }},
    };
    for (const Case& c : cases) {
      XCHECK(giftest::WriteGif(c.file, c.spec));
      if (c.patch) c.patch(c.file);
      int w = 0, h = 0;
      XImage* image = XGIFLoad(c.file, nullptr, &w, &h);
      XCHECK(image != nullptr);
      if (image == nullptr) continue;
      XCHECK_EQ(w, c.w);
      XCHECK_EQ(h, c.h);
      XCHECK_EQ(image->width, c.w);
      XCHECK_EQ(image->depth, 24);
      int bad = Mismatches24(image, c.w, c.h, c.want);
      if (bad) dprintf(xtest::ReportFd(), "%s: %d pixels differ\n", c.file, bad);
      XCHECK_EQ(bad, 0);
      XDestroyImage(image);
    }
    // Found along SIMPATH; "-" reads standard input.
    mkdir("pictures", 0755);
    XCHECK(giftest::WriteGif("pictures/onpath.gif", plain));
    setenv("SIMPATH", ". pictures", 1);
    int w = 0, h = 0;
    XImage* found = XGIFLoad("onpath.gif", nullptr, &w, &h);
    XCHECK(found != nullptr && Mismatches24(found, 13, 11, pattern) == 0);
    if (found) XDestroyImage(found);
    unsetenv("SIMPATH");
    XCHECK(std::freopen("laced.gif", "rb", stdin) != nullptr);
    XImage* piped = XGIFLoad("-", nullptr, &w, &h);
    XCHECK(piped != nullptr && Mismatches24(piped, 13, 11, pattern) == 0);
    if (piped) XDestroyImage(piped);
    XCHECK_EQ(Captured("gif24", ".err"), std::string());
  });
}

// The conversion for visuals the server does not offer, built by hand.
TEST_F(GifServerTest, OtherVisuals) {
  StartOrSkip("640x480x24");
  InChild(server.display(), [] {
    xtest::CaptureOutput("gifvis");
    ZkInitialize();
    Display* dpy = ZkDisplay();
    const int w = 9, h = 3;
    std::vector<unsigned char> rgb;
    for (int i = 0; i < w * h; i++) {
      rgb.push_back(static_cast<unsigned char>(i * 29 % 256));
      rgb.push_back(static_cast<unsigned char>(i * 71 % 256));
      rgb.push_back(static_cast<unsigned char>(i * 113 % 256));
    }
    struct Case {
      int depth;
      unsigned long rmask, gmask, bmask;
      std::function<unsigned long(int, int, int)> pixel;
    } cases[] = {
        {16, 0xf800, 0x07e0, 0x001f, [](int r, int g, int b) { return static_cast<unsigned long>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3); }},
        // Below 8 bits per pixel: one bit of blue (depth 1), 1-2-1 (depth 4).
        {1, 0, 0, 1, [](int, int, int b) { return static_cast<unsigned long>(b >> 7); }},
        {4, 0x8, 0x6, 0x1, [](int r, int g, int b) { return static_cast<unsigned long>((r >> 7) << 3 | (g >> 6) << 1 | b >> 7); }},
    };
    for (const Case& c : cases) {
      Visual v{};
      v.c_class = TrueColor;
      v.red_mask = c.rmask;
      v.green_mask = c.gmask;
      v.blue_mask = c.bmask;
      v.map_entries = 1 << c.depth;
      XImage* image = ZaGifToXImage(dpy, rgb.data(), w, h, &v, None, c.depth);
      XCHECK(image != nullptr);
      if (!image) continue;
      int bad = 0;
      for (int i = 0; i < w * h; i++)
        bad += XGetPixel(image, i % w, i / w) != c.pixel(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
      if (bad) dprintf(xtest::ReportFd(), "depth %d: %d pixels differ\n", c.depth, bad);
      XCHECK_EQ(bad, 0);
      XDestroyImage(image);
    }
    std::string expected;
    for (auto [cls, name] : {std::pair{StaticGray, "StaticGray"}, {GrayScale, "GrayScale"}, {StaticColor, "StaticColor"}}) {
      Visual v{};
      v.c_class = cls;
      v.map_entries = 256;
      XCHECK(ZaGifToXImage(dpy, rgb.data(), w, h, &v, None, 8) == nullptr);
      expected += std::string("xgifload: Support for GIF display on ") + name + " visuals not implemented.\n";
    }
    XCHECK_EQ(Captured("gifvis", ".err"), expected);
  });
}

// The colours a window pixel holds in the used colormap, 8 bits each.
RGB Stored(Display* dpy, Colormap cmap, unsigned long pixel) {
  XColor c{};
  c.pixel = pixel;
  XQueryColor(dpy, cmap, &c);
  return {c.red >> 8, c.green >> 8, c.blue >> 8};
}

TEST_F(GifServerTest, MedianCutColoursOnPseudoColor) {
  StartOrSkip("800x600x8");
  InChild(server.display(), [] {
    xtest::CaptureOutput("gif8");
    ZkInitialize();
    Display* dpy = ZkDisplay();
    Colormap cmap = DefaultColormap(dpy, 0);
    GifSpec s;
    s.screen_w = s.w = 6;
    s.screen_h = s.h = 2;
    s.global = {{255, 0, 0}, {0, 255, 0}, {10, 200, 100}, {255, 255, 255}, {0, 0, 0}, {7, 9, 131}};
    s.indices = {0, 1, 2, 3, 4, 5, 5, 4, 3, 2, 1, 0};
    XCHECK(giftest::WriteGif("few.gif", s));
    int w = 0, h = 0;
    XImage* image = XGIFLoad("few.gif", nullptr, &w, &h);
    XCHECK(image != nullptr);
    if (image) {
      for (int i = 0; i < 12; i++) {
        RGB in = s.global[s.indices[static_cast<size_t>(i)]];
        RGB want{in.r & 0xf8, in.g & 0xf8, in.b & 0xf8};
        XCHECK_EQ(Stored(dpy, cmap, XGetPixel(image, i % 6, i / 6)) == want, true);
      }
      XCHECK_EQ(Stored(dpy, cmap, XGetPixel(image, 0, 0)) == (RGB{248, 0, 0}), true);
      XDestroyImage(image);
    }

    // A colormap in which nothing can be shared: every cell is writable and
    // cell i holds grey i. Red (248, 0, 0) is nearest to grey 83:
    // (i - 248)^2 + 2 i^2 is least at i = 248 / 3.
    Visual* visual = DefaultVisual(dpy, 0);
    Colormap full = XCreateColormap(dpy, RootWindow(dpy, 0), visual, AllocAll);
    std::vector<XColor> greys(256);
    for (int i = 0; i < 256; i++) {
      greys[static_cast<size_t>(i)].pixel = static_cast<unsigned long>(i);
      greys[static_cast<size_t>(i)].red = greys[static_cast<size_t>(i)].green = greys[static_cast<size_t>(i)].blue =
          static_cast<unsigned short>(i * 257);
      greys[static_cast<size_t>(i)].flags = DoRed | DoGreen | DoBlue;
    }
    XStoreColors(dpy, full, greys.data(), 256);
    unsigned char red[3] = {255, 0, 0};
    XImage* unshared = ZaGifToXImage(dpy, red, 1, 1, visual, full, 8);
    XCHECK(unshared != nullptr);
    if (unshared) {
      XCHECK_EQ(XGetPixel(unshared, 0, 0), 83ul);
      XDestroyImage(unshared);
    }
    XFreeColormap(dpy, full);

    // More colours than the colormap has free cells: the load still ends,
    // with no more than 256 pixel values.
    std::vector<unsigned char> ramp;
    for (int i = 0; i < 32 * 32; i++) {
      ramp.push_back(static_cast<unsigned char>((i % 32) * 8));
      ramp.push_back(static_cast<unsigned char>((i / 32) * 8));
      ramp.push_back(static_cast<unsigned char>(128));
    }
    XImage* many = ZaGifToXImage(dpy, ramp.data(), 32, 32, visual, cmap, 8);
    XCHECK(many != nullptr);
    if (many) {
      std::set<unsigned long> values;
      for (int i = 0; i < 32 * 32; i++) values.insert(XGetPixel(many, i % 32, i / 32));
      XCHECK(values.size() <= 256 && values.size() > 100);
      XDestroyImage(many);
    }
  });
}

std::vector<unsigned char> Pixels(const std::vector<std::array<int, 3>>& list) {
  std::vector<unsigned char> out;
  for (auto& c : list)
    for (int v : c) out.push_back(static_cast<unsigned char>(v));
  return out;
}

TEST(GifQuantize, HandWorkedCases) {
  std::vector<std::array<int, 3>> colours;
  // One colour: no box can be split.
  std::vector<unsigned char> one = Pixels({{255, 0, 0}, {255, 0, 0}});
  EXPECT_EQ(ZaGifQuantize(one.data(), 2, 256, &colours), (std::vector<int>{0, 0}));
  EXPECT_EQ(colours, (std::vector<std::array<int, 3>>{{248, 0, 0}}));

  // Two colours for black x3, red, blue. The box r 0..31, b 0..31 splits on
  // red (extent 31 ties blue); projections r0 = 4, r31 = 1 reach half (2)
  // at the first bin, so the cut is at 1: new box r 0, b 0..31 (total 4),
  // old box r 31, b 0. Colours, newest first: (0, 0, 124), (248, 0, 0).
  // Black and blue both lie nearer (0, 0, 124) than the red.
  std::vector<unsigned char> a = Pixels({{0, 0, 0}, {0, 0, 0}, {255, 0, 0}, {0, 0, 0}, {0, 0, 255}});
  EXPECT_EQ(ZaGifQuantize(a.data(), 5, 2, &colours), (std::vector<int>{0, 0, 1, 0, 0}));
  EXPECT_EQ(colours, (std::vector<std::array<int, 3>>{{0, 0, 124}, {248, 0, 0}}));

  // Three colours along green: bins 0, 10, 20 x2, 31. First cut at the
  // median bin 10 (1 + 1 >= 5 / 2): g 0 alone; then the heavier g 10..31
  // (total 4) is cut at 20 (1 + 2 >= 2): g 10 alone and g 20..31. Colours:
  // (0, 80, 0), (0, 0, 0), (0, (20 + 31) * 4, 0) = (0, 204, 0). Bin 20
  // (160) and bin 31 (248) both map to 204.
  std::vector<unsigned char> b = Pixels({{0, 0, 0}, {0, 80, 0}, {0, 160, 0}, {0, 160, 0}, {0, 248, 0}});
  EXPECT_EQ(ZaGifQuantize(b.data(), 5, 3, &colours), (std::vector<int>{1, 0, 2, 2, 2}));
  EXPECT_EQ(colours, (std::vector<std::array<int, 3>>{{0, 80, 0}, {0, 0, 0}, {0, 204, 0}}));

  // No more bins than colours: every bin is its own colour, bin x 8.
  std::vector<unsigned char> c = Pixels({{255, 0, 0}, {3, 129, 77}, {16, 16, 16}, {255, 255, 255}});
  std::vector<int> index = ZaGifQuantize(c.data(), 4, 256, &colours);
  ASSERT_EQ(colours.size(), 4u);
  for (int i = 0; i < 4; i++)
    for (int k = 0; k < 3; k++) EXPECT_EQ(colours[static_cast<size_t>(index[static_cast<size_t>(i)])][static_cast<size_t>(k)], c[3 * i + k] & 0xf8);
}

}  // namespace
