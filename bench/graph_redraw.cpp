// A graph of 10 traces of 10^5 points each, redrawn after a zoom: the time
// of one zoom (the data rectangle pushed into the axes and every plot, each
// plot re-projecting all its points, then the exposure drawing them all),
// and of its two halves. Also the time to add 10^6 points to one plot one
// at a time, which stays linear because the point room doubles. Runs on a
// private virtual X server (Xvfb) of its own.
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
#include "widgets/axis.h"
#include "widgets/coredraw.h"
#include "widgets/graph.h"
#include "widgets/pix.h"
#include "widgets/plot.h"
#include "widgets/zanto.h"

namespace {

using xbench::Seconds;
using xbench::Settle;

constexpr int kTraces = 10;
constexpr int kPoints = 100000;
constexpr int kZooms = 20;

void Zoom(Widget g, const char* f) {
  String params[] = {const_cast<String>(f), const_cast<String>(f)};
  XtCallActionProc(g, "zoom", nullptr, params, 2);
}

}  // namespace

int main() {
  std::string display = xbench::StartServer();
  if (display.empty()) {
    std::printf("graph redraw: no Xvfb, not measured\n");
    return 0;
  }
  setenv("DISPLAY", display.c_str(), 1);
  ZkInitialize();
  if (!ZkDisplay()) {
    std::printf("graph redraw: no display, not measured\n");
    xbench::StopServer();
    return 0;
  }
  Widget shell = XtVaAppCreateShell("korvale", "Korvale", topLevelShellWidgetClass, ZkDisplay(), nullptr);
  Widget g = XtVaCreateManagedWidget("graph", graphWidgetClass, shell, XtNwidth, 800, XtNheight, 600, nullptr);
  XtVaCreateManagedWidget("x_axis", axisObjectClass, g, nullptr);
  XtVaCreateManagedWidget("y_axis", axisObjectClass, g, nullptr);
  // Ten noisy sine waves over 0..100 ms, values within 0..100.
  std::vector<double> t(kPoints);
  std::vector<std::vector<double>> v(kTraces, std::vector<double>(kPoints));
  for (int i = 0; i < kPoints; i++) t[static_cast<size_t>(i)] = 100.0 * i / kPoints;
  std::vector<Widget> plots;
  for (int k = 0; k < kTraces; k++) {
    for (int i = 0; i < kPoints; i++)
      v[static_cast<size_t>(k)][static_cast<size_t>(i)] =
          50 + 40 * std::sin(0.002 * i * (k + 1)) + 5 * std::sin(0.37 * i);
    Widget p = XtVaCreateManagedWidget("plot", plotObjectClass, g, XtNxpts, t.data(), XtNypts,
                                       v[static_cast<size_t>(k)].data(), nullptr);
    XtVaSetValues(p, XtNnpts, kPoints, nullptr);
    plots.push_back(p);
  }
  ZaUpdatePlotAxes(g, 1, 1);
  XtRealizeWidget(shell);
  XtMapWidget(shell);
  Settle();

  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kZooms; i++) {
    Zoom(g, i % 2 ? "1.1111111" : "0.9");
    Settle();
  }
  double whole = Seconds(t0) / kZooms;

  t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kZooms; i++)
    for (Widget p : plots) ZaProjectAndDrawPix(p, 0);
  double project = Seconds(t0) / kZooms;

  t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kZooms; i++) {
    XClearArea(ZkDisplay(), XtWindow(g), 0, 0, 0, 0, True);
    Settle();
  }
  double draw = Seconds(t0) / kZooms;

  std::printf("graph redraw after zoom: %d traces x %d points: %8.2f ms per zoom (projection %.2f ms, "
              "exposure %.2f ms), %.3g points/s\n",
              kTraces, kPoints, 1e3 * whole, 1e3 * project, 1e3 * draw, kTraces * kPoints / whole);

  // One plot growing to 10^6 points, one at a time (not shown: the points
  // are projected, not drawn).
  Widget shell2 = XtVaAppCreateShell("korvale", "Korvale", topLevelShellWidgetClass, ZkDisplay(), nullptr);
  Widget g2 = XtVaCreateManagedWidget("graph", graphWidgetClass, shell2, XtNwidth, 400, XtNheight, 300, nullptr);
  constexpr int kLong = 1000000;
  std::vector<double> x(kLong), y(kLong);
  for (int i = 0; i < kLong; i++) x[static_cast<size_t>(i)] = y[static_cast<size_t>(i)] = 1e-4 * i;
  Widget p = XtVaCreateManagedWidget("plot", plotObjectClass, g2, XtNxpts, x.data(), XtNypts, y.data(), nullptr);
  t0 = std::chrono::steady_clock::now();
  for (int i = 1; i <= kLong; i++) ZaAddPtsToPlot(p, i);
  double grow = Seconds(t0);
  std::printf("plot growing point by point: %d points in %.3f s, %.3g points/s\n", kLong, grow, kLong / grow);
  xbench::StopServer();
  return 0;
}
