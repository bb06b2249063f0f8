// xgraph: a Graph widget in a frame of the nearest form, with its two axes
// and a title as children. Every PLOT or PLOTSCALE message added to a graph
// becomes an xplot child of the message's name, which receives the message;
// X and WAVEPLOT messages go to the plot of that name. In overlay mode each
// reset after a run keeps frozen copies of the traces under "xoverlay".
#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "gui/draw/draw.h"
#include "gui/draw/draw_struct.h"
#include "gui/za.h"
#include "kernel/copy.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "shell/debug.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "widgets/coredraw.h"
#include "widgets/form.h"
#include "widgets/frame.h"
#include "widgets/graph.h"
#include "widgets/graphP.h"
#include "widgets/resources.h"
#include "widgets/shape.h"

namespace {

void RestackOnResize(Widget, XtPointer graph, XEvent* event, Boolean*);

// Field to Graph resource. Read back, the range report names gxmin ..
// gymax and the frame report xmin .. ymax.
const KZconvert kGraphRows[] = {
    {"xmin", XtNgxmin},       {"xmax", XtNgxmax},       {"ymin", XtNgymin},       {"ymax", XtNgymax},
    {"xoffset", XtNxoffset},  {"yoffset", XtNyoffset},  {"title", XtNtitle},      {"xlabel", XtNxlabel},
    {"xunits", XtNxunits},    {"XUnits", XtNxunits},    {"ylabel", XtNylabel},    {"yunits", XtNyunits},
    {"YUnits", XtNyunits},    {"drawflags", "drawflags"}, {"cdxmin", "xmin"},     {"cdxmax", "xmax"},
    {"cdymin", "ymin"},       {"cdymax", "ymax"},
};
constexpr int kGraphRowCount = static_cast<int>(sizeof kGraphRows / sizeof kGraphRows[0]);
static_assert(kGraphRowCount == 18);

constexpr int kPlotMsg = 0, kPlotScaleMsg = 1, kXMsg = 2, kWavePlotMsg = 3;

bool BaseIs(Element* element, const char* name) {
  object_type* base = BaseObject(element);
  return base && base->name && std::strcmp(base->name, name) == 0;
}

bool Named(const Element* e, const char* name) { return e->name && std::strcmp(e->name, name) == 0; }

// The creation options of the two axes, in their order.
const char* const kXAxisOptions[] = {
    "-axx",         "1.0", "-axy",        "0",    "-axz",          "0",   "-axmin",         "0",
    "-axmax",       "100", "-axlength",   "1",    "-tickx",        "0",   "-ticky",         "-1",
    "-tickz",       "0",   "-ticklength", "0.04", "-labeloffset",  "0.06", "-unitoffset",   "0.1",
    "-titleoffset", "0.13", "-textmode",  "draw", "-rotatelabels", "0",   "-update_parent", "1",
};
const char* const kYAxisOptions[] = {
    "-axx",         "0",    "-axy",        "1",      "-axz",          "0",    "-axmin",         "0",
    "-axmax",       "100",  "-axlength",   "1",      "-tickx",        "-1",   "-ticky",         "0",
    "-tickz",       "0",    "-ticklength", "0.02",   "-labeloffset",  "0.03", "-unitoffset",    "0.1",
    "-titleoffset", "0.14", "-textmode",   "radraw", "-rotatelabels", "1",    "-update_parent", "2",
};

// A "%g" text of a range bound.
std::string G(float v) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

void PushField(Element* graph, const char* field, const std::string& value) {
  std::string f = field, v = value;
  char* words[] = {f.data(), v.data(), nullptr};
  kz_convert(graph, kGraphRows, kGraphRowCount, 2, words);
}

// The graph's plot of the name (the first child so named), or none.
Element* ChildNamed(Element* graph, const char* name) {
  for (Element* c = graph->child; c; c = c->next)
    if (Named(c, name)) return c;
  return nullptr;
}

Element* NearestGraph(Element* element) {
  for (Element* e = element ? element->parent : nullptr; e; e = e->parent)
    if (BaseIs(e, "xgraph")) return e;
  return nullptr;
}

// The name a data message carries, cut at its first "[" (and the index
// written after it, 0 without one).
std::string MessageName(Msg* m, int* index) {
  const char* text = HasSlots(m, 2) ? GetStringMsgData(m, 1) : nullptr;
  std::string name = text ? std::string(text).substr(0, 511) : std::string();
  if (index) *index = 0;
  size_t bracket = name.find('[');
  if (bracket != std::string::npos) {
    if (index) *index = static_cast<int>(std::strtol(name.c_str() + bracket + 1, nullptr, 10));
    name.resize(bracket);
  }
  return name;
}

// A CREATE of the graph: the Framed Graph, its axes and its title.
int CreateGraph(xgraph_type* g, Action* action) {
  Widget form = zaFindParentForm(g);
  if (!form) return 0;
  static char kHeight[] = "80%";
  Widget frame = XtVaCreateManagedWidget(zaFullName(g), framedWidgetClass, form, XtVaTypedArg, XtNhGeometry, XtRString,
                                         kHeight, static_cast<int>(sizeof kHeight), XtNchildClass, graphWidgetClass,
                                         XtNmappedWhenManaged, False, nullptr);
  Widget graph = ZaGetFramedChild(frame);
  g->widget = reinterpret_cast<char*>(graph);
  zaDrawClaim(g);
  g->cdxmin = g->cdymin = -0.2f;
  g->cdxmax = g->cdymax = 1.2f;
  g->xmax = g->ymax = 100;
  XtAddCallback(graph, XtNcallback, zaCallbackFn, g);
  XtAddEventHandler(graph, StructureNotifyMask, False, RestackOnResize, g);
  // Children 0 and 1 of the Graph are its axes.
  zaCreateChild("xaxis", "x_axis", g, std::vector<std::string>(std::begin(kXAxisOptions), std::end(kXAxisOptions)),
                0, false);
  zaCreateChild("xaxis", "y_axis", g, std::vector<std::string>(std::begin(kYAxisOptions), std::end(kYAxisOptions)),
                0, false);
  // The title is a shape; a program built without shapes shows none.
  if (GetObject("xshape"))
    zaCreateChild("xshape", "title", g, {"-tx", "0.5", "-ty", "1.1", "-text", g->name ? g->name : ""}, 0, false);
  // The Graph has no children of these names: the axes are x_axis, y_axis.
  g->xaxis_w = nullptr;
  g->yaxis_w = nullptr;
  if (action->argc > 2) zaParseCreateArgs(g, action->argc - 2, action->argv + 2);
  XtSetMappedWhenManaged(frame, True);
  zaGetGeom(g);
  return 1;
}

int SetGraph(xgraph_type* g, Action* action) {
  if (action->argc < 2) return 0;
  const char* field = action->argv[0];
  const char* value = action->argv[1];
  if (std::strcmp(field, "title") == 0) {
    if (Element* title = ChildNamed(g, "title")) {
      SetElement(title, "text", value);
      zaRedraw(g);
    }
    return 0;
  }
  if (std::strcmp(field, "range") == 0) {
    float x0, y0, x1, y1;
    if (std::sscanf(value, "[%f,%f,%f,%f]", &x0, &y0, &x1, &y1) == 4) {
      g->xmin = x0;
      g->ymin = y0;
      g->xmax = x1;
      g->ymax = y1;
      // One bound at a time: the widget judges each against the others.
      PushField(g, "xmin", G(x0));
      PushField(g, "ymin", G(y0));
      PushField(g, "xmax", G(x1));
      PushField(g, "ymax", G(y1));
    }
    return 1;
  }
  if (std::strcmp(field, "overlay") == 0) {
    int on = 0;
    if (std::sscanf(value, "%d", &on) == 1 && on != 0 && g->overlay == 0 && !zaGetOverlay(g->child))
      zaCreateOverlay(g);
    return 0;
  }
  kz_convert(g, kGraphRows, kGraphRowCount, action->argc, action->argv);
  return 0;
}

int ResetGraph(xgraph_type* g) {
  Widget graph = reinterpret_cast<Widget>(g->widget);
  zaSetDrawRefresh(graph, 0);
  if (g->overlay == 0) {
    std::vector<Element*> overlays;
    for (Element* c = g->child; c; c = c->next)
      if (BaseIs(c, "neutral") && Named(c, "xoverlay")) overlays.push_back(c);
    for (Element* o : overlays) DeleteElement(o);
    g->overlay_no = 0;
  } else if (g->processed == 1) {
    zaHandleOverlays(g);
  }
  ZaUpdatePlotAxes(graph, 1, 1);
  zaSetDrawRefresh(graph, 1);
  zaRedraw(g);
  g->processed = 0;
  return 0;
}

int AddMessage(xgraph_type* g, Msg* m) {
  if (!m || m->type < 0 || m->type > kWavePlotMsg) return 0;
  std::string name = MessageName(m, nullptr);
  int type = m->type;
  if (type == kXMsg || type == kWavePlotMsg) {
    if (Element* plot = ChildNamed(g, name.c_str())) {
      AddForwMsg(plot, m->src, type, MSGSLOT(m), m->nslots);
      Reschedule();
      return 1;
    }
    if (type == kXMsg) {
      ReportWarning("X msg to %s invalid: no plot present named %s\n", name.c_str(), name.c_str());
      return 0;
    }
  }
  // A new plot, indexed after those of the same name.
  int count = 0;
  for (Element* c = g->child; c; c = c->next)
    if (Named(c, name.c_str())) count++;
  int index = count;
  for (bool taken = true; taken;) {
    taken = false;
    for (Element* c = g->child; c; c = c->next)
      if (Named(c, name.c_str()) && c->index == index) taken = true;
    if (taken) index++;
  }
  Element* plot = zaCreateChild("xplot", name.c_str(), g, {}, index, true);
  if (!plot) return 0;
  AssignElementClock(plot, g->flags & ELEMENT_CLOCK_MASK);
  AddForwMsg(plot, m->src, type, MSGSLOT(m), m->nslots);
  Reschedule();
  return 1;
}

int DeleteMessage(xgraph_type* g, Msg* m) {
  if (!m) return 0;
  // The whole graph is going: its plots go with it.
  if (InDeletedTree(g)) return 0;
  if (m->type == kPlotMsg || m->type == kPlotScaleMsg) {
    int index = 0;
    std::string name = MessageName(m, &index);
    Element* overlay = g->overlay ? zaGetOverlay(g->child) : nullptr;
    std::vector<Element*> doomed;
    for (Element* c = g->child; c; c = c->next)
      if (Named(c, name.c_str()) && c->index == index) doomed.push_back(c);
    for (Element* c : doomed) {
      if (overlay) zaCopyToOverlay(overlay, c);
      DeleteElement(c);
    }
  }
  zaRedraw(g);
  return 0;
}

}  // namespace

// ---- colour texts -------------------------------------------------------------------------------

namespace {
// The colour text each element made itself. A byte copy of an element holds
// its source's text until it makes its own; only the maker frees it.
std::unordered_map<const Element*, char*>& OwnTexts() {
  static std::unordered_map<const Element*, char*> texts;
  return texts;
}
}  // namespace

void zaDrawOwnText(Element* element, char** field, const char* text) {
  char* fresh = text ? CopyString(text) : nullptr;
  auto it = OwnTexts().find(element);
  if (it != OwnTexts().end()) {
    if (it->second && *field == it->second) FreeString(it->second);
    it->second = fresh;
  } else if (element) {
    OwnTexts().emplace(element, fresh);
  }
  *field = fresh;
}

void zaDrawForgetText(Element* element, char** field) {
  auto it = OwnTexts().find(element);
  if (it == OwnTexts().end()) return;
  if (field && *field == it->second) *field = nullptr;
  FreeString(it->second);
  OwnTexts().erase(it);
}

Element* zaCreateChild(const char* object, const char* name, Element* parent, const std::vector<std::string>& options,
                       int index, bool hash) {
  std::vector<std::string> texts;
  texts.emplace_back(object);
  texts.emplace_back(name);
  for (const std::string& o : options) texts.push_back(o);
  std::vector<char*> words;
  for (std::string& t : texts) words.push_back(t.data());
  int count = static_cast<int>(words.size());
  words.push_back(nullptr);
  Action action{};
  action.name = const_cast<char*>("CREATE");
  action.type = CREATE;
  action.data = parent;
  action.argc = count;
  action.argv = words.data();
  Element* e = Create(object, name, parent, &action, index);
  if (e && hash) zaHashNewChild(e);
  return e;
}

void zaHashNewChild(Element* element) {
  // A parent that is not in the path table yet is being made by a create
  // command, which enters its whole tree when it is done: entering the
  // child now as well would leave a second entry behind when it goes.
  Element* parent = element ? element->parent : nullptr;
  if (parent && ElementHashFind(std::string(Pathname(parent)).c_str()) == parent) ElementHashPutTree(element);
}

// ---- overlays -----------------------------------------------------------------------------------

Element* zaGetOverlay(Element* first_child) {
  for (Element* e = first_child; e; e = e->next)
    if (BaseIs(e, "neutral") && Named(e, "xoverlay")) return e;
  return nullptr;
}

void zaCreateOverlay(Element* graph) {
  if (graph) zaCreateChild("neutral", "xoverlay", graph, {}, 0, true);
}

Element* zaAcquireOverlay(Element* graph) {
  if (!graph) return nullptr;
  Element* overlay = zaGetOverlay(graph->child);
  if (!overlay) {
    zaCreateOverlay(graph);
    overlay = zaGetOverlay(graph->child);
  }
  return overlay;
}

int zaCopyToOverlay(Element* overlay, Element* plot) {
  if (!overlay || !plot || !plot->parent || !BaseIs(plot->parent, "xgraph")) return 0;
  xplot_type* p = static_cast<xplot_type*>(plot);
  if (p->processed == 0) return 1;
  xgraph_type* graph = static_cast<xgraph_type*>(plot->parent);
  // Linked and COPY run before a report past its limit returns to the top level.
  ReturnHold hold;
  Element* copy = CopyElement(plot);
  if (!copy) return 0;
  int generation = graph->overlay_no;
  std::string base = plot->name ? plot->name : "";
  int k = 0;
  if (BaseIs(overlay, "neutral") && Named(overlay, "xoverlay")) {
    Element* last = nullptr;
    for (Element* c = overlay->child; c; c = c->next) last = c;
    if (last && last->name) {
      std::string text = last->name;
      size_t hash = text.rfind('#');
      int n = 0, m = 0;
      char tail = 0;
      if (hash != std::string::npos && text.compare(0, hash, base) == 0 && hash == base.size() &&
          std::sscanf(text.c_str() + hash + 1, "%d.%d%c", &n, &m, &tail) == 2 && m == generation)
        k = n + 1;
    }
  }
  std::string name = base + "#" + std::to_string(k) + "." + std::to_string(generation);
  if (!Name(copy, name.c_str())) {
    FreeElement(copy);
    return 0;
  }
  Attach(overlay, copy);
  zaHashNewChild(copy);
  if (!CopyActionOrAbandon(plot, copy)) return 0;
  return 1;
}

void zaHandleOverlays(Element* element) {
  xgraph_type* g = static_cast<xgraph_type*>(element);
  Element* overlay = zaGetOverlay(g->child);
  if (overlay) {
    std::vector<Element*> plots;
    for (Element* c = g->child; c; c = c->next)
      if (BaseIs(c, "xplot") && c->msgin && (c->msgin->type == kPlotMsg || c->msgin->type == kPlotScaleMsg))
        plots.push_back(c);
    for (Element* c : plots)
      if (!zaCopyToOverlay(overlay, c))
        std::printf("could not copy %s[%d] to %s[%d]\n", c->name, c->index, overlay->name, overlay->index);
  }
  g->overlay_no += 1;
}

// ---- labels and axes ------------------------------------------------------------------------------

namespace {

// The plot labels of a graph element stand in a column 20 pixels apart
// from world y 1 down, at world x 1.05 or, where a name would run past the
// window's right edge, moved left until it ends inside. They are placed
// again whenever the graph's window changes size, so that they neither
// overprint each other in a smaller window nor stand apart in a larger one.
int StackPlotLabels(Element* graph) {
  Widget w = reinterpret_cast<Widget>(static_cast<xgraph_type*>(graph)->widget);
  int height = w ? static_cast<int>(w->core.height) : 0;
  int width = w ? static_cast<int>(w->core.width) : 0;
  float step = height > 0 ? 20.0f / static_cast<float>(height) : 0.0f;
  int k = 0;
  auto place = [&](Element* plot) {
    if (!BaseIs(plot, "xplot")) return;
    Widget label = reinterpret_cast<Widget>(static_cast<xplot_type*>(plot)->labelpix);
    if (!label) return;
    float x = 1.05f;
    String text = nullptr;
    XFontStruct* font = nullptr;
    XtVaGetValues(label, XtNtext, &text, XtNtextfont, &font, nullptr);
    if (w && width > 0 && text && font) {
      int half = (XTextWidth(font, text, static_cast<int>(std::strlen(text))) + 1) / 2;
      int px = 0, py = 0, pz = 0;
      ZaTransformPoint(w, x, 0, 0, &px, &py, &pz);
      if (px + half > width - 1) {
        float wx = x, wy = 0, wz = 0;
        ZaBackTransform(w, std::max(half, width - 1 - half), py, &wx, &wy, &wz);
        x = wx;
      }
    }
    char xs[64], ys[64];
    std::snprintf(xs, sizeof xs, "%f", static_cast<double>(x));
    std::snprintf(ys, sizeof ys, "%f", static_cast<double>(1.0f - static_cast<float>(k) * step));
    ZaXtVaSetValues(label, XtVaTypedArg, "pixX", XtRString, xs, static_cast<int>(std::strlen(xs) + 1), XtVaTypedArg,
                    "pixY", XtRString, ys, static_cast<int>(std::strlen(ys) + 1), nullptr);
    k++;
  };
  for (Element* c = graph->child; c; c = c->next) {
    if (BaseIs(c, "neutral"))
      for (Element* p = c->child; p; p = p->next) place(p);
    else
      place(c);
  }
  return k;
}

void RestackOnResize(Widget, XtPointer graph, XEvent* event, Boolean*) {
  if (event->type == ConfigureNotify) StackPlotLabels(static_cast<Element*>(graph));
}

}  // namespace

int zaUpdatePlotLabels(Element* element) {
  Element* graph = NearestGraph(element);
  return graph ? StackPlotLabels(graph) : -1;
}

int za_graph_update_axis(Element* axis, int update_parent, float axmin, float axmax) {
  if (update_parent != 1 && update_parent != 2) return 0;
  Element* element = NearestGraph(axis);
  if (!element) return 0;
  xgraph_type* g = static_cast<xgraph_type*>(element);
  if (update_parent == 1) {
    g->xmin = axmin;
    g->xmax = axmax;
    PushField(g, "xmin", G(axmin));
    PushField(g, "xmax", G(axmax));
  } else {
    g->ymin = axmin;
    g->ymax = axmax;
    PushField(g, "ymin", G(axmin));
    PushField(g, "ymax", G(axmax));
  }
  return 0;
}

// ---- the handler ------------------------------------------------------------------------------------

int XGraph(Element* element, Action* action) {
  if (debug > 1) ActionHeader("XGraph", element, action);
  xgraph_type* g = static_cast<xgraph_type*>(element);
  switch (action->type) {
    case PROCESS:
      g->processed = 1;
      return 0;
    case INIT:
      return 0;
    case RESET:
      return ResetGraph(g);
    case CREATE:
      return CreateGraph(g, action);
    case SET:
      return SetGraph(g, action);
    case ADDMSGIN:
      return AddMessage(g, static_cast<Msg*>(action->data));
    case DELETEMSGIN:
      return DeleteMessage(g, static_cast<Msg*>(action->data));
    case USECLOCK: {
      int* clock = static_cast<int*>(action->data);
      if (clock)
        for (Element* c = g->child; c; c = c->next) AssignElementClock(c, *clock);
      return 1;
    }
    case DELETE:
      if (zaDrawDisown(g) && g->widget) {
        Widget graph = reinterpret_cast<Widget>(g->widget);
        Widget frame = XtParent(graph);
        g->widget = nullptr;
        XtDestroyWidget(frame ? frame : graph);
      }
      return 0;
    case XUPDATE:
      if (action->argc > 0) zk_convert(g, kGraphRows, kGraphRowCount, action->argc, action->argv);
      return 0;
    default:
      zaExecuteFunction(g, action, g->script, "");
      return 0;
  }
}
