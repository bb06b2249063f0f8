// The cell, view and tree gadgets redrawn as the element types drive them
// on every step: a cell of 100, 1000 and 5000 compartments (a branching
// chain) with new colours each step, redrawn over the picture, and its
// projection; a view of 32 x 32 and 100 x 100 points whose values change
// every step (each point erased and drawn again); a tree of 1000 nodes
// laid out, projected and drawn with 1000 arrows. Runs on a private
// virtual X server (Xvfb) of its own.
#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/xserver_bench.h"
#include "widgets/cell.h"
#include "widgets/coredraw.h"
#include "widgets/pix.h"
#include "widgets/shape.h"
#include "widgets/tree.h"
#include "widgets/view.h"
#include "widgets/zanto.h"

namespace {

using xbench::Seconds;
using xbench::Settle;

// Each call opens a new top-level shell holding one square drawing area without border. The shell
// is realized and mapped, and the server given time to settle, before gadgets are added. Only the
// drawing area is returned, so a caller that cleans up destroys its XtParent, the shell.
Widget MakeDraw(int size) {
  Widget shell = XtVaAppCreateShell("korvale", "Korvale", topLevelShellWidgetClass, ZkDisplay(), nullptr);
  Widget d = XtVaCreateManagedWidget("draw", coredrawWidgetClass, shell, XtNwidth, size, XtNheight, size,
                                     XtNborderWidth, 0, nullptr);
  XtRealizeWidget(shell);
  XtMapWidget(shell);
  Settle();
  return d;
}

// The pixels are composed directly, without asking the server for colours: 4 * i is repeated in
// three bytes, so entry 1 is 0x040404 and entry 63 is 0xfcfcfc. This gives greys only on a visual
// with eight bits for each of red, green and blue.
std::vector<Pixel> GreyScale() {
  std::vector<Pixel> scale;
  for (unsigned long i = 0; i < 64; i++) scale.push_back((4 * i) * 0x010101);
  return scale;
}

void BenchCell(int n, const std::vector<Pixel>& scale) {
  Widget draw = MakeDraw(600);
  // A main chain along a spiral with a side branch every tenth compartment.
  std::vector<double> x(static_cast<size_t>(n)), y(x), z(x), dia(static_cast<size_t>(n), 0.3), color(x);
  std::vector<std::vector<int>> senders(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) {
    // The radius grows from 0.05 to just under 0.45 around the centre (0.5, 0.5), so both
    // coordinates stay within 0.05 to 0.95 for every n.
    double a = 0.05 * i, r = 0.05 + 0.4 * i / n;
    x[static_cast<size_t>(i)] = 0.5 + r * std::cos(a);
    y[static_cast<size_t>(i)] = 0.5 + r * std::sin(a);
    // Compartment 15 hangs on 10 instead of 14, which leaves 11 to 14 as a side branch of four,
    // and the chain goes on from 15. Compartment 5 still follows 4, because of the test i > 10.
    int parent = i % 10 == 5 && i > 10 ? i - 5 : i - 1;
    if (parent >= 0) {
      // Each link is entered at both ends. A parent's index is below its child's, so the parent
      // comes first in every list but that of compartment 0, which has none.
      senders[static_cast<size_t>(i)].push_back(parent);
      senders[static_cast<size_t>(parent)].push_back(i);
    }
  }
  std::vector<int> from(static_cast<size_t>(n) + 1), to(from), shape(from);
  int nlist = ZaCellMakeLinks(n, senders, 0, ZaCELL_END_COORDS, from.data(), to.data(), shape.data(), n + 1);
  Widget cell = XtVaCreateManagedWidget("cell", cellObjectClass, draw, nullptr);
  // The loops below rewrite color in place and never set it again, so they count on the gadget
  // reading this very array. The vectors must therefore outlive the cell.
  XtVaSetValues(cell, XtNxpts, x.data(), XtNypts, y.data(), XtNzpts, z.data(), XtNdia, dia.data(), XtNcolor,
                color.data(), XtNcolorscale, scale.data(), XtNncols, 64, XtNfromlist, from.data(), XtNtolist, to.data(),
                XtNshapelist, shape.data(), XtNsoma, 0, XtNnpts, n, XtNnlist, nlist, nullptr);
  Settle();
  const int steps = 200;
  auto t0 = std::chrono::steady_clock::now();
  for (int s = 0; s < steps; s++) {
    for (int i = 0; i < n; i++) color[static_cast<size_t>(i)] = 0.5 + 0.5 * std::sin(0.1 * s + 0.01 * i);
    ZaUpdateCell(cell);
  }
  // Settling before the clock is read makes the drawing still queued count in the time.
  Settle();
  double every = Seconds(t0) / steps;
  t0 = std::chrono::steady_clock::now();
  for (int s = 0; s < steps; s++) {
    for (int i = 0; i < n; i++) color[static_cast<size_t>(i)] = 0.5 + 0.5 * std::sin(0.1 * s + 0.01 * i);
    // Colours are computed in all 200 steps but drawn in only 20, and the time is still divided by
    // 200, so the two figures differ by the redraws alone.
    if (s % 10 == 0) ZaUpdateCell(cell);
  }
  Settle();
  double tenth = Seconds(t0) / steps;
  t0 = std::chrono::steady_clock::now();
  // Unlike the two loops above, this one does not settle before the clock is read, so drawing
  // still queued is not waited for.
  for (int s = 0; s < steps; s++) ZaProjectAndDrawPix(cell, 0);
  double project = Seconds(t0) / steps;
  std::printf("cell of %5d compartments: redraw every step %8.3f ms/step, every 10th %8.3f ms/step, "
              "projection %.3f ms\n",
              n, 1e3 * every, 1e3 * tenth, 1e3 * project);
  // Destroying the shell takes the drawing area and the cell with it while the arrays they were
  // given still exist.
  XtDestroyWidget(XtParent(draw));
  Settle();
}

// Two square templates, a small dark one for value 0 and a large light one for value 1, stand for
// the ends of the range the points' values swing through. The first projection is done before the
// clock starts, so only updates are timed.
void BenchView(int side, const std::vector<Pixel>& scale) {
  Widget draw = MakeDraw(600);
  int n = side * side;
  double sx[4] = {-0.1, -0.1, 0.1, 0.1}, sy[4] = {-0.1, 0.1, 0.1, -0.1}, sz[4] = {};
  double bx[4] = {-0.45, -0.45, 0.45, 0.45}, by[4] = {-0.45, 0.45, 0.45, -0.45}, bz[4] = {};
  varShape shapes[2] = {};
  auto make = [&](const char* name, double* px, double* py, double* pz, Pixel fg) {
    return XtVaCreateManagedWidget(name, shapeObjectClass, draw, XtNnpts, 4, XtNxpts, px, XtNypts, py, XtNzpts, pz,
                                   XtNdrawmode, 6, XtNforeground, fg, XtNpixflags,
                                   ZaPIX_VISIBLE_NOT | ZaPIX_CLICKABLE_NOT, nullptr);
  };
  shapes[0].shape = make("shape0", sx, sy, sz, scale[1]);
  shapes[0].color = 1;
  shapes[1].shape = make("shape1", bx, by, bz, scale[63]);
  shapes[1].color = 63;
  shapes[1].value[0] = 1;
  std::vector<double> x(static_cast<size_t>(n)), y(x), z(x);
  std::vector<float> v(static_cast<size_t>(n));
  // Only the first column holds data. Colour and shape are given the same column number, so one
  // value drives both.
  float* columns[5] = {v.data(), nullptr, nullptr, nullptr, nullptr};
  for (int i = 0; i < n; i++) {
    // Points sit at the centres of their cells, row by row, the integer division giving the row.
    // With side 32, point 33 is in column 1 of row 1, at 1.5 / 32 = 0.046875 both ways.
    x[static_cast<size_t>(i)] = (i % side + 0.5) / side;
    y[static_cast<size_t>(i)] = (i / side + 0.5) / side;
  }
  // Templates in units of one cell of the sheet.
  for (double* a : {sx, sy, bx, by})
    for (int j = 0; j < 4; j++) a[j] /= side;
  Widget view = XtVaCreateManagedWidget("view", viewObjectClass, draw, nullptr);
  XtVaSetValues(view, "colorscale", scale.data(), "ncols", 64, XtNviewValues, columns, XtNviewColorVal, 1,
                XtNviewMorphVal, 1, "varShapes", shapes, "nshapes", 2, "shapeflag", 1, "xpts", x.data(), "ypts",
                y.data(), "zpts", z.data(), XtNncoords, n, nullptr);
  ZaProjectView(view);
  Settle();
  const int steps = 100;
  auto t0 = std::chrono::steady_clock::now();
  for (int s = 0; s < steps; s++) {
    for (int i = 0; i < n; i++) v[static_cast<size_t>(i)] = static_cast<float>(0.5 + 0.5 * std::sin(0.2 * s + 0.05 * i));
    ZaUpdateView(view);
  }
  Settle();
  double every = Seconds(t0) / steps;
  std::printf("view of %3d x %3d points: %8.3f ms per step (every point erased and drawn)\n", side, side,
              1e3 * every);
  XtDestroyWidget(XtParent(draw));
  Settle();
}

// Each reset lays the tree out anew and hands it over again. The layout with its labels and the
// projection with its drawing are timed apart, both averaged over the resets.
void BenchTree(int n) {
  Widget draw = MakeDraw(800);
  double sx[4] = {-3, -3, 3, 3}, sy[4] = {-3, 3, 3, -3}, sz[4] = {};
  Widget shape = XtVaCreateManagedWidget("shape", shapeObjectClass, draw, XtNnpts, 4, XtNxpts, sx, XtNypts, sy,
                                         XtNzpts, sz, XtNdrawmode, 6, XtNpixflags,
                                         ZaPIX_VISIBLE_NOT | ZaPIX_CLICKABLE_NOT | ZaPIX_PIXEL_COORDS, nullptr);
  std::vector<xtree_leaf_type> nodes(static_cast<size_t>(n));
  std::vector<int> parent(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) {
    nodes[static_cast<size_t>(i)] = {0, 0, 0, nullptr, 0, 0, -1, -1, nullptr};
    // Nodes 1 to 4 get parent 0, nodes 5 to 8 parent 1. The root needs its own case, since (0 - 1)
    // / 4 truncates to 0 and would make it its own parent.
    parent[static_cast<size_t>(i)] = i == 0 ? -1 : (i - 1) / 4;  // four children each
  }
  ZaTreeLabels labels;
  std::vector<size_t> at(static_cast<size_t>(n));
  Widget tree = XtVaCreateManagedWidget("tree", treeObjectClass, draw, nullptr);
  const int resets = 20;
  double layout = 0, project = 0;
  for (int r = 0; r < resets; r++) {
    auto t0 = std::chrono::steady_clock::now();
    // New links for each reset keep the arrows from piling up. The three vectors must grow
    // together, one entry each per link.
    ZaTreeLinks links;
    ZaTreeLayout(nodes.data(), n, parent.data(), "up", &links);
    // One arrow per node, to its neighbour.
    for (int i = 0; i + 1 < n; i++) {
      links.from.push_back(i);
      links.to.push_back(i + 1);
      links.codes.push_back(ZaTREE_ARROW + 0xff0000);
    }
    labels.Restart(8 * static_cast<size_t>(n));
    // Add returns a position, and Bind attaches the labels to the nodes only after all have been
    // added.
    for (int i = 0; i < n; i++) at[static_cast<size_t>(i)] = labels.Add(("c[" + std::to_string(i) + "]").c_str());
    labels.Bind(nodes.data(), n, at);
    layout += Seconds(t0);
    // World range: the layout's columns and rows.
    t0 = std::chrono::steady_clock::now();
    Widget shapes[1] = {shape};
    // The range is set once, its cost falling in the first reset's drawing share. It is fixed for
    // 1000 nodes: levels of 1, 4, 16, 64 and 256 leave 659 for a sixth, so rows 0 to 5 fit below
    // 6. The sizes after the strings count the terminating zero.
    if (r == 0)
      XtVaSetValues(draw, XtVaTypedArg, "xmin", XtRString, "-1", 3, XtVaTypedArg, "xmax", XtRString, "800", 4,
                    XtVaTypedArg, "ymin", XtRString, "-1", 3, XtVaTypedArg, "ymax", XtRString, "6", 2, nullptr);
    XtVaSetValues(tree, XtNshapes, shapes, XtNnshapes, 1, XtNshapechange, 1, XtNptlist, nodes.data(), XtNncoords, n,
                  XtNfromlist, links.from.data(), XtNtolist, links.to.data(), XtNarrowflags, links.codes.data(),
                  XtNnlist, static_cast<int>(links.from.size()), nullptr);
    ZaProjectTree(tree);
    Settle();
    project += Seconds(t0);
  }
  std::printf("tree of %d nodes with %d arrows: layout and labels %.3f ms, hand-over, projection and drawing "
              "%.3f ms per reset\n",
              n, n - 1, 1e3 * layout / resets, 1e3 * project / resets);
}

}  // namespace

// A missing server or display ends the program with status 0, so the benchmark counts as skipped,
// not failed. DISPLAY is set before the toolkit is initialized so that it connects to the private
// server.
int main() {
  std::string display = xbench::StartServer();
  if (display.empty()) {
    std::printf("gadget redraw: no Xvfb, not measured\n");
    return 0;
  }
  setenv("DISPLAY", display.c_str(), 1);
  ZkInitialize();
  if (!ZkDisplay()) {
    std::printf("gadget redraw: no display, not measured\n");
    xbench::StopServer();
    return 0;
  }
  // One scale serves all the cell and view runs and outlives their gadgets, which are given
  // pointers into it.
  std::vector<Pixel> scale = GreyScale();
  for (int n : {100, 1000, 5000}) BenchCell(n, scale);
  for (int side : {32, 100}) BenchView(side, scale);
  BenchTree(1000);
  xbench::StopServer();
  return 0;
}
