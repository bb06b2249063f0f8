// Graph: the data rectangle and its keys (zoom, pan, restore, autoscale,
// frame margins), the rubber band that zooms to a dragged rectangle, and
// the motion of a pressed gadget (an axis label drag).
#include "widgets/graphP.h"

#include <X11/StringDefs.h>

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "widgets/axis.h"
#include "widgets/drawing.h"
#include "widgets/plot.h"
#include "widgets/pixP.h"
#include "widgets/resources.h"
#include "widgets/shape.h"
#include "widgets/widget_class.h"

namespace {

// Keeps one data range, gxmin to gxmax and gymin to gymax, in step between the graph, its two axes
// and its plots. Zoom, pan, restore and autoscale change the fields, pass them on as text, clear
// the window so that it is drawn again and report the changed names to the callbacks; SetValues
// passes on changes made through resources. Select, motion and unselect share the band array and
// must come in that order: the first anchors it, the second moves its far corner and the third
// turns it into a new range.
GraphWidget G(Widget w) { return reinterpret_cast<GraphWidget>(w); }

// Shared by every graph: one press is in progress at a time.
XPoint band[5];
bool band_shown = false;  // the band is on the screen, to be taken away by drawing it again
const char* GraphRange = "gxmin gxmax gymin gymax";

#define OFFSET(field) offsetof(GraphRec, graph.field)
#define DRAW(field) offsetof(GraphRec, coredraw.field)
#define STR(s) const_cast<String>(s)
#define FLOAT(name, field, value) \
  {STR(name), STR(XtCPosition), STR(XtRFloat), sizeof(float), OFFSET(field), STR(XtRString), STR(value)}
#define FRAME(name, field, value) \
  {STR(name), STR(XtCPosition), STR(XtRFloat), sizeof(float), DRAW(field), STR(XtRString), STR(value)}
#define TEXT(name, field) \
  {STR(name), STR(XtCString), STR(XtRString), sizeof(String), OFFSET(field), STR(XtRString), STR("")}
// In world coordinates the plotting square runs from 0 to 1, so the default frame leaves 0.2 on
// each side. The frame fields lie in the coredraw part, hence their separate offset macro.
XtResource resources[] = {
    FLOAT(XtNgxmin, gxmin, "0.0"),
    FLOAT(XtNgymin, gymin, "0.0"),
    FLOAT(XtNgxmax, gxmax, "100.0"),
    FLOAT(XtNgymax, gymax, "100.0"),
    FLOAT(XtNxoffset, xoffset, "0.0"),
    FLOAT(XtNyoffset, yoffset, "0.0"),
    TEXT(XtNtitle, title),
    TEXT(XtNxlabel, xlabel),
    TEXT(XtNylabel, ylabel),
    TEXT(XtNxunits, xunits),
    TEXT(XtNyunits, yunits),
    // The world frame: margins around the plotting square.
    FRAME(XtNxmin, xmin, "-0.2"),
    FRAME(XtNymin, ymin, "-0.2"),
    FRAME(XtNxmax, xmax, "1.2"),
    FRAME(XtNymax, ymax, "1.2"),
};
#undef OFFSET
#undef DRAW

CoreDrawClassRec* Base() { return &coredrawClassRec; }

// Xt can keep a child in the list for a while after its destruction has begun, so such children
// are passed over. The result may be null and callers have to check it.
Widget Child(Widget w, const char* name) {
  CompositeWidget cw = reinterpret_cast<CompositeWidget>(w);
  for (Cardinal i = 0; i < cw->composite.num_children; i++) {
    Widget c = cw->composite.children[i];
    if (!c->core.being_destroyed && std::strcmp(XtName(c), name) == 0) return c;
  }
  return nullptr;
}

// Looked up afresh before each use, because children can come and go between calls and a kept
// pointer could outlive its widget.
void FindChildren(Widget w) {
  GraphPart& g = G(w)->graph;
  g.x_axis_w = Child(w, "x_axis");
  g.y_axis_w = Child(w, "y_axis");
  g.title_w = Child(w, "title");
}

// The size given with a typed argument counts the terminating null. The text itself must not be
// null, since strlen reads it.
void SetText(Widget w, const char* name, const char* text) {
  ZaXtVaSetValues(w, XtVaTypedArg, name, XtRString, text, static_cast<int>(std::strlen(text) + 1), nullptr);
}

// The format sets the precision: %g keeps six significant digits, so 1234567 is sent as
// 1.23457e+06, while %f keeps six decimals. The largest float in %f takes 39 digits, a point, six
// decimals and a sign, which fits in 64 bytes.
void SetRange(Widget axis, float lo, float hi, const char* format) {
  if (!axis) return;
  char a[64], b[64];
  std::snprintf(a, sizeof a, format, static_cast<double>(lo));
  std::snprintf(b, sizeof b, format, static_cast<double>(hi));
  ZaXtVaSetValues(axis, XtVaTypedArg, XtNaxmin, XtRString, a, static_cast<int>(std::strlen(a) + 1), XtVaTypedArg,
                  XtNaxmax, XtRString, b, static_cast<int>(std::strlen(b) + 1), nullptr);
}

void SetAxes(Widget w, const char* format) {
  GraphPart& g = G(w)->graph;
  FindChildren(w);
  SetRange(g.x_axis_w, g.gxmin, g.gxmax, format);
  SetRange(g.y_axis_w, g.gymin, g.gymax, format);
}

// Zero width and height mean the whole window, and the final True asks for Expose events. The
// redraw therefore comes later, through Redisplay, and not during this call.
void Clear(Widget w) {
  if (XtIsRealized(w)) XClearArea(XtDisplay(w), XtWindow(w), 0, 0, 0, 0, True);
}

// Listeners get only the names of the fields, so the new values must be in place before this is
// called. The record is static and is filled again by the next report.
void ReportRange(Widget w) {
  static ZaEventInfo info;
  info.bits = ZaFIELDS_CHANGED;
  info.ret = const_cast<char*>(GraphRange);
  info.has_item = 0;
  info.x = info.y = info.z = 0;
  XtCallCallbackList(w, G(w)->coredraw.callback, &info);
}

void ReportFrame(Widget w) {
  static ZaEventInfo info;
  info.bits = ZaFIELDS_CHANGED;
  info.ret = const_cast<char*>("xmin xmax ymin ymax");
  info.has_item = 0;
  info.x = info.y = info.z = 0;
  XtCallCallbackList(w, G(w)->coredraw.callback, &info);
}

// The common ending of zoom, pan and restore. The new range must already be in the fields, because
// both the axes and the plots are set from there.
void RangeChanged(Widget w) {
  SetAxes(w, "%g");
  ZaUpdatePlotAxes(w, 1, 1);
  Clear(w);
  ReportRange(w);
}

void ResetGC(Widget w) {
  CoreDrawPart& d = G(w)->coredraw;
  if (d.draw_gc) XtReleaseGC(w, d.draw_gc);
  // The rubber band is drawn by exclusive-or with foreground ^ background:
  // on the background it shows in the foreground colour, on any visual, and
  // a second drawing takes it away. Equal colours would change nothing, so
  // they use black ^ white instead.
  Display* dpy = XtDisplay(w);
  int screen = DefaultScreen(dpy);
  XGCValues v{};
  v.function = GXxor;
  // With foreground 0x00ff00 on background 0xffffff the pixel is 0xff00ff: the first drawing turns
  // 0xffffff into 0x00ff00, the second turns it back.
  v.foreground = G(w)->zacomposite.fg ^ w->core.background_pixel;
  if (v.foreground == 0) v.foreground = BlackPixel(dpy, screen) ^ WhitePixel(dpy, screen);
  d.draw_gc = XtGetGC(w, GCFunction | GCForeground, &v);
}

// The copy belongs to the graph and is released with XtFree; a null stays null.
char* Copy(const char* text) { return text ? XtNewString(text) : nullptr; }

void Initialize(Widget, Widget new_widget, ArgList, Cardinal*) {
  GraphPart& g = G(new_widget)->graph;
  // X refuses to create a window with a zero side.
  if (new_widget->core.width == 0) new_widget->core.width = 1;
  if (new_widget->core.height == 0) new_widget->core.height = 1;
  GraphRange = "gxmin gxmax gymin gymax";
  // An empty title falls back to the widget's name, while the other texts fall back to an empty
  // string.
  g.title = Copy(g.title && g.title[0] ? g.title : XtName(new_widget));
  g.xlabel = Copy(g.xlabel ? g.xlabel : "");
  g.ylabel = Copy(g.ylabel ? g.ylabel : "");
  g.xunits = Copy(g.xunits ? g.xunits : "");
  g.yunits = Copy(g.yunits ? g.yunits : "");
  g.x_axis_w = g.y_axis_w = g.title_w = nullptr;
  // ResetGC releases whatever GC it finds here, so the field must be null before the first call.
  G(new_widget)->coredraw.draw_gc = nullptr;
  ResetGC(new_widget);
  (*XtClass(new_widget)->core_class.resize)(new_widget);
}

void Destroy(Widget w) {
  GraphPart& g = G(w)->graph;
  // XtFree accepts null, which a label can be after SetValues.
  for (char* text : {g.title, g.xlabel, g.ylabel, g.xunits, g.yunits}) XtFree(text);
  if (G(w)->coredraw.draw_gc) XtReleaseGC(w, G(w)->coredraw.draw_gc);
}

// Also called by ZaGraphBounds, where the window keeps its size but the frame around the plotting
// square has moved.
void Resize(Widget w) { ZaDrawProjectChildren(w); }

// The two axes place their own texts apart; where the x axis's would
// overprint the y axis's (its 0 under the lowest y label of a small
// graph), the x axis leaves them out.
void Redisplay(Widget w, XEvent* event, Region region) {
  CompositeWidget cw = reinterpret_cast<CompositeWidget>(w);
  // The first two children are taken to be the x and the y axis. This has to precede the redraw,
  // so that the x axis knows what to leave out when it draws.
  if (cw->composite.num_children >= 2) ZaAxisKeepClear(cw->composite.children[0], cw->composite.children[1]);
  ZaDrawRedisplay(w, event, region);
}

bool Differs(float a, float b) { return !(a == b); }  // NaN always differs

// A changed text replaces the own copy (none stays none).
bool Retext(char*& now, char* before) {
  // Compares pointers, not letters. An unset resource keeps the old pointer; a different one
  // belongs to the caller and has to be copied.
  if (now == before) return false;
  XtFree(before);
  now = Copy(now);
  return true;
}

Boolean SetValues(Widget current, Widget, Widget new_widget, ArgList, Cardinal*) {
  GraphPart &cur = G(current)->graph, &nw = G(new_widget)->graph;
  bool fg = G(new_widget)->zacomposite.fg != G(current)->zacomposite.fg;
  bool bg = G(new_widget)->zacomposite.bg != G(current)->zacomposite.bg;
  // The band's pixel depends on the background. When the foreground changes as well, the GC is
  // rebuilt further down, so it is not done twice.
  if (new_widget->core.background_pixel != current->core.background_pixel && !fg) ResetGC(new_widget);
  bool texts = nw.title != cur.title || nw.xlabel != cur.xlabel || nw.ylabel != cur.ylabel ||
               nw.xunits != cur.xunits || nw.yunits != cur.yunits;
  bool x_range = Differs(nw.gxmin, cur.gxmin) || Differs(nw.gxmax, cur.gxmax);
  bool y_range = Differs(nw.gymin, cur.gymin) || Differs(nw.gymax, cur.gymax);
  if (!x_range && !y_range && !Differs(nw.xoffset, cur.xoffset) && !Differs(nw.yoffset, cur.yoffset) && !texts &&
      !fg && !bg)
    return False;
  FindChildren(new_widget);
  // The graph keeps its own copy of every text whatever else happens.
  if (nw.title != cur.title) {
    if (nw.title) {
      XtFree(cur.title);
      nw.title = Copy(nw.title);
      if (!fg && nw.title_w) SetText(nw.title_w, XtNtext, nw.title);
    } else {
      // A null title is refused and the old copy kept, unlike the labels and units, which may
      // become null.
      nw.title = cur.title;
    }
  }
  // Retext frees the old copy of a changed text, so the matching pointer in cur must not be read
  // after this.
  bool xlabel = Retext(nw.xlabel, cur.xlabel), ylabel = Retext(nw.ylabel, cur.ylabel);
  bool xunits = Retext(nw.xunits, cur.xunits), yunits = Retext(nw.yunits, cur.yunits);
  if (fg) {
    ResetGC(new_widget);
    return True;
  }
  if (xlabel && nw.x_axis_w && nw.xlabel) SetText(nw.x_axis_w, XtNtitle, nw.xlabel);
  if (ylabel && nw.y_axis_w && nw.ylabel) SetText(nw.y_axis_w, XtNtitle, nw.ylabel);
  if (xunits && nw.x_axis_w && nw.xunits) {
    SetText(nw.x_axis_w, XtNunits, nw.xunits);
    SetText(nw.x_axis_w, XtNunitsjustify, "Right");
  }
  if (yunits && nw.y_axis_w && nw.yunits) {
    SetText(nw.y_axis_w, XtNunits, nw.yunits);
    SetText(nw.y_axis_w, XtNunitsjustify, "Left");
  }
  // An inverted range is refused as a pair: from 0 to 100, setting gxmin alone to 150 puts both 0
  // and 100 back.
  if (nw.gxmin > nw.gxmax) {
    nw.gxmin = cur.gxmin;
    nw.gxmax = cur.gxmax;
    return False;
  }
  if (nw.gymin > nw.gymax) {
    nw.gymin = cur.gymin;
    nw.gymax = cur.gymax;
    return False;
  }
  if (x_range && nw.x_axis_w) SetRange(nw.x_axis_w, nw.gxmin, nw.gxmax, "%g");
  if (y_range && nw.y_axis_w) SetRange(nw.y_axis_w, nw.gymin, nw.gymax, "%g");
  ZaUpdatePlotAxes(new_widget, 1, 1);
  return True;
}

void InsertChild(Widget child) {
  // Code that casts a child to PixObject or calls through its pix class part depends on this test.
  if (!XtIsSubclass(child, pixObjectClass)) return;  // only gadgets live in a graph
  (*Base()->composite_class.insert_child)(child);
}

// A missing or wrong count makes the action do nothing, which keeps it from reading past the end
// of params.
bool Params(Cardinal* n, Cardinal want) { return n && *n == want; }

void GZoom(Widget w, XEvent*, String* params, Cardinal* n) {
  if (!Params(n, 2)) return;
  float fx = static_cast<float>(std::strtod(params[0], nullptr)), fy = static_cast<float>(std::strtod(params[1], nullptr));
  GraphPart& g = G(w)->graph;
  // Each factor scales half the range about its centre, which stays put. From 0 to 100, a factor
  // of 0.9 gives 50 - 45 = 5 to 95, and 1.1 gives -5 to 105.
  float cx = (g.gxmin + g.gxmax) * 0.5f, hx = (g.gxmax - g.gxmin) * 0.5f;
  float cy = (g.gymin + g.gymax) * 0.5f, hy = (g.gymax - g.gymin) * 0.5f;
  g.gxmin = cx - fx * hx;
  g.gxmax = cx + fx * hx;
  g.gymin = cy - fy * hy;
  g.gymax = cy + fy * hy;
  RangeChanged(w);
}

void GPan(Widget w, XEvent*, String* params, Cardinal* n) {
  if (!Params(n, 2)) return;
  float dx = static_cast<float>(std::strtod(params[0], nullptr)), dy = static_cast<float>(std::strtod(params[1], nullptr));
  GraphPart& g = G(w)->graph;
  // The step is a fraction of half the range: from 0 to 100, dx = 0.1 gives 5 to 105. The range
  // moves up and so the curves move left, which is why the Left key passes a positive number.
  float cx = (g.gxmin + g.gxmax) * 0.5f, hx = (g.gxmax - g.gxmin) * 0.5f;
  float cy = (g.gymin + g.gymax) * 0.5f, hy = (g.gymax - g.gymin) * 0.5f;
  g.gxmin = (cx - hx) + dx * hx;
  g.gxmax = (cx + hx) + dx * hx;
  g.gymin = (cy - hy) + dy * hy;
  g.gymax = (cy + hy) + dy * hy;
  RangeChanged(w);
}

// Goes back to the default range of the resources, not to the one the graph was created with.
void GRestore(Widget w, XEvent*, String*, Cardinal*) {
  GraphPart& g = G(w)->graph;
  g.gxmin = g.gymin = 0;
  g.gxmax = g.gymax = 100;
  RangeChanged(w);
}

void GAutoscale(Widget w, XEvent*, String*, Cardinal*) {
  CompositeWidget cw = reinterpret_cast<CompositeWidget>(w);
  if (cw->composite.num_children <= 2) return;
  GraphPart& g = G(w)->graph;
  // A plot's pixX and pixY are shifts in world units, where 1 spans the whole range. With a range
  // of 0 to 50, a pixX of 0.2 stands for 10 data units. The old range is the one that gives the
  // scale, so it is read before the fields change.
  float W = g.gxmax - g.gxmin, H = g.gymax - g.gymin;
  bool taken = false;
  float xlo = 0, xhi = 0, ylo = 0, yhi = 0;
  for (Cardinal i = 2; i < cw->composite.num_children; i++) {
    Widget c = cw->composite.children[i];
    if (c->core.being_destroyed || !XtIsSubclass(c, plotObjectClass)) continue;
    float x0, x1, y0, y1, px, py;
    XtVaGetValues(c, XtNxminvalue, &x0, XtNxmaxvalue, &x1, XtNyminvalue, &y0, XtNymaxvalue, &y1, "pixX", &px,
                  "pixY", &py, nullptr);
    if (x0 > x1 || y0 > y1) continue;  // nothing plotted yet
    // The plot's offset back in data units.
    x0 += W * px;
    x1 += W * px;
    y0 += H * py;
    y1 += H * py;
    // The first plot with data sets the bounds, which keeps the initial zeros out: data from 5 to
    // 9 must not give 0 to 9.
    if (!taken) {
      xlo = x0, xhi = x1, ylo = y0, yhi = y1;
      taken = true;
    } else {
      if (x0 < xlo) xlo = x0;
      if (x1 > xhi) xhi = x1;
      if (y0 < ylo) ylo = y0;
      if (y1 > yhi) yhi = y1;
    }
  }
  // With no plot that holds data, the range stays as it is.
  if (!taken) return;
  // A single value has no extent, and ZaUpdatePlotAxes divides by the extent. An x of 3 becomes 3
  // to 3.1, with the value at the left edge; a y of 3 becomes 2.95 to 3.05, with the value in the
  // middle.
  if (xlo >= xhi) xhi = xlo + 0.1f;
  if (ylo >= yhi) {
    float old = ylo;
    ylo = old - 0.05f;
    yhi = old + 0.05f;
  }
  g.gxmin = xlo;
  g.gxmax = xhi;
  g.gymin = ylo;
  g.gymax = yhi;
  ZaUpdatePlotAxes(w, 1, 1);
  SetAxes(w, "%g");
  // The update above has given the plots new offsets, so the children are projected again before
  // the window is cleared.
  Resize(w);
  Clear(w);
  ReportRange(w);
}

void Print(Widget w, XEvent*, String*, Cardinal*) { ZaDrawPrint(w); }

// A null event, a key press or another type not listed gives the point 0, 0.
void EventPoint(XEvent* event, int* x, int* y) {
  *x = *y = 0;
  if (!event) return;
  switch (event->type) {
    case MotionNotify:
      *x = event->xmotion.x;
      *y = event->xmotion.y;
      break;
    case ButtonPress:
    case ButtonRelease:
      *x = event->xbutton.x;
      *y = event->xbutton.y;
      break;
    case EnterNotify:
    case LeaveNotify:
      *x = event->xcrossing.x;
      *y = event->xcrossing.y;
      break;
    default:
      break;
  }
}

void ZaGraphSelectPix(Widget w, XEvent* event, String*, Cardinal*) {
  (*Base()->coredraw_class.select_pix)(w, event);
  // The inherited method just called settles what is selected. The graph itself standing there
  // means that the press starts a rubber band and not the drag of a gadget.
  if (G(w)->coredraw.selected == w) {
    int x, y;
    EventPoint(event, &x, &y);
    // All five points start at the press. The last one closes the outline and stays equal to the
    // first, as MoveCorner touches neither.
    for (XPoint& p : band) p = {static_cast<short>(x), static_cast<short>(y)};
    band_shown = false;
  }
}

// One call shows the band and the next, with the same corners, takes it away, so the points must
// not change between the two.
void DrawBand(Widget w) {
  if (XtIsRealized(w)) ZaDrawLines(XtDisplay(w), XtWindow(w), G(w)->coredraw.draw_gc, band, 5, CoordModeOrigin);
}

// From a press at 10,10, a move to 60,40 gives the corners 10,10, then 60,10, then 60,40, then
// 10,40 and back to 10,10.
void MoveCorner(int x, int y) {
  band[1].x = band[2].x = static_cast<short>(x);
  band[2].y = band[3].y = static_cast<short>(y);
}

void ZaGraphMotion(Widget w, XEvent* event, String*, Cardinal*) {
  int x, y;
  EventPoint(event, &x, &y);
  // A band that has not opened yet ignores movement under 5 pixels on both axes, so an unsteady
  // click does not zoom. From 100,100, a move to 104,97 does nothing and one to 105,100 opens the
  // band. Once it is open, short distances count as well.
  bool collapsed = band[2].x == band[0].x && band[2].y == band[0].y;
  if (collapsed && std::abs(x - band[0].x) < 5 && std::abs(y - band[0].y) < 5) return;
  Widget selected = G(w)->coredraw.selected;
  // The pointer can also be the graph itself, which has no pix class part; the tests keep it from
  // the call through PixClass.
  if (selected && selected != w && XtIsSubclass(selected, pixObjectClass)) {
    (*PixClass(selected)->pix_class.motion)(selected, event);
    MoveCorner(x, y);
  } else if (selected == w) {
    if (band_shown) DrawBand(w);  // exclusive-or: erases the band drawn before
    // Comes after the erasing, because these points are the only record of where the old outline
    // lies.
    MoveCorner(x, y);
    DrawBand(w);
    band_shown = true;
    // Sends the drawing to the server at once, so that the band keeps up with the pointer.
    XFlush(XtDisplay(w));
  } else {
    MoveCorner(x, y);
  }
}

void ZaGraphUnSelectPix(Widget w, XEvent* event, String*, Cardinal*) {
  band_shown = false;  // the window is cleared below
  if (G(w)->coredraw.selected == w) {
    float x0, y0, x1, y1, z = 0;
    ZaBackTransform(w, band[0].x, band[0].y, &x0, &y0, &z);
    z = 0;
    ZaBackTransform(w, band[2].x, band[2].y, &x1, &y1, &z);
    // A drag can go in any direction, so the corners are sorted before they serve as minimum and
    // maximum.
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    // A plain click leaves both corners on one point, and a purely horizontal or vertical drag
    // encloses no area. Either would make an empty range, so the old one is kept.
    if (x0 != x1 && y0 != y1) {
      GraphPart& g = G(w)->graph;
      float W = g.gxmax - g.gxmin, H = g.gymax - g.gymin;
      // World 0 to 1 covers the current range. With a range of 20 to 60, a band from 0.25 to 0.5
      // gives 0.25 * 40 + 20 = 30 to 40. All four values are worked out before any field changes.
      float nx0 = x0 * W + g.gxmin, nx1 = x1 * W + g.gxmin;
      float ny0 = y0 * H + g.gymin, ny1 = y1 * H + g.gymin;
      FindChildren(w);
      SetRange(g.x_axis_w, nx0, nx1, "%f");
      SetRange(g.y_axis_w, ny0, ny1, "%f");
      g.gxmin = nx0;
      g.gxmax = nx1;
      g.gymin = ny0;
      g.gymax = ny1;
      ZaUpdatePlotAxes(w, 1, 1);
      ReportRange(w);
    }
  }
  (*Base()->coredraw_class.unselect_pix)(w, event);
  // Needed even when the range stayed the same, because the last band is still on the screen and
  // nothing else erases it.
  Clear(w);
}

void ZaGraphEnter(Widget w, XEvent* event, String*, Cardinal*) {
  static ZaEventInfo info;
  Widget target = ZaFindNearestPix(w, event);
  if (!target) return;
  int x, y;
  EventPoint(event, &x, &y);
  info.bits = ZaENTER;
  info.ret = const_cast<char*>("");
  info.has_item = 0;
  info.z = 0;
  ZaBackTransform(w, x, y, &info.x, &info.y, &info.z);
  // The time is taken from crossing events alone; anything else reports 0.
  info.time = event && (event->type == EnterNotify || event->type == LeaveNotify)
                  ? static_cast<long>(event->xcrossing.time)
                  : 0;
  // The graph keeps its callback list in the coredraw part, so the cast to PixObject is made only
  // for another target.
  if (target == w)
    XtCallCallbackList(w, G(w)->coredraw.callback, &info);
  else
    XtCallCallbackList(target, reinterpret_cast<PixObject>(target)->pix.callback, &info);
}

// The parameters are an amount, an edge (0 for the minimum, otherwise the maximum) and an axis (0
// for x, otherwise y).
void ZaGraphBounds(Widget w, XEvent*, String* params, Cardinal* n) {
  if (!Params(n, 3)) return;
  float a = static_cast<float>(std::strtod(params[0], nullptr));
  long edge = std::strtol(params[1], nullptr, 10), axis = std::strtol(params[2], nullptr, 10);
  CoreDrawPart& d = G(w)->coredraw;
  if (axis == 0) {
    if (edge == 0)
      d.xmin += a;
    else
      d.xmax += a;
  } else {
    // The sign is reversed for y. From the default frame, bds(0.05,0,0) moves xmin from -0.2 to
    // -0.15, while bds(0.05,0,1) moves ymin from -0.2 to -0.25.
    if (edge == 0)
      d.ymin -= a;
    else
      d.ymax -= a;
  }
  Resize(w);
  Clear(w);
  ReportFrame(w);
}

XtActionsRec actions[] = {
    {STR("pan"), GPan},
    {STR("zoom"), GZoom},
    {STR("restore"), GRestore},
    {STR("autoscale"), GAutoscale},
    {STR("print"), Print},
    {STR("select"), ZaGraphSelectPix},
    {STR("unselect"), ZaGraphUnSelectPix},
    {STR("motion"), ZaGraphMotion},
    {STR("enter"), ZaGraphEnter},
    {STR("bds"), ZaGraphBounds},
};

// Xt takes the first line that matches, and a modifier that a line does not name is not looked at.
// The lines with more modifiers must therefore stay on top: a plain Left placed first would also
// catch Ctrl and Shift with Left.
const char translations[] =
    "Shift Ctrl<Key>Left: bds(0.05,1,0)\n"
    "Shift Ctrl<Key>Right: bds(-0.05,1,0)\n"
    "Shift Ctrl<Key>Up: bds(0.05,1,1)\n"
    "Shift Ctrl<Key>Down: bds(-0.05,1,1)\n"
    "Ctrl<Key>Left: bds(0.05,0,0)\n"
    "Ctrl<Key>Right: bds(-0.05,0,0)\n"
    "Ctrl<Key>Up: bds(0.05,0,1)\n"
    "Ctrl<Key>Down: bds(-0.05,0,1)\n"
    "Shift<Key>Left: zoom(1.1,1.0)\n"
    "Shift<Key>Right: zoom(0.9,1.0)\n"
    "Shift<Key>Down: zoom(1.0,1.1)\n"
    "Shift<Key>Up: zoom(1.0,0.9)\n"
    "<Key>Left: pan(0.1,0)\n"
    "<Key>Right: pan(-0.10,0)\n"
    "<Key>Down: pan(0,0.10)\n"
    "<Key>Up: pan(0,-0.10)\n"
    "<Key>less: zoom(1.1,1.1)\n"
    "<Key>greater: zoom(0.9,0.9)\n"
    "<Key>u: restore()\n"
    "<Key>a: autoscale()\n"
    "Ctrl<Key>P: print()\n"
    "<BtnMotion>: motion()\n"
    "<BtnDown>: select()\n"
    "<BtnUp>: unselect()\n"
    "<Enter>: enter()";

}  // namespace

// Motion compression is off, so that each pointer move reaches the motion action, while a series
// of exposures is merged into one call of Redisplay.
GraphClassRec graphClassRec = {
    ZaWidgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&coredrawClassRec),
        .class_name = "Graph",
        .widget_size = sizeof(GraphRec),
        .initialize = Initialize,
        .actions = actions,
        .num_actions = XtNumber(actions),
        .resources = resources,
        .num_resources = XtNumber(resources),
        .compress_motion = False,
        .compress_exposure = XtExposeCompressSeries,
        .destroy = Destroy,
        .resize = Resize,
        .expose = Redisplay,
        .set_values = SetValues,
        .tm_table = translations,
    }),
    {
        /* geometry_manager */ XtInheritGeometryManager,
        /* change_managed */ XtInheritChangeManaged,
        /* insert_child */ InsertChild,
        /* delete_child */ XtInheritDeleteChild,
        /* extension */ nullptr,
    },
    {nullptr},
    {},
    {/* extension */ nullptr},
};
WidgetClass graphWidgetClass = reinterpret_cast<WidgetClass>(&graphClassRec);

// Sends every plot the range as text and spreads the plots out, each one shifted a step further
// than the one before. With no children beyond the two axes there is nothing to do.
void ZaUpdatePlotAxes(Widget w, int, int) {
  if (!w) return;
  CompositeWidget cw = reinterpret_cast<CompositeWidget>(w);
  if (cw->composite.num_children <= 2) return;
  GraphPart& g = G(w)->graph;
  // The offsets are in data units and become fractions of the range. With a range of 0 to 50 and
  // an xoffset of 5, dx is 0.1 and the plots get a pixX of 0, 0.1, 0.2 and so on.
  float dx = g.xoffset / (g.gxmax - g.gxmin), dy = g.yoffset / (g.gymax - g.gymin);
  float px = 0, py = 0;
  char x[64], xlo[64], xhi[64], y[64], ylo[64], yhi[64];
  std::snprintf(xlo, sizeof xlo, "%g", static_cast<double>(g.gxmin));
  std::snprintf(xhi, sizeof xhi, "%g", static_cast<double>(g.gxmax));
  std::snprintf(ylo, sizeof ylo, "%g", static_cast<double>(g.gymin));
  std::snprintf(yhi, sizeof yhi, "%g", static_cast<double>(g.gymax));
  auto len = [](const char* s) { return static_cast<int>(std::strlen(s) + 1); };
  for (Cardinal i = 2; i < cw->composite.num_children; i++) {
    Widget c = cw->composite.children[i];
    if (c->core.being_destroyed || !XtIsSubclass(c, plotObjectClass)) continue;
    std::snprintf(x, sizeof x, "%g", static_cast<double>(px));
    std::snprintf(y, sizeof y, "%g", static_cast<double>(py));
    ZaXtVaSetValues(c, XtVaTypedArg, "pixX", XtRString, x, len(x), XtVaTypedArg, XtNxmin, XtRString, xlo, len(xlo),
                    XtVaTypedArg, XtNxmax, XtRString, xhi, len(xhi), XtVaTypedArg, "pixY", XtRString, y, len(y),
                    XtVaTypedArg, XtNymin, XtRString, ylo, len(ylo), XtVaTypedArg, XtNymax, XtRString, yhi,
                    len(yhi), nullptr);
    // Reached only for plots, so other gadgets among the children leave no gap in the spacing.
    px += dx;
    py += dy;
  }
}
