// A printed graph shows what its window shows: the page, rendered by
// ghostscript, is dark where the screen has the axes and the trace, and
// light where the screen has only background. The screen's picture is read
// back from the server; a window point (x, y) lands on the page at
// s (x + tx, H - y + ty) points from the lower left corner, with s and
// (tx, ty) the scale and translate lines the page itself gives, H the
// window's height. On 24-bit TrueColor and on 8-bit PseudoColor, with and
// without inverse mode.
#include "tests/unit/gui/za_fixture.h"

#include <X11/IntrinsicP.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/unit/widgets/xinput.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;
using zatest::Do;

constexpr int kDpi = 144;
constexpr int kPageHeight = 11 * kDpi;

struct Gray {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  int At(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h ? px[static_cast<size_t>(y * w + x)] : 255; }
  // The darkest value within r device pixels.
  int DarkestNear(int x, int y, int r) const {
    int v = 255;
    for (int dy = -r; dy <= r; dy++)
      for (int dx = -r; dx <= r; dx++) v = std::min(v, At(x + dx, y + dy));
    return v;
  }
};

// A binary PGM: "P5", width, height and maximum, with comment lines
// starting with '#' between the words, then one byte a pixel.
bool ReadPgm(const char* path, Gray* g) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  auto word = [f]() {
    std::string w;
    int ch;
    while ((ch = std::fgetc(f)) != EOF) {
      if (ch == '#') {
        while ((ch = std::fgetc(f)) != EOF && ch != '\n') {
        }
        continue;
      }
      if (std::isspace(ch)) {
        if (!w.empty()) break;
        continue;
      }
      w.push_back(static_cast<char>(ch));
    }
    return w;
  };
  bool ok = word() == "P5";
  g->w = std::atoi(word().c_str());
  g->h = std::atoi(word().c_str());
  ok = ok && word() == "255" && g->w > 0 && g->h > 0;
  if (ok) {
    g->px.resize(static_cast<size_t>(g->w) * static_cast<size_t>(g->h));
    ok = std::fread(g->px.data(), 1, g->px.size(), f) == g->px.size();
  }
  std::fclose(f);
  return ok;
}

struct Screen {
  const char* geometry;
  const char* inverse;
};

void PrintAndCompare(const Screen& c) {
  zatest::StartChild("print", zatest::kShippedStartup);
  std::string tag = std::string(c.geometry) + " inverse " + c.inverse + ": ";
  Do({"xps", "-filename", "page.ps", "-inverse", c.inverse});
  Do({"create", "xform", "/f", "[0,0,400,400]"});
  Do({"create", "xgraph", "/f/g", "-title", "Volts"});
  Do({"xshow", "/f"});
  Do({"create", "xplot", "/f/g/p", "-fg", "red"});
  Do({"call", "/f/g/p", "ADDPTS", "0", "10", "20", "90", "40", "20", "60", "80", "100", "50"});
  xinput::Pump();
  Widget graph = zaElementWidget(GetElement("/f/g"));
  XCHECK(graph != nullptr);
  if (!graph) return;
  Display* dpy = XtDisplay(graph);
  int W = graph->core.width, H = graph->core.height;
  XImage* im = XGetImage(dpy, XtWindow(graph), 0, 0, static_cast<unsigned>(W), static_cast<unsigned>(H), AllPlanes,
                         ZPixmap);
  XtCallActionProc(graph, "print", nullptr, nullptr, 0);

  std::string page = xtest::ReadFile("page.ps");
  float s = 0, s2 = 0, tx = 0, ty = 0;
  size_t at = page.find("initgraphics\n");
  XCHECK(at != std::string::npos);
  if (at == std::string::npos) return;
  XCHECK(std::sscanf(page.c_str() + at + 13, "%f %f scale %f %f translate", &s, &s2, &tx, &ty) == 4);
  XCHECK_EQ(std::system("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r144 -sPAPERSIZE=letter -dFIXEDMEDIA "
                        "-sOutputFile=page.pgm page.ps"),
            0);
  Gray g;
  XCHECK(ReadPgm("page.pgm", &g));
  if (g.px.empty()) return;
  auto dev_x = [&](int x) { return static_cast<int>(s * (static_cast<float>(x) + 0.5f + tx) * kDpi / 72); };
  auto dev_y = [&](int y) {
    return kPageHeight - static_cast<int>(s * (static_cast<float>(H - y) - 0.5f + ty) * kDpi / 72);
  };

  // The screen's colours by name: black ink, the red trace, the background.
  Colormap cmap = graph->core.colormap;
  std::map<unsigned long, std::string> kind;
  auto kind_of = [&](unsigned long p) {
    auto found = kind.find(p);
    if (found != kind.end()) return found->second;
    XColor col{};
    col.pixel = p;
    XQueryColor(dpy, cmap, &col);
    std::string k = p == graph->core.background_pixel                       ? "background"
                    : col.red == 0 && col.green == 0 && col.blue == 0       ? "black"
                    : col.red == 65535 && col.green == 0 && col.blue == 0   ? "red"
                                                                            : "other";
    return kind[p] = k;
  };
  // The x axis: the row with the most black; the y axis: the column.
  int axis_row = 0, axis_col = 0, best_row = 0, best_col = 0;
  for (int y = 0; y < H; y++) {
    int n = 0;
    for (int x = 0; x < W; x++) n += kind_of(XGetPixel(im, x, y)) == "black";
    if (n > best_row) best_row = n, axis_row = y;
  }
  for (int x = 0; x < W; x++) {
    int n = 0;
    for (int y = 0; y < H; y++) n += kind_of(XGetPixel(im, x, y)) == "black";
    if (n > best_col) best_col = n, axis_col = x;
  }
  XCHECK(best_row > 100);
  XCHECK(best_col > 100);
  // The two axes as the runs of black through their corner; the plotting
  // square between them holds only the trace (text is placed and shaped
  // differently on the page, in its own font, so it is left out).
  int axis_end = axis_col, axis_top = axis_row;
  auto ink = [&](int x, int y) { return kind_of(XGetPixel(im, x, y)) != "background"; };
  while (axis_end + 1 < W && ink(axis_end + 1, axis_row)) axis_end++;
  while (axis_top > 0 && ink(axis_col, axis_top - 1)) axis_top--;
  auto in_square = [&](int x, int y) { return x > axis_col + 2 && x < axis_end - 2 && y > axis_top + 2 && y < axis_row - 2; };

  int axis_light = 0, axis_seen = 0, trace_light = 0, trace_seen = 0, ground_dark = 0, ground_seen = 0;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      std::string k = kind_of(XGetPixel(im, x, y));
      // Within a window pixel and a bit: the page draws the ideal line, the
      // screen the pixels nearest to it.
      int dark = g.DarkestNear(dev_x(x), dev_y(y), 4);
      bool on_axis = (y == axis_row && x >= axis_col && x <= axis_end) ||
                     (x == axis_col && y >= axis_top && y <= axis_row);
      if (k == "black" && on_axis && (x + y) % 5 == 0) {
        axis_seen++;
        axis_light += dark >= 128;
      } else if (k == "red" && in_square(x, y)) {
        trace_seen++;
        trace_light += dark >= 128;
      } else if (k == "background" && in_square(x, y) && x % 5 == 0 && y % 5 == 0) {
        bool clear = true;
        for (int dy = -5; dy <= 5 && clear; dy++)
          for (int dx = -5; dx <= 5 && clear; dx++) {
            int xx = x + dx, yy = y + dy;
            if (xx >= 0 && yy >= 0 && xx < W && yy < H) clear = kind_of(XGetPixel(im, xx, yy)) == "background";
          }
        if (!clear) continue;
        ground_seen++;
        // In inverse mode the background is the paper's white.
        ground_dark += g.At(dev_x(x), dev_y(y)) < (std::string(c.inverse) == "1" ? 250 : 150);
      }
    }
  XDestroyImage(im);
  XCHECK(axis_seen > 40);
  XCHECK(trace_seen > 40);
  XCHECK(ground_seen > 200);
  XCHECK_EQ(tag + "light axis points " + std::to_string(axis_light), tag + "light axis points 0");
  XCHECK_EQ(tag + "light trace points " + std::to_string(trace_light), tag + "light trace points 0");
  XCHECK_EQ(tag + "dark background points " + std::to_string(ground_dark), tag + "dark background points 0");
}

TEST(PrintPage, TheRenderedPageShowsTheAxesAndTheTrace) {
  if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  if (std::system("command -v gs >/dev/null 2>&1") != 0) GTEST_SKIP() << "ghostscript is not installed";
  const Screen screens[] = {
      {"1024x768x24", "1"},
      {"1024x768x24", "0"},
      {"800x600x8", "1"},
      {"800x600x8", "0"},
  };
  for (const Screen& c : screens) {
    xtest::XServer server;
    ASSERT_TRUE(server.Start(c.geometry));
    InChild(server.display(), [&c] { PrintAndCompare(c); });
  }
}

}  // namespace

namespace {

// What the help of xps says of -inverse: on the default light background
// the pages for 0 and 1 are the same; on a dark one inverse mode turns the
// grays round, so that the white trace prints darker than without it.
TEST(PrintPage, InverseChangesOnlyPagesOfADarkBackground) {
  if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  xtest::XServer server;
  ASSERT_TRUE(server.Start("1024x768x24"));
  InChild(server.display(), [] {
    zatest::StartChild("inverse", zatest::kShippedStartup);
    Do({"create", "xform", "/f", "[0,0,300,300]"});
    Do({"create", "xgraph", "/f/g"});
    Do({"create", "xplot", "/f/g/p", "-fg", "white"});
    Do({"call", "/f/g/p", "ADDPTS", "0", "10", "50", "90", "100", "20"});
    Do({"xshow", "/f"});
    xinput::Pump();
    Widget graph = zaElementWidget(GetElement("/f/g"));
    XCHECK(graph != nullptr);
    if (!graph) return;
    auto page = [graph](const char* inverse) {
      Do({"xps", "-filename", "inverse.ps", "-inverse", inverse});
      XtCallActionProc(graph, "print", nullptr, nullptr, 0);
      return xtest::ReadFile("inverse.ps");
    };
    XCHECK(page("0") == page("1"));
    Do({"setfield", "/f/g", "bg", "black"});
    xinput::Pump();
    std::string plain = page("0"), inverse = page("1");
    XCHECK(plain != inverse);
    // The trace's gray: white as on the screen, black turned round.
    XCHECK(plain.find("newpath\n1 setgray\n") != std::string::npos);
    XCHECK(inverse.find("newpath\n0 setgray\n") != std::string::npos);
  });
}

}  // namespace
