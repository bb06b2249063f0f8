// Gadgets in an xdraw window on a virtual X server: where they land in the
// window, read back from the screen. The form [0,0,400,400] gives its draw
// a 380 x 303 window; the expected pixels are worked by hand from the 3-D
// view's mapping with W = 380, H = 303:
//   mode z: x' = W (x - xmin)/(xmax - xmin), y' = H (ymax - y)/(ymax - ymin)
//   mode x: world y across (scaled by the x range), world z up (y range);
//   mode y: world x across, world z up;
//   mode Z: the parallel point moved from the window centre (190, 151.5) by
//           f = rv/|rv + rz - depth|, depth = (z - zmin)/(zmax - zmin);
// all truncated toward zero. The coordinates are chosen so that every
// product is exact in single precision and no result lies on an integer.
#include "tests/unit/gui/za_fixture.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <string>
#include <vector>

#include "gui/draw/draw.h"
#include "gui/draw/draw_struct.h"
#include "tests/unit/widgets/xinput.h"
#include "widgets/cellP.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;

using zatest::Do;

struct XDrawProjection : xtest::OnXvfb {};

Widget WidgetOf(const char* path) { return zatest::ElementWidget(path); }

// The columns of row y and the rows of column x that hold black.
struct Lines {
  std::vector<int> columns, rows;
};
Lines BlackLines(Widget draw, int row, int column) {
  Display* dpy = ZkDisplay();
  int w = draw->core.width, h = draw->core.height;
  XImage* im = XGetImage(dpy, XtWindow(draw), 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes,
                         ZPixmap);
  Lines out;
  for (int x = 0; x < w; x++)
    if (XGetPixel(im, x, row) == BlackPixel(dpy, 0)) out.columns.push_back(x);
  for (int y = 0; y < h; y++)
    if (XGetPixel(im, column, y) == BlackPixel(dpy, 0)) out.rows.push_back(y);
  XDestroyImage(im);
  return out;
}

std::string Show(const std::vector<int>& v) {
  std::string s;
  for (int i : v) s += std::to_string(i) + " ";
  return s;
}

TEST_F(XDrawProjection, PixCrosshairFillsTheWindow) {
  InChild(server.display(), [] {
    setenv("SIMPATH", (xtest::SourceDir() + "/startup").c_str(), 1);
    xtest::CaptureOutput("crosshair");
    zatest::EnsureStarted();
    Do({"create", "xform", "/f", "[0,0,400,400]"});
    Do({"create", "xdraw", "/f/d"});
    // Made before the form is on the screen: the window gets its size
    // only when the form is realized.
    Do({"create", "xpix", "/f/d/p", "-tx", "0.1", "-ty", "0.5"});
    Do({"xshow", "/f"});
    xinput::Pump();
    Widget draw = WidgetOf("/f/d");
    XCHECK(draw != nullptr);
    if (!draw) return;
    XCHECK_EQ(static_cast<int>(draw->core.width), 380);
    XCHECK_EQ(static_cast<int>(draw->core.height), 303);

    struct Case {
      std::vector<std::vector<std::string>> setup;  // setfield words for /f/d
      const char *x, *y, *z;
      int px, py;
    };
    const Case cases[] = {
        // The reported point: 380 * 0.1 = 38, 303 * 0.5 = 151.5.
        {{}, "0.1", "0.5", "0", 38, 151},
        {{}, "0.25", "0.75", "0", 95, 75},  // 95, 75.75
        // x -1..3, y 2..4: 380 * 1.5/4 = 142.5; 303 * 0.75/2 = 113.625. Each
        // bound reaches the widget on its own, so ymax goes first: a minimum
        // of 2 above the old maximum of 1 would be refused.
        {{{"xmin", "-1", "xmax", "3"}, {"ymax", "4", "ymin", "2"}}, "0.5", "3.25", "0", 142, 113},
        // Mode x: world y 0.25 across, world z 0.75 up; world x is depth.
        {{{"xmin", "0", "xmax", "1"}, {"ymin", "0", "ymax", "1"}, {"transform", "x"}}, "0.9", "0.25", "0.75", 95,
         75},
        // Mode y: world x 0.25 across, world z 0.75 up.
        {{{"transform", "y"}}, "0.25", "0.9", "0.75", 95, 75},
        // Mode Z at depth 0.5, rv 1, rz 0: f = 2 about (190, 151.5):
        // (142.5 - 190) 2 + 190 = 95, (113.625 - 151.5) 2 + 151.5 = 75.75.
        {{{"transform", "Z"}}, "0.375", "0.625", "0.5", 95, 75},
    };
    int n = 0;
    for (const Case& c : cases) {
      n++;
      for (const auto& words : c.setup) {
        std::vector<std::string> cmd = {"setfield", "/f/d"};
        cmd.insert(cmd.end(), words.begin(), words.end());
        Do(cmd);
      }
      Do({"setfield", "/f/d/p", "tx", c.x, "ty", c.y, "tz", c.z});
      xinput::Pump();
      // A row and a column away from both lines of the crosshair.
      int row = c.py > 150 ? 20 : 280, column = c.px > 190 ? 10 : 370;
      Lines lines = BlackLines(draw, row, column);
      XCHECK_EQ(std::to_string(n) + ": " + Show(lines.columns), std::to_string(n) + ": " + std::to_string(c.px) + " ");
      XCHECK_EQ(std::to_string(n) + ": " + Show(lines.rows), std::to_string(n) + ": " + std::to_string(c.py) + " ");
    }
  });
}

TEST_F(XDrawProjection, CellPointsFillTheWindow) {
  InChild(server.display(), [] {
    setenv("SIMPATH", (xtest::SourceDir() + "/startup").c_str(), 1);
    xtest::CaptureOutput("cell");
    zatest::EnsureStarted();
    Do({"create", "xform", "/f", "[0,0,400,400]"});
    Do({"create", "xdraw", "/f/d"});
    Do({"xshow", "/f"});
    xinput::Pump();
    // Two compartments at (0.25, 0.75) and (0.625, 0.375): pixels
    // (95, 75.75) and (237.5, 189.375).
    Do({"create", "neutral", "/cable"});
    Do({"create", "compartment", "/cable/c0"});
    Do({"create", "compartment", "/cable/c1"});
    Do({"setfield", "/cable/c0", "x", "0.25", "y", "0.75", "z", "0"});
    Do({"setfield", "/cable/c1", "x", "0.625", "y", "0.375", "z", "0"});
    Do({"addmsg", "/cable/c0", "/cable/c1", "AXIAL", "Vm"});
    Do({"addmsg", "/cable/c1", "/cable/c0", "RAXIAL", "Ra", "Vm"});
    Do({"create", "xcell", "/f/d/c", "-path", "/cable/#"});
    xinput::Pump();
    Widget draw = WidgetOf("/f/d");
    Widget cell = WidgetOf("/f/d/c");
    XCHECK(draw != nullptr && cell != nullptr);
    if (!draw || !cell) return;
    XCHECK_EQ(static_cast<int>(draw->core.width), 380);
    XCHECK_EQ(static_cast<int>(draw->core.height), 303);
    CellPart& cp = reinterpret_cast<CellObject>(cell)->cell;
    XCHECK_EQ(cp.npts, 2);
    if (cp.npts != 2) return;
    XCHECK_EQ(cp.xproj[0], 95);
    XCHECK_EQ(cp.yproj[0], 75);
    XCHECK_EQ(cp.xproj[1], 237);
    XCHECK_EQ(cp.yproj[1], 189);
    // The link is drawn on the screen at its middle, (166, 132), not in the
    // top left corner.
    Display* dpy = ZkDisplay();
    XImage* im = XGetImage(dpy, XtWindow(draw), 0, 0, 380, 303, AllPlanes, ZPixmap);
    unsigned long background = XGetPixel(im, 370, 10);
    XCHECK(XGetPixel(im, 166, 132) != background);
    XDestroyImage(im);
  });
}

}  // namespace
