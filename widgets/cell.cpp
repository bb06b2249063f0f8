// The Cell gadget: projection of the compartments, their drawing as lines
// and discs in middle or end coordinates, picking the nearest compartment,
// the exclusive-or highlight of the picked one; and the link lists of a
// cell built from its compartments' messages.
#include "widgets/cellP.h"

#include <X11/StringDefs.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "widgets/coredraw.h"
#include "widgets/drawP.h"
#include "widgets/drawing.h"
#include "widgets/gadget_transform.h"
#include "widgets/keywords.h"

namespace {

// The cell has no window of its own. Drawing, clipping and projection all go through the parent,
// which is taken to be the draw.
CellObject C(Widget w) { return reinterpret_cast<CellObject>(w); }
Widget Draw(Widget w) { return XtParent(w); }

#define OFFSET(field) offsetof(CellRec, cell.field)
#define STR(s) const_cast<String>(s)
// The array resources hold bare pointers that stay the caller's: Destroy frees only the projection
// and work arrays. A negative diarange, such as the default, selects fixed pixel widths in
// Project, a positive one widths that follow the projection.
XtResource resources[] = {
    {STR(XtNcolmin), STR("Range"), STR(XtRFloat), sizeof(float), OFFSET(colmin), STR(XtRString), STR("0")},
    {STR(XtNcolmax), STR("Range"), STR(XtRFloat), sizeof(float), OFFSET(colmax), STR(XtRString), STR("1")},
    {STR(XtNdiamin), STR("Range"), STR(XtRFloat), sizeof(float), OFFSET(diamin), STR(XtRString), STR("0")},
    {STR(XtNdiamax), STR("Range"), STR(XtRFloat), sizeof(float), OFFSET(diamax), STR(XtRString), STR("1")},
    {STR(XtNdiarange), STR("Range"), STR(XtRFloat), sizeof(float), OFFSET(diarange), STR(XtRString), STR("-20")},
    {STR(XtNnpts), STR("Npts"), STR(XtRInt), sizeof(int), OFFSET(npts), STR(XtRString), STR("0")},
    {STR(XtNsoma), STR("Soma"), STR(XtRInt), sizeof(int), OFFSET(soma), STR(XtRString), STR("0")},
    {STR(XtNxpts), STR("Pts"), STR(XtRPointer), sizeof(XtPointer), OFFSET(xpts), STR(XtRImmediate), nullptr},
    {STR(XtNypts), STR("Pts"), STR(XtRPointer), sizeof(XtPointer), OFFSET(ypts), STR(XtRImmediate), nullptr},
    {STR(XtNzpts), STR("Pts"), STR(XtRPointer), sizeof(XtPointer), OFFSET(zpts), STR(XtRImmediate), nullptr},
    {STR(XtNnames), STR("Pts"), STR(XtRPointer), sizeof(XtPointer), OFFSET(names), STR(XtRImmediate), nullptr},
    {STR(XtNdia), STR("Pts"), STR(XtRPointer), sizeof(XtPointer), OFFSET(dia), STR(XtRImmediate), nullptr},
    {STR(XtNcolor), STR("Pts"), STR(XtRPointer), sizeof(XtPointer), OFFSET(color), STR(XtRImmediate), nullptr},
    {STR(XtNcolorscale), STR("Colorscale"), STR(XtRPointer), sizeof(XtPointer), OFFSET(colorscale),
     STR(XtRImmediate), nullptr},
    {STR(XtNncols), STR("Range"), STR(XtRInt), sizeof(int), OFFSET(ncols), STR(XtRString), STR("0")},
    {STR(XtNfromlist), STR("Fromlist"), STR(XtRPointer), sizeof(XtPointer), OFFSET(fromlist), STR(XtRImmediate),
     nullptr},
    {STR(XtNtolist), STR("Fromlist"), STR(XtRPointer), sizeof(XtPointer), OFFSET(tolist), STR(XtRImmediate),
     nullptr},
    {STR(XtNshapelist), STR("Fromlist"), STR(XtRPointer), sizeof(XtPointer), OFFSET(shapelist), STR(XtRImmediate),
     nullptr},
    {STR(XtNnlist), STR("Npts"), STR(XtRInt), sizeof(int), OFFSET(nlist), STR(XtRString), STR("0")},
    {STR(XtNcellmode), STR("Cellmode"), STR("Cellmode"), sizeof(int), OFFSET(cellmode), STR(XtRString),
     STR("endcoord")},
};
#undef OFFSET

// The drawing GC and the exclusive-or GC are the gadget's own (their
// foreground and line attributes change for every part drawn); they are
// made on the draw's window once it exists.
bool HaveGCs(Widget w) {
  // Both contexts are made together, so testing gc answers for hlgc too. Before the draw is
  // realized there is no window to make them on, and callers must give up when this returns false.
  PixPart& p = C(w)->pix;
  Widget draw = Draw(w);
  if (p.gc) return true;
  if (!XtIsRealized(draw)) return false;
  Display* dpy = XtDisplay(draw);
  int screen = DefaultScreen(dpy);
  XGCValues v{};
  v.foreground = BlackPixel(dpy, screen);
  p.gc = XCreateGC(dpy, XtWindow(draw), GCForeground, &v);
  // Exclusive-or with the difference of black and white shows on every visual.
  v.function = GXxor;
  // With black 0 and white 0xffffff the mask is 0xffffff, which turns black into white; drawing
  // the same shape again turns it back.
  v.foreground = BlackPixel(dpy, screen) ^ WhitePixel(dpy, screen);
  p.hlgc = XCreateGC(dpy, XtWindow(draw), GCFunction | GCForeground, &v);
  return true;
}

// Truncation toward zero kept inside int; not a number gives 0.
int Trunc(double v) {
  // Not a number must be caught first: it fails both range tests below and would reach the cast,
  // which is undefined for values outside int.
  if (!(v == v)) return 0;
  if (v >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

bool ValidPoint(const CellPart& c, int i) { return i >= 0 && i < c.npts; }
// Reads the lists without testing the pointers, so HasLinks must have held and k must be below
// nlist.
bool ValidLink(const CellPart& c, int k) { return ValidPoint(c, c.fromlist[k]) && ValidPoint(c, c.tolist[k]); }
bool HasLinks(const CellPart& c) { return c.fromlist && c.tolist && c.shapelist && c.nlist >= 1; }
bool HasPoints(const CellPart& c) { return c.xpts && c.ypts && c.zpts && c.npts > 0; }

// Scales the value into ncols equal steps and clamps it to the table. With colmin 0, colmax 1 and
// ncols 10, a value of 0.37 gives 3.7 and so index 3, while 1 gives 10 and is held at 9. Without
// values the first colour serves for all points, and without a colour table black does.
Pixel ColorOf(Widget w, int i) {
  CellPart& c = C(w)->cell;
  if (!c.colorscale) return BlackPixel(XtDisplayOfObject(w), DefaultScreen(XtDisplayOfObject(w)));
  if (c.ncols <= 0 || !c.color) return c.colorscale[0];
  float s = static_cast<float>(c.ncols) / (c.colmax - c.colmin);
  float v = (static_cast<float>(c.color[i]) - c.colmin) * s;
  int index;
  if (v < 0)
    index = 0;
  else if (v >= static_cast<float>(c.ncols))
    index = c.ncols - 1;
  else if (!(v == v))
    index = 0;  // a value that is not a number
  else
    index = static_cast<int>(v);
  return c.colorscale[index];
}

// Bounds the stored width to between 0 and half the draw's width: in a draw 400 wide, 250 becomes
// 200. The bound is applied on reading, so it follows a resize without a new projection.
int WidthOf(Widget w, int i) {
  int limit = Draw(w)->core.width / 2;
  int d = C(w)->cell.diaproj[i];
  return d < 0 ? 0 : d > limit ? limit : d;
}

struct Pen {
  Display* dpy;
  Window win;
  GC gc;
  int width, height;  // of the draw window
};

void SetLine(const Pen& pen, int w, int x1, int y1, int x2, int y2) {
  XGCValues v{};
  v.line_width = w;
  v.line_style = LineSolid;
  v.join_style = JoinBevel;
  // Round caps reach half the width past each end, which would turn a line wider than it is long
  // into a blob. A width of 12 over a step of 3 by 4 exceeds 7, so the ends are cut flat.
  v.cap_style = w > std::abs(x2 - x1) + std::abs(y2 - y1) ? CapButt : CapRound;
  XChangeGC(pen.dpy, pen.gc, GCLineWidth | GCLineStyle | GCJoinStyle | GCCapStyle, &v);
}

bool Inside(const Pen& pen, int x, int y) { return x > 0 && x < pen.width && y > 0 && y < pen.height; }

void Line(const Pen& pen, int w, int x1, int y1, int x2, int y2) {
  // One end strictly inside the window is enough for the line to be drawn. A coordinate of 0
  // counts as outside.
  if (!Inside(pen, x1, y1) && !Inside(pen, x2, y2)) return;
  SetLine(pen, w, x1, y1, x2, y2);
  ZaDrawLine(pen.dpy, pen.win, pen.gc, x1, y1, x2, y2);
}

void Disc(const Pen& pen, int w, int x, int y) {
  // Points the projection could not place are marked ZaPIXEL_GAP and must not be used as
  // coordinates. The box is centred on the point: a width of 10 at 50,50 starts at 45,45.
  if (x == ZaPIXEL_GAP || y == ZaPIXEL_GAP || w <= 0) return;
  ZaFillArc(pen.dpy, pen.win, pen.gc, x - w / 2, y - w / 2, static_cast<unsigned>(w), static_cast<unsigned>(w), 0,
            23040);
}

// One end of a link in middle coordinates: P the end's point, Q the other's.
void DrawDendShape(const Pen& pen, int code, int w, int px, int py, int qx, int qy) {
  if (px == ZaPIXEL_GAP || qx == ZaPIXEL_GAP) return;
  // Each end draws only as far as the midpoint, so the two halves of a link can carry their own
  // colour and width.
  int mx = (px + qx) / 2, my = (py + qy) / 2;
  int dx = px - qx, dy = py - qy;
  int l = static_cast<int>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
  switch (code) {
    case 1:
      Line(pen, w, px, py, mx, my);
      break;
    case 2:
      // Starts as far beyond P as the midpoint lies before it: with P at x 10 and Q at 30 the line
      // runs from 0 to 20.
      Line(pen, w, px + (px - mx), py + (py - my), mx, my);
      break;
    case 4:
      Disc(pen, w, px, py);
      break;
    case 5:
    case 6: {
      // Coinciding ends would make the divisions by l below fail, so they are drawn as a plain
      // line.
      if (l == 0) {
        Line(pen, w, px, py, qx, qy);
        break;
      }
      // Stops one width w short of Q. With P at 0, Q at 100 and w 10, dx is -100 and l is 100, so
      // ex is 90. Code 5 starts at P itself, code 6 half the link's length beyond it, here at -50.
      int ex = qx + dx * w / l, ey = qy + dy * w / l;
      if (code == 5)
        Line(pen, w, px, py, ex, ey);
      else
        Line(pen, w, px + dx / 2, py + dy / 2, ex, ey);
      break;
    }
    default:
      break;
  }
}

// One link in end coordinates: the whole line, or the disc.
void DrawEndDendShape(const Pen& pen, int code, int w, int px, int py, int qx, int qy) {
  // The line codes differ only in where a half line starts and stops. Here the whole link belongs
  // to P, so they all draw the same line.
  switch (code) {
    case 1:
    case 2:
    case 5:
    case 6:
      if (px != ZaPIXEL_GAP && qx != ZaPIXEL_GAP) Line(pen, w, px, py, qx, qy);
      break;
    case 4:
      Disc(pen, w, px, py);
      break;
    default:
      break;
  }
}

// A fingerprint of where the picture lies: the points' positions and
// widths and the links between them, the colours left out. Two pictures of
// the same outline cover the same pixels, so an update that keeps it may
// paint over the old one in place.
unsigned long Outline(Widget w) {
  // Reads the projected arrays and the link lists unchecked, so callers go through CanDraw first.
  // The widths are taken as drawn, after the clamp in WidthOf, so a resize that changes a clamped
  // width counts as a new outline.
  CellPart& c = C(w)->cell;
  unsigned long long h = 1469598103934665603ull;
  auto mix = [&h](long long v) {
    h ^= static_cast<unsigned long long>(v);
    h *= 1099511628211ull;
  };
  mix(c.npts);
  mix(c.nlist);
  mix(c.soma);
  mix(c.cellmode);
  for (int i = 0; i < c.npts; i++) {
    mix(c.xproj[i]);
    mix(c.yproj[i]);
    mix(WidthOf(w, i));
  }
  for (int k = 0; k < c.nlist; k++) {
    mix(c.fromlist[k]);
    mix(c.tolist[k]);
    mix(c.shapelist[k]);
  }
  // The lowest bit is forced on so that the result is never 0, the value drawn_shape holds while
  // nothing has been drawn.
  return static_cast<unsigned long>(h | 1);
}

bool CanDraw(Widget w) {
  CellPart& c = C(w)->cell;
  PixPart& p = C(w)->pix;
  // HaveGCs stands last because it creates the contexts, which is worth doing only when there is
  // something to draw.
  return !(p.pixflags & ZaPIX_VISIBLE_NOT) && HasLinks(c) && HasPoints(c) && c.xproj && HaveGCs(w);
}

// The picture has a new outline since it was last drawn whole: painting it
// over the old one, or over part of the window only, would leave pieces of
// the old one showing. The whole draw is redrawn instead (the draw then
// exposes its gadgets with no region, so this asks once).
bool Reshaped(Widget w) {
  CellPart& c = C(w)->cell;
  return c.drawn_shape != 0 && Outline(w) != c.drawn_shape;
}

void CellExpose(Widget w, XEvent*, Region region) {
  CellPart& c = C(w)->cell;
  PixPart& p = C(w)->pix;
  if (!CanDraw(w)) return;
  Widget draw = Draw(w);
  // A missing region means the whole window, as when ZaUpdateCell calls directly.
  bool whole = !region || XRectInRegion(region, 0, 0, draw->core.width, draw->core.height) == RectangleIn;
  if (!whole && Reshaped(w)) {
    ZaDrawForceExpose(draw);
    return;
  }
  // Must follow the Reshaped test, which needs the outline of the earlier picture. A partial
  // expose gets here only if nothing was drawn before or the outline is unchanged.
  c.drawn_shape = Outline(w);
  Pen pen{XtDisplay(draw), XtWindow(draw), p.gc, draw->core.width, draw->core.height};
  Pixel current = 0;
  // Pixel 0 is a valid colour, so the starting value of current cannot stand for "none set". The
  // context also still holds the last colour of an earlier expose.
  bool have_colour = false;
  auto colour = [&](int i) {
    Pixel px = ColorOf(w, i);
    if (!have_colour || px != current) {
      XSetForeground(pen.dpy, pen.gc, px);
      current = px;
      have_colour = true;
    }
  };
  if (c.cellmode == ZaCELL_END_COORDS) {
    for (int k = 0; k < c.nlist; k++) {
      if (!ValidLink(c, k)) continue;
      int t = c.tolist[k], f = c.fromlist[k];
      colour(t);
      // The low four bits of a shape describe the tolist end and the next four the fromlist end,
      // as ZaCellMakeLinks packs them. In end coordinates the tolist point owns the whole link, so
      // only the low bits, its width and its colour are used.
      DrawEndDendShape(pen, c.shapelist[k] & 0xf, WidthOf(w, t), c.xproj[t], c.yproj[t], c.xproj[f], c.yproj[f]);
    }
    // The soma's disc is drawn after the links so that it covers the line ends meeting there.
    if (ValidPoint(c, c.soma)) {
      int s = c.soma;
      if (c.diaproj[s] >= 0 && WidthOf(w, s) > 0) {
        colour(s);
        Disc(pen, WidthOf(w, s), c.xproj[s], c.yproj[s]);
      }
    }
  } else if (c.cellmode == ZaCELL_MIDDLE_COORDS) {
    for (int k = 0; k < c.nlist; k++) {
      if (!ValidLink(c, k)) continue;
      int t = c.tolist[k], f = c.fromlist[k];
      colour(f);
      DrawDendShape(pen, (c.shapelist[k] >> 4) & 0xf, WidthOf(w, f), c.xproj[f], c.yproj[f], c.xproj[t], c.yproj[t]);
      colour(t);
      DrawDendShape(pen, c.shapelist[k] & 0xf, WidthOf(w, t), c.xproj[t], c.yproj[t], c.xproj[f], c.yproj[f]);
    }
  }
}

// Makes room in steps of 100, always for more than was asked: 99 gives 100 entries and 100 gives
// 200. It never shrinks. XtRealloc allocates afresh for a null pointer, so the first call works on
// the cleared fields.
void Grow(CellPart& c, int npts) {
  if (npts <= c.allocated) return;
  int n = (npts / 100 + 1) * 100;
  auto grow = [n](auto*& a) {
    using T = std::remove_reference_t<decltype(*a)>;
    a = reinterpret_cast<T*>(XtRealloc(reinterpret_cast<char*>(a), static_cast<Cardinal>(sizeof(T) * n)));
  };
  grow(c.xproj);
  grow(c.yproj);
  grow(c.zproj);
  grow(c.diaproj);
  grow(c.xwork);
  grow(c.ywork);
  grow(c.zwork);
  // Project sets widths only for tolist points and the soma, yet Outline and the middle drawing
  // read others too, so new entries must start at 0. The work arrays are filled before they are
  // read.
  for (int i = c.allocated; i < n; i++) c.xproj[i] = c.yproj[i] = c.zproj[i] = c.diaproj[i] = 0;
  c.allocated = n;
}

// The view vector of a 3-D draw; a flat draw is seen along z.
void ViewVector(Widget draw, double* v) {
  if (XtIsSubclass(draw, drawWidgetClass)) {
    DrawPart& d = reinterpret_cast<DrawWidget>(draw)->draw;
    v[0] = d.vx;
    v[1] = d.vy;
    v[2] = d.vz;
  } else {
    v[0] = 0;
    v[1] = 0;
    v[2] = 1;
  }
}

void Project(Widget w) {
  CellPart& c = C(w)->cell;
  PixPart& p = C(w)->pix;
  // A hidden or non-resizable cell keeps the projection it already has.
  if (c.npts == 0 || (p.pixflags & (ZaPIX_VISIBLE_NOT | ZaPIX_RESIZABLE_NOT))) return;
  if (!HasPoints(c)) return;
  Widget draw = Draw(w);
  Grow(c, c.npts);
  ZaPointsTransform many = ZaPointsTransformOf(p.pixflags, false);
  ZaPointTransform one = ZaPositionTransformOf(p.pixflags, false);
  int sx, sy, sz;
  one(draw, p.pixX, p.pixY, p.pixZ, &sx, &sy, &sz);
  p.proj_x = static_cast<Position>(sx);
  p.proj_y = static_cast<Position>(sy);
  p.proj_z = static_cast<float>(sz);
  // The caller's coordinates are read, never shifted in place.
  for (int i = 0; i < c.npts; i++) {
    c.xwork[i] = c.xpts[i] + p.pixX;
    c.ywork[i] = c.ypts[i] + p.pixY;
    c.zwork[i] = c.zpts[i] + p.pixZ;
  }
  many(draw, c.xwork, c.ywork, c.zwork, c.xproj, c.yproj, c.zproj, c.npts);

  bool links = HasLinks(c);
  // Fixed widths: the diameter range is mapped linearly onto 0 to -diarange pixels, whatever the
  // view. With diarange -20, diamin 0 and diamax 1, a diameter of 0.5 becomes 10 pixels.
  if (c.dia && c.diarange < 0) {
    c.maxdia = -c.diarange;
    int r = static_cast<int>(-c.diarange);
    auto width = [&](int i) {
      c.diaproj[i] = Trunc(r * (c.dia[i] - c.diamin) / (c.diamax - c.diamin));
    };
    for (int k = 0; links && k < c.nlist; k++)
      if (ValidLink(c, k)) width(c.tolist[k]);
    if (ValidPoint(c, c.soma)) width(c.soma);
  } else if (c.dia) {
    double v[3];
    ViewVector(draw, v);
    double maxdia = 0;
    // Measures a width by projecting two points: the compartment itself, and one shifted by its
    // scaled diameter along the vector made from the view and the link's direction. The pixel
    // distance between them is the width, so it follows the draw's scale. Projected points 3 and 4
    // pixels apart at equal depth give 5.
    auto width = [&](int t, double a0, double a1, double a2) {
      double d = c.diarange * c.dia[t];
      float ux, uy, uz;
      ZaUnitCross(&ux, &uy, &uz, v[0], v[1], v[2], a0, a1, a2);
      double x[2] = {c.xwork[t], c.xwork[t] + d * ux};
      double y[2] = {c.ywork[t], c.ywork[t] + d * uy};
      double z[2] = {c.zwork[t], c.zwork[t] + d * uz};
      int px[2], py[2], pz[2];
      many(draw, x, y, z, px, py, pz, 2);
      // If either point cannot be projected there is no distance to measure; width 0 keeps the gap
      // value out of the arithmetic and out of maxdia.
      if (px[0] == ZaPIXEL_GAP || px[1] == ZaPIXEL_GAP) {
        c.diaproj[t] = 0;
        return;
      }
      c.diaproj[t] = Trunc(ZaVLength(px[1] - px[0], py[1] - py[0], static_cast<double>(pz[1]) - pz[0]));
      if (c.diaproj[t] > maxdia) maxdia = c.diaproj[t];
    };
    for (int k = 0; links && k < c.nlist; k++) {
      if (!ValidLink(c, k)) continue;
      int t = c.tolist[k], f = c.fromlist[k];
      width(t, c.xpts[t] - c.xpts[f], c.ypts[t] - c.ypts[f], c.zpts[t] - c.zpts[f]);
    }
    // The soma needs no link, so a direction is made up by adding uneven steps to the view vector.
    // Seen along 0,0,1 it is 1,3,6, which is not parallel to the view and so has a usable cross
    // product.
    if (ValidPoint(c, c.soma)) width(c.soma, v[0] + 1, v[1] + 3, v[2] + 5);
    c.maxdia = maxdia;
  }
  // Limits only maxdia, which picking and highlighting scale by; drawn widths have their own limit
  // in WidthOf. A draw of 400 by 300 allows 175.
  double limit = (draw->core.width + draw->core.height) / 4;
  if (c.maxdia > limit) c.maxdia = limit;
  if (c.maxdia < 0) c.maxdia = 0;

  int minx = 5000, miny = 5000, maxx = 0, maxy = 0;
  for (int i = 0; i < c.npts; i++) {
    if (c.xproj[i] == ZaPIXEL_GAP) continue;
    if (c.xproj[i] < minx) minx = c.xproj[i];
    if (c.yproj[i] < miny) miny = c.yproj[i];
    if (c.xproj[i] > maxx) maxx = c.xproj[i];
    if (c.yproj[i] > maxy) maxy = c.yproj[i];
  }
  // The box leaves a margin of 10 pixels on each side: points from x 30 to 90 give box_x 20 and a
  // width of 80. QueryGeometry reports it.
  p.box_x = static_cast<Position>(minx - 10);
  p.box_y = static_cast<Position>(miny - 10);
  p.box_w = static_cast<Dimension>(maxx - minx + 20);
  p.box_h = static_cast<Dimension>(maxy - miny + 20);
}

void SelectDistance(Widget w, Position x, Position y, Dimension* dist) {
  CellPart& c = C(w)->cell;
  PixPart& p = C(w)->pix;
  if (p.pixflags & ZaPIX_CLICKABLE_NOT) {
    *dist = 10000;
    return;
  }
  if (!HasPoints(c)) {
    *dist = 10000;
    p.item_index = -1;
    return;
  }
  int candidate = -1;
  float best = 1e8f;
  if (ValidPoint(c, c.soma) && c.dia) {
    int s = c.soma;
    // Half the soma's scaled diameter. With diamin 0, diamax 1 and maxdia 20, a diameter of 0.5
    // gives a radius of 5. A pointer 3 by 3 pixels off has a squared distance of 18, below 25, so
    // it hits the disc and wins over all links.
    float r = static_cast<float>((c.dia[s] - c.diamin) * 0.5 * c.maxdia / (c.diamax - c.diamin));
    float dx = static_cast<float>(x - c.xproj[s]), dy = static_cast<float>(y - c.yproj[s]);
    float d2 = dx * dx + dy * dy;
    if (c.xproj[s] != ZaPIXEL_GAP && r * r > d2) {
      p.item_index = s;
      p.proj_z = static_cast<float>(c.zpts[s]);
      *dist = static_cast<Dimension>(d2 > 0 ? std::sqrt(d2) : 0);
      return;
    }
    // Outside its disc the soma still competes, by the distance to its centre; a link must be
    // strictly nearer to replace it.
    if (c.xproj[s] != ZaPIXEL_GAP) {
      candidate = s;
      best = d2;
    }
  }
  for (int k = 0; HasLinks(c) && k < c.nlist; k++) {
    if (!ValidLink(c, k)) continue;
    int t = c.tolist[k], f = c.fromlist[k];
    if (c.xproj[t] == ZaPIXEL_GAP || c.xproj[f] == ZaPIXEL_GAP) continue;
    float ex = static_cast<float>(c.xproj[f] - c.xproj[t]), ey = static_cast<float>(c.yproj[f] - c.yproj[t]);
    float e2 = ex * ex + ey * ey;
    // Coinciding ends would divide by zero below. This also passes over the self-links that
    // ZaCellMakeLinks writes for unconnected compartments.
    if (e2 == 0) continue;
    float px = static_cast<float>(x - c.xproj[t]), py = static_cast<float>(y - c.yproj[t]);
    float t_ = px * ex + py * ey;
    // The foot of the perpendicular must lie on the link. The tolist end is included and the
    // fromlist end is not.
    if (!(t_ >= 0 && t_ < e2)) continue;
    // The vector from the pointer to its foot on the link. With the tolist end at 0,0, the other
    // at 100,0 and the pointer at 30,4, t_ is 3000 and e2 10000, so the foot is 30,0 and d2 is 16,
    // a distance of 4.
    float qx = ex * t_ / e2 - px, qy = ey * t_ / e2 - py;
    float d2 = qx * qx + qy * qy;
    if (d2 < best) {
      best = d2;
      candidate = t;
    }
  }
  if (candidate < 0) {
    *dist = 10000;
    p.item_index = -1;
    return;
  }
  int d = best > 0 ? static_cast<int>(std::sqrt(best)) : 0;
  // Picks reach less than 20 pixels: 19 still counts, 20 reports the same distance as no hit.
  if (d >= 20) {
    *dist = 10000;
    p.item_index = -1;
    return;
  }
  p.item_index = candidate;
  p.proj_z = static_cast<float>(c.zpts[candidate]);
  *dist = static_cast<Dimension>(d);
}

// The compartment last highlighted, one for all cells.
int highlighted = -1;

// A toggle: the first call sets the flag, remembers the compartment and draws it, the second
// clears the flag and draws the same shape again, which erases it. That works only while position
// and width come out the same both times.
void Highlight(Widget w, XEvent*) {
  CellPart& c = C(w)->cell;
  PixPart& p = C(w)->pix;
  if (p.pixflags & ZaPIX_IS_SELECTED) {
    p.pixflags &= ~ZaPIX_IS_SELECTED;
  } else {
    p.pixflags |= ZaPIX_IS_SELECTED;
    highlighted = p.item_index;
  }
  int i = highlighted;
  if ((p.pixflags & ZaPIX_HLT1) || !ValidPoint(c, i) || !HasPoints(c)) return;
  // The marks go on the screen only, never into a printed page.
  if (ZaOutputMode != 0 || !HaveGCs(w)) return;
  Widget draw = Draw(w);
  Pen pen{XtDisplay(draw), XtWindow(draw), p.hlgc, draw->core.width, draw->core.height};
  double h = c.dia ? (c.dia[i] - c.diamin) * c.maxdia / (c.diamax - c.diamin) : 0;
  int half = draw->core.width / 2;
  // Five pixels are added so that the mark shows around the compartment: a scaled diameter of 10
  // gives 15. The negated test also sends a value that is not a number to the plain 5.
  int width = !(h >= 0) ? 5 : h > half ? half + 5 : Trunc(h) + 5;
  if (c.cellmode != ZaCELL_MIDDLE_COORDS) {
    if (i == c.soma) {
      DrawEndDendShape(pen, 4, width, c.xproj[i], c.yproj[i], c.xproj[i], c.yproj[i]);
      return;
    }
    // In end coordinates a compartment is the one link that ends at it, so the search stops at the
    // first match.
    for (int k = 0; HasLinks(c) && k < c.nlist; k++) {
      if (!ValidLink(c, k) || c.tolist[k] != i) continue;
      int f = c.fromlist[k];
      DrawEndDendShape(pen, c.shapelist[k] & 0xf, width, c.xproj[i], c.yproj[i], c.xproj[f], c.yproj[f]);
      return;
    }
    return;
  }
  // In middle coordinates a compartment owns a half of every link that touches it, so the whole
  // list is walked and the shape bits of its own end are used.
  for (int k = 0; HasLinks(c) && k < c.nlist; k++) {
    if (!ValidLink(c, k)) continue;
    int f = c.fromlist[k], t = c.tolist[k];
    if (f == i)
      DrawDendShape(pen, (c.shapelist[k] >> 4) & 0xf, width, c.xproj[i], c.yproj[i], c.xproj[t], c.yproj[t]);
    else if (t == i)
      DrawDendShape(pen, c.shapelist[k] & 0xf, width, c.xproj[i], c.yproj[i], c.xproj[f], c.yproj[f]);
  }
}

// The mark is toggled through the class record, so a subclass can replace highlight. The caller's
// info is filled before the callbacks run, since they receive the same structure.
void Select(Widget w, XEvent* event, XtPointer call_data) {
  CellPart& c = C(w)->cell;
  PixPart& p = C(w)->pix;
  if (!ValidPoint(c, p.item_index)) return;
  (*PixClass(w)->pix_class.highlight)(w, event);
  // Static because info->ret keeps its address after the return. The next pick, in whatever cell,
  // overwrites the value.
  static int picked;
  picked = p.item_index;
  auto* info = static_cast<ZaEventInfo*>(call_data);
  if (info) {
    info->ret = reinterpret_cast<char*>(&picked);
    info->has_item = 1;
    info->item = picked;
  }
  XtCallCallbackList(w, p.callback, call_data);
}

// The cellmode resource has a string default of a type of its own, so the converter must be
// registered before the first cell's resources are fetched. Xt runs this once, ahead of that.
void ClassInitialize() {
  XtSetTypeConverter(XtRString, "Cellmode", ZaCvtStringToCellmode, nullptr, 0, XtCacheNone, nullptr);
}

void Initialize(Widget, Widget new_widget, ArgList, Cardinal*) {
  CellPart& c = C(new_widget)->cell;
  PixPart& p = C(new_widget)->pix;
  // Pix's shared exclusive-or GC gives way to the gadget's own.
  XtReleaseGC(Draw(new_widget), p.hlgc);
  // Null contexts tell HaveGCs to make them later, since the draw may have no window yet.
  p.hlgc = nullptr;
  p.gc = nullptr;
  // Must come before Grow, which hands these pointers to XtRealloc and compares against allocated.
  c.xproj = c.yproj = c.zproj = c.diaproj = nullptr;
  c.xwork = c.ywork = c.zwork = nullptr;
  c.allocated = 0;
  c.maxdia = 0;
  c.drawn_shape = 0;
  if (c.npts < 0) c.npts = 0;
  Grow(c, c.npts < 100 ? 99 : c.npts);
}

// Xt runs a subclass's destroy before its superclass's, so pix's part still follows and needs a
// context it may release. The gadget's own came from XCreateGC and are freed with XFreeGC.
void Destroy(Widget w) {
  CellPart& c = C(w)->cell;
  PixPart& p = C(w)->pix;
  Display* dpy = XtDisplayOfObject(w);
  if (p.gc) XFreeGC(dpy, p.gc);
  if (p.hlgc) XFreeGC(dpy, p.hlgc);
  // Pix's destroy gives back a shared GC it took; there is none now.
  p.gc = nullptr;
  p.hlgc = XtGetGC(Draw(w), 0, nullptr);
  for (auto* a : {c.xproj, c.yproj, c.zproj, c.diaproj}) XtFree(reinterpret_cast<char*>(a));
  for (auto* a : {c.xwork, c.ywork, c.zwork}) XtFree(reinterpret_cast<char*>(a));
}

Boolean SetValues(Widget current, Widget, Widget new_widget, ArgList, Cardinal*) {
  CellPart &cur = C(current)->cell, &nw = C(new_widget)->cell;
  PixPart &pcur = C(current)->pix, &pnw = C(new_widget)->pix;
  bool range = false;
  if (nw.colmin != cur.colmin || nw.colmax != cur.colmax || nw.diarange != cur.diarange ||
      nw.diamin != cur.diamin || nw.diamax != cur.diamax) {
    // An empty range would divide by zero in ColorOf or in the width scaling, so the old pair is
    // put back together.
    if (nw.colmin == nw.colmax) {
      nw.colmin = cur.colmin;
      nw.colmax = cur.colmax;
    } else if (nw.diamin == nw.diamax) {
      nw.diamin = cur.diamin;
      nw.diamax = cur.diamax;
    } else {
      range = true;
    }
  }
  if (nw.npts != cur.npts) {
    if (nw.npts < 0)
      nw.npts = cur.npts;
    else
      Grow(nw, nw.npts);
  }
  // These changes move or rescale the picture, so it is projected before True makes Xt redisplay
  // it. Other resources alone return False.
  if (pnw.pixX != pcur.pixX || pnw.pixY != pcur.pixY || pnw.pixZ != pcur.pixZ || nw.npts != cur.npts ||
      nw.nlist != cur.nlist || range) {
    Project(new_widget);
    return True;
  }
  return False;
}

// Offers the box that Project computed last. A request that names no geometry, or exactly this
// box, is accepted; any other gets the box back as a compromise.
XtGeometryResult QueryGeometry(Widget w, XtWidgetGeometry* request, XtWidgetGeometry* reply) {
  PixPart& p = C(w)->pix;
  reply->request_mode = CWX | CWY | CWWidth | CWHeight;
  reply->x = p.box_x;
  reply->y = p.box_y;
  reply->width = p.box_w;
  reply->height = p.box_h;
  if (!(request->request_mode & (CWX | CWY | CWWidth | CWHeight))) return XtGeometryYes;
  if (request->x == p.box_x && request->y == p.box_y && request->width == p.box_w && request->height == p.box_h)
    return XtGeometryYes;
  return XtGeometryAlmost;
}

}  // namespace

CellClassRec cellClassRec = {
    ZaGadgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&pixClassRec),
        .class_name = "Cell",
        .widget_size = sizeof(CellRec),
        .class_initialize = ClassInitialize,
        .initialize = Initialize,
        .resources = resources,
        .num_resources = XtNumber(resources),
        .destroy = Destroy,
        .expose = CellExpose,
        .set_values = SetValues,
        .query_geometry = QueryGeometry,
    }),
    {
        .project = Project,
        .select_distance = SelectDistance,
        .select = Select,
        .highlight = Highlight,
    },
    {
        /* extension */ nullptr,
    },
};
WidgetClass cellObjectClass = reinterpret_cast<WidgetClass>(&cellClassRec);

// For callers that changed the arrays' contents, such as the colours, in place. Nothing is
// projected here: the positions and widths are those of the last Project. Null and widgets of
// other classes are ignored.
void ZaUpdateCell(Widget cell) {
  if (!cell || !XtIsSubclass(cell, cellObjectClass)) return;
  // New colours on the old outline are painted in place; a picture that
  // moved, narrowed or lost a link would leave the old one showing around
  // it, so the whole draw is redrawn instead.
  if (CanDraw(cell) && Reshaped(cell)) {
    ZaDrawForceExpose(Draw(cell));
    return;
  }
  CellExpose(cell, nullptr, nullptr);
}

// Only the first letter decides, so "endcoord" matches by its e. Anything else, a null string
// included, gives a warning and False.
Boolean ZaCvtStringToCellmode(Display* dpy, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  const char* s = from ? reinterpret_cast<const char*>(from->addr) : nullptr;
  int mode;
  if (s && s[0] == 'e') {
    mode = ZaCELL_END_COORDS;
  } else if (s && s[0] == 'm') {
    mode = ZaCELL_MIDDLE_COORDS;
  } else {
    XtDisplayStringConversionWarning(dpy, const_cast<char*>(s ? s : ""), const_cast<char*>("XtRCellmode"));
    return False;
  }
  static int result;
  return ZaStoreConvertedInt(to, mode, &result);
}

// ---------------------------------------------------------------------------
// Link lists of a cell.

int ZaCellFindSoma(const double* dia, int n) {
  if (n <= 0 || !dia) return -1;
  if (n == 1) return 0;
  double sum = dia[0] / 2, best = dia[0] / 2;
  int k = -1;
  for (int i = 0; i < n; i++) {
    if (dia[i] > best) {
      best = dia[i];
      k = i;
    }
    sum += dia[i];
  }
  if (best > 0 && (n * best - sum) / sum >= 1e-6) return k;
  return -1;
}

// Returns the number of links, or -1 when they exceed the capacity or n; the lists may then be
// partly filled. Sources outside 0 to n - 1 are ignored.
int ZaCellMakeLinks(int n, const std::vector<std::vector<int>>& sources, int soma, int cellmode, int* fromlist,
                    int* tolist, int* shapelist, int capacity) {
  if (n <= 0) return 0;
  int nlist = 0;
  for (int m = 0; m < n; m++) {
    bool linked = false;
    if (static_cast<size_t>(m) < sources.size()) {
      for (int s : sources[static_cast<size_t>(m)]) {
        if (s < 0 || s >= n) continue;
        linked = true;
        // A connection listed at both compartments is written once, from the lower index. For the
        // chain 0-1-2, with sources {1}, {0, 2} and {1}, the links are 0 to 1 and 1 to 2.
        if (s <= m) continue;
        // Room is checked before every write.
        if (nlist >= capacity) return -1;
        fromlist[nlist] = m;
        tolist[nlist] = s;
        if (++nlist > n) return -1;
      }
    }
    if (!linked) {
      if (nlist >= capacity) return -1;
      // An unconnected compartment gets a link to itself, so it still appears in the lists and can
      // be drawn as a disc.
      fromlist[nlist] = tolist[nlist] = m;
      if (++nlist > n) return -1;
    }
  }
  std::vector<int> degree(static_cast<size_t>(n), 0);
  for (int k = 0; k < nlist; k++) {
    if (fromlist[k] == tolist[k]) continue;
    degree[static_cast<size_t>(fromlist[k])]++;
    degree[static_cast<size_t>(tolist[k])]++;
  }
  if (cellmode != ZaCELL_MIDDLE_COORDS) {
    for (int k = 0; k < nlist; k++) {
      if (k == soma || fromlist[k] == tolist[k]) continue;
      // In end coordinates the tolist point owns the line, so a compartment with a single
      // connection is moved to that side. The degrees are kept per compartment and stay valid
      // after the swap.
      if (degree[static_cast<size_t>(fromlist[k])] == 1) std::swap(fromlist[k], tolist[k]);
    }
  }
  auto end_code = [&](int i) {
    int code = degree[static_cast<size_t>(i)] > 1 ? ZaCELL_BRANCHED : ZaCELL_LEAF;
    if (i == soma) code += ZaCELL_SOMA;
    return code;
  };
  // Runs after the swaps, because each code must describe the end where its compartment finally
  // stands. Each code has to fit in four bits, since the drawing masks them with 0xf.
  for (int k = 0; k < nlist; k++) {
    if (fromlist[k] == tolist[k])
      shapelist[k] = ZaCELL_SOMA;
    else
      shapelist[k] = end_code(tolist[k]) | (end_code(fromlist[k]) << 4);
  }
  return nlist;
}
