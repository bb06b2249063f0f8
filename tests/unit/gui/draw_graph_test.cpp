// Graphs, plots and axes on a virtual X server. Expected values: the trace
// of a passive soma (Rm 2, Cm 0.5, tau 1 s, Em -0.07, inject 0.01) follows
// V(t) = Em + I Rm (1 - exp(-t / tau)); the pixel of the point at t = tau is
// where the draw's transform puts the world point the plot maps it to
// (x: (t - xmin) / (xmax - xmin), y likewise); labels stack 20 pixels apart
// from world y 1 at world x 1.05; a full 24-bit TrueColor red is 0xff0000.
#include "tests/unit/gui/za_fixture.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gui/draw/draw.h"
#include "gui/draw/draw_struct.h"
#include "tests/unit/widgets/xinput.h"
#include "widgets/axis.h"
#include "widgets/axisP.h"
#include "widgets/coredraw.h"
#include "widgets/graph.h"
#include "widgets/pixP.h"
#include "widgets/plotP.h"
#include "widgets/resources.h"
#include "widgets/shapeP.h"

namespace {

using xtest::InChild;

using zatest::Do;

int& x_errors = zatest::XErrors();

void Start(const char* tag) { zatest::StartChild(tag, zatest::kCountXErrors); }

Widget W(char* field) { return reinterpret_cast<Widget>(field); }
xplot_type* Plot(const char* path) { return reinterpret_cast<xplot_type*>(GetElement(path)); }
xgraph_type* Graph(const char* path) { return reinterpret_cast<xgraph_type*>(GetElement(path)); }
PlotRec* PlotGadget(xplot_type* p) { return reinterpret_cast<PlotRec*>(p->widget); }
ShapeRec* LabelGadget(xplot_type* p) { return reinterpret_cast<ShapeRec*>(p->labelpix); }

double V(double t) { return -0.07 + 0.01 * 2 * (1 - std::exp(-t / 1.0)); }

// A form with a graph, a passive soma plotted into it as Vm, clocks and tasks.
void Model(double dt) {
  Do({"create", "xform", "/f"});
  Do({"create", "xgraph", "/f/g"});
  Do({"xshow", "/f"});
  xinput::Pump();
  Do({"create", "compartment", "/soma"});
  Do({"setfield", "/soma", "Rm", "2", "Cm", "0.5", "Em", "-0.07", "inject", "0.01", "initVm", "-0.07"});
  Do({"setclock", "0", std::to_string(dt)});
  Do({"addtask", "Simulate", "/##[CLASS=segment]", "-action", "PROCESS"});
  Do({"addtask", "Simulate", "/##[CLASS=output]", "-action", "PROCESS"});
  Do({"addmsg", "/soma", "/f/g", "PLOT", "Vm", "*Vm", "*red"});
}

struct Graphs : xtest::OnXvfb {};

TEST_F(Graphs, TraceFollowsTheSomaAndIsDrawnWhereTheTransformPutsIt) {
  InChild(server.display(), [] {
    Start("trace");
    Model(0.002);
    Do({"setfield", "/f/g", "range", "[0,-0.07,2,-0.05]"});
    Do({"reset"});
    Do({"step", "1000"});
    xinput::Pump();
    xplot_type* p = Plot("/f/g/Vm");
    XCHECK(p != nullptr);
    if (!p) return;
    XCHECK_EQ(p->npts, 1000);
    XCHECK_EQ(std::string(p->fg), "red");
    PlotRec* gadget = PlotGadget(p);
    XCHECK(gadget && XtParent(W(p->widget)) == W(Graph("/f/g")->widget));
    XCHECK_EQ(gadget->plot.npts, 1000);
    XCHECK(gadget->plot.xpts == p->xpts->table && gadget->plot.ypts == p->ypts->table);
    XCHECK_EQ(gadget->pix.foreground, 0xff0000ul);
    // Every point: x = k dt, y = V((k + 1) dt).
    int bad = 0;
    for (int k = 0; k < 1000; k++)
      if (std::fabs(p->xpts->table[k] - k * 0.002) > 1e-9 || std::fabs(p->ypts->table[k] - V((k + 1) * 0.002)) > 1e-6)
        bad++;
    XCHECK_EQ(bad, 0);
    // The label: the plot's name in its colour at (1.05, 1).
    ShapeRec* label = LabelGadget(p);
    XCHECK(label != nullptr);
    if (label) {
      XCHECK_EQ(std::string(label->shape.text), "Vm");
      XCHECK_EQ(label->pix.pixX, 1.05f);
      XCHECK_EQ(label->pix.pixY, 1.0f);
      XCHECK_EQ(label->shape.textcolor, 0xff0000ul);
    }
    // The point at t = tau (k = 500) on the screen.
    Widget graph = W(Graph("/f/g")->widget);
    double wx = (1.0 - 0) / 2.0, wy = (V(1.002) + 0.07) / 0.02;
    int px = 0, py = 0, pz = 0;
    ZaTransformPoint(graph, wx, wy, 0, &px, &py, &pz);
    Display* dpy = XtDisplay(graph);
    XCHECK(px > 0 && py > 0 && px < graph->core.width && py < graph->core.height);
    XImage* im = XGetImage(dpy, XtWindow(graph), px - 1, py - 1, 3, 3, AllPlanes, ZPixmap);
    XCHECK(im != nullptr);
    if (im) {
      int red = 0;
      for (int dx = 0; dx < 3; dx++)
        for (int dy = 0; dy < 3; dy++) red += XGetPixel(im, dx, dy) == 0xff0000ul;
      XCHECK(XGetPixel(im, 1, 1) == 0xff0000ul);
      XCHECK(red >= 2);
      XDestroyImage(im);
    }
    XCHECK_EQ(x_errors, 0);
  });
}

TEST_F(Graphs, LabelsStackAndRangeBoundsReachTheWidgetOneAtATime) {
  InChild(server.display(), [] {
    Start("labels");
    Model(0.001);
    Do({"addmsg", "/soma", "/f/g", "PLOT", "Vm", "*Vm", "*blue"});
    Do({"addmsg", "/soma", "/f/g", "PLOT", "Vm", "*Ca", "*green"});
    Do({"create", "xplot", "/f/g/plot", "-value", "Vm2"});
    xgraph_type* g = Graph("/f/g");
    Widget graph = W(g->widget);
    float step = 20.0f / static_cast<float>(graph->core.height);
    const char* paths[] = {"/f/g/Vm", "/f/g/Vm[1]", "/f/g/Ca", "/f/g/plot"};
    int k = 0;
    for (const char* path : paths) {
      xplot_type* p = Plot(path);
      XCHECK(p != nullptr);
      if (!p || !p->labelpix) continue;
      XCHECK(std::fabs(LabelGadget(p)->pix.pixY - (1.0f - static_cast<float>(k) * step)) < 1e-6f);
      XCHECK_EQ(LabelGadget(p)->pix.pixX, 1.05f);
      k++;
    }
    XCHECK_EQ(std::string(LabelGadget(Plot("/f/g/plot"))->shape.text), "Vm2");
    XCHECK_EQ(zaUpdatePlotLabels(GetElement("/f/g/Ca")), 4);
    XCHECK_EQ(zaUpdatePlotLabels(GetElement("/soma")), -1);
    // xmin 200 is refused (above the maximum 100), xmax 300 then taken.
    Do({"setfield", "/f/g", "range", "[200,0,300,100]"});
    float gxmin = -1, gxmax = -1;
    XtVaGetValues(graph, XtNgxmin, &gxmin, XtNgxmax, &gxmax, nullptr);
    XCHECK_EQ(gxmin, 0.0f);
    XCHECK_EQ(gxmax, 300.0f);
    XCHECK_EQ(g->xmin, 200.0f);
    // The plots follow the graph's data rectangle.
    XCHECK_EQ(PlotGadget(Plot("/f/g/Ca"))->plot.xmax, 300.0f);
    Do({"setfield", "/f/g", "range", "[1,2,3]"});
    XCHECK_EQ(g->xmax, 300.0f);
    XCHECK_EQ(x_errors, 0);
  });
}

TEST_F(Graphs, AxisRangeReadBackMovesTheGraph) {
  InChild(server.display(), [] {
    Start("axis");
    Model(0.001);
    xgraph_type* g = Graph("/f/g");
    Element* x_axis = GetElement("/f/g/x_axis");
    Element* y_axis = GetElement("/f/g/y_axis");
    XCHECK(x_axis && y_axis);
    if (!x_axis || !y_axis) return;
    auto* xa = reinterpret_cast<xaxis_type*>(x_axis);
    auto* ya = reinterpret_cast<xaxis_type*>(y_axis);
    Widget graph = W(g->widget);
    // The axes are the Graph's first two children, with the options given.
    CompositeWidget cw = reinterpret_cast<CompositeWidget>(graph);
    XCHECK(cw->composite.num_children >= 2 && cw->composite.children[0] == W(xa->widget) &&
           cw->composite.children[1] == W(ya->widget));
    XCHECK_EQ(xa->update_parent, 1);
    XCHECK_EQ(ya->update_parent, 2);
    XCHECK_EQ(ya->ticklength, 0.02f);
    float tickx = 0;
    XtVaGetValues(W(ya->widget), XtNtickx, &tickx, nullptr);
    XCHECK_EQ(tickx, -1.0f);
    // A drag's report: the gadget's new range read back and carried into
    // the graph, the plots and the other axis follow.
    ZaXtVaSetValues(W(xa->widget), XtVaTypedArg, XtNaxmax, XtRString, "200", 4, nullptr);
    Do({"call", "/f/g/x_axis", "XUPDATE", "axmin axmax labmin labmax"});
    XCHECK_EQ(xa->axmax, 200.0f);
    XCHECK_EQ(g->xmax, 200.0f);
    float gxmax = 0;
    XtVaGetValues(graph, XtNgxmax, &gxmax, nullptr);
    XCHECK_EQ(gxmax, 200.0f);
    XCHECK_EQ(PlotGadget(Plot("/f/g/Vm"))->plot.xmax, 200.0f);
    ZaXtVaSetValues(W(ya->widget), XtVaTypedArg, XtNaxmin, XtRString, "-50", 4, nullptr);
    Do({"call", "/f/g/y_axis", "XUPDATE", "axmin axmax labmin labmax"});
    XCHECK_EQ(g->ymin, -50.0f);
    XCHECK_EQ(g->xmax, 200.0f);
    // An axis of its own in a plain draw: its range stays with it.
    Do({"create", "xcoredraw", "/f/d"});
    Do({"create", "xaxis", "/f/d/a", "-axmax", "10", "-textmode", "rafill", "-tickmode", "none"});
    auto* a = reinterpret_cast<xaxis_type*>(GetElement("/f/d/a"));
    XCHECK(a && a->widget);
    if (a) {
      ZaXtVaSetValues(W(a->widget), XtVaTypedArg, XtNaxmax, XtRString, "20", 3, nullptr);
      Do({"call", "/f/d/a", "XUPDATE", "axmin axmax labmin labmax"});
      XCHECK_EQ(a->axmax, 20.0f);
      XCHECK_EQ(g->xmax, 200.0f);
    }
    Do({"delete", "/f/d"});
    ElementReaper();
    xinput::Pump();
    XCHECK_EQ(x_errors, 0);
  });
}

// A drag of the x axis's first label 30% along its line (the Axis sets
// axmin to 100 f for f the dragged fraction of the line) reaches the graph
// through the axis element's XUPDATE: the graph's xmin follows, and so do
// its plots' data rectangles.
TEST_F(Graphs, DraggingAnAxisLabelRescalesTheGraphAndItsPlots) {
  InChild(server.display(), [] {
    Start("drag");
    Model(0.001);
    xinput::Pump();
    xgraph_type* g = Graph("/f/g");
    auto* xa = reinterpret_cast<xaxis_type*>(GetElement("/f/g/x_axis"));
    XCHECK(g && xa && xa->widget);
    if (!g || !xa || !xa->widget) return;
    Widget graph = W(g->widget);
    AxisPart& axis = reinterpret_cast<AxisRec*>(xa->widget)->axis;
    XCHECK(axis.nsegs > 0 && axis.label_x && axis.label_y);
    if (axis.nsegs <= 0 || !axis.label_x) return;
    int x1 = axis.segs[0].x1, dx = axis.segs[0].x2 - x1;
    int moved = static_cast<int>(std::lround(0.3 * dx));
    Window win = XtWindow(graph);
    xinput::MoveTo(win, axis.label_x[0] + 2, axis.label_y[0]);
    xinput::Button(1, true);
    xinput::MoveTo(win, x1 + moved, axis.label_y[0]);
    xinput::Button(1, false);
    xinput::Pump();
    double expected = 100.0 * moved / dx;
    XCHECK(std::fabs(xa->axmin - expected) < 1e-3);
    XCHECK(std::fabs(g->xmin - expected) < 1e-3);
    XCHECK_EQ(g->xmax, 100.0f);
    float gxmin = 0;
    XtVaGetValues(graph, XtNgxmin, &gxmin, nullptr);
    XCHECK(std::fabs(gxmin - expected) < 1e-3);
    XCHECK(std::fabs(PlotGadget(Plot("/f/g/Vm"))->plot.xmin - expected) < 1e-3);
    XCHECK_EQ(x_errors, 0);
  });
}

// Copies own their tables, gadgets and colour: the source and the copy are
// deleted and re-coloured in either order without touching each other's.
TEST_F(Graphs, CopiesShareNothingTheyFree) {
  InChild(server.display(), [] {
    Start("copies");
    Model(0.001);
    Do({"reset"});
    Do({"step", "10"});
    Do({"copy", "/f/g/Vm", "/f/g/Vc"});
    xplot_type* p = Plot("/f/g/Vm");
    xplot_type* c = Plot("/f/g/Vc");
    XCHECK(p && c);
    if (!p || !c) return;
    XCHECK(c->widget && c->widget != p->widget);
    XCHECK(c->labelpix && c->labelpix != p->labelpix);
    XCHECK(c->xpts != p->xpts && c->ypts != p->ypts && c->xpts->table != p->xpts->table);
    XCHECK(c->fg != p->fg && std::string(c->fg) == "red");
    XCHECK_EQ(c->npts, 10);
    XCHECK_EQ(PlotGadget(c)->plot.npts, 10);
    XCHECK_EQ(c->ypts->table[9], p->ypts->table[9]);
    XCHECK_EQ(std::string(LabelGadget(c)->shape.text), "Vc");
    // A new colour for the copy frees its own text only.
    Do({"addmsg", "/soma", "/f/g/Vc", "PLOT", "Vm", "*Vc", "*blue"});
    XCHECK_EQ(std::string(p->fg), "red");
    XCHECK_EQ(std::string(c->fg), "blue");
    Do({"delete", "/f/g/Vm"});
    ElementReaper();
    xinput::Pump();
    Do({"step", "5"});
    XCHECK_EQ(c->npts, 5);
    // A graph answers 0 to COPY: the copy goes, the source keeps its widgets.
    Do({"copy", "/f/g", "/f/g2"});
    ElementReaper();
    XCHECK(GetElement("/f/g2") == nullptr);
    Do({"copy", "/f/g/x_axis", "/f/g/x2"});
    ElementReaper();
    XCHECK(GetElement("/f/g/x2") == nullptr);
    xgraph_type* g = Graph("/f/g");
    XCHECK(g && g->widget && XtIsRealized(W(g->widget)));
    Do({"step", "5"});
    Do({"xupdate", "/f/g"});
    xinput::Pump();
    Do({"delete", "/f"});
    ElementReaper();
    xinput::Pump();
    XCHECK_EQ(x_errors, 0);
  });
}

// xsimplot finds the overlay and the point routine through the function
// registry: a column of an FMT1 file (start 2, step 0.5, values 10 i) lands
// in a plot inside the overlay, as (2 + 0.5 i, 10 i).
TEST_F(Graphs, SimplotFillsAPlotInTheOverlay) {
  InChild(server.display(), [] {
    Start("simplot");
    Do({"create", "xform", "/f"});
    Do({"create", "xgraph", "/f/g"});
    FILE* f = std::fopen("graph_column.fmt", "wb");
    XCHECK(f != nullptr);
    if (!f) return;
    char label[80] = "FMT1";
    std::fwrite(label, 1, 80, f);
    float start = 2.0f, step = 0.5f;
    int count = 1, type = 4;
    std::fwrite(&start, sizeof start, 1, f);
    std::fwrite(&step, sizeof step, 1, f);
    std::fwrite(&count, sizeof count, 1, f);
    std::fwrite(&type, sizeof type, 1, f);
    float position[3] = {};
    std::fwrite(position, sizeof(float), 3, f);
    for (int i = 0; i < 6; i++) {
      float v = 10.0f * static_cast<float>(i);
      std::fwrite(&v, sizeof v, 1, f);
    }
    std::fclose(f);
    Do({"xsimplot", "/f/g", "graph_column.fmt", "-color", "blue"});
    xgraph_type* g = Graph("/f/g");
    Element* overlay = zaGetOverlay(g->child);
    XCHECK(overlay != nullptr && zaAcquireOverlay(g) == overlay);
    if (!overlay) return;
    auto* p = reinterpret_cast<xplot_type*>(overlay->child);
    XCHECK(p != nullptr);
    if (!p) return;
    XCHECK_EQ(p->npts, 6);
    XCHECK_EQ(std::string(p->fg), "blue");
    XCHECK(p->labelpix != nullptr);
    for (int i = 0; i < 6 && i < p->npts; i++) {
      XCHECK_EQ(p->xpts->table[i], 2.0 + 0.5 * i);
      XCHECK_EQ(p->ypts->table[i], 10.0 * i);
    }
    XCHECK_EQ(PlotGadget(p)->plot.npts, 6);
    XCHECK_EQ(zaUpdatePlotLabels(p), 1);
    XCHECK_EQ(x_errors, 0);
  });
}

// Without a display no graph can be made, and the model runs on.
TEST(GraphsWithoutDisplay, ModelStillRuns) {
  InChild("", [] {
    Start("nodisplay");
    Do({"create", "xform", "/f"});
    Do({"create", "xgraph", "/f/g"});
    Do({"create", "neutral", "/n"});
    Do({"create", "xgraph", "/n/g"});
    Do({"create", "xplot", "/n/p"});
    XCHECK(GetElement("/n/g") == nullptr && GetElement("/n/p") == nullptr);
    XCHECK(GetObject("xgraph") && GetObject("xplot") && GetObject("xaxis"));
    XCHECK(zaAcquireOverlay(nullptr) == nullptr);
  });
}

}  // namespace

// A graph whose window another client destroys makes every drawing request
// of a run fail alike: the fault is told once, and its count when the run
// ends; the session goes on and the next run reports it afresh.
TEST_F(Graphs, AWindowDestroyedByAnotherClientIsReportedOncePerRun) {
  std::string display = server.display();
  InChild(display, [display] {
    zatest::StartChild("destroyed", 0);
    Model(0.0001);
    Do({"setfield", "/f/g", "range", "[0,-0.08,0.2,-0.04]"});
    Do({"reset"});
    Do({"step", "10"});
    xinput::Pump();
    Display* other = XOpenDisplay(display.c_str());
    XCHECK(other != nullptr);
    if (!other) return;
    XDestroyWindow(other, XtWindow(W(Graph("/f/g")->widget)));
    XSync(other, False);
    XCloseDisplay(other);
    std::string before = xtest::Captured("destroyed", ".err");
    for (int run = 0; run < 2; run++) {
      Do({"step", "200"});
      std::string err = xtest::Captured("destroyed", ".err").substr(before.size());
      before += err;
      // Per kind and request one first report and at most one count.
      std::vector<std::string> lines;
      for (size_t at = 0, end; (end = err.find('\n', at)) != std::string::npos; at = end + 1)
        if (err.compare(at, 16, "Zanto: X error: ") == 0) lines.push_back(err.substr(at, end - at));
      int firsts = 0, counts = 0;
      for (const std::string& l : lines) {
        bool count = l.find(" repeated ") != std::string::npos;
        (count ? counts : firsts)++;
        if (!count) XCHECK_EQ(std::count(lines.begin(), lines.end(), l), 1);
      }
      XCHECK(firsts >= 1);
      XCHECK(counts >= 1 && counts <= firsts);
      XCHECK(err.find("BadDrawable (invalid Pixmap or Window parameter), request X_PolyLine\n") !=
             std::string::npos);
      XCHECK(err.find("BadDrawable (invalid Pixmap or Window parameter), request X_PolyLine repeated ") !=
             std::string::npos);
    }
    XCHECK(GetElement("/f/g/Vm") != nullptr);
  });
}
