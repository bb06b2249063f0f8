// The View gadget: points and templates projected, one figure per point
// from the value columns, per-point erasing from the state it was last drawn
// with, picking the nearest point.
#include "widgets/viewP.h"

#include <X11/StringDefs.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "widgets/coredraw.h"
#include "widgets/cursor.h"
#include "widgets/drawing.h"
#include "widgets/gadget_transform.h"
#include "widgets/keywords.h"
#include "widgets/var.h"
#include "widgets/zacore.h"

// Draws one figure for each point of a list, its colour, shape, place and text taken from columns
// of numbers. Project turns the caller's points and templates into window coordinates, kept in
// coordpts and in the scratch record. ViewExpose then reads them point by point, finds the
// templates around each value, and erases and draws through Morph, Offset and DrawList, which
// share one figure buffer in the view record. Project therefore has to run before drawing or
// picking has places to work with. SelectDistance leaves the nearest point in item_index, and
// Select reports that index to the callbacks.
struct ZaViewScratch {
  // Filled by Project, entry i from varShapes[i]; empty until the first projection, which Morph,
  // Offset and SelectDistance check for.
  std::vector<ZaTemplate> t;
  std::vector<double> x, y, z;  // the caller's points moved by the position
  std::vector<int> px, py, pz;
};

namespace {

ViewObject W(Widget w) { return reinterpret_cast<ViewObject>(w); }
Widget Draw(Widget w) { return XtParent(w); }

#define OFFSET(field) offsetof(ViewRec, view.field)
#define STR(s) const_cast<String>(s)
// A column selector counts from 1, so the default "0" leaves that use of the values switched off.
#define SELECT(name, field, def) \
  {STR(name), STR("ViewSelect"), STR(XtRInt), sizeof(int), OFFSET(field), STR(XtRString), STR(def)}
// XtRImmediate takes the default as the value itself, so an array that was not set is null. Only
// the pointer is stored; the caller must keep the array alive.
#define POINTER(name, cls, field) \
  {STR(name), STR(cls), STR(XtRPointer), sizeof(XtPointer), OFFSET(field), STR(XtRImmediate), nullptr}
XtResource resources[] = {
    {STR(XtNviewmode), STR("Viewmode"), STR("Viewmode"), sizeof(int), OFFSET(viewmode), STR(XtRString),
     STR("shape")},
    {STR("nshapes"), STR("Nshapes"), STR(XtRInt), sizeof(int), OFFSET(nshapes), STR(XtRString), STR("0")},
    {STR("shapeflag"), STR("Shapeflag"), STR(XtRInt), sizeof(int), OFFSET(shapeflag), STR(XtRString), STR("0")},
    POINTER("varShapes", "VarShapes", varShapes),
    POINTER(XtNviewValues, "ViewValues", viewValues),
    POINTER("colorscale", "colorscale", colorscale),
    {STR("ncols"), STR("Ncols"), STR(XtRInt), sizeof(int), OFFSET(ncols), STR(XtRString), STR("0")},
    SELECT(XtNviewColorVal, viewColorVal, "1"),
    SELECT(XtNviewMorphVal, viewMorphVal, "0"),
    SELECT(XtNviewXOffsetVal, viewXOffsetVal, "0"),
    SELECT(XtNviewYOffsetVal, viewYOffsetVal, "0"),
    SELECT(XtNviewZOffsetVal, viewZOffsetVal, "0"),
    SELECT(XtNviewTextVal, viewTextVal, "0"),
    SELECT(XtNviewTextColorVal, viewTextColorVal, "0"),
    SELECT(XtNviewLineThicknessVal, viewLineThicknessVal, "0"),
    POINTER("xpts", "Xpts", xpts),
    POINTER("ypts", "Ypts", ypts),
    POINTER("zpts", "Zpts", zpts),
    {STR(XtNncoords), STR("Ncoords"), STR(XtRInt), sizeof(int), OFFSET(ncoords), STR(XtRString), STR("0")},
};
#undef POINTER
#undef SELECT
#undef OFFSET

bool Column(int c) { return c >= 1 && c <= 5; }

// Column c's value at point i; false when the column is missing.
bool ValueAt(const ViewPart& v, int c, int i, double* value) {
  // Leaves *value untouched on failure. The index i is not checked here, so a column must hold at
  // least ncoords values.
  if (!Column(c) || !v.viewValues || !v.viewValues[c - 1]) return false;
  *value = v.viewValues[c - 1][i];
  return true;
}

// The first pair of neighbouring templates that encloses the value.
bool Match(const ViewPart& v, int c, double x, int* lower, double* fraction) {
  // With template values 10, 20 and 40, x = 25 fails the first pair and matches the second: lower
  // is 1 and fraction (25 - 20) / 20 = 0.25. The lower index is at most nshapes - 2, so callers
  // may read lower + 1. The column c is not checked; callers go through ValueAt first.
  for (int j = 1; j < v.nshapes; j++) {
    double a = v.varShapes[j - 1].value[c - 1], b = v.varShapes[j].value[c - 1], d = b - a;
    // Two neighbours with equal values match only that exact value, which keeps the division below
    // away from zero.
    if (d == 0 && x == a) {
      *lower = j - 1;
      *fraction = 0;
      return true;
    }
    // The second half of the test serves templates whose values fall instead of rise. At a value
    // shared by two pairs the earlier pair wins, with fraction 1.
    if (d != 0 && ((a <= x && x <= b) || (b <= x && x <= a))) {
      *lower = j - 1;
      *fraction = (x - a) / d;
      return true;
    }
  }
  return false;
}

// The caller must have checked that there is a colour scale with at least one entry.
Pixel Lookup(const ViewPart& v, double index) {
  // Written as a negated test so that a NaN also becomes 0. The cast below drops the decimals: 3.9
  // picks entry 3.
  if (!(index >= 0)) index = 0;
  if (index > v.ncols - 1) index = v.ncols - 1;
  return v.colorscale[static_cast<int>(index)];
}

bool HaveGCs(Widget w) {
  ViewPart& v = W(w)->view;
  PixPart& p = W(w)->pix;
  // Both contexts are made in one call, so p.gc being set stands for the pair.
  return p.gc || ZaMakeTemplateGCs(w, p.foreground, v.textcolor, v.textfont, &p.gc, &v.textgc);
}

void Morph(Widget w, double f, int e) {
  ViewPart& v = W(w)->view;
  std::vector<ZaTemplate>& tp = v.scratch->t;
  // Template e is blended with e + 1, so the last one has no partner. The second test covers
  // templates that have not been projected yet.
  if (e >= v.nshapes - 1 || e + 1 >= static_cast<int>(tp.size())) return;
  int m = ZaMorphPoints(tp[static_cast<size_t>(e)], tp[static_cast<size_t>(e + 1)], f, v.points, v.allocated_pts,
                        "View");
  // A negative count leaves the previous npts standing.
  if (m >= 0) v.npts = m;
}

void Offset(Widget w, double x, double y, bool morphed) {
  ViewPart& v = W(w)->view;
  std::vector<ZaTemplate>& tp = v.scratch->t;
  if (tp.empty()) return;
  int dx = ZaShortOf(x), dy = ZaShortOf(y);
  // After Morph the figure is already in v.points and is shifted in place, so each draw needs a
  // fresh Morph first or the shifts would add up. Without a morph the points are taken anew from
  // the first template.
  if (morphed) {
    ZaShiftPoints(v.points, v.npts, dx, dy);
    return;
  }
  int n = ZaPlaceTemplatePoints(tp[0], dx, dy, v.points, v.allocated_pts, "View");
  if (n >= 0) v.npts = n;
}

void DrawList(Widget w) {
  ViewPart& v = W(w)->view;
  PixPart& p = W(w)->pix;
  ZaDrawTemplateFigure(w, p.gc, v.textgc,
                       {v.points, v.npts, v.drawmode, v.text, v.textmode, v.textfont, p.proj_x, p.proj_y});
}

void ViewExpose(Widget w, XEvent*, Region) {
  ViewPart& v = W(w)->view;
  PixPart& p = W(w)->pix;
  if ((p.pixflags & ZaPIX_VISIBLE_NOT) || v.nshapes <= 0 || !v.varShapes) return;
  if (!HaveGCs(w)) return;
  Display* dpy = XtDisplayOfObject(w);
  bool lookup = v.ncols > 0 && v.colorscale;
  // coordpts and drawnstate have room for allocated_coords entries, whatever ncoords says.
  int n = std::min(v.ncoords, v.allocated_coords);
  for (int i = 0; i < n; i++) {
    // Copied now because the entry is overwritten before the new figure is drawn.
    ZaViewDrawn old = v.drawnstate[i];
    bool morph = false, offset = false, text = false;
    double x;
    int j;
    double f;
    if (lookup && ValueAt(v, v.viewColorVal, i, &x)) {
      double index;
      if (Match(v, v.viewColorVal, x, &j, &f)) {
        // Colour indices are blended like shapes: 2 and 10 at fraction 0.25 give index 4.
        index = v.varShapes[j].color + (v.varShapes[j + 1].color - v.varShapes[j].color) * f;
      } else {
        // Outside every template: the colour of the lowest or the highest.
        int lo = 0, hi = 0;
        // Templates need not be sorted by value, so both ends are searched for. With a single
        // template Match has no pair to try, and both ends are template 0.
        for (int k = 1; k < v.nshapes; k++) {
          if (v.varShapes[k].value[v.viewColorVal - 1] < v.varShapes[lo].value[v.viewColorVal - 1]) lo = k;
          if (v.varShapes[k].value[v.viewColorVal - 1] > v.varShapes[hi].value[v.viewColorVal - 1]) hi = k;
        }
        index = x < v.varShapes[lo].value[v.viewColorVal - 1] ? v.varShapes[lo].color : v.varShapes[hi].color;
      }
      Pixel px = Lookup(v, index);
      if (px != p.foreground) p.foreground = px;
    }
    double fraction = 0;
    int e = 0;
    if (v.nshapes >= 2 && ValueAt(v, v.viewMorphVal, i, &x) && Match(v, v.viewMorphVal, x, &e, &fraction)) {
      morph = true;
    } else {
      e = 0;
      fraction = 0;
    }
    double px_ = v.coordpts[i].x, py_ = v.coordpts[i].y;
    // Offsets are blended between two templates, so a lone template gives none.
    if (v.nshapes >= 2) {
      const int cols[3] = {v.viewXOffsetVal, v.viewYOffsetVal, v.viewZOffsetVal};
      for (int k = 0; k < 3; k++) {
        if (!ValueAt(v, cols[k], i, &x) || !Match(v, cols[k], x, &j, &f)) continue;
        const float* a = k == 0 ? v.varShapes[j].xoffset : k == 1 ? v.varShapes[j].yoffset : v.varShapes[j].zoffset;
        const float* b =
            k == 0 ? v.varShapes[j + 1].xoffset : k == 1 ? v.varShapes[j + 1].yoffset : v.varShapes[j + 1].zoffset;
        // Each offset has a horizontal and a vertical window part, so even the z column moves the
        // figure in both directions. Parts (0, 0) and (40, -8) at fraction 0.25 add 10 and -2; the
        // three columns add up.
        px_ += a[0] + (b[0] - a[0]) * f;
        py_ += a[1] + (b[1] - a[1]) * f;
        offset = true;
      }
    }
    double text_value = 0;
    if (ValueAt(v, v.viewTextVal, i, &text_value)) text = true;
    if (lookup && ValueAt(v, v.viewTextColorVal, i, &x)) {
      // A value that no pair encloses takes entry 0 of the scale, unlike the fill colour, which
      // takes that of the nearest end.
      double index = 0;
      if (v.nshapes >= 2 && Match(v, v.viewTextColorVal, x, &j, &f))
        index = v.varShapes[j].textcolor + (v.varShapes[j + 1].textcolor - v.varShapes[j].textcolor) * f;
      Pixel px = Lookup(v, index);
      if (px != v.textcolor) v.textcolor = px;
    }
    // When only colours are driven, this pass is skipped and the figure is drawn straight over
    // what is there.
    if (morph || offset || text) {
      // The old figure, rebuilt from the state it was drawn with, drawn
      // again in the background.
      XSetForeground(dpy, p.gc, v.background);
      XSetForeground(dpy, v.textgc, v.background);
      if (morph) Morph(w, old.fraction, e);
      Offset(w, old.x, old.y, morph);
      if (text && v.textmode != ZaTEXT_NODRAW) std::snprintf(v.text, 50, "%f", static_cast<double>(old.text));
      DrawList(w);
    }
    // Both contexts may still hold the background from erasing, so the colours are set again
    // before the real draw.
    XSetForeground(dpy, p.gc, p.foreground);
    XSetForeground(dpy, v.textgc, v.textcolor);
    v.drawnstate[i].fraction = static_cast<float>(fraction);
    v.drawnstate[i].x = static_cast<float>(px_);
    v.drawnstate[i].y = static_cast<float>(py_);
    v.drawnstate[i].text = static_cast<float>(text_value);
    if (morph) Morph(w, fraction, e);
    Offset(w, px_, py_, morph);
    // The buffer is 50 bytes. The longest float has 39 digits before the point and takes 47
    // characters with sign, point and six decimals.
    if (text && v.textmode != ZaTEXT_NODRAW) std::snprintf(v.text, 50, "%f", text_value);
    DrawList(w);
  }
  // The highlight marks the gadget once, over all its points.
  if (p.pixflags & ZaPIX_IS_SELECTED) {
    // Cleared first, so that the highlight method starts from the unselected state.
    p.pixflags &= ~ZaPIX_IS_SELECTED;
    (*PixClass(w)->pix_class.highlight)(w, nullptr);
  }
}

void SetTextFont(Widget w, XFontStruct* font) {
  ViewPart& v = W(w)->view;
  ZaSetTemplateFont(w, font, &v.textfont, v.textgc);
}

void Project(Widget w) {
  ViewPart& v = W(w)->view;
  PixPart& p = W(w)->pix;
  // With nothing to project, the earlier projection stays as it was.
  if (v.ncoords <= 0 || !v.xpts || !v.ypts || !v.zpts || !v.varShapes || v.nshapes <= 0 ||
      (p.pixflags & (ZaPIX_VISIBLE_NOT | ZaPIX_RESIZABLE_NOT)))
    return;
  Widget draw = Draw(w);
  // Both transforms come from the same flags, so points and templates land in the same
  // coordinates.
  ZaPointsTransform many = ZaPointsTransformOf(p.pixflags, true);
  ZaPointTransform one = ZaPositionTransformOf(p.pixflags, true);
  int sx, sy, sz;
  one(draw, p.pixX, p.pixY, p.pixZ, &sx, &sy, &sz);
  p.proj_x = static_cast<Position>(sx);
  p.proj_y = static_cast<Position>(sy);
  p.proj_z = static_cast<float>(sz);
  // The origin that places are measured from: the projected world origin, or the bottom left
  // corner of the draw for pixel and percent coordinates.
  int x0 = 0, y0 = draw->core.height, z0;
  if (!(p.pixflags & (ZaPIX_PIXEL_COORDS | ZaPIX_PERCENT_COORDS))) one(draw, 0, 0, 0, &x0, &y0, &z0);
  ZaViewScratch& s = *v.scratch;
  size_t n = static_cast<size_t>(std::min(v.ncoords, v.allocated_coords));
  // The caller's points are read, never shifted in place.
  s.x.resize(n);
  s.y.resize(n);
  s.z.resize(n);
  s.px.resize(n);
  s.py.resize(n);
  s.pz.resize(n);
  for (size_t i = 0; i < n; i++) {
    s.x[i] = v.xpts[i] + p.pixX;
    s.y[i] = v.ypts[i] + p.pixY;
    s.z[i] = v.zpts[i] + p.pixZ;
  }
  many(draw, s.x.data(), s.y.data(), s.z.data(), s.px.data(), s.py.data(), s.pz.data(), static_cast<int>(n));
  int minx = 0, miny = 0, maxx = 0, maxy = 0;
  bool any = false;
  for (size_t i = 0; i < n; i++) {
    // A point without a pixel stays out of the bounding box. Its place is so far off that
    // SelectDistance does not pick it for a click in a window of usual size.
    if (s.px[i] == ZaPIXEL_GAP) {
      v.coordpts[i] = {-32768, -32768};  // nowhere on the window
      continue;
    }
    // Relative to the origin: pixel 120 with the origin at 100 is stored as 20.
    v.coordpts[i] = {ZaShortOf(static_cast<double>(s.px[i]) - x0), ZaShortOf(static_cast<double>(s.py[i]) - y0)};
    if (!any || s.px[i] < minx) minx = s.px[i];
    if (!any || s.py[i] < miny) miny = s.py[i];
    if (!any || s.px[i] > maxx) maxx = s.px[i];
    if (!any || s.py[i] > maxy) maxy = s.py[i];
    any = true;
  }
  // The box surrounds the points with a margin of 10 pixels: 30 to 90 gives a start of 20 and a
  // width of 80. It does not measure the figures drawn at them.
  p.box_x = static_cast<Position>(minx - 10);
  p.box_y = static_cast<Position>(miny - 10);
  p.box_w = static_cast<Dimension>(maxx - minx + 20);
  p.box_h = static_cast<Dimension>(maxy - miny + 20);
  s.t.resize(static_cast<size_t>(v.nshapes));
  for (int i = 0; i < v.nshapes; i++) {
    varShape& r = v.varShapes[i];
    ZaTemplate& t = s.t[static_cast<size_t>(i)];
    ZaReadTemplate(r.shape, t);
    int ax, ay, az;
    one(draw, t.pixX, t.pixY, t.pixZ, &ax, &ay, &az);
    t.proj_x = ZaPlacedPixel(ax) - ZaPlacedPixel(x0);
    t.proj_y = ZaPlacedPixel(ay) - ZaPlacedPixel(y0);
    ZaTemplateOffsets(draw, one, t, x0, y0, r);
    ZaProjectTemplatePoints(draw, many, t, 0, 0);
  }
  const ZaTemplate& t0 = s.t[0];
  // The figure starts out as the first template, with its text, font and colours; ViewExpose then
  // replaces what the value columns drive.
  int npts = ZaFirstTemplatePoints(t0, v.points, v.allocated_pts, "View");
  if (npts >= 0) v.npts = npts;
  v.drawmode = t0.drawmode;
  std::snprintf(v.text, 50, "%s", t0.text.c_str());
  v.textcolor = t0.textcolor;
  SetTextFont(w, t0.font);
  p.foreground = t0.foreground;
}

void SelectDistance(Widget w, Position x, Position y, Dimension* dist) {
  ViewPart& v = W(w)->view;
  PixPart& p = W(w)->pix;
  // 10000 is also the distance given below when no point is near enough.
  if (p.pixflags & ZaPIX_CLICKABLE_NOT) {
    *dist = 10000;
    return;
  }
  int cx = x, cy = y;
  std::vector<ZaTemplate>& tp = v.scratch->t;
  // A figure is the template moved by its point, so the template's mean is taken off the click.
  // With a mean of (6, -4), a click at (50, 30) is compared as (44, 34). Morphs and value offsets
  // are not counted.
  if (!tp.empty() && !tp[0].pts.empty()) {
    float mx = 0, my = 0;
    for (const XPoint& q : tp[0].pts) {
      mx += q.x;
      my += q.y;
    }
    mx /= static_cast<float>(tp[0].pts.size());
    my /= static_cast<float>(tp[0].pts.size());
    cx = static_cast<int>(static_cast<float>(x) - mx);
    cy = static_cast<int>(static_cast<float>(y) - my);
  } else if (!tp.empty()) {
    cx = x - tp[0].proj_x;
    cy = y - tp[0].proj_y;
  }
  double best = 1e8;
  int winner = -1;
  int n = std::min(v.ncoords, v.allocated_coords);
  for (int i = 0; i < n; i++) {
    double dx = cx - v.coordpts[i].x, dy = cy - v.coordpts[i].y;
    double d2 = dx * dx + dy * dy;
    // The strict comparison lets the lowest index win a tie.
    if (d2 < best) {
      best = d2;
      winner = i;
    }
  }
  // The limit is on the squared distance, about 22 pixels. Differences of 12 and 16 give 400 and a
  // distance of 20; 20 and 12 give 544, a miss.
  if (best > 500 || winner < 0) {
    *dist = 10000;
    // Makes Select return without calling anyone.
    p.item_index = -1;
    p.proj_z = 0;
    return;
  }
  *dist = static_cast<Dimension>(std::sqrt(best));
  p.item_index = winner;
  p.proj_z = v.zpts ? static_cast<float>(v.zpts[winner]) : 0;
}

void Select(Widget w, XEvent* event, XtPointer call_data) {
  ViewPart& v = W(w)->view;
  PixPart& p = W(w)->pix;
  // The index was left by SelectDistance, and the list may have become shorter since.
  if (p.item_index < 0 || p.item_index >= v.ncoords) return;
  (*PixClass(w)->pix_class.highlight)(w, event);
  // Static because info->ret still points to it after the return. It is shared by all View
  // gadgets, so the next pick overwrites it.
  static int picked;
  picked = p.item_index;
  auto* info = static_cast<ZaEventInfo*>(call_data);
  if (info) {
    info->ret = reinterpret_cast<char*>(&picked);
    info->has_item = 1;
    info->item = picked;
  }
  Widget draw = Draw(w);
  // The window exists only once the draw is realized.
  if (XtIsRealized(draw)) ZaCopyCursor(XtDisplay(draw), XtWindow(draw));
  // Called last, so that the callbacks find the index already filled in.
  XtCallCallbackList(w, p.callback, call_data);
}

void ClassInitialize() {
  // Registered at class initialization, before the first gadget's resources are read, because the
  // default mode is itself a string to convert.
  XtSetTypeConverter(XtRString, "Viewmode", ZaCvtStringToViewmode, nullptr, 0, XtCacheNone, nullptr);
}

void GrowCoords(ViewPart& v, int n) {
  // The arrays only grow, so lowering ncoords keeps the drawn states of the points beyond it.
  if (n <= v.allocated_coords) return;
  v.coordpts = reinterpret_cast<XPoint*>(
      XtRealloc(reinterpret_cast<char*>(v.coordpts), static_cast<Cardinal>(sizeof(XPoint) * static_cast<size_t>(n))));
  v.drawnstate = reinterpret_cast<ZaViewDrawn*>(XtRealloc(
      reinterpret_cast<char*>(v.drawnstate), static_cast<Cardinal>(sizeof(ZaViewDrawn) * static_cast<size_t>(n))));
  // Only the added entries are cleared; the earlier ones keep how their points were last drawn.
  for (int i = v.allocated_coords; i < n; i++) {
    v.coordpts[i] = {0, 0};
    v.drawnstate[i] = {0, 0, 0, 0};
  }
  v.allocated_coords = n;
}

void Initialize(Widget, Widget new_widget, ArgList, Cardinal*) {
  ViewPart& v = W(new_widget)->view;
  PixPart& p = W(new_widget)->pix;
  v.viewmode = 1;
  ZaStartFigure(new_widget, v, v.allocated_pts);
  p.gc = nullptr;
  // GrowCoords passes these to XtRealloc, which allocates afresh for null; the zero count makes it
  // clear every entry.
  v.coordpts = nullptr;
  v.drawnstate = nullptr;
  v.allocated_coords = 0;
  // Room for 8 points becomes 20, room for 50 stays 50.
  GrowCoords(v, std::max(20, v.ncoords));
  v.scratch = new ZaViewScratch;
}

void Destroy(Widget w) {
  ViewPart& v = W(w)->view;
  PixPart& p = W(w)->pix;
  // Frees what the gadget allocated; the points, values and templates belong to the caller.
  ZaFreeFigure(w, v, &p.gc);
  XtFree(reinterpret_cast<char*>(v.coordpts));
  XtFree(reinterpret_cast<char*>(v.drawnstate));
  delete v.scratch;
}

Boolean SetValues(Widget current, Widget, Widget new_widget, ArgList, Cardinal*) {
  ViewPart &cur = W(current)->view, &nw = W(new_widget)->view;
  PixPart &pcur = W(current)->pix, &pnw = W(new_widget)->pix;
  // Raising shapeflag has the room measured again when templates changed inside the same array. It
  // drops back to 0 so that the next raise is seen as a change.
  if (nw.nshapes != cur.nshapes || nw.varShapes != cur.varShapes || nw.shapeflag != cur.shapeflag) {
    ZaGrowPoints(&nw.points, &nw.allocated_pts, ZaLargestTemplate(nw.varShapes, nw.nshapes));
    nw.shapeflag = 0;
  }
  // A negative count is refused and the old one kept. The room must be grown before Project fills
  // coordpts.
  if (nw.ncoords < 0) nw.ncoords = cur.ncoords;
  GrowCoords(nw, nw.ncoords);
  // Arrays are compared by address, so numbers changed in place go unnoticed here and need
  // ZaUpdateView or ZaProjectView. Colour and text selectors are missing from the test because
  // ViewExpose reads them at each draw.
  if (nw.viewmode != cur.viewmode || pnw.pixX != pcur.pixX || pnw.pixY != pcur.pixY || pnw.pixZ != pcur.pixZ ||
      nw.xpts != cur.xpts || nw.ypts != cur.ypts || nw.zpts != cur.zpts || nw.ncoords != cur.ncoords ||
      nw.nshapes != cur.nshapes || nw.varShapes != cur.varShapes || nw.viewValues != cur.viewValues ||
      nw.viewXOffsetVal != cur.viewXOffsetVal || nw.viewYOffsetVal != cur.viewYOffsetVal ||
      nw.viewZOffsetVal != cur.viewZOffsetVal || nw.viewLineThicknessVal != cur.viewLineThicknessVal ||
      nw.viewMorphVal != cur.viewMorphVal) {
    Project(new_widget);
    return (pnw.pixflags & ZaPIX_UPDATE_ALL_ON_SET) ? True : False;
  }
  return False;
}

}  // namespace

ViewClassRec viewClassRec = {
    ZaGadgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&pixClassRec),
        .class_name = "View",
        .widget_size = sizeof(ViewRec),
        .class_initialize = ClassInitialize,
        .initialize = Initialize,
        .resources = resources,
        .num_resources = XtNumber(resources),
        .destroy = Destroy,
        .expose = ViewExpose,
        .set_values = SetValues,
    }),
    {
        .project = Project,
        .select_distance = SelectDistance,
        .select = Select,
    },
    {
        /* extension */ nullptr,
    },
};
WidgetClass viewObjectClass = reinterpret_cast<WidgetClass>(&viewClassRec);

void ZaUpdateView(Widget view) {
  // Enough for new values, but moved points need ZaProjectView. Null and widgets of other classes
  // are ignored.
  if (view && XtIsSubclass(view, viewObjectClass)) ViewExpose(view, nullptr, nullptr);
}

void ZaProjectView(Widget view) {
  if (!view || !XtIsSubclass(view, viewObjectClass)) return;
  // Must come first, since ViewExpose draws from the places and templates it stores.
  Project(view);
  ViewExpose(view, nullptr, nullptr);
}

Boolean ZaCvtStringToViewmode(Display* dpy, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  const char* s = from ? reinterpret_cast<const char*>(from->addr) : nullptr;
  int mode = ZaDisplayModeCode(s);
  if (mode < 0) {
    XtDisplayStringConversionWarning(dpy, const_cast<char*>(s ? s : ""), const_cast<char*>("XtRViewmode"));
    return False;
  }
  // Static because a converter may hand back the address of its own storage, which has to outlive
  // the call.
  static int result;
  return ZaStoreConvertedInt(to, mode, &result);
}
