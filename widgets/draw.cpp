// Draw: the 3-D view. A 4 x 4 matrix (rows for screen x, screen y and
// depth) is rebuilt from the ranges, the view mode and the view vector
// whenever one of them changes; perspective scales about the window centre.
#include "widgets/drawP.h"

#include <X11/StringDefs.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "widgets/keywords.h"
#include "widgets/widget_class.h"

// The test for a positive sum also catches a sum that is not a number, giving 0 for it. The
// squares are summed in float, so very small components can vanish and the length becomes 0. (3,
// 4, 0) gives 5.
double ZaLength(const float* v) {
  float sum = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  return sum > 0 ? std::sqrt(static_cast<double>(sum)) : 0;
}

double ZaVLength(double x, double y, double z) {
  float v[3] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  return ZaLength(v);
}

// A vector of length 0 is left unchanged, so callers that need a direction must supply one
// themselves, as SetValues does for hvec.
void ZaVNormalize(float* x, float* y, float* z) {
  double length = ZaVLength(*x, *y, *z);
  if (length <= 0) return;
  *x = static_cast<float>(*x / length);
  *y = static_cast<float>(*y / length);
  *z = static_cast<float>(*z / length);
}

// Stores the unit vector of a x b and returns the length before scaling. Parallel or zero vectors
// have no such direction: the result is then (0, 0, 1) and the return value 0. For example (0, 0,
// 1) x (0, 1, 0) stores (-1, 0, 0) and returns 1. The inputs come by value, so the outputs may be
// the variables they were read from.
double ZaUnitCross(float* x, float* y, float* z, double a0, double a1, double a2, double b0, double b1, double b2) {
  float fa0 = static_cast<float>(a0), fa1 = static_cast<float>(a1), fa2 = static_cast<float>(a2);
  float fb0 = static_cast<float>(b0), fb1 = static_cast<float>(b1), fb2 = static_cast<float>(b2);
  float c[3] = {fa1 * fb2 - fa2 * fb1, fa2 * fb0 - fa0 * fb2, fa0 * fb1 - fa1 * fb0};
  double length = ZaLength(c);
  if (length <= 0) {
    *x = 0;
    *y = 0;
    *z = 1;
    return length;
  }
  *x = static_cast<float>(c[0] / length);
  *y = static_cast<float>(c[1] / length);
  *z = static_cast<float>(c[2] / length);
  return length;
}

namespace {

DrawWidget DW(Widget w) { return reinterpret_cast<DrawWidget>(w); }

#define OFFSET(field) offsetof(DrawRec, draw.field)
#define STR(s) const_cast<String>(s)
// The null default of matrix tells Initialize to allocate one. The transform default goes through
// the converter that ClassInitialize registers.
XtResource resources[] = {
    {STR(XtNzmin), STR(XtCPosition), STR(XtRFloat), sizeof(float), OFFSET(zmin), STR(XtRString), STR("0")},
    {STR(XtNzmax), STR(XtCPosition), STR(XtRFloat), sizeof(float), OFFSET(zmax), STR(XtRString), STR("1")},
    {STR(XtNperspective), STR("Perspective"), STR(XtRInt), sizeof(int), OFFSET(perspective), STR(XtRString),
     STR("0")},
    {STR(XtNtransform), STR("Transform"), STR(ZaRTransform), sizeof(char), OFFSET(transform), STR(XtRString),
     STR("z")},
    {STR(XtNrv), STR(XtCPosition), STR(XtRFloat), sizeof(float), OFFSET(rv), STR(XtRString), STR("1")},
    {STR(XtNrz), STR(XtCPosition), STR(XtRFloat), sizeof(float), OFFSET(rz), STR(XtRString), STR("0")},
    {STR(XtNvx), STR(XtCPosition), STR(XtRFloat), sizeof(float), OFFSET(vx), STR(XtRString), STR("1")},
    {STR(XtNvy), STR(XtCPosition), STR(XtRFloat), sizeof(float), OFFSET(vy), STR(XtRString), STR("1")},
    {STR(XtNvz), STR(XtCPosition), STR(XtRFloat), sizeof(float), OFFSET(vz), STR(XtRString), STR("1")},
    {STR(XtNmatrix), STR("Matrix"), STR(XtRPointer), sizeof(XtPointer), OFFSET(matrix), STR(XtRImmediate),
     nullptr},
};
#undef OFFSET

// strchr also finds the terminating zero of its string, so without the first test a zero character
// would pass as a mode.
bool IsMode(char c) { return c && std::strchr("xyzXYZop", c) != nullptr; }

// An empty range cannot be scaled onto the window: nothing is shown.
bool EmptyRange(Widget w) {
  // Such a range makes LoadTransfMatrix divide by zero, so the forward transforms test for it
  // themselves instead of relying on the matrix values.
  CoreDrawPart& c = DW(w)->coredraw;
  DrawPart& d = DW(w)->draw;
  return c.xmax == c.xmin || c.ymax == c.ymin || d.zmax == d.zmin;
}

// Rows 0 and 1 of the matrix give the pixel position and row 2 the depth; perspective then moves
// only the pixel position. The depth is stored before the empty-range test, so pz is set on every
// path.
void TransformPoint(Widget w, double x, double y, double z, int* px, int* py, int* pz) {
  DrawPart& d = DW(w)->draw;
  float (*m)[4] = d.matrix;
  float X = static_cast<float>(x), Y = static_cast<float>(y), Z = static_cast<float>(z);
  float s = m[0][0] * X + m[0][1] * Y + m[0][2] * Z + m[0][3];
  float t = m[1][0] * X + m[1][1] * Y + m[1][2] * Z + m[1][3];
  float depth = m[2][0] * X + m[2][1] * Y + m[2][2] * Z + m[2][3];
  *pz = ZaDepthFromFloat(depth);
  if (EmptyRange(w)) {
    *px = *py = ZaPIXEL_GAP;
    return;
  }
  if (d.perspective) {
    float hw = w->core.width / 2.0f, hh = w->core.height / 2.0f;
    // The scale about the window centre is rv / dist. With rv 1, rz 0 and depth 0.5, dist is 0.5
    // and the factor 2: in a window 200 wide, s = 150 becomes (150 - 100) * 2 + 100 = 200. At
    // depth 0 the factor is 1 and the point stays put.
    float dist = std::fabs(d.rv + d.rz - depth);
    // The limit of one percent of rv keeps the factor below 100 and avoids a division by zero.
    if (dist > d.rv * 0.01f) {
      float f = d.rv / dist;
      s = (s - hw) * f + hw;
      t = (t - hh) * f + hh;
    } else {  // the point lies at the eye
      s = t = 0;
    }
  }
  *px = ZaPixelFromFloat(s);
  *py = ZaPixelFromFloat(t);
  // A gap in one coordinate is spread to both, so a caller may test either one.
  if (*px == ZaPIXEL_GAP || *py == ZaPIXEL_GAP) *px = *py = ZaPIXEL_GAP;
}

// The array form of TransformPoint, with the range test and window centre worked out once for all
// points. It computes in double where TransformPoint narrows its inputs to float, so the two can
// differ slightly for the same point. Changes to the mapping belong in both.
void TransformPoints(Widget w, double* x, double* y, double* z, int* px, int* py, int* pz, int count) {
  DrawPart& d = DW(w)->draw;
  float (*m)[4] = d.matrix;
  bool empty = EmptyRange(w);
  double hw = w->core.width / 2.0, hh = w->core.height / 2.0;
  for (int i = 0; i < count; i++) {
    double s = m[0][0] * x[i] + m[0][1] * y[i] + m[0][2] * z[i] + m[0][3];
    double t = m[1][0] * x[i] + m[1][1] * y[i] + m[1][2] * z[i] + m[1][3];
    double depth = m[2][0] * x[i] + m[2][1] * y[i] + m[2][2] * z[i] + m[2][3];
    pz[i] = ZaDepthFromFloat(depth);
    if (empty) {
      px[i] = py[i] = ZaPIXEL_GAP;
      // The depth above is still stored for a point that is not drawn.
      continue;
    }
    if (d.perspective) {
      float fs = static_cast<float>(s), ft = static_cast<float>(t), fd = static_cast<float>(depth);
      float dist = std::fabs(d.rv + d.rz - fd);
      s = fs;
      t = ft;
      if (dist > d.rv / 100) {
        float f = d.rv / dist;
        s = (fs - hw) * f + hw;
        t = (ft - hh) * f + hh;
      }
    }
    px[i] = ZaPixelFromFloat(s);
    py[i] = ZaPixelFromFloat(t);
    if (px[i] == ZaPIXEL_GAP || py[i] == ZaPIXEL_GAP) px[i] = py[i] = ZaPIXEL_GAP;
  }
}

// A pixel fixes only two coordinates, so the third is read from *z on entry and held fixed.
// Perspective is undone first with the inverse factor dist / rv, then the two pixel equations are
// solved for the remaining coordinates.
void BackTransform(Widget w, int px, int py, float* x, float* y, float* z) {
  DrawPart& d = DW(w)->draw;
  float (*m)[4] = d.matrix;
  // Read before anything is stored, because *z is also an output. It serves both as the depth for
  // the perspective step and as the fixed world coordinate.
  float c = *z;
  float qx = static_cast<float>(px), qy = static_cast<float>(py);
  if (d.perspective) {
    float hw = w->core.width / 2.0f, hh = w->core.height / 2.0f;
    float dist = std::fabs(d.rz + d.rv - c);
    if (dist > d.rv * 0.01f) {
      float f = dist / d.rv;
      qx = (qx - hw) * f + hw;
      qy = (qy - hh) * f + hh;
    } else {
      qx = qy = 0;
    }
  }
  float a0 = m[0][0], a1 = m[0][1], a2 = m[0][2], a3 = m[0][3];
  float b0 = m[1][0], b1 = m[1][1], b2 = m[1][2], b3 = m[1][3];
  // The determinant of the x and y columns. It is 0 in the x and y modes, where one of those
  // columns is empty, and in a horizontal o or p view, where the plane of constant z is seen
  // edge-on.
  float det = a0 * b1 - b0 * a1;
  if (det != 0) {
    // Cramer's rule, after the offsets and the share of the fixed coordinate are taken off. In
    // mode z with a 200 x 100 window and ranges 0..1, pixel (50, 25) gives u = 50, v = -75 and det
    // = -20000, hence x = 0.25 and y = 0.75.
    float u = qx - a3 - a2 * c, v = qy - b3 - b2 * c;
    *x = (b1 * u - a1 * v) / det;
    *y = (a0 * v - b0 * u) / det;
    *z = c;
    return;
  }
  switch (d.transform) {
    // Here the value passed in *z is the fixed world x, and the pixel gives y and z; the y modes
    // below do the same with a fixed y.
    case 'x':
    case 'X':
      *x = c;
      *y = (qx - a3) / a1;
      *z = (qy - b3) / b2;
      break;
    case 'y':
    case 'Y':
      *x = (qx - a3) / a0;
      *y = c;
      *z = (qy - b3) / b2;
      break;
    // An edge-on view has no single answer: x and y become 0 and *z keeps the value passed in.
    default:
      *x = *y = 0;
      break;
  }
}

// Runs before the first Draw is created, as the string default of the transform resource needs the
// converter by then.
void ClassInitialize() {
  XtSetTypeConverter(XtRString, ZaRTransform, ZaCvtStringToTransform, nullptr, 0, XtCacheNone, nullptr);
  XtSetTypeConverter(ZaRTransform, XtRString, ZaCvtTransformToString, nullptr, 0, XtCacheNone, nullptr);
}

// The matrix scales the world onto the widget's current size, so it is
// rebuilt on every size change: the frame and the form give the widget its
// size before its window exists, and a matrix left at the creation size
// would squeeze the world into that corner. The children are projected
// again only while the window exists, as in every draw.
void Resize(Widget w) {
  // The matrix comes first because the children are projected through it.
  LoadTransfMatrix(w);
  ZaDrawProjectChildren(w);
}

void Initialize(Widget, Widget new_widget, ArgList, Cardinal*) {
  // A zero size would flatten the matrix to nothing, and Xt refuses to realize a widget without
  // width or height.
  if (new_widget->core.width == 0) new_widget->core.width = 20;
  if (new_widget->core.height == 0) new_widget->core.height = 20;
  DrawPart& d = DW(new_widget)->draw;
  // own_matrix records who frees the matrix: set for the one allocated here, clear for one passed
  // in as a resource, which Destroy and SetValues then leave to the caller.
  d.own_matrix = False;
  if (!d.matrix) {
    d.matrix = reinterpret_cast<float (*)[4]>(XtCalloc(16, sizeof(float)));
    d.own_matrix = True;
  }
  // hvec is the horizontal part of the view vector at unit length. It is kept apart so that the o
  // and p views still have a sideways axis when the view points straight up or down.
  d.hvec[0] = d.vx;
  d.hvec[1] = d.vy;
  d.hvec[2] = 0;
  ZaVNormalize(&d.hvec[0], &d.hvec[1], &d.hvec[2]);
  // rv divides in both directions of the perspective step and sets its limit near the eye, so it
  // has to stay positive.
  if (d.rv <= 0) d.rv = 1;
  // Loads the matrix for the creation size, so that gadgets inserted before
  // the first resize are projected through it rather than onto (0, 0).
  (*XtClass(new_widget)->core_class.resize)(new_widget);
}

void Destroy(Widget w) {
  DrawPart& d = DW(w)->draw;
  if (d.own_matrix) XtFree(reinterpret_cast<char*>(d.matrix));
  d.matrix = nullptr;
}

Boolean SetValues(Widget current, Widget request, Widget new_widget, ArgList, Cardinal*) {
  CoreDrawPart &cc = DW(current)->coredraw, &rc = DW(request)->coredraw, &nc = DW(new_widget)->coredraw;
  DrawPart &cur = DW(current)->draw, &req = DW(request)->draw, &nw = DW(new_widget)->draw;
  bool changed = false;
  struct Range {
    float *cmin, *cmax, *rmin, *rmax, *nmin, *nmax;
  } ranges[3] = {{&cc.xmin, &cc.xmax, &rc.xmin, &rc.xmax, &nc.xmin, &nc.xmax},
                 {&cc.ymin, &cc.ymax, &rc.ymin, &rc.ymax, &nc.ymin, &nc.ymax},
                 {&cur.zmin, &cur.zmax, &req.zmin, &req.zmax, &nw.zmin, &nw.zmax}};
  for (Range& r : ranges) {
    if (*r.rmin == *r.cmin && *r.rmax == *r.cmax) continue;
    // A reversed range is refused and the old pair put back. Equal ends are accepted; the
    // transforms then turn each point into a gap.
    if (*r.rmin > *r.rmax) {
      *r.nmin = *r.cmin;
      *r.nmax = *r.cmax;
      return False;
    }
    changed = true;
  }
  if (req.vx != cur.vx || req.vy != cur.vy || req.vz != cur.vz) {
    // A vertical view has no horizontal part to normalize, so hvec takes the y axis instead of a
    // zero vector.
    if (ZaVLength(nw.vx, nw.vy, 0) > 0) {
      nw.hvec[0] = nw.vx;
      nw.hvec[1] = nw.vy;
      nw.hvec[2] = 0;
      ZaVNormalize(&nw.hvec[0], &nw.hvec[1], &nw.hvec[2]);
    } else {
      nw.hvec[0] = 0;
      nw.hvec[1] = 1;
      nw.hvec[2] = 0;
    }
    changed = true;
  }
  if (req.rv != cur.rv || req.rz != cur.rz) {
    changed = true;
    if (req.rv <= 0) nw.rv = 1;
  }
  // The pointers are compared. A matrix handed in replaces the current one, which is freed only if
  // this widget allocated it.
  if (req.matrix != cur.matrix) {
    if (req.matrix) {  // the caller's matrix, used as it is
      if (cur.own_matrix) XtFree(reinterpret_cast<char*>(cur.matrix));
      nw.own_matrix = False;
      return True;
    }
    // A null request keeps the matrix in use, since the transforms read through the pointer
    // without testing it.
    nw.matrix = cur.matrix;
    return False;
  }
  if (req.transform != cur.transform || changed) {
    // The children need the new matrix before they are projected; True then has Xt redraw the
    // widget itself.
    LoadTransfMatrix(new_widget);
    ZaDrawProjectChildren(new_widget);
    return True;
  }
  return False;
}

// The count must match exactly, and it is tested before any parameter is read. Text that strtod
// cannot read counts as 0.
bool Factor(String* params, Cardinal* n, Cardinal want, float* a, float* b = nullptr) {
  if (*n != want) return false;
  *a = static_cast<float>(std::strtod(params[0], nullptr));
  if (b) *b = static_cast<float>(std::strtod(params[1], nullptr));
  return true;
}

// After a change: with a valid mode, report, re-project and redraw.
void Changed(Widget w, const char* fields) {
  // The callers have already changed their fields by now. The matrix has to be rebuilt before
  // ZaDrawRefresh, which projects the children through it.
  if (!LoadTransfMatrix(w)) return;
  ZaDrawReportFields(w, fields);
  ZaDrawRefresh(w);
}

// Scales about the middle of the range: 0..1 by 1.05 becomes -0.025..1.025. A factor above 1
// widens the range and so makes the picture smaller.
void ScaleRange(float* lo, float* hi, float f) {
  float c = (*lo + *hi) / 2, r = (*hi - *lo) / 2;
  *lo = c - r * f;
  *hi = c + r * f;
}
// The step is a fraction of half the range: 0..1 shifted by 0.1 becomes 0.05..1.05, so a pan moves
// the picture equally far at any zoom.
void ShiftRange(float* lo, float* hi, float by) {
  float c = (*lo + *hi) / 2, r = (*hi - *lo) / 2;
  *lo = (c - r) + by * r;
  *hi = (c + r) + by * r;
}

void Zoom(Widget w, XEvent*, String* params, Cardinal* n) {
  float f;
  if (!Factor(params, n, 1, &f)) return;
  CoreDrawPart& c = DW(w)->coredraw;
  DrawPart& d = DW(w)->draw;
  ScaleRange(&c.xmin, &c.xmax, f);
  ScaleRange(&c.ymin, &c.ymax, f);
  ScaleRange(&d.zmin, &d.zmax, f);
  Changed(w, "ymin ymax xmin xmax zmin zmax");
}

// Changes the eye distance and leaves the ranges alone. A smaller rv strengthens the perspective:
// with rz 0, a point at depth 0.5 is scaled by 2 for rv 1, but by about 1.33 for rv 2. A factor of
// 0 or less is refused to keep rv positive.
void PZoom(Widget w, XEvent*, String* params, Cardinal* n) {
  float f;
  if (!Factor(params, n, 1, &f) || f <= 0) return;
  DW(w)->draw.rv *= f;
  Changed(w, "rv");
}

void Pan(Widget w, XEvent*, String* params, Cardinal* n) {
  float dh, dv;
  if (!Factor(params, n, 2, &dh, &dv)) return;
  CoreDrawPart& c = DW(w)->coredraw;
  DrawPart& d = DW(w)->draw;
  switch (d.transform) {
    case 'x':
      ShiftRange(&c.ymin, &c.ymax, dh);
      ShiftRange(&d.zmin, &d.zmax, dv);
      Changed(w, "ymin ymax zmin zmax");
      break;
    case 'y':
      ShiftRange(&c.xmin, &c.xmax, dh);
      ShiftRange(&d.zmin, &d.zmax, dv);
      Changed(w, "xmin xmax zmin zmax");
      break;
    default:
      ShiftRange(&c.xmin, &c.xmax, dh);
      ShiftRange(&c.ymin, &c.ymax, dv);
      Changed(w, "ymin ymax xmin xmax");
      break;
  }
}

// The first parameter tilts the view vector up or down, the second turns it about the z axis. Each
// step adds a fraction of a perpendicular unit vector and normalizes again, so 0.1 on a unit
// vector turns it by about 5.7 degrees.
void Rotate(Widget w, XEvent*, String* params, Cardinal* n) {
  float a, b;
  if (!Factor(params, n, 2, &a, &b)) return;
  DrawPart& d = DW(w)->draw;
  float e1[3], e2[3];
  ZaUnitCross(&e1[0], &e1[1], &e1[2], 0, 0, 1, d.hvec[0], d.hvec[1], d.hvec[2]);
  // e1 lies level, across the view; e2 is perpendicular to both e1 and the view vector. For hvec
  // (0, 1, 0) and view (0, 0.8, 0.6), e1 is (-1, 0, 0) and e2 is (0, -0.6, 0.8), so a positive
  // first parameter raises vz.
  ZaUnitCross(&e2[0], &e2[1], &e2[2], d.vx, d.vy, d.vz, e1[0], e1[1], e1[2]);
  d.hvec[0] += b * e1[0];
  d.hvec[1] += b * e1[1];
  d.hvec[2] = 0;
  ZaVNormalize(&d.hvec[0], &d.hvec[1], &d.hvec[2]);
  d.vx += a * e2[0];
  d.vy += a * e2[1];
  d.vz += a * e2[2];
  ZaVNormalize(&d.vx, &d.vy, &d.vz);
  // vz is kept and the horizontal part laid along the turned hvec, with the length that makes the
  // whole a unit vector: vz = 0.6 leaves 0.64, so s = 0.8. Rounding can push vz past 1, hence the
  // test before the root.
  float rest = 1 - d.vz * d.vz;
  float s = rest > 0 ? std::sqrt(rest) : 0;
  // A tilt past the vertical leaves the view pointing away from hvec; the negative sign keeps that
  // side instead of flipping the view back.
  if (d.vx * d.hvec[0] + d.vy * d.hvec[1] < 0) s = -s;
  d.vx = d.hvec[0] * s;
  d.vy = d.hvec[1] * s;
  Changed(w, "vx vy vz");
}

// Only the ranges go back to 0..1; the mode, the view vector and rv stay as they are.
void Restore(Widget w, XEvent*, String*, Cardinal*) {
  CoreDrawPart& c = DW(w)->coredraw;
  DrawPart& d = DW(w)->draw;
  c.xmin = c.ymin = d.zmin = 0;
  c.xmax = c.ymax = d.zmax = 1;
  Changed(w, "ymin ymax xmin xmax zmin zmax");
}

void SetTransf(Widget w, XEvent*, String* params, Cardinal* n) {
  if (*n != 1) return;
  DW(w)->draw.transform = params[0][0];
  Changed(w, "transform");
}

void Print(Widget w, XEvent*, String*, Cardinal*) { ZaDrawPrint(w); }
// Called through the class record, so a subclass that names its own select_pix or unselect_pix
// gets the press or release.
void Select(Widget w, XEvent* event, String*, Cardinal*) { (*DrawClass(w)->coredraw_class.select_pix)(w, event); }
void Unselect(Widget w, XEvent* event, String*, Cardinal*) { (*DrawClass(w)->coredraw_class.unselect_pix)(w, event); }
void Enter(Widget w, XEvent* event, String*, Cardinal*) { ZaDrawEnterCommon(w, event, true); }
void Leave(Widget w, XEvent* event, String*, Cardinal*) { ZaDrawLeaveCommon(w, event); }

XtActionsRec actions[] = {
    {STR("pan"), Pan},           {STR("zoom"), Zoom},         {STR("pzoom"), PZoom},
    {STR("rotate"), Rotate},     {STR("restore"), Restore},   {STR("print"), Print},
    {STR("select"), Select},     {STR("unselect"), Unselect}, {STR("set_transf"), SetTransf},
    {STR("enter"), Enter},       {STR("leave"), Leave},
};

// Shifted and control bindings come before the plain ones they would
// otherwise be taken for.
const char translations[] =
    "Shift<Key>Left: rotate(0,-0.1)\n"
    "Shift<Key>Right: rotate(0,0.1)\n"
    "Shift<Key>Down: rotate(-0.1,0)\n"
    "Shift<Key>Up: rotate(0.1,0)\n"
    "<Key>a: rotate(-0.1,0)\n"
    "<Key>q: rotate(0.1,0)\n"
    "<Key>Left: pan(0.1,0)\n"
    "<Key>Right: pan(-0.10,0)\n"
    "<Key>Down: pan(0,0.10)\n"
    "<Key>Up: pan(0,-0.10)\n"
    "<Key>less: zoom(1.05)\n"
    "<Key>greater: zoom(0.95)\n"
    "Shift<Key>R: pzoom(1.1)\n"
    "Shift<Key>X: set_transf(\"X\")\n"
    "Shift<Key>Y: set_transf(\"Y\")\n"
    "Shift<Key>Z: set_transf(\"Z\")\n"
    "Ctrl<Key>P: print()\n"
    "<Key>r: pzoom(0.9)\n"
    "<Key>bracketleft: pzoom(0.8)\n"
    "<Key>bracketright: pzoom(1.2)\n"
    "<Key>u: restore()\n"
    "<Key>x: set_transf(\"x\")\n"
    "<Key>y: set_transf(\"y\")\n"
    "<Key>z: set_transf(\"z\")\n"
    "<Key>o: set_transf(\"o\")\n"
    "<Key>p: set_transf(\"p\")\n"
    "<BtnDown>: select()\n"
    "<BtnUp>: unselect()\n"
    "<Enter>: enter()";

}  // namespace

// Fills the matrix from the ranges, mode, window size and view vector, and must run again after a
// change to any of these. It writes into d.matrix whoever owns it. An unknown mode or a null
// matrix returns 0 and changes nothing.
int LoadTransfMatrix(Widget w) {
  DrawWidget dw = DW(w);
  CoreDrawPart& c = dw->coredraw;
  DrawPart& d = dw->draw;
  char mode = d.transform;
  if (!IsMode(mode) || !d.matrix) return 0;
  float (*m)[4] = d.matrix;
  float W = w->core.width, H = w->core.height;
  float sx = W / (c.xmax - c.xmin), sy = H / (c.ymax - c.ymin), sz = 1 / (d.zmax - d.zmin);
  // Chosen so that xmin lands on pixel 0.
  float ox = -W * c.xmin / (c.xmax - c.xmin);
  // Pixels count downwards, so ymin lands on H and ymax on 0. With H = 100 and y from -1 to 1, sy
  // is 50 and oy is 100 * (-0.5 + 1) = 50: y = -1 gives 100 and y = 1 gives 0.
  float oy = static_cast<float>(H * (static_cast<double>(c.ymin / (c.ymax - c.ymin)) + 1.0));
  float oz = -d.zmin;
  auto row = [&](int r, float a, float b, float cc, float dd) {
    m[r][0] = a;
    m[r][1] = b;
    m[r][2] = cc;
    m[r][3] = dd;
  };
  switch (mode) {
    // Upper and lower case build the same matrix and differ only in the perspective flag set at
    // the end.
    case 'z':
    case 'Z':
      std::memset(m, 0, 16 * sizeof(float));
      row(0, sx, 0, 0, ox);
      row(1, 0, -sy, 0, oy);
      row(2, 0, 0, sz, oz);
      break;
    // Looks along x: y runs across the window, z upwards, and x supplies the depth.
    case 'x':
    case 'X':
      std::memset(m, 0, 16 * sizeof(float));
      row(0, 0, sx, 0, ox);
      row(1, 0, 0, -sy, oy);
      row(2, sz, 0, 0, oz);
      break;
    case 'y':
    case 'Y':
      std::memset(m, 0, 16 * sizeof(float));
      row(0, sx, 0, 0, ox);
      row(1, 0, 0, -sy, oy);
      row(2, 0, sz, 0, oz);
      break;
    default: {  // o, p: seen from the view vector
      float r0[3], r1[3], r2[3];
      // The row for screen x is level, at right angles to hvec. It does not use the view vector,
      // so it stays defined when that is vertical.
      ZaUnitCross(&r0[0], &r0[1], &r0[2], 0, 0, 1, d.hvec[0], d.hvec[1], d.hvec[2]);
      for (float& e : r0) e *= sx;
      // ZaUnitCross returns unit vectors, so the sx already in r0 does not leak into this row. The
      // minus sign turns the upward direction into falling pixel rows.
      ZaUnitCross(&r1[0], &r1[1], &r1[2], d.vx, d.vy, d.vz, r0[0], r0[1], r0[2]);
      for (float& e : r1) e *= -sy;
      // With sx and sy positive this is the view direction reversed: view (0, 0.8, 0.6) with hvec
      // (0, 1, 0) gives (0, -0.8, -0.6).
      ZaUnitCross(&r2[0], &r2[1], &r2[2], r0[0], r0[1], r0[2], r1[0], r1[1], r1[2]);
      row(0, r0[0], r0[1], r0[2], ox);
      row(1, r1[0], r1[1], r1[2], oy);
      row(2, static_cast<float>(static_cast<double>(r2[0]) * sz), static_cast<float>(static_cast<double>(r2[1]) * sz),
          static_cast<float>(static_cast<double>(r2[2]) * sz), oz);
      break;
    }
  }
  // The flag follows from the mode at each load, so it cannot be switched separately for long.
  d.perspective = mode == 'X' || mode == 'Y' || mode == 'Z' || mode == 'p';
  return 1;
}

Boolean ZaCvtStringToTransform(Display* dpy, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  // Static because an Xt converter may hand back the address of its own storage, which must
  // outlive the call.
  static char result;
  return ZaConvertStringToLetter(dpy, from, to, IsMode, "XtRTransform", &result);
}

Boolean ZaCvtTransformToString(Display* dpy, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  // Room for the letter and its terminating zero.
  static char text[2];
  return ZaConvertLetterToString(dpy, from, to, IsMode, text);
}

// The matrix depends on the window size, so Draw needs its own resize, while expose is CoreDraw's.
// select_pix and unselect_pix are not named and so keep their inheriting defaults.
DrawClassRec drawClassRec = {
    ZaWidgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&coredrawClassRec),
        .class_name = "Draw",
        .widget_size = sizeof(DrawRec),
        .class_initialize = ClassInitialize,
        .initialize = Initialize,
        .actions = actions,
        .num_actions = XtNumber(actions),
        .resources = resources,
        .num_resources = XtNumber(resources),
        .compress_motion = False,
        .compress_exposure = XtExposeCompressSeries,
        .destroy = Destroy,
        .resize = Resize,
        .expose = ZaDrawRedisplay,
        .set_values = SetValues,
        .tm_table = translations,
    }),
    {
        /* geometry_manager */ XtInheritGeometryManager,
        /* change_managed */ XtInheritChangeManaged,
        /* insert_child */ XtInheritInsertChild,
        /* delete_child */ XtInheritDeleteChild,
        /* extension */ nullptr,
    },
    {nullptr},
    {
        .transform_point = TransformPoint,
        .transform_points = TransformPoints,
        .back_transform = BackTransform,
    },
    {nullptr},
};
WidgetClass drawWidgetClass = reinterpret_cast<WidgetClass>(&drawClassRec);
