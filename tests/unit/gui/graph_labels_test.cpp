// Every text of a graph (tick labels, axis units and titles, the graph's
// title, the plot names) lies inside the window and apart from every other
// text, at each size the window is given, after an autoscale to a range
// whose tick texts are long. Each text's rectangle is worked out here from
// the font's own measures and where the gadget puts it (centred on its
// point, or ending there), and the window is read back: every rectangle
// holds pixels of its text's colour, so the rectangles are where the texts
// really are.
#include "tests/unit/gui/za_fixture.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/draw/draw.h"
#include "gui/draw/draw_struct.h"
#include "tests/unit/widgets/xinput.h"
#include "widgets/axisP.h"
#include "widgets/pixP.h"
#include "widgets/shapeP.h"

namespace {

using xtest::InChild;
using zatest::RunText;

struct Text {
  std::string what;
  int x0, y0, x1, y1;  // [x0, x1) by [y0, y1)
  Pixel colour;
};

int Height(XFontStruct* f) { return f->max_bounds.ascent + f->max_bounds.descent; }

// A line of text about (x, y): the primitives put its baseline half the
// font's height below y, and centre it there or end it there.
Text Line(const std::string& what, XFontStruct* f, const char* s, int x, int y, bool end, Pixel colour) {
  int w = XTextWidth(f, s, static_cast<int>(std::strlen(s)));
  int left = end ? x - w : x - w / 2;
  int top = y + Height(f) / 2 - f->max_bounds.ascent;
  return {what + " \"" + s + "\"", left, top, left + w, top + Height(f), colour};
}

std::vector<Text> Texts(Widget graph) {
  std::vector<Text> texts;
  CompositeWidget cw = reinterpret_cast<CompositeWidget>(graph);
  for (Cardinal c = 0; c < cw->composite.num_children; c++) {
    Widget child = cw->composite.children[c];
    if (XtIsSubclass(child, axisObjectClass)) {
      AxisPart& a = reinterpret_cast<AxisObject>(child)->axis;
      bool end = a.axisTextmode == 3 || a.axisTextmode == 4;
      for (int i = 0; i <= a.last_label; i++)
        if (a.label_x[i] != ZaPIXEL_GAP)  // left out, as overprinting another text
            texts.push_back(Line(XtName(child), a.textfont, a.labels[i], a.label_x[i], a.label_y[i], end, a.textcolor));
      if (a.units && a.units[0] && a.units_x != ZaPIXEL_GAP) {
        bool right = std::strcmp(a.unitsjustify, "Right") == 0;
        texts.push_back(Line(std::string(XtName(child)) + " units", a.textfont, a.units,
                             right ? a.units_x : graph->core.x, a.units_y, right, a.textcolor));
        if (!right) texts.back().x0 = graph->core.x, texts.back().x1 = graph->core.x + XTextWidth(a.textfont, a.units, static_cast<int>(std::strlen(a.units)));
      }
      if (a.title && a.title[0] && a.title_x != ZaPIXEL_GAP) {
        int n = static_cast<int>(std::strlen(a.title));
        if (a.rotatelabels) {
          int left = a.title_x - XTextWidth(a.textfont, a.title, 1) / 2;
          int top = a.title_y - n * Height(a.textfont) / 2 - a.textfont->max_bounds.ascent;
          texts.push_back({std::string(XtName(child)) + " title", left, top, left + a.textfont->max_bounds.width,
                           top + n * Height(a.textfont), a.textcolor});
        } else {
          texts.push_back(Line(std::string(XtName(child)) + " title", a.textfont, a.title, a.title_x, a.title_y,
                               false, a.textcolor));
        }
      }
    } else if (XtIsSubclass(child, shapeObjectClass)) {
      ShapeRec* s = reinterpret_cast<ShapeRec*>(child);
      if (s->shape.text && s->shape.text[0])
        texts.push_back(Line(XtName(child), s->shape.textfont, s->shape.text, s->pix.proj_x, s->pix.proj_y, false,
                             s->shape.textcolor));
    }
  }
  return texts;
}

// Pixels of `colour` inside the rectangle.
int Ink(XImage* im, const Text& t) {
  int n = 0;
  for (int y = std::max(t.y0, 0); y < std::min(t.y1, im->height); y++)
    for (int x = std::max(t.x0, 0); x < std::min(t.x1, im->width); x++) n += XGetPixel(im, x, y) == t.colour;
  return n;
}

const char* kScene =
    "create neutral /cell\n"
    "create compartment /cell/soma\n"
    "setfield /cell/soma Rm 1e9 Ra 1e7 Cm 1e-11 initVm -0.07 Em -0.07 inject 1e-10\n"
    "setclock 0 1e-4\n"
    "addtask Simulate /##[CLASS=segment] -action PROCESS\n"
    "addtask Simulate /##[CLASS=output] -action PROCESS\n"
    "create xform /f [0,0,900,700]\n"
    "create xgraph /f/g -title \"Vm of soma\"\n"
    "setfield /f/g xlabel t ylabel Vm XUnits s YUnits V\n"
    "xshow /f\n"
    "addmsg /cell/soma /f/g PLOT Vm *soma *red\n"
    "addmsg /cell/soma /f/g PLOT Vm *dendrite_tip *blue\n"
    "addmsg /cell/soma /f/g PLOT Vm *axon *black\n"
    "reset\nstep 30\n";

struct GraphLabels : xtest::OnXvfb {};

TEST_F(GraphLabels, EveryTextInsideAndApartAtEverySize) {
  InChild(server.display(), [] {
    zatest::StartChild("labels", zatest::kShippedStartup);
    if (!GetObject("xgraph") || !GetObject("xshape")) return;
    RunText(kScene);
    xinput::Pump();
    Element* e = GetElement("/f/g");
    Widget graph = e ? zaElementWidget(e) : nullptr;
    XCHECK(graph != nullptr);
    if (!graph) return;
    struct Range {
      const char* how;  // a range set by hand, or the trace's own
      const char* script;
    } ranges[] = {
        {"autoscaled", nullptr},
        {"-0.08..0.05 over 0..0.003", "setfield /f/g xmin 0 xmax 0.003 ymin -0.08 ymax 0.05\n"},
        {"-1e-05..5e-05 over 0..0.05", "setfield /f/g xmin 0 xmax 0.05 ymin -0.00001 ymax 0.00005\n"},
    };
    struct Size {
      Dimension w, h;
    } sizes[] = {{250, 150}, {330, 200}, {400, 300}, {600, 400}, {250, 400}, {600, 150}};
    for (const Range& r : ranges) {
      if (r.script)
        RunText(r.script);
      else
        XtCallActionProc(graph, const_cast<String>("autoscale"), nullptr, nullptr, 0);
      for (const Size& s : sizes) {
        XtResizeWidget(graph, s.w, s.h, graph->core.border_width);
        xinput::Pump();
        XClearArea(XtDisplay(graph), XtWindow(graph), 0, 0, 0, 0, True);
        xinput::Pump();
        std::string at = std::string(r.how) + " at " + std::to_string(s.w) + "x" + std::to_string(s.h) + ": ";
        std::vector<Text> texts = Texts(graph);
        XImage* im = XGetImage(XtDisplay(graph), XtWindow(graph), 0, 0, s.w, s.h, AllPlanes, ZPixmap);
        XCHECK(im != nullptr);
        if (!im) return;
        int labels[2] = {0, 0};
        bool minus = false;
        for (size_t i = 0; i < texts.size(); i++) {
          const Text& t = texts[i];
          for (int k = 0; k < 2; k++) labels[k] += t.what.rfind(k ? "y_axis \"" : "x_axis \"", 0) == 0;
          minus = minus || t.what.find("y_axis \"-") == 0;
          bool inside = t.x0 >= 0 && t.y0 >= 0 && t.x1 <= s.w && t.y1 <= s.h;
          XCHECK_EQ(at + t.what + (inside ? " inside" : " cut"), at + t.what + " inside");
          XCHECK_EQ(at + t.what + (Ink(im, t) > 0 ? " drawn" : " not drawn"), at + t.what + " drawn");
          for (size_t j = i + 1; j < texts.size(); j++) {
            const Text& u = texts[j];
            bool meet = t.x0 < u.x1 && u.x0 < t.x1 && t.y0 < u.y1 && u.y0 < t.y1;
            XCHECK_EQ(at + t.what + (meet ? " meets " : " apart from ") + u.what,
                      at + t.what + " apart from " + u.what);
          }
        }
        // Fitting never leaves an axis with fewer than two labels, and the
        // negative values keep their sign.
        XCHECK(labels[0] >= 2 && labels[1] >= 2);
        XCHECK_EQ(at + (minus ? "signed" : "no sign"), at + "signed");
        XDestroyImage(im);
        xinput::Shot(graph, ("labels_" + std::to_string(&r - ranges) + "_" + std::to_string(s.w) + "x" +
                             std::to_string(s.h)).c_str());
      }
    }
  });
}

}  // namespace
