// The Plot gadget: projection of the caller's values into the box, the
// running extremes the graph's autoscale reads, and the cheap updates of a
// live trace (only new points, or one whole wave).
#include "widgets/plotP.h"

#include <X11/StringDefs.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "widgets/coredrawP.h"
#include "widgets/drawing.h"
#include "widgets/shape.h"
#include "widgets/zanto.h"

namespace {

// Turns a caller's x and y arrays into window points and draws them as lines. Project scales the
// values into the box, stores the resulting pixels in pts and widens the extremes; ExposePlot
// later draws from pts without reading the caller's values. Resource changes arrive through
// SetValues, which runs after Pix's own. Two of the public calls save work by setting incremental
// and frompts around Project, so that only the tail is converted, and they must put both back
// afterwards.
PlotObject PL(Widget w) { return reinterpret_cast<PlotObject>(w); }
Widget Draw(Widget pix) { return XtParent(pix); }

#define OFFSET(field) offsetof(PlotRec, plot.field)
#define STR(s) const_cast<String>(s)
#define FLOAT(name, cls, field, value) \
  {STR(name), STR(cls), STR(XtRFloat), sizeof(float), OFFSET(field), STR(XtRString), STR(value)}
#define INT(name, cls, field, value) \
  {STR(name), STR(cls), STR(XtRInt), sizeof(int), OFFSET(field), STR(XtRString), STR(value)}
XtResource resources[] = {
    FLOAT(XtNwx, "Wx", wx, "1.0"),
    FLOAT(XtNwy, "Wx", wy, "1.0"),
    FLOAT(XtNxmin, "Range", xmin, "0.0"),
    FLOAT(XtNxmax, "Range", xmax, "1.0"),
    FLOAT(XtNymin, "Range", ymin, "0.0"),
    FLOAT(XtNymax, "Range", ymax, "1.0"),
    FLOAT(XtNxminvalue, "Range", xminvalue, "1e10"),
    FLOAT(XtNxmaxvalue, "Range", xmaxvalue, "-1e10"),
    FLOAT(XtNyminvalue, "Range", yminvalue, "1e10"),
    FLOAT(XtNymaxvalue, "Range", ymaxvalue, "-1e10"),
    INT(XtNnpts, "Npts", npts, "0"),
    INT(XtNfrompts, "Npts", frompts, "0"),
    INT(XtNtopts, "Npts", topts, "1000"),
    {STR(XtNxpts), STR("Pts"), STR(XtRPointer), sizeof(double*), OFFSET(xpts), STR(XtRImmediate), nullptr},
    {STR(XtNypts), STR("Pts"), STR(XtRPointer), sizeof(double*), OFFSET(ypts), STR(XtRImmediate), nullptr},
    INT(XtNlinewidth, "LineWidth", linewidth, "1"),
    {STR(XtNlinestyle), STR("Linestyle"), STR("Linestyle"), sizeof(int), OFFSET(linestyle), STR(XtRString),
     STR("LineSolid")},
};
#undef OFFSET

constexpr int kChunk = 1000;

// Both GCs share width and style, so erase_gc covers the pixels that gc drew. Each field must hold
// a live GC or null on entry, because the old ones are released first.
void ResetGC(Widget w) {
  PixPart& p = PL(w)->pix;
  PlotPart& s = PL(w)->plot;
  Widget draw = Draw(w);
  if (p.gc) XtReleaseGC(draw, p.gc);
  if (s.erase_gc) XtReleaseGC(draw, s.erase_gc);
  XGCValues v{};
  v.foreground = p.foreground;
  v.line_width = s.linewidth;
  v.line_style = s.linestyle;
  XtGCMask mask = GCForeground | GCLineWidth | GCLineStyle;
  p.gc = XtGetGC(draw, mask, &v);
  v.foreground = draw->core.background_pixel;
  s.erase_gc = XtGetGC(draw, mask, &v);
}

// Room for at least n points: the next multiple of 1000 above n. Points
// added one at a time at least double the room instead, so a trace of a
// million points is copied a few times, not once per thousand points; the
// room stays a multiple of 1000 either way.
void Grow(PlotPart& s, int n, bool doubling = false) {
  if (n <= s.pts_alloc) return;
  // For n = 2500 the room becomes 3000. Growing from 4000 to n = 4001 gives 5000, or 8000 with
  // doubling.
  int room = (n / kChunk + 1) * kChunk;
  if (doubling && s.pts_alloc <= (1 << 29)) room = std::max(room, 2 * s.pts_alloc);
  // A topts equal to the old room moves with it. The default of 1000 matches the first allocation,
  // so by default the limit follows the data; another value stays as set.
  if (s.topts == s.pts_alloc) s.topts = room;
  s.pts = reinterpret_cast<XPoint*>(
      XtRealloc(reinterpret_cast<char*>(s.pts), static_cast<Cardinal>(static_cast<size_t>(room) * sizeof(XPoint))));
  // XtRealloc leaves the added room unset, unlike the XtCalloc in Initialize.
  for (int i = s.pts_alloc; i < room; i++) s.pts[i] = {0, 0};
  s.pts_alloc = room;
}

// The limits start the wrong way round, so the first value between them replaces both the low and
// the high one.
void ResetExtremes(PlotPart& s) {
  s.xminvalue = s.yminvalue = 1e10f;
  s.xmaxvalue = s.ymaxvalue = -1e10f;
}

// Scratch arrays of the projection, kept between calls.
std::vector<double> wxs, wys, wzs;
std::vector<int> pxs, pys, pzs;

// Pix's SetValues can call this before Plot's SetValues has checked the count or made room, so the
// guards ahead of the loops must hold for unchecked fields.
void Project(Widget w) {
  PixPart& p = PL(w)->pix;
  PlotPart& s = PL(w)->plot;
  if (p.pixflags & (ZaPIX_VISIBLE_NOT | ZaPIX_RESIZABLE_NOT)) return;
  if (s.npts < 1 || !s.xpts || !s.ypts) return;
  // An incremental run stores points from index frompts on and leaves the earlier ones alone. With
  // 500 points done and 520 now present, start is 500 and count is 20.
  int start = s.incremental == 1 ? s.frompts : 0;
  int count = std::min(s.npts, s.topts) - s.frompts;
  // Never past the room of pts, whatever topts says.
  count = std::min(count, s.pts_alloc - start);
  if (count < 1 || s.frompts < 0) return;
  Widget draw = Draw(w);
  bool fixed = p.pixflags & (ZaPIX_PIXEL_COORDS | ZaPIX_PERCENT_COORDS);
  if (!fixed) {
    int px, py, pz;
    if (p.pixflags & ZaPIX_PERCENT_OFFSET)
      PctTransformPoint(draw, p.pixX, p.pixY, p.pixZ, &px, &py, &pz);
    else if (p.pixflags & ZaPIX_PIXEL_OFFSET)
      PixelTransformPoint(draw, p.pixX, p.pixY, p.pixZ, &px, &py, &pz);
    else
      ZaTransformPoint(draw, p.pixX, p.pixY, p.pixZ, &px, &py, &pz);
    // A position that falls nowhere keeps the last projected origin.
    if (px != ZaPIXEL_GAP) {
      p.proj_x = static_cast<Position>(px);
      p.proj_y = static_cast<Position>(py);
    }
    p.proj_z = static_cast<float>(pz);
  }
  size_t n = static_cast<size_t>(count);
  wxs.resize(n);
  wys.resize(n);
  wzs.resize(n);
  pxs.resize(n);
  pys.resize(n);
  pzs.resize(n);
  double x0 = p.pixX, y0 = p.pixY, z0 = p.pixZ;
  double bx = s.wx, by = s.wy, xmin = s.xmin, xmax = s.xmax, ymin = s.ymin, ymax = s.ymax;
  double xscale = s.xscale, yscale = s.yscale;
  // Starting from the stored extremes means that a projection can only widen them, even after the
  // data shrank. Setting npts to 0 starts them afresh in SetValues.
  double xlo = s.xminvalue, xhi = s.xmaxvalue, ylo = s.yminvalue, yhi = s.ymaxvalue;
  const double* X = s.xpts + s.frompts;
  const double* Y = s.ypts + s.frompts;
  for (size_t i = 0; i < n; i++) {
    // With wx 2, xmin 0 and xmax 10, xscale is 0.2: x = 5 lands 1 unit from the position and x =
    // 12 stops at 2. A value that is not a number fails both comparisons and stays so through the
    // arithmetic.
    double x = X[i], y = Y[i];
    // Values outside the data rectangle sit on the edge of the box.
    wxs[i] = x < xmin ? x0 : x > xmax ? x0 + bx : x0 + (x - xmin) * xscale;
    wys[i] = y < ymin ? y0 : y > ymax ? y0 + by : y0 + (y - ymin) * yscale;
    wzs[i] = z0;
    // The raw values count here, not the clipped ones, so data outside the present range still
    // reaches the extremes.
    if (x < xlo) xlo = x;  // a value that is not a number changes nothing
    if (x > xhi) xhi = x;
    if (y < ylo) ylo = y;
    if (y > yhi) yhi = y;
  }
  int flags = p.pixflags;
  if (flags & ZaPIX_PERCENT_COORDS)
    PctTransformPoints(draw, wxs.data(), wys.data(), wzs.data(), pxs.data(), pys.data(), pzs.data(), count);
  else if (flags & ZaPIX_PIXEL_COORDS)
    PixelTransformPoints(draw, wxs.data(), wys.data(), wzs.data(), pxs.data(), pys.data(), pzs.data(), count);
  else
    ZaTransformPoints(draw, wxs.data(), wys.data(), wzs.data(), pxs.data(), pys.data(), pzs.data(), count);
  XPoint* out = s.pts + start;
  for (size_t i = 0; i < n; i++) {
    if (pxs[i] == ZaPIXEL_GAP)
      out[i] = {ZaPLOT_GAP, ZaPLOT_GAP};
    else
      out[i] = {static_cast<short>(pxs[i]), static_cast<short>(pys[i])};
  }
  s.xminvalue = static_cast<float>(xlo);
  s.xmaxvalue = static_cast<float>(xhi);
  s.yminvalue = static_cast<float>(ylo);
  s.ymaxvalue = static_cast<float>(yhi);
}

// The polyline through points[0..count-1], broken at points that fell
// nowhere.
void DrawTrace(Widget w, GC gc, const XPoint* points, int count) {
  Widget draw = Draw(w);
  if (!XtIsRealized(draw) || !gc) return;
  Display* dpy = XtDisplay(draw);
  Window win = XtWindow(draw);
  // For the points A B gap C gap D E this draws A-B and D-E; C has no neighbour to join and is
  // passed over.
  for (int i = 0; i < count;) {
    while (i < count && points[i].x == ZaPLOT_GAP) i++;
    int start = i;
    while (i < count && points[i].x != ZaPLOT_GAP) i++;
    if (i - start >= 2)
      ZaDrawLines(dpy, win, gc, const_cast<XPoint*>(points + start), i - start, CoordModeOrigin);
  }
}

int Shown(const PlotPart& s) { return std::min(s.npts, s.pts_alloc); }

void ExposePlot(Widget w, XEvent*, Region) {
  PixPart& p = PL(w)->pix;
  PlotPart& s = PL(w)->plot;
  if ((p.pixflags & ZaPIX_VISIBLE_NOT) || s.npts < 2) return;
  DrawTrace(w, p.gc, s.pts, Shown(s));
}

void ClassInitialize() {
  // The linestyle default is the string LineSolid, so Xt needs this converter before it can fill
  // in the resources of the first Plot.
  XtSetTypeConverter(XtRString, "Linestyle", ZaCvtStringToLinestyle, nullptr, 0, XtCacheNone, nullptr);
}

float Scale(float w, float lo, float hi) { return w / (hi - lo); }

void Initialize(Widget, Widget new_widget, ArgList, Cardinal*) {
  PixPart& p = PL(new_widget)->pix;
  PlotPart& s = PL(new_widget)->plot;
  // These limits come before ResetGC, which hands both values to the GCs.
  if (s.linewidth < 0 || s.linewidth > 10) s.linewidth = 0;
  if (s.linestyle < 0 || s.linestyle > 2) s.linestyle = 0;
  p.gc = nullptr;
  // ResetGC releases any GC field that is not null, and nothing has set this one yet.
  s.erase_gc = nullptr;
  ResetGC(new_widget);
  s.pts = reinterpret_cast<XPoint*>(XtCalloc(kChunk, sizeof(XPoint)));
  s.pts_alloc = kChunk;
  if (s.npts < 0) s.npts = 0;
  // Grow compares with pts_alloc and reallocates pts, so both must be set first.
  Grow(s, s.npts);
  p.box_w = p.box_h = 0;
  s.incremental = 0;
  s.xscale = Scale(s.wx, s.xmin, s.xmax);
  s.yscale = Scale(s.wy, s.ymin, s.ymax);
}

// The value arrays stay with the caller. Pix's Destroy runs after this one and releases hlgc.
void Destroy(Widget w) {
  PixPart& p = PL(w)->pix;
  PlotPart& s = PL(w)->plot;
  if (p.gc) XtReleaseGC(Draw(w), p.gc);
  if (s.erase_gc) XtReleaseGC(Draw(w), s.erase_gc);
  p.gc = s.erase_gc = nullptr;
  XtFree(reinterpret_cast<char*>(s.pts));
  s.pts = nullptr;
}

bool Differs(float a, float b) { return !(a == b); }  // NaN always differs

Boolean SetValues(Widget current, Widget, Widget new_widget, ArgList, Cardinal*) {
  PixPart &pc = PL(current)->pix, &pn = PL(new_widget)->pix;
  PlotPart &cur = PL(current)->plot, &nw = PL(new_widget)->plot;
  if (pn.foreground != pc.foreground || nw.linewidth != cur.linewidth || nw.linestyle != cur.linestyle) {
    // Pix's own set_values may have replaced the GC already; ResetGC gives
    // back whichever the gadget holds now.
    ResetGC(new_widget);
  }
  bool range = Differs(nw.wx, cur.wx) || Differs(nw.wy, cur.wy) || Differs(nw.xmin, cur.xmin) ||
               Differs(nw.xmax, cur.xmax) || Differs(nw.ymin, cur.ymin) || Differs(nw.ymax, cur.ymax);
  if (range) {
    bool refused = false;
    // Equal bounds would make Scale divide by zero, so the old pair comes back.
    if (nw.xmin == nw.xmax) {
      nw.xmin = cur.xmin;
      nw.xmax = cur.xmax;
      refused = true;
    } else if (nw.ymin == nw.ymax) {
      nw.ymin = cur.ymin;
      nw.ymax = cur.ymax;
      refused = true;
    } else if (!(nw.wx > 0)) {
      // The negated test also catches a width that is not a number.
      nw.wx = cur.wx;
      refused = true;
    } else if (!(nw.wy > 0)) {
      nw.wy = cur.wy;
      refused = true;
    }
    if (refused) {
      // pts keeps room for npts points whatever else is refused.
      if (nw.npts > nw.pts_alloc) Grow(nw, nw.npts);
      return False;
    }
    nw.xscale = Scale(nw.wx, nw.xmin, nw.xmax);
    nw.yscale = Scale(nw.wy, nw.ymin, nw.ymax);
  }
  bool moved = Differs(pn.pixX, pc.pixX) || Differs(pn.pixY, pc.pixY) || Differs(pn.pixZ, pc.pixZ) || range;
  // Only the pointers and the count are compared, so values overwritten in place go unnoticed;
  // ZaUpdateWavePlot handles those. A new colour alone also leaves here, and its redraw comes from
  // Pix's result, which Xt combines with this one.
  if (!moved && nw.npts == cur.npts && nw.xpts == cur.xpts && nw.ypts == cur.ypts) return False;
  if (nw.npts != cur.npts) {
    if (nw.npts < 0) nw.npts = cur.npts;
    if (nw.npts == 0) ResetExtremes(nw);
    Grow(nw, nw.npts);
  }
  // Setting npts past topts raises the limit, whereas ZaAddPtsToPlot leaves points beyond it
  // unprojected.
  if (nw.topts < nw.npts) nw.topts = nw.npts;
  Project(new_widget);
  return (pn.pixflags & ZaPIX_UPDATE_ALL_ON_SET) != 0;
}

}  // namespace

// Only project is replaced. The other Pix slots keep their markers until Pix's ClassPartInitialize
// fills them.
PlotClassRec plotClassRec = {
    ZaGadgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&pixClassRec),
        .class_name = "Plot",
        .widget_size = sizeof(PlotRec),
        .class_initialize = ClassInitialize,
        .initialize = Initialize,
        .resources = resources,
        .num_resources = XtNumber(resources),
        .destroy = Destroy,
        .expose = ExposePlot,
        .set_values = SetValues,
    }),
    {.project = Project},
    {/* extension */ nullptr},
};
WidgetClass plotObjectClass = reinterpret_cast<WidgetClass>(&plotClassRec);

void ZaAddPtsToPlot(Widget w, int n) {
  if (!w) return;
  PixPart& p = PL(w)->pix;
  PlotPart& s = PL(w)->plot;
  if (n <= s.npts) return;
  // This comes before the test against topts because it may raise topts too: with default settings
  // and 1000 points, n = 1001 makes both room and topts 2000, so the new point passes the test.
  Grow(s, n, true);
  if (n > s.topts || n <= s.frompts || !s.xpts || !s.ypts || (p.pixflags & (ZaPIX_VISIBLE_NOT | ZaPIX_RESIZABLE_NOT))) {
    s.npts = n;
    return;
  }
  // Project takes its range from the fields, so frompts is borrowed for the call and put back
  // afterwards.
  int old = s.npts, from = s.frompts;
  s.incremental = 1;
  s.npts = n;
  s.frompts = old;
  Project(w);
  s.incremental = 0;
  s.frompts = from;
  if (old > 0) {
    // Starts one point early to join the new piece to the old end: going from 500 to 520 points
    // draws 21 points from index 499.
    DrawTrace(w, p.gc, s.pts + old - 1, n - old + 1);
    if (!(p.pixflags & ZaPIX_FLUSH_NOT) && XtIsRealized(Draw(w))) ZkFlushSoon(XtDisplay(Draw(w)));
  }
}

void ZaMovePlotArrays(Widget w, double* xpts, double* ypts, int npts, int unchanged) {
  if (!w) return;
  PixPart& p = PL(w)->pix;
  PlotPart& s = PL(w)->plot;
  unchanged = std::min({unchanged, npts, s.npts});
  // A shown range that does not start at the first point is left to the
  // resource path, as is a trace that changed throughout.
  if (unchanged <= 0 || s.frompts != 0 || npts > s.topts || !xpts || !ypts) {
    XtVaSetValues(w, XtNxpts, xpts, XtNypts, ypts, XtNnpts, npts, nullptr);
    return;
  }
  // Storing the fields directly avoids SetValues, which would project the whole range again. When
  // 3000 points become 1800 with 1200 unchanged, Project converts 600.
  s.xpts = xpts;
  s.ypts = ypts;
  Grow(s, npts);
  s.npts = npts;
  // If the arrays merely moved, pts still matches and no work is left. This path projects but does
  // not draw.
  if (unchanged >= npts || (p.pixflags & (ZaPIX_VISIBLE_NOT | ZaPIX_RESIZABLE_NOT))) return;
  s.incremental = 1;
  s.frompts = unchanged;
  Project(w);
  s.incremental = 0;
  s.frompts = 0;
}

void ZaUpdateWavePlot(Widget w) {
  if (!w) return;
  PixPart& p = PL(w)->pix;
  PlotPart& s = PL(w)->plot;
  if (p.pixflags & (ZaPIX_VISIBLE_NOT | ZaPIX_RESIZABLE_NOT)) return;
  // pts still holds the old trace although the caller's values are new, so erasing must come
  // before Project writes over it.
  DrawTrace(w, s.erase_gc, s.pts, Shown(s));
  Project(w);
  DrawTrace(w, p.gc, s.pts, Shown(s));
  if (!(p.pixflags & ZaPIX_FLUSH_NOT) && XtIsRealized(Draw(w))) ZkFlushSoon(XtDisplay(Draw(w)));
}
