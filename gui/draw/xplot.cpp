// xplot: one trace. Its points live in two tables of the tables library
// whose entry arrays the Plot gadget reads in place; every step appends
// the new point and draws only it. Full tables are handled by the memory
// mode (grow, compress flat stretches, halve, roll, restart, stop). In a
// graph the plot also has a label gadget, its name in its colour.
#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gui/draw/draw.h"
#include "gui/draw/draw_struct.h"
#include "gui/draw/draw_tables.h"
#include "gui/za.h"
#include "kernel/owned_text.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "shell/builtins.h"
#include "shell/debug.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "widgets/graph.h"
#include "widgets/pix.h"
#include "widgets/plot.h"
#include "widgets/resources.h"
#include "widgets/shape.h"

// The table fields read here in place.
static_assert(offsetof(interpol_struct, xmin) == 0 && offsetof(interpol_struct, xmax) == 8, "interpol_struct range");
static_assert(offsetof(interpol_struct, xdivs) == 16, "interpol_struct xdivs");
static_assert(offsetof(interpol_struct, table) == 80, "interpol_struct table");

// The pix fields every pix record begins with, read in place by the
// shared pix routines.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(xplot_type, widget) == offsetof(xpix_type, widget));
static_assert(offsetof(xplot_type, script) == offsetof(xpix_type, script));
static_assert(offsetof(xplot_type, value) == offsetof(xpix_type, value));
static_assert(offsetof(xplot_type, pixflags) == offsetof(xpix_type, pixflags));
#pragma GCC diagnostic pop

namespace {

const KZconvert kPlotRows[] = {
    {"tx", XtNpixX},    {"ty", XtNpixY},    {"tz", XtNpixZ},          {"wx", XtNwx},
    {"wy", XtNwy},      {"xmin", XtNxmin},  {"xmax", XtNxmax},        {"ymin", XtNymin},
    {"ymax", XtNymax},  {"fg", XtNforeground}, {"npts", XtNnpts},     {"linewidth", XtNlinewidth},
    {"linestyle", XtNlinestyle},
};
constexpr int kPlotRowCount = static_cast<int>(sizeof kPlotRows / sizeof kPlotRows[0]);
static_assert(kPlotRowCount == 13);

constexpr int kPlotMsg = 0, kPlotScaleMsg = 1, kXMsg = 2, kWavePlotMsg = 3;
constexpr int kAutoSquish = 0x10;
constexpr int kRoom = 1000;  // places a plot grows by

xplot_type* P(Element* e) { return static_cast<xplot_type*>(e); }
Widget W(const xplot_type* p) { return reinterpret_cast<Widget>(p->widget); }
Widget Label(const xplot_type* p) { return reinterpret_cast<Widget>(p->labelpix); }

bool BaseIs(Element* element, const char* name) {
  object_type* base = BaseObject(element);
  return base && base->name && std::strcmp(base->name, name) == 0;
}

void SetText(Widget w, const char* resource, const char* text) {
  if (w && text)
    ZaXtVaSetValues(w, XtVaTypedArg, resource, XtRString, text, static_cast<int>(std::strlen(text) + 1), nullptr);
}

// ---- the tables library's routines ---------------------------------------------------------------

struct XPlotName {
  static constexpr const char* kName = "xplot";
};
using Tables = ZaTableRoutines<XPlotName>;

int SetTables(Element* element, int argc, char** argv, void* data) {
  return Tables::SetTables(element, argc, argv, data, "xpts ypts");
}

void DumpTable(FILE* fp, Element* element, interpol_struct* t, const char* name) {
  static auto f = Tables::Routine<int (*)(FILE*, Element*, interpol_struct*, const char*)>("DumpInterpol");
  if (f && t) f(fp, element, t, name);
}

// A table of `divisions` + 1 entries with the header of `like` (when there
// is one) and its first entries; the rest are 0.
interpol_struct* TableLike(const interpol_struct* like, int divisions, double xmin, double xmax) {
  interpol_struct* t = Tables::NewTable(divisions, like ? like->xmin : xmin, like ? like->xmax : xmax);
  if (!t) return nullptr;
  if (like) {
    t->sx = like->sx;
    t->sy = like->sy;
    t->ox = like->ox;
    t->oy = like->oy;
    t->calc_mode = like->calc_mode;
    if (like->table) {
      int n = std::min(like->xdivs, divisions) + 1;
      std::memcpy(t->table, like->table, sizeof(double) * static_cast<size_t>(n));
    }
  }
  return t;
}

// Places both tables have: points may be written at indices below it.
int Capacity(const xplot_type* p) {
  if (!p->xpts || !p->ypts || !p->xpts->table || !p->ypts->table) return 0;
  return std::min(p->xpts->xdivs, p->ypts->xdivs) + 1;
}

void PushArrays(xplot_type* p) {
  if (Widget w = W(p))
    ZaXtVaSetValues(w, XtNxpts, p->xpts ? p->xpts->table : nullptr, XtNypts, p->ypts ? p->ypts->table : nullptr,
                    XtNnpts, p->npts, nullptr);
}

void SetGadgetNpts(xplot_type* p, int n) {
  if (Widget w = W(p)) ZaXtVaSetValues(w, XtNnpts, n, nullptr);
}

// ---- memory modes ----------------------------------------------------------------------------------

// Flat stretches shrink to their ends; a step keeps the last point before
// it and the first after it. Points below compressed_pts are left alone.
void Squish(xplot_type* p) {
  double* x = p->xpts->table;
  double* y = p->ypts->table;
  int b = p->compressed_pts;
  int n = p->npts;
  if (b < 0 || b >= n) return;
  if (p->auto_mode & kAutoSquish) {
    double lo = y[b], hi = y[b];
    for (int j = b + 1; j < n; j++) {
      lo = std::min(lo, y[j]);
      hi = std::max(hi, y[j]);
    }
    p->ysquish = static_cast<float>(std::fabs(hi - lo) / 100.0);
  }
  float r = static_cast<float>(y[b]);
  int w = b + 1;
  int k = b;
  auto keep = [&](int j) {
    x[w] = x[j];
    y[w] = y[j];
    w++;
    r = static_cast<float>(y[j]);
    k = j;
  };
  for (int j = b + 1; j < n; j++) {
    if (std::fabs(r - static_cast<float>(y[j])) > p->ysquish) {
      if (j - 1 > k) keep(j - 1);
      if (std::fabs(r - static_cast<float>(y[j])) > p->ysquish) keep(j);
    }
  }
  if (k != n - 1) {
    x[w] = x[n - 1];
    y[w] = y[n - 1];
    w++;
  }
  p->npts = p->compressed_pts = w;
}

void ExpandTables(xplot_type* p, int unchanged);

// Points below `unchanged` are where and as the gadget last saw them.
void ShowMoved(xplot_type* p, int unchanged) {
  if (Widget w = W(p)) ZaMovePlotArrays(w, p->xpts->table, p->ypts->table, p->npts, unchanged);
}

// unchanged < 0: the gadget takes the tables as new resources.
void ShowGrown(xplot_type* p, int unchanged) {
  if (unchanged < 0)
    PushArrays(p);
  else
    ShowMoved(p, unchanged);
}

void GrowWhenTight(xplot_type* p, int unchanged) {
  if (p->allocated_pts - p->npts < kRoom)
    ExpandTables(p, unchanged);
  else
    ShowMoved(p, unchanged);
}

}  // namespace

namespace {

// unchanged < 0: the gadget takes the tables as new resources.
int GrowInPlace(interpol_struct* t, int divisions) {
  static auto f = Tables::Routine<int (*)(interpol_struct*, int)>("InterpolGrowInPlace");
  return f ? f(t, divisions) : 0;
}

void ExpandTables(xplot_type* p, int unchanged) {
  int divisions = p->npts + kRoom;
  // Both tables grown where they lie, or else both made anew.
  if (p->xpts && p->ypts && p->xpts != p->ypts && p->xpts->xdivs == p->allocated_pts &&
      p->ypts->xdivs == p->allocated_pts && divisions >= p->allocated_pts && GrowInPlace(p->xpts, divisions)) {
    if (GrowInPlace(p->ypts, divisions)) {
      p->allocated_pts = divisions;
      ShowGrown(p, unchanged);
      return;
    }
    // The y table could not grow: x keeps its larger room, and both are
    // made anew below from their present entries.
  }
  interpol_struct* x = TableLike(p->xpts, divisions, 0, 1);
  interpol_struct* y = TableLike(p->ypts, divisions, 0, 1);
  if (!x || !y) {
    Tables::AssignTable(&x, nullptr);
    Tables::AssignTable(&y, nullptr);
    ReportError("xplot %s: no memory to grow the plot to %d points\n", Pathname(p), divisions);
    return;
  }
  // Entries past the old capacity start at 0 (a fresh table is zeroed).
  for (interpol_struct* t : {x, y})
    for (int i = p->allocated_pts + 1; i <= divisions && i >= 0; i++) t->table[i] = 0;
  Tables::AssignTable(&p->xpts, x);
  Tables::AssignTable(&p->ypts, y);
  p->allocated_pts = divisions;
  // Points that moved without changing keep their projection, so a long
  // run is not projected anew every thousand points.
  ShowGrown(p, unchanged);
}

}  // namespace

void zaExpandPlot(Element* element) { ExpandTables(P(element), -1); }

void zaHandleMemory(Element* element) {
  xplot_type* p = P(element);
  double* x = p->xpts ? p->xpts->table : nullptr;
  double* y = p->ypts ? p->ypts->table : nullptr;
  if (!x || !y) return;
  char mode = p->memory_mode ? p->memory_mode[0] : 'e';
  // A trace that moved or went is drawn again, once per overflow. (Squish
  // and halve keep the trace within ysquish or one point of what is on the
  // screen; the next exposure draws it anew.)
  if ((mode == 'r' || mode == 'o') && W(p)) zaUpdateParentDraw(p);
  switch (mode) {
    case 's': {
      // Points below compressed_pts are left where they are.
      int unchanged = p->compressed_pts;
      Squish(p);
      GrowWhenTight(p, unchanged);
      break;
    }
    case 'h': {
      int kept = 0;
      for (int i = 0; i < p->npts; i += 2, kept++) {
        x[kept] = x[i];
        y[kept] = y[i];
      }
      p->npts = kept;
      p->compressed_pts = std::min(p->compressed_pts, kept);
      GrowWhenTight(p, 0);
      break;
    }
    case 'r': {
      int kept = p->npts - static_cast<int>(0.75 * p->npts);
      int from = p->npts - kept;
      std::memmove(x, x + from, sizeof(double) * static_cast<size_t>(kept));
      std::memmove(y, y + from, sizeof(double) * static_cast<size_t>(kept));
      p->npts = kept;
      p->compressed_pts = std::min(p->compressed_pts, kept);
      SetGadgetNpts(p, kept);
      break;
    }
    case 'o':
      p->npts = 0;
      p->compressed_pts = 0;
      SetGadgetNpts(p, 0);
      break;
    case 'l':
      // Each further point overwrites the last place.
      p->npts = std::max(0, p->npts - 1);
      break;
    default:
      ExpandTables(p, p->npts);
      break;
  }
}

void zaSetNewNpts(Element* element) { SetGadgetNpts(P(element), P(element)->npts); }

void zaAddPtsToPlot(Element* element, char* xtext, char* ytext) {
  xplot_type* p = P(element);
  if (!p || !xtext || !ytext) return;
  if (p->npts >= p->allocated_pts || p->npts >= Capacity(p)) zaHandleMemory(p);
  if (p->npts >= Capacity(p)) return;
  float xv = Atof(xtext), yv = Atof(ytext);
  p->xpts->table[p->npts] = xv;
  p->ypts->table[p->npts] = yv;
  p->npts++;
  p->input = yv;
  ZaAddPtsToPlot(W(p), p->npts);
}

namespace {

// The value a PLOT or PLOTSCALE message brings.
bool PlotValue(Msg* m, double* v) {
  if (!CurrentSlotValue(m, 0, v)) return false;
  if (m->type == kPlotScaleMsg) {
    double scale = 0, offset = 0;
    if (!CurrentSlotValue(m, 3, &scale) || !CurrentSlotValue(m, 4, &offset)) return false;
    *v = *v * scale + offset;
  }
  return true;
}

bool PlotMessage(const Msg* m) {
  return (m->type == kPlotMsg && HasSlots(m, 1)) || (m->type == kPlotScaleMsg && HasSlots(m, 5));
}

// Room for one more point at npts: the memory mode when the tables are
// full. False when there is none even then.
bool MakeRoom(xplot_type* p) {
  if (p->npts >= p->allocated_pts) zaHandleMemory(p);
  return p->npts < p->allocated_pts && p->npts < Capacity(p);
}

int Process(xplot_type* p) {
  double dt = clock_value[p->flags & ELEMENT_CLOCK_MASK];
  int wave = 0;
  for (Msg* m : MsgsIn(p)) {
    double value = 0;
    switch (m->type) {
      case kPlotMsg:
      case kPlotScaleMsg: {
        // A value its source no longer holds makes no point.
        if (!PlotMessage(m) || !PlotValue(m, &value) || !MakeRoom(p)) break;
        float v = static_cast<float>(value);
        p->ypts->table[p->npts] = p->do_slope ? static_cast<float>(v - p->input) / dt : v;
        p->input = v;
        if (p->notxpts == 1) {
          p->xpts->table[p->npts] = simulation_time;
          p->npts++;
          ZaAddPtsToPlot(W(p), p->npts);
        }
        break;
      }
      case kXMsg:
        // The point a PLOT began; two X in one step take two places.
        if (p->notxpts != 0 || !HasSlots(m, 1) || !CurrentSlotValue(m, 0, &value) || !MakeRoom(p)) break;
        p->xpts->table[p->npts] = value;
        p->npts++;
        ZaAddPtsToPlot(W(p), p->npts);
        break;
      case kWavePlotMsg:
        // Messages added since the reset find no place of their own.
        if (!HasSlots(m, 1) || wave >= p->allocated_pts || wave >= Capacity(p)) break;
        // A value its source no longer holds leaves its place as it was.
        if (CurrentSlotValue(m, 0, &value)) p->ypts->table[wave] = value;
        wave++;
        if (wave == p->npts) ZaUpdateWavePlot(W(p));
        break;
      default:
        break;
    }
  }
  p->processed = 1;
  return 0;
}

int Reset(xplot_type* p) {
  p->notxpts = 1;
  if (p->nmsgin == 0) {
    p->processed = 0;
    return 0;
  }
  int plots = 0, waves = 0;
  bool plot_seen = false, x_seen = false;
  for (Msg* m : MsgsIn(p)) {
    switch (m->type) {
      case kPlotMsg:
      case kPlotScaleMsg:
        if (!PlotMessage(m)) break;
        if (m->type == kPlotMsg || !plot_seen) {
          double v = 0;
          if (PlotValue(m, &v)) p->input = static_cast<float>(v);
        }
        if (m->type == kPlotMsg) plot_seen = true;
        p->npts = 0;
        p->compressed_pts = 0;
        SetGadgetNpts(p, 0);
        plots++;
        break;
      case kXMsg:
        p->notxpts = 0;
        x_seen = true;
        break;
      case kWavePlotMsg:
        waves++;
        break;
      default:
        break;
    }
  }
  if (plots > 1) ReportWarning("Can only have one incoming plot msg in xplot\n");
  if (x_seen && plots == 0) {
    ReportWarning("X msg must have a corresponding PLOT or PLOTSCALE\n");
    p->notxpts = 1;
  }
  if (waves > 0) {
    p->npts = waves;
    if (p->allocated_pts < waves || Capacity(p) < waves) zaExpandPlot(p);
    if (Capacity(p) >= waves) {
      p->xmax = static_cast<float>(waves);
      for (int i = 0; i < waves; i++) p->xpts->table[i] = i;
      if (Widget w = W(p)) {
        char xmax[32];
        std::snprintf(xmax, sizeof xmax, "%d", waves);
        ZaXtVaSetValues(w, XtNnpts, waves, nullptr);
        SetText(w, XtNxmax, xmax);
        Widget draw = XtParent(w);
        if (draw && XtIsSubclass(draw, graphWidgetClass)) ZaUpdatePlotAxes(draw, 1, 1);
      }
    } else {
      p->npts = 0;
    }
  }
  p->processed = 0;
  return 0;
}

void FollowGraphRange(xplot_type* p) {
  if (!p->parent || !BaseIs(p->parent, "xgraph")) return;
  xgraph_type* g = static_cast<xgraph_type*>(p->parent);
  p->xmin = g->xmin;
  p->xmax = g->xmax;
  p->ymin = g->ymin;
  p->ymax = g->ymax;
}

// The label of a plot in a graph: its text at (1.05, 1) in world units.
Widget MakeLabel(Element* owner, Widget draw, const char* text) {
  static char kX[] = "1.05", kY[] = "1.0";
  std::string t = text ? text : "";
  Widget label = XtVaCreateManagedWidget(t.c_str(), shapeObjectClass, draw, XtVaTypedArg, XtNpixX, XtRString, kX,
                                         static_cast<int>(sizeof kX), XtVaTypedArg, XtNpixY, XtRString, kY,
                                         static_cast<int>(sizeof kY), XtVaTypedArg, XtNtext, XtRString, t.c_str(),
                                         static_cast<int>(t.size() + 1), nullptr);
  XtAddCallback(label, XtNcallback, zaCallbackFn, owner);
  return label;
}

int Create(xplot_type* p, Action* action) {
  Widget draw = zaFindParentDraw(p);
  if (!draw) return 0;
  p->xpts = nullptr;
  p->ypts = nullptr;
  Tables::AssignTable(&p->xpts, Tables::NewTable(kRoom, 0, 1));
  Tables::AssignTable(&p->ypts, Tables::NewTable(kRoom, 0, 1));
  if (!p->xpts || !p->ypts) {
    Tables::AssignTable(&p->xpts, nullptr);
    Tables::AssignTable(&p->ypts, nullptr);
    return 0;
  }
  p->labelpix = nullptr;
  PutOwnedText(&p->memory_mode, "squish");
  PutOwnedText(&p->linestyle, "LineSolid");
  p->allocated_pts = kRoom;
  p->auto_mode = kAutoSquish;
  Widget gadget = XtVaCreateManagedWidget(p->name ? p->name : "plot", plotObjectClass, draw, XtNxpts,
                                          p->xpts->table, XtNypts, p->ypts->table, nullptr);
  p->widget = reinterpret_cast<char*>(gadget);
  zaDrawClaim(p);
  if (p->parent && BaseIs(p->parent, "xgraph")) {
    FollowGraphRange(p);
    p->wx = p->wy = 1;
    constexpr short kCarried = ELEMENT_CLOCK_MASK | ELEMENT_BLOCKED;
    p->flags = static_cast<short>((p->flags & ~kCarried) | (p->parent->flags & kCarried));
  }
  bool graph = XtIsSubclass(draw, graphWidgetClass);
  if (graph) {
    const char* text = p->name;
    if (p->name && std::strcmp(p->name, "plot") == 0 && action->argc > 3 && std::strcmp(action->argv[2], "-value") == 0 &&
        action->argv[3][0] != '\0')
      text = action->argv[3];
    p->labelpix = reinterpret_cast<char*>(MakeLabel(p, draw, text));
  } else {
    XtAddCallback(gadget, XtNcallback, zaCallbackFn, p);
  }
  if (graph) ZaUpdatePlotAxes(draw, 1, 1);
  zaUpdatePlotLabels(p);
  if (action->argc > 2) zaParseCreateArgs(p, action->argc - 2, action->argv + 2);
  return 1;
}

int AddMessage(xplot_type* p, Msg* m) {
  if (!m) return 0;
  FollowGraphRange(p);
  switch (m->type) {
    case kXMsg:
      p->notxpts = 0;
      return 0;
    case kPlotMsg:
    case kPlotScaleMsg:
      p->npts = 0;
      p->compressed_pts = 0;
      SetGadgetNpts(p, 0);
      [[fallthrough]];
    case kWavePlotMsg: {
      const char* colour = HasSlots(m, 3) ? GetStringMsgData(m, 2) : nullptr;
      if (!colour) return 0;
      std::string c = colour;
      zaDrawOwnText(p, &p->fg, c.c_str());
      SetText(Label(p), XtNtextcolor, c.c_str());
      std::string f = "fg";
      char* words[] = {f.data(), c.data(), nullptr};
      kz_convert(p, kPlotRows, kPlotRowCount, 2, words);
      return 0;
    }
    default:
      return 0;
  }
}

// One entry of a table, "xpts->table[i]" or "ypts->table[i]"; -1 for a
// text of another form.
int EntryIndex(const char* field, interpol_struct** table, xplot_type* p) {
  if (std::strlen(field) < 2 || std::strncmp(field + 1, "pts->table", 10) != 0) return -1;
  *table = field[0] == 'x' ? p->xpts : field[0] == 'y' ? p->ypts : nullptr;
  const char* bracket = std::strchr(field, '[');
  return bracket ? static_cast<int>(std::strtol(bracket + 1, nullptr, 10)) : 0;
}

int Set(xplot_type* p, Action* action) {
  if (zaSetPixFlags(p, action->argc, action->argv)) return 1;
  if (action->argc < 2) return 0;
  const char* field = action->argv[0];
  const char* value = action->argv[1];
  if (SetTables(p, action->argc, action->argv, action->data)) {
    int cap = Capacity(p);
    p->npts = std::min(p->npts, cap);
    // Whatever table was given, points are written only where it has room.
    p->allocated_pts = std::max(0, cap - 1);
    p->compressed_pts = std::min(p->compressed_pts, p->npts);
    PushArrays(p);
    return 1;
  }
  interpol_struct* table = nullptr;
  int entry = EntryIndex(field, &table, p);
  if (entry != -1) {
    if (!table || !table->table || entry < 0 || entry > table->xdivs) {
      ReportError("%s: %s is outside the table (0..%d)\n", Pathname(p), field, table ? table->xdivs : -1);
      return 1;
    }
    DirectSetElement(p, field, value);
    if (Widget w = W(p)) ZaProjectAndDrawPix(w, 1);
    return 1;
  }
  if (std::strcmp(field, "npts") == 0) {
    int n = static_cast<int>(std::strtol(value, nullptr, 10));
    if (n < 0) {
      std::printf("error in %s: npts (%d) must be >= 0\n", Pathname(p), n);
      return 1;
    }
    p->npts = n;
    if (n > Capacity(p) - 1)
      zaExpandPlot(p);
    else
      kz_convert(p, kPlotRows, kPlotRowCount, action->argc, action->argv);
    return 1;
  }
  if (std::strcmp(field, "fg") == 0) SetText(Label(p), XtNtextcolor, value);
  if (std::strcmp(field, "ysquish") == 0) p->auto_mode = 0;
  kz_convert(p, kPlotRows, kPlotRowCount, action->argc, action->argv);
  return 0;
}

// A private table with the entries of t (none for none).
interpol_struct* DuplicateTable(const interpol_struct* t) {
  return t ? TableLike(t, t->xdivs, 0, 1) : nullptr;
}

int Copy(xplot_type* source, xplot_type* c) {
  if (!c) return 0;
  Widget draw = zaFindParentDraw(c);
  if (!draw) return 0;
  // Until here the copy holds its source's tables, gadgets and colour.
  interpol_struct* x = DuplicateTable(source->xpts);
  interpol_struct* y = DuplicateTable(source->ypts);
  c->xpts = c->ypts = nullptr;
  c->widget = c->labelpix = nullptr;
  Tables::AssignTable(&c->xpts, x);
  Tables::AssignTable(&c->ypts, y);
  zaDrawClaim(c);
  zaDrawOwnText(c, &c->fg, source->fg);
  Widget gadget = XtVaCreateManagedWidget(c->name ? c->name : "plot", plotObjectClass, draw, XtNxpts,
                                          c->xpts ? c->xpts->table : nullptr, XtNypts,
                                          c->ypts ? c->ypts->table : nullptr, XtNpixflags, c->pixflags, nullptr);
  c->widget = reinterpret_cast<char*>(gadget);
  bool graph = XtIsSubclass(draw, graphWidgetClass);
  if (graph) {
    Widget label = MakeLabel(c, draw, c->name);
    if (c->fg) SetText(label, XtNtextcolor, c->fg);
    c->labelpix = reinterpret_cast<char*>(label);
    ZaUpdatePlotAxes(draw, 1, 1);
  } else {
    XtAddCallback(gadget, XtNcallback, zaCallbackFn, c);
  }
  zaUpdatePlotLabels(c);
  kz_convert_all(c, kPlotRows, kPlotRowCount);
  return 1;
}

void Delete(xplot_type* p) {
  // A copy that never ran COPY holds its source's gadgets and tables.
  if (!zaDrawDisown(p)) return;
  p->npts = 0;
  if (Widget w = W(p)) XtDestroyWidget(w);
  if (Widget l = Label(p)) XtDestroyWidget(l);
  p->widget = p->labelpix = nullptr;
  Tables::AssignTable(&p->xpts, nullptr);
  Tables::AssignTable(&p->ypts, nullptr);
  zaDrawForgetText(p, &p->fg);
}

}  // namespace

int XPlot(Element* element, Action* action) {
  if (debug > 1) ActionHeader("XPlot", element, action);
  xplot_type* p = P(element);
  switch (action->type) {
    case PROCESS:
      return Process(p);
    case INIT:
      return 0;
    case RESET:
      return Reset(p);
    case CREATE:
      return Create(p, action);
    case ADDMSGIN:
      return AddMessage(p, static_cast<Msg*>(action->data));
    case SET:
      return Set(p, action);
    case ADDPTS:
      for (int i = 0; i + 1 < action->argc; i += 2) zaAddPtsToPlot(p, action->argv[i], action->argv[i + 1]);
      return 0;
    case COPY:
      return Copy(p, static_cast<xplot_type*>(action->data));
    case DELETE:
      Delete(p);
      return 0;
    case SHOW:
      if (Tables::ShowTable(action, "xpts", p->xpts, 200)) return 1;
      return Tables::ShowTable(action, "ypts", p->ypts, 200);
    case DUMP:
      if (action->argc == 1 && std::strcmp(action->argv[0], "post") == 0) {
        FILE* fp = static_cast<FILE*>(action->data);
        DumpTable(fp, p, p->xpts, "xpts");
        DumpTable(fp, p, p->ypts, "ypts");
      }
      return 0;
    case XUPDATE:
      zk_convert(p, kPlotRows, kPlotRowCount, action->argc, action->argv);
      return 0;
    default:
      zaExecuteFunction(p, action, p->script, p->value);
      return 0;
  }
}
