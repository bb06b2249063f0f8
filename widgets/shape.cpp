// The Shape gadget: projection of the caller's point arrays into draw
// pixels, its hit box, the picking distance of each figure kind and the
// converters of its attribute words.
#include "widgets/shapeP.h"

#include <X11/StringDefs.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "widgets/coredrawP.h"
#include "widgets/drawing.h"
#include "widgets/keywords.h"
#include "widgets/zanto.h"

namespace {

// Draws figures given as arrays of doubles, together with an optional centred text, inside a
// parent draw widget. Project turns the caller's arrays into window pixels in pts and computes the
// hit box; ExposeShape and SelectDistance then work from those stored pixels, so they reflect the
// last projection. Points that fall nowhere keep their slot but carry a gap mark, which drawing
// and picking skip. SetValues projects again when the position, the point count or an array
// pointer changes. The coordinate arrays stay the caller's and must live as long as the shape uses
// them, while the text is copied.
ShapeObject S(Widget w) { return reinterpret_cast<ShapeObject>(w); }
Widget Draw(Widget pix) { return XtParent(pix); }

#define OFFSET(field) offsetof(ShapeRec, shape.field)
#define STR(s) const_cast<String>(s)
// The string defaults go through the converters registered in ClassInitialize, so their spelling
// must match the word tables there. The array resources store only a pointer.
XtResource resources[] = {
    {STR(XtNdrawmode), STR("Mode"), STR("Drawmode"), sizeof(int), OFFSET(drawmode), STR(XtRString), STR("DrawLines")},
    {STR(XtNnpts), STR("Npts"), STR(XtRInt), sizeof(int), OFFSET(npts), STR(XtRString), STR("0")},
    {STR(XtNxpts), STR("Pts"), STR(XtRPointer), sizeof(double*), OFFSET(xpts), STR(XtRImmediate), nullptr},
    {STR(XtNypts), STR("Pts"), STR(XtRPointer), sizeof(double*), OFFSET(ypts), STR(XtRImmediate), nullptr},
    {STR(XtNzpts), STR("Pts"), STR(XtRPointer), sizeof(double*), OFFSET(zpts), STR(XtRImmediate), nullptr},
    {STR(XtNlinewidth), STR("LineWidth"), STR(XtRInt), sizeof(int), OFFSET(linewidth), STR(XtRString), STR("1")},
    {STR(XtNlinestyle), STR("Mode"), STR("Linestyle"), sizeof(int), OFFSET(linestyle), STR(XtRString),
     STR("LineSolid")},
    {STR(XtNcapstyle), STR("Mode"), STR("Capstyle"), sizeof(int), OFFSET(capstyle), STR(XtRString),
     STR("CapNotLast")},
    {STR(XtNjoinstyle), STR("Mode"), STR("Joinstyle"), sizeof(int), OFFSET(joinstyle), STR(XtRString),
     STR("JoinMiter")},
    {STR(XtNtext), STR(XtCString), STR(XtRString), sizeof(String), OFFSET(text), STR(XtRImmediate), nullptr},
    {STR(XtNtextcolor), STR(XtCForeground), STR("ZaPixel"), sizeof(Pixel), OFFSET(textcolor), STR(XtRString),
     STR("XtDefaultForeground")},
    {STR(XtNtextmode), STR("Mode"), STR("Textmode"), sizeof(int), OFFSET(textmode), STR(XtRString), STR("draw")},
    {STR(XtNtextfont), STR(XtCFont), STR(XtRFontStruct), sizeof(XFontStruct*), OFFSET(textfont), STR(XtRString),
     STR("XtDefaultFont")},
};
#undef OFFSET

// The converters' common end: one int into the caller's buffer, or into
// the converter's own storage when the caller gives none.
Boolean StoreInt(Display* dpy, XrmValue* from, XrmValue* to, int value, bool found, const char* type,
                 int* storage) {
  // An unknown word gives a warning and an emptied result, so that Xt sees a failed conversion and
  // not a stale value.
  if (!found) {
    XtDisplayStringConversionWarning(dpy, from && from->addr ? static_cast<const char*>(from->addr) : "", type);
    to->addr = nullptr;
    to->size = 0;
    return False;
  }
  return ZaStoreConvertedInt(to, value, storage);
}

const char* Text(XrmValue* from) { return from && from->addr ? static_cast<const char*>(from->addr) : ""; }

// The position in the table is the converted value, so the order of words is part of the contract.
// The match is exact and case-sensitive.
Boolean WholeWord(Display* dpy, XrmValue* from, XrmValue* to, const char* const* words, int count, const char* type,
                  int* storage) {
  const char* text = Text(from);
  for (int i = 0; i < count; i++)
    if (std::strcmp(text, words[i]) == 0) return StoreInt(dpy, from, to, i, true, type, storage);
  return StoreInt(dpy, from, to, 0, false, type, storage);
}

// XtGetGC hands out a shared, read-only GC. It must not be changed in place: a new attribute means
// releasing it and asking for another one.
GC LineGC(Widget w) {
  PixPart& p = S(w)->pix;
  ShapePart& s = S(w)->shape;
  XGCValues v{};
  v.foreground = p.foreground;
  v.line_width = s.linewidth;
  v.line_style = s.linestyle;
  v.cap_style = s.capstyle;
  v.join_style = s.joinstyle;
  return XtGetGC(Draw(w), GCForeground | GCLineWidth | GCLineStyle | GCCapStyle | GCJoinStyle, &v);
}

GC TextGC(Widget w) {
  ShapePart& s = S(w)->shape;
  XGCValues v{};
  v.foreground = s.textcolor;
  XtGCMask mask = GCForeground;
  // Without a font the GCFont bit stays out of the mask, so the zero in v.font is never taken for
  // a font id.
  if (s.textfont) {
    v.font = s.textfont->fid;
    mask |= GCFont;
  }
  return XtGetGC(Draw(w), mask, &v);
}

// Keeps the points already there and zeroes only the new tail, which is why allocated_pts is
// updated last. Callers use it only to enlarge the array.
void Grow(ShapePart& s, int count) {
  s.pts = reinterpret_cast<XPoint*>(XtRealloc(reinterpret_cast<char*>(s.pts),
                                              static_cast<Cardinal>(static_cast<size_t>(count) * sizeof(XPoint))));
  for (int i = s.allocated_pts; i < count; i++) s.pts[i] = {0, 0};
  s.allocated_pts = count;
}

// The points that can be projected: none without the x and y arrays.
int PointCount(const ShapePart& s) { return s.npts > 0 && s.xpts && s.ypts ? s.npts : 0; }

// Only x is tested, so a gap is recognised whatever its y holds.
bool IsGap(const XPoint& q) { return q.x == ZaSHAPE_GAP; }

// X coordinates are 16 bits wide; clamping turns 40000 into 32767, where a plain cast would wrap
// it to -25536.
short ToShort(long v) { return static_cast<short>(std::clamp<long>(v, -32767, 32767)); }

// Reads the OFFSET flags, while PointsTransform reads the COORDS flags, so a shape can have its
// position in data units and its points in pixels, or the other way round.
void PositionTransform(Widget w, double x, double y, double z, int* px, int* py, int* pz) {
  int flags = S(w)->pix.pixflags;
  Widget draw = Draw(w);
  // Percent wins over pixels.
  if (flags & ZaPIX_PERCENT_OFFSET)
    PctTransformPoint(draw, x, y, z, px, py, pz);
  else if (flags & ZaPIX_PIXEL_OFFSET)
    PixelTransformPoint(draw, x, y, z, px, py, pz);
  else
    ZaTransformPoint(draw, x, y, z, px, py, pz);
}

// Takes the whole list in one call, with the same precedence as for the position: percent, then
// pixels, then the draw's own coordinates.
void PointsTransform(Widget w, double* x, double* y, double* z, int* px, int* py, int* pz, int count) {
  int flags = S(w)->pix.pixflags;
  Widget draw = Draw(w);
  if (flags & ZaPIX_PERCENT_COORDS)
    PctTransformPoints(draw, x, y, z, px, py, pz, count);
  else if (flags & ZaPIX_PIXEL_COORDS)
    PixelTransformPoints(draw, x, y, z, px, py, pz, count);
  else
    ZaTransformPoints(draw, x, y, z, px, py, pz, count);
}

// Whether the shape can be hit rests on the check point alone, not on the box. With W = 400,
// check_x may run from -800 to 800; beyond that the box shrinks to zero size.
void SetBox(PixPart& p, int left, int top, int right, int bottom, int check_x, int check_y, int W, int H) {
  if (-2 * W <= check_x && check_x <= 2 * W && -2 * H <= check_y && check_y <= 2 * H) {
    p.box_x = ToShort(left);
    p.box_y = ToShort(top);
    p.box_w = static_cast<Dimension>(std::max(0, right - left));
    p.box_h = static_cast<Dimension>(std::max(0, bottom - top));
  } else {  // far outside the draw: cannot be hit
    p.box_x = ToShort(check_x);
    p.box_y = ToShort(check_y);
    p.box_w = p.box_h = 0;
  }
}

// Fills pts, proj_x, proj_y, proj_z and the box from the current resources. A hidden or
// non-resizable shape returns at once and keeps the values of its last projection.
void Project(Widget w) {
  PixPart& p = S(w)->pix;
  ShapePart& s = S(w)->shape;
  if (p.pixflags & (ZaPIX_VISIBLE_NOT | ZaPIX_RESIZABLE_NOT)) return;
  Widget draw = Draw(w);
  int W = draw->core.width, H = draw->core.height;
  int n = PointCount(s);
  // Twenty spare points save a reallocation when the list grows a little.
  if (n > s.allocated_pts) Grow(s, n + 20);
  int px, py, pz;
  PositionTransform(w, p.pixX, p.pixY, p.pixZ, &px, &py, &pz);
  if (px == ZaPIXEL_GAP) {  // the position is nowhere: nothing to draw or pick
    for (int i = 0; i < n; i++) s.pts[i] = {ZaSHAPE_GAP, ZaSHAPE_GAP};
    p.box_x = p.box_y = 0;
    p.box_w = p.box_h = 0;
    return;
  }
  p.proj_x = ToShort(px);
  p.proj_y = ToShort(py);
  p.proj_z = static_cast<float>(pz);
  int ox = 0, oy = 0;
  // Decides how points relate to the position: fixed lists are shifted in pixels from the corner,
  // others by the distance between the projected position and the projected origin.
  bool fixed = p.pixflags & (ZaPIX_PIXEL_COORDS | ZaPIX_PERCENT_COORDS);
  if (n > 0) {
    if (fixed) {
      // Pixel and percent lists count from the bottom-left corner.
      ox = px;
      // A point lands at py - H + y. With H = 300 and py = 120, a projected y of 300 falls exactly
      // on the position and 290 falls ten pixels above it.
      oy = py - H;
    } else {
      int qx, qy, qz;
      PositionTransform(w, 0, 0, 0, &qx, &qy, &qz);
      if (qx == ZaPIXEL_GAP) n = 0;
      // Every point gets the same pixel shift. If the origin projects to x = 50 and the position
      // to 80, each point moves 30 to the right.
      ox = px - qx;
      oy = py - qy;
    }
  }
  int xmin = 5000, xmax = -5000, ymin = 5000, ymax = -5000;
  bool any = false;
  if (n > 0) {
    // Shared by all shapes and kept only to avoid allocating on each projection; the contents mean
    // nothing after the call.
    static std::vector<int> xi, yi, zi;
    static std::vector<double> zeros;
    xi.resize(static_cast<size_t>(n));
    yi.resize(static_cast<size_t>(n));
    zi.resize(static_cast<size_t>(n));
    double* z = s.zpts;
    // The transforms take a z list, so a missing one is replaced by zeros of the same length.
    if (!z) {
      zeros.assign(static_cast<size_t>(n), 0.0);
      z = zeros.data();
    }
    PointsTransform(w, s.xpts, s.ypts, z, xi.data(), yi.data(), zi.data(), n);
    for (int i = 0; i < n; i++) {
      // The gap stays at its index instead of being removed. Segments, arrows and rectangles pair
      // points by index, and a missing slot would shift all later pairs.
      if (xi[static_cast<size_t>(i)] == ZaPIXEL_GAP) {
        s.pts[i] = {ZaSHAPE_GAP, ZaSHAPE_GAP};
        continue;
      }
      int x = xi[static_cast<size_t>(i)], y = yi[static_cast<size_t>(i)];
      s.pts[i] = {ToShort(static_cast<long>(ox) + x), ToShort(static_cast<long>(oy) + y)};
      // The extremes are taken before the shift, which is added once when the box is built.
      xmin = std::min(xmin, x);
      xmax = std::max(xmax, x);
      ymin = std::min(ymin, y);
      ymax = std::max(ymax, y);
      any = true;
    }
  }
  if (any) {
    int left = xmin + ox, right = xmax + ox, top = ymin + oy, bottom = ymax + oy;
    // A flat figure would have a box without width or height. A vertical line at x = 50 gets 45 to
    // 55, so that it can still be hit.
    if (xmin == xmax) left -= 5, right += 5;
    if (ymin == ymax) top -= 5, bottom += 5;
    SetBox(p, left, top, right, bottom, ox, oy, W, H);
    return;
  }
  // With no projected point the box is centred on the position and sized by the text: a text 60
  // pixels wide reaches 30 to each side. Without text or font the box has no size.
  int tw = 0, th = 0;
  if (s.text && s.text[0] && s.textfont) {
    tw = XTextWidth(s.textfont, s.text, static_cast<int>(std::strlen(s.text))) / 2;
    th = (s.textfont->max_bounds.ascent + s.textfont->max_bounds.descent) / 2;
  }
  SetBox(p, px - tw, py - th, px + tw, py + th, px, py, W, H);
}

// Scratch lists of the expose, kept between calls.
std::vector<XPoint> point_list;
std::vector<XSegment> segment_list;
std::vector<XRectangle> rect_list;

void ExposeShape(Widget w, XEvent*, Region) {
  PixPart& p = S(w)->pix;
  ShapePart& s = S(w)->shape;
  if (p.pixflags & ZaPIX_VISIBLE_NOT) return;
  Widget draw = Draw(w);
  if (!XtIsRealized(draw)) return;
  Display* dpy = XtDisplay(draw);
  Window win = XtWindow(draw);
  // Bounds the loops by the array really allocated, whatever npts says.
  int n = std::min(PointCount(s), s.allocated_pts);
  const XPoint* q = s.pts;
  if (n > 0 && p.gc) {
    // An odd last point has no partner and is ignored: 5 points make 2 pairs.
    int pairs = n / 2;
    switch (s.drawmode) {
      case ZaSHAPE_LINES:
        // One polyline per run of points that all fell somewhere.
        for (int i = 0; i < n;) {
          while (i < n && IsGap(q[i])) i++;
          int start = i;
          while (i < n && !IsGap(q[i])) i++;
          // A run needs two points to make a line. With a gap at index 2 of four points, 0 and 1
          // are joined and the lone point 3 is not drawn.
          if (i - start >= 2) ZaDrawLines(dpy, win, p.gc, s.pts + start, i - start, CoordModeOrigin);
        }
        break;
      case ZaSHAPE_SEGMENTS:
        segment_list.clear();
        for (int k = 0; k < pairs; k++)
          if (!IsGap(q[2 * k]) && !IsGap(q[2 * k + 1]))
            segment_list.push_back({q[2 * k].x, q[2 * k].y, q[2 * k + 1].x, q[2 * k + 1].y});
        ZaDrawSegments(dpy, win, p.gc, segment_list.data(), static_cast<int>(segment_list.size()));
        break;
      case ZaSHAPE_POINTS:
        point_list.clear();
        for (int i = 0; i < n; i++)
          if (!IsGap(q[i])) point_list.push_back(q[i]);
        ZaDrawPoints(dpy, win, p.gc, point_list.data(), static_cast<int>(point_list.size()), CoordModeOrigin);
        break;
      case ZaSHAPE_ARROWS: {
        // Shafts and the two head strokes are collected apart and then joined, so all shafts are
        // sent before any head.
        std::vector<XSegment> shafts, first, second;
        for (int k = 0; k < pairs; k++) {
          const XPoint &P = q[2 * k], &Q = q[2 * k + 1];
          if (IsGap(P) || IsGap(Q)) continue;
          int dx = Q.x - P.x, dy = Q.y - P.y;
          // (u, v) is the shaft's direction turned by 45 degrees, and scaling it to length 5 gives
          // one head stroke; (b, -a) gives the other. For P = (0,0), Q = (10,0): u = v = 10, L =
          // 14, a = b = 3, so the strokes run from (7,-3) and (7,3) to the tip.
          int u = dx - dy, v = dx + dy;
          int L = static_cast<int>(std::sqrt(static_cast<double>(u) * u + static_cast<double>(v) * v));
          // When both ends fall on the same pixel L is 0; the test avoids the division and the
          // head shrinks to the point.
          int a = L ? 5 * u / L : 0, b = L ? 5 * v / L : 0;
          shafts.push_back({P.x, P.y, Q.x, Q.y});
          first.push_back({ToShort(Q.x - a), ToShort(Q.y - b), Q.x, Q.y});
          second.push_back({ToShort(Q.x - b), ToShort(Q.y + a), Q.x, Q.y});
        }
        segment_list = shafts;
        segment_list.insert(segment_list.end(), first.begin(), first.end());
        segment_list.insert(segment_list.end(), second.begin(), second.end());
        ZaDrawSegments(dpy, win, p.gc, segment_list.data(), static_cast<int>(segment_list.size()));
        break;
      }
      case ZaSHAPE_FILL_RECTS:
        rect_list.clear();
        for (int k = 0; k < pairs; k++) {
          // The corners may come in any order, but X needs the top-left one and positive sizes:
          // (10,20) and (4,50) give x 4, y 20, width 6, height 30.
          const XPoint &A = q[2 * k], &B = q[2 * k + 1];
          if (IsGap(A) || IsGap(B)) continue;
          rect_list.push_back({std::min(A.x, B.x), std::min(A.y, B.y), static_cast<unsigned short>(std::abs(A.x - B.x)),
                               static_cast<unsigned short>(std::abs(A.y - B.y))});
        }
        ZaFillRectangles(dpy, win, p.gc, rect_list.data(), static_cast<int>(rect_list.size()));
        break;
      // Gaps are dropped and their neighbours joined, since a polygon cannot be split into runs as
      // a line can. Fewer than three remaining points enclose nothing.
      case ZaSHAPE_FILL_POLY:
        point_list.clear();
        for (int i = 0; i < n; i++)
          if (!IsGap(q[i])) point_list.push_back(q[i]);
        if (point_list.size() >= 3)
          ZaFillPolygon(dpy, win, p.gc, point_list.data(), static_cast<int>(point_list.size()), CoordModeOrigin);
        break;
      default:  // DrawRects and unknown kinds draw no figure
        break;
    }
  }
  // Text is independent of the points, so a shape without any can be a plain label. It comes after
  // the figure and therefore lies on top.
  if (s.text && s.text[0]) {
    int length = static_cast<int>(std::strlen(s.text));
    if (s.textmode == ZaTEXT_DRAW)
      ZaDrawCenteredString(dpy, win, s.textgc, s.textfont, p.proj_x, p.proj_y, s.text, length);
    else if (s.textmode == ZaTEXT_FILL)
      ZaFillCenteredString(dpy, win, s.textgc, s.textfont, p.proj_x, p.proj_y, s.text, length);
  }
  // Drawing has covered any highlight, so it is put back. The flag is cleared first, so the
  // class's highlight method starts from an unselected shape.
  if (p.pixflags & ZaPIX_IS_SELECTED) {
    p.pixflags &= ~ZaPIX_IS_SELECTED;
    (*PixClass(w)->pix_class.highlight)(w, nullptr);
  }
}

// Squared distance from (x, y) to the segment from b to a, or 100000 when
// the foot of the perpendicular lies outside it.
long SegmentDistance(int x, int y, const XPoint& a, const XPoint& b) {
  float dx = static_cast<float>(b.x - a.x), dy = static_cast<float>(b.y - a.y);
  float l = dx * dx + dy * dy;
  // Equal end points have no direction, and dividing by l would fail.
  if (l == 0) return 100000;
  // t is the position of the foot along the segment, 0 at a and 1 at b. For a = (0,0), b = (10,0)
  // and the pointer at (4,3), t = 40 / 100 = 0.4, the foot is (4,0) and the result is 9.
  float t = (static_cast<float>(x - a.x) * dx + static_cast<float>(y - a.y) * dy) / l;
  if (t < 0 || t > 1) return 100000;
  long qx = static_cast<long>(static_cast<float>(a.x) + dx * t);
  long qy = static_cast<long>(static_cast<float>(a.y) + dy * t);
  return (x - qx) * (x - qx) + (y - qy) * (y - qy);
}

long PointDistance(int x, int y, const XPoint& a) {
  // 100000 has a root of about 316, far above the picking limit, so a gap never wins.
  if (IsGap(a)) return 100000;
  long dx = x - a.x, dy = y - a.y;
  return dx * dx + dy * dy;
}

// Measures to the top-left corner of the box, not to its nearest edge. The cap keeps the result
// within the 16 bits of a Dimension.
void CornerDistance(PixPart& p, int x, int y, Dimension* d) {
  double dx = x - p.box_x, dy = y - p.box_y;
  *d = static_cast<Dimension>(std::min(std::sqrt(dx * dx + dy * dy), 10000.0));
}

// Gives the pointer's distance in pixels, or 10000 for out of reach. On a hit in a figure measured
// by its points, proj_z also takes the z of the point or pair that was hit.
void SelectDistance(Widget w, Position x, Position y, Dimension* d) {
  PixPart& p = S(w)->pix;
  ShapePart& s = S(w)->shape;
  if (p.pixflags & ZaPIX_CLICKABLE_NOT) {
    *d = 10000;
    return;
  }
  int n = std::min(PointCount(s), s.allocated_pts);
  // Without points there is only the box to measure against.
  if (n <= 0) {
    CornerDistance(p, x, y, d);
    return;
  }
  const XPoint* q = s.pts;
  // The first point is the starting value in every mode, so best and index are valid even when the
  // loops find nothing nearer.
  long best = PointDistance(x, y, q[0]);
  int index = 0;
  switch (s.drawmode) {
    case ZaSHAPE_LINES:
      for (int i = 1; i < n; i++) {
        if (IsGap(q[i]) || IsGap(q[i - 1])) continue;
        long t = SegmentDistance(x, y, q[i], q[i - 1]);
        // index names the later end of the segment, whose z is reported below.
        if (t < best) best = t, index = i;
      }
      break;
    case ZaSHAPE_SEGMENTS:
    case ZaSHAPE_ARROWS:
      // Steps by two, so that only the drawn pairs 0-1, 2-3 and so on are measured, not the spaces
      // between them.
      for (int i = 1; i < n; i += 2) {
        if (IsGap(q[i]) || IsGap(q[i - 1])) continue;
        long t = SegmentDistance(x, y, q[i], q[i - 1]);
        if (t < best) best = t, index = i;
      }
      break;
    case ZaSHAPE_POINTS:
      for (int i = 1; i < n; i++) {
        long t = PointDistance(x, y, q[i]);
        if (t < best) best = t, index = i;
      }
      break;
    case ZaSHAPE_RECTS:
    case ZaSHAPE_FILL_RECTS:
      for (int k = 0; k < n / 2; k++) {
        const XPoint &A = q[2 * k], &B = q[2 * k + 1];
        if (IsGap(A) || IsGap(B)) continue;
        // Strictly inside counts as distance 1, and the first such rectangle in the list wins,
        // with the z of its second corner. Outside all of them only the distance to the first
        // point is left.
        if (std::min(A.x, B.x) < x && x < std::max(A.x, B.x) && std::min(A.y, B.y) < y && y < std::max(A.y, B.y)) {
          *d = 1;
          p.proj_z = s.zpts ? static_cast<float>(s.zpts[2 * k + 1]) : 0.0f;
          return;
        }
      }
      index = 0;
      break;
    case ZaSHAPE_FILL_POLY:
      // A polygon is measured by its box corner and leaves proj_z as projected.
      CornerDistance(p, x, y, d);
      return;
    default:
      index = 0;
      break;
  }
  // best is a squared distance. The root is cut to a whole number, so 99 gives 9 and is accepted,
  // while 100 gives 10 and is refused.
  long r = static_cast<long>(std::sqrt(static_cast<double>(best)));
  if (r > 9) {
    *d = 10000;
    return;
  }
  *d = static_cast<Dimension>(r);
  p.proj_z = s.zpts ? static_cast<float>(s.zpts[index]) : 0.0f;
}

// Xt runs this once, before the first instance is made, so the converters exist when the string
// defaults are read. XtCacheAll lets Xt reuse earlier results for the same word.
void ClassInitialize() {
  XtSetTypeConverter(XtRString, "Drawmode", ZaCvtStringToDrawmode, nullptr, 0, XtCacheAll, nullptr);
  XtSetTypeConverter(XtRString, "Textmode", ZaCvtStringToTextmode, nullptr, 0, XtCacheAll, nullptr);
  XtSetTypeConverter(XtRString, "Linestyle", ZaCvtStringToLinestyle, nullptr, 0, XtCacheAll, nullptr);
  XtSetTypeConverter(XtRString, "Capstyle", ZaCvtStringToCapstyle, nullptr, 0, XtCacheAll, nullptr);
  XtSetTypeConverter(XtRString, "Joinstyle", ZaCvtStringToJoinstyle, nullptr, 0, XtCacheAll, nullptr);
}

// Compared as unsigned, so negative values fall back too.
void Bound(int& value, unsigned int highest) {
  // A value out of range becomes 0, not the nearest limit: a line width of 11 turns into 0, as
  // does -1.
  if (static_cast<unsigned int>(value) > highest) value = 0;
}

void Initialize(Widget, Widget new_widget, ArgList, Cardinal*) {
  PixPart& p = S(new_widget)->pix;
  ShapePart& s = S(new_widget)->shape;
  // The limits come before LineGC, which passes these fields straight to X. For the styles and the
  // text mode they equal the last index of the converters' word tables.
  Bound(s.linewidth, 10);
  Bound(s.linestyle, 2);
  Bound(s.capstyle, 3);
  Bound(s.joinstyle, 2);
  Bound(s.textmode, 2);
  // The text colour starts black; another one takes effect through set_values.
  s.textcolor = BlackPixel(ZkDisplay() ? ZkDisplay() : XtDisplayOfObject(new_widget), 0);
  p.gc = LineGC(new_widget);
  s.textgc = TextGC(new_widget);
  // The shape keeps its own copy, which Destroy and SetValues can free; a null text becomes an
  // empty one.
  s.text = XtNewString(s.text ? s.text : "");
  if (s.npts < 0) s.npts = 0;
  // The array pointer must be null before Grow, because XtRealloc would take any other value for
  // an existing block.
  s.pts = nullptr;
  s.allocated_pts = 0;
  // Room for 20 points at least: npts 5 gives 20, npts 30 gives 50.
  Grow(s, s.npts > 20 ? s.npts + 20 : 20);
}

// Frees what the shape owns and leaves the caller's coordinate arrays alone. Xt runs the
// superclass's destroy afterwards, which then finds gc already null.
void Destroy(Widget w) {
  PixPart& p = S(w)->pix;
  ShapePart& s = S(w)->shape;
  if (p.gc) XtReleaseGC(Draw(w), p.gc);
  if (s.textgc) XtReleaseGC(Draw(w), s.textgc);
  p.gc = s.textgc = nullptr;
  XtFree(s.text);
  XtFree(reinterpret_cast<char*>(s.pts));
  s.text = nullptr;
  s.pts = nullptr;
}

bool Differs(float a, float b) { return !(a == b); }  // NaN always differs

// Xt calls this with the old state in current and the new one in new_widget. True asks for a
// redraw of the shape; the larger changes force an expose of the whole draw and return False.
Boolean SetValues(Widget current, Widget, Widget new_widget, ArgList, Cardinal*) {
  PixPart &pc = S(current)->pix, &pn = S(new_widget)->pix;
  ShapePart &cur = S(current)->shape, &nw = S(new_widget)->shape;
  bool regc = false, retext = false, reprojected = false;
  bool attributes = nw.linewidth != cur.linewidth || nw.linestyle != cur.linestyle ||
                    nw.capstyle != cur.capstyle || nw.joinstyle != cur.joinstyle;
  if (pn.foreground != pc.foreground || attributes) {
    // Pix's own set_values may already have replaced the GC by a plain one.
    if (pn.gc) XtReleaseGC(Draw(new_widget), pn.gc);
    pn.gc = LineGC(new_widget);
    regc = true;
  }
  if (nw.textcolor != cur.textcolor || nw.textfont != cur.textfont) {
    // Released through cur and replaced in nw, so exactly one text GC remains held.
    if (cur.textgc) XtReleaseGC(Draw(new_widget), cur.textgc);
    nw.textgc = TextGC(new_widget);
    retext = true;
  }
  bool redraw = retext || nw.drawmode != cur.drawmode || attributes || nw.textcolor != cur.textcolor;
  // Pointers are compared, not contents. The stored text is a private copy, so any string newly
  // passed in counts as a change, even with equal wording.
  if (nw.text != cur.text) {
    if (nw.text) {
      XtFree(cur.text);
      nw.text = XtNewString(nw.text);
      redraw = true;
    } else {
      // A null text keeps the previous one; an empty string is the way to remove it.
      nw.text = cur.text;
    }
  }
  // The arrays too are compared by pointer: new numbers written into the same arrays do not
  // trigger a projection here.
  if (Differs(pn.pixX, pc.pixX) || Differs(pn.pixY, pc.pixY) || Differs(pn.pixZ, pc.pixZ) || nw.npts != cur.npts ||
      nw.xpts != cur.xpts || nw.ypts != cur.ypts || nw.zpts != cur.zpts) {
    if (nw.npts != cur.npts) {
      // A negative count is refused and the former one stays.
      if (nw.npts < 0) nw.npts = cur.npts;
      // XtRealloc may move the points, so from here on only nw.pts is valid, not the old pointer
      // in cur.
      if (nw.npts > nw.allocated_pts) Grow(nw, nw.npts + 20);
    }
    Project(new_widget);
    reprojected = true;
  }
  // These changes can alter pixels outside the new figure, such as those of the old one, so the
  // whole draw is exposed again.
  if (nw.textfont != cur.textfont || nw.drawmode != cur.drawmode || regc || reprojected) {
    ZaDrawForceExpose(Draw(new_widget));
    return False;
  }
  // This flag suppresses only the shape's own redraw; the forced expose above has already been
  // handled.
  if (pn.pixflags & ZaPIX_UPDATE_SELF_ON_SET_NOT) return False;
  return redraw;
}

}  // namespace

// Five characters decide, so "DrawLines" and "DrawL" both give 0 and "FillPoly" gives 6. The
// static result serves callers without a buffer and is overwritten by the next such conversion.
Boolean ZaCvtStringToDrawmode(Display* dpy, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  static int result;
  static const char* const kinds[] = {"DrawL", "DrawS", "DrawP", "DrawR", "DrawA", "FillR", "FillP"};
  const char* text = Text(from);
  for (int i = 0; i < 7; i++)
    if (std::strncmp(text, kinds[i], 5) == 0) return StoreInt(dpy, from, to, i, true, "XtRDrawmode", &result);
  return StoreInt(dpy, from, to, 0, false, "XtRDrawmode", &result);
}

// The order follows Xlib's constants, LineSolid 0 to LineDoubleDash 2, because LineGC hands the
// number to X unchanged.
Boolean ZaCvtStringToLinestyle(Display* dpy, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  static int result;
  static const char* const words[] = {"LineSolid", "LineOnOffDash", "LineDoubleDash"};
  return WholeWord(dpy, from, to, words, 3, "XtRLinestyle", &result);
}

// Again in Xlib's order, from CapNotLast 0 to CapProjecting 3.
Boolean ZaCvtStringToCapstyle(Display* dpy, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  static int result;
  static const char* const words[] = {"CapNotLast", "CapButt", "CapRound", "CapProjecting"};
  return WholeWord(dpy, from, to, words, 4, "XtRCapstyle", &result);
}

// Xlib's order as well: JoinMiter 0, JoinRound 1, JoinBevel 2.
Boolean ZaCvtStringToJoinstyle(Display* dpy, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  static int result;
  static const char* const words[] = {"JoinMiter", "JoinRound", "JoinBevel"};
  return WholeWord(dpy, from, to, words, 3, "XtRJoinstyle", &result);
}

// Gives draw 0, fill 1 and nodraw 2, the range that Initialize allows.
Boolean ZaCvtStringToTextmode(Display* dpy, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  static int result;
  static const char* const words[] = {"draw", "fill", "nodraw"};
  return WholeWord(dpy, from, to, words, 3, "XtRTextmode", &result);
}

// Initialize does not project, so a new shape has no useful points or box until the project method
// entered here runs or SetValues sees a change.
ShapeClassRec shapeClassRec = {
    ZaGadgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&pixClassRec),
        .class_name = "Shape",
        .widget_size = sizeof(ShapeRec),
        .class_initialize = ClassInitialize,
        .initialize = Initialize,
        .resources = resources,
        .num_resources = XtNumber(resources),
        .destroy = Destroy,
        .expose = ExposeShape,
        .set_values = SetValues,
    }),
    {
        .project = Project,
        .select_distance = SelectDistance,
    },
    {/* extension */ nullptr},
};
WidgetClass shapeObjectClass = reinterpret_cast<WidgetClass>(&shapeClassRec);
