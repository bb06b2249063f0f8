// Template shapes read through their resources, and the figures drawn
// from their points.
#include "widgets/templates.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "widgets/drawing.h"
#include "widgets/pixP.h"

// Loads t from the shape's own record and resources. The point arrays are borrowed, not copied, so
// they must stay alive and unchanged until ZaProjectTemplatePoints has run on t. On a valid shape
// t.pts keeps its earlier contents until that projection resizes it.
void ZaReadTemplate(Widget shape, ZaTemplate& t) {
  t.shape = shape;
  t.npts = 0;
  t.drawmode = ZaFIG_LINES;
  t.textmode = ZaTEXT_DRAW;
  t.xpts = t.ypts = t.zpts = nullptr;
  t.text.clear();
  t.font = nullptr;
  // A null widget or one that is no pix yields an empty template at the origin; with no projected
  // points, ZaMorphPoints then refuses it and ZaPlaceTemplatePoints places nothing.
  if (!shape || !XtIsSubclass(shape, pixObjectClass)) {
    t.pixflags = 0;
    t.pixX = t.pixY = t.pixZ = 0;
    t.foreground = t.textcolor = 0;
    t.pts.clear();
    return;
  }
  PixPart& p = reinterpret_cast<PixObject>(shape)->pix;
  t.pixX = p.pixX;
  t.pixY = p.pixY;
  t.pixZ = p.pixZ;
  t.pixflags = p.pixflags;
  t.foreground = p.foreground;
  t.textcolor = p.foreground;
  // These locals double as defaults: XtGetValues leaves a variable untouched when the widget has
  // no resource of that name, so a pix without points or text still gives defined values.
  int npts = 0, drawmode = ZaFIG_LINES, textmode = ZaTEXT_DRAW;
  XtPointer x = nullptr, y = nullptr, z = nullptr;
  String text = nullptr;
  Pixel textcolor = BlackPixel(XtDisplayOfObject(shape), 0);
  XFontStruct* font = nullptr;
  Arg args[] = {
      {const_cast<String>("npts"), reinterpret_cast<XtArgVal>(&npts)},
      {const_cast<String>("drawmode"), reinterpret_cast<XtArgVal>(&drawmode)},
      {const_cast<String>("textmode"), reinterpret_cast<XtArgVal>(&textmode)},
      {const_cast<String>("xpts"), reinterpret_cast<XtArgVal>(&x)},
      {const_cast<String>("ypts"), reinterpret_cast<XtArgVal>(&y)},
      {const_cast<String>("zpts"), reinterpret_cast<XtArgVal>(&z)},
      {const_cast<String>("text"), reinterpret_cast<XtArgVal>(&text)},
      {const_cast<String>("textcolor"), reinterpret_cast<XtArgVal>(&textcolor)},
      {const_cast<String>("textfont"), reinterpret_cast<XtArgVal>(&font)},
  };
  XtGetValues(shape, args, XtNumber(args));
  t.xpts = static_cast<double*>(x);
  t.ypts = static_cast<double*>(y);
  t.zpts = static_cast<double*>(z);
  // A shape whose arrays are missing has no points to offer.
  t.npts = npts > 0 && t.xpts && t.ypts && t.zpts ? npts : 0;
  t.drawmode = drawmode;
  t.textmode = textmode;
  t.textcolor = textcolor;
  t.font = font;
  if (text) t.text = text;
}

void ZaDrawFigure(Display* dpy, Drawable d, GC gc, const XPoint* points, int npts, int drawmode) {
  if (npts <= 0 || !points) return;
  XPoint* pts = const_cast<XPoint*>(points);
  // Paired figures use points 2k and 2k+1, so an odd last point is ignored: 5 points give 2 pairs.
  // A single point gives no pair and draws nothing.
  int pairs = npts / 2;
  switch (drawmode) {
    case ZaFIG_LINES:
      ZaDrawLines(dpy, d, gc, pts, npts, CoordModeOrigin);
      break;
    case ZaFIG_SEGMENTS: {
      if (pairs == 0) break;
      std::vector<XSegment> s(static_cast<size_t>(pairs));
      for (int k = 0; k < pairs; k++)
        s[static_cast<size_t>(k)] = {pts[2 * k].x, pts[2 * k].y, pts[2 * k + 1].x, pts[2 * k + 1].y};
      ZaDrawSegments(dpy, d, gc, s.data(), pairs);
      break;
    }
    case ZaFIG_POINTS:
      ZaDrawPoints(dpy, d, gc, pts, npts, CoordModeOrigin);
      break;
    case ZaFIG_ARROWS: {
      if (pairs == 0) break;
      // Three segments per arrow, stored in blocks: first the shafts, then one barb of each arrow,
      // then the other.
      std::vector<XSegment> s(static_cast<size_t>(3 * pairs));
      for (int k = 0; k < pairs; k++) {
        const XPoint &p0 = pts[2 * k], &p1 = pts[2 * k + 1];
        int dx = p1.x - p0.x, dy = p1.y - p0.y;
        // (a, b) is the shaft direction turned by 45 degrees, and scaling it to 8 pixels gives one
        // barb; the other is the same vector turned by 90 degrees. From (0,0) to (100,0), a = b =
        // 100, l = 141 and u = w = 5, so the barbs run from (95,-5) and (95,5) to the tip.
        int a = dx - dy, b = dx + dy;
        // Squared as doubles because a and b can pass 100000, whose square overflows an int.
        int l = static_cast<int>(std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b));
        // Coincident ends have length 0; the barbs then shrink to the tip instead of dividing by
        // zero.
        int u = l ? 8 * a / l : 0, w = l ? 8 * b / l : 0;
        s[static_cast<size_t>(k)] = {p0.x, p0.y, p1.x, p1.y};
        s[static_cast<size_t>(pairs + k)] = {static_cast<short>(p1.x - u), static_cast<short>(p1.y - w), p1.x, p1.y};
        s[static_cast<size_t>(2 * pairs + k)] = {static_cast<short>(p1.x - w), static_cast<short>(p1.y + u), p1.x,
                                                 p1.y};
      }
      ZaDrawSegments(dpy, d, gc, s.data(), 3 * pairs);
      break;
    }
    case ZaFIG_FILL_RECTS: {
      if (pairs == 0) break;
      std::vector<XRectangle> r(static_cast<size_t>(pairs));
      for (int k = 0; k < pairs; k++) {
        const XPoint &p0 = pts[2 * k], &p1 = pts[2 * k + 1];
        // The two points may be any opposite corners, while X wants the top left one and an
        // unsigned size: (30,40) and (10,15) become x 10, y 15, width 20, height 25.
        r[static_cast<size_t>(k)] = {std::min(p0.x, p1.x), std::min(p0.y, p1.y),
                                     static_cast<unsigned short>(std::abs(p1.x - p0.x)),
                                     static_cast<unsigned short>(std::abs(p1.y - p0.y))};
      }
      ZaFillRectangles(dpy, d, gc, r.data(), pairs);
      break;
    }
    case ZaFIG_FILL_POLY:
      ZaFillPolygon(dpy, d, gc, pts, npts, CoordModeOrigin);
      break;
    default:
      break;
  }
}

// The font is shared by all callers and kept for the last display asked for, so callers must not
// free it. A failed load is remembered as well: null is returned again without another try on the
// same display.
XFontStruct* ZaGadgetFont(Display* dpy) {
  static Display* loaded_for = nullptr;
  static XFontStruct* font = nullptr;
  if (!dpy) return nullptr;
  if (loaded_for != dpy) {
    font = XLoadQueryFont(dpy, "fixed");
    loaded_for = dpy;
  }
  return font;
}

// Saturates instead of wrapping, so a far point stays on its own side of the window. Fractions are
// cut towards zero and NaN becomes 0.
short ZaShortOf(double v) {
  if (!(v == v)) return 0;
  if (v >= 32767) return 32767;
  if (v <= -32768) return -32768;
  return static_cast<short>(v);
}

// A gap is mapped to the positive limit, so the result is always an ordinary bounded pixel that
// can be subtracted.
int ZaPlacedPixel(int v) { return v == ZaPIXEL_GAP ? ZaPIXEL_LIMIT : std::clamp(v, -ZaPIXEL_LIMIT, ZaPIXEL_LIMIT); }

// Returns false with both GCs untouched while the draw has no window, so the caller has to try
// again once it is realized. The GCs are private, not shared ones from XtGetGC, which is why
// ZaSetTemplateFont may alter the text GC in place.
bool ZaMakeTemplateGCs(Widget gadget, Pixel foreground, Pixel textcolor, XFontStruct* font, GC* gc, GC* textgc) {
  Widget draw = XtParent(gadget);
  if (!XtIsRealized(draw)) return false;
  Display* dpy = XtDisplay(draw);
  XGCValues g{};
  g.foreground = foreground;
  g.line_width = 0;
  g.line_style = LineSolid;
  g.cap_style = CapNotLast;
  g.join_style = JoinMiter;
  *gc = XCreateGC(dpy, XtWindow(draw), GCForeground | GCLineWidth | GCLineStyle | GCCapStyle | GCJoinStyle, &g);
  XGCValues t{};
  t.foreground = textcolor;
  unsigned long mask = GCForeground;
  // Without a font the mask omits GCFont, and the server's default font stays in the GC.
  if (font) {
    t.font = font->fid;
    mask |= GCFont;
  }
  *textgc = XCreateGC(dpy, XtWindow(draw), mask, &t);
  return true;
}

// A null font selects the common gadget font. The early return relies on textgc already carrying
// *textfont, so the two must be changed together.
void ZaSetTemplateFont(Widget gadget, XFontStruct* font, XFontStruct** textfont, GC textgc) {
  if (!font) font = ZaGadgetFont(XtDisplayOfObject(gadget));
  if (font == *textfont) return;
  *textfont = font;
  if (textgc && font) XSetFont(XtDisplayOfObject(gadget), textgc, font->fid);
}

// Needs a realized draw and a non-null f.text. The text comes after the figure so that it lies on
// top; a textmode other than the two tested draws no text.
void ZaDrawTemplateFigure(Widget gadget, GC gc, GC textgc, const ZaFigure& f) {
  Widget draw = XtParent(gadget);
  Display* dpy = XtDisplay(draw);
  Window win = XtWindow(draw);
  if (f.npts > 0) ZaDrawFigure(dpy, win, gc, f.points, f.npts, f.drawmode);
  int length = static_cast<int>(std::strlen(f.text));
  if (length <= 0) return;
  if (f.textmode == ZaTEXT_DRAW)
    ZaDrawCenteredString(dpy, win, textgc, f.font, f.x, f.y, f.text, length);
  else if (f.textmode == ZaTEXT_FILL)
    ZaFillCenteredString(dpy, win, textgc, f.font, f.x, f.y, f.text, length);
}

// Blends the projected points of both templates, t = 0 giving a and t = 1 giving b. Returns the
// number of points written, or -1 with out untouched when either template is empty or the buffer
// is too small.
int ZaMorphPoints(const ZaTemplate& a, const ZaTemplate& b, double t, XPoint* out, int allocated,
                  const char* gadget) {
  int na = static_cast<int>(a.pts.size()), nb = static_cast<int>(b.pts.size());
  if (na == 0 || nb == 0) return -1;
  if (allocated < na || allocated < nb) {
    std::printf("Error in %s DoMorph: number of allocated points < points in shape\n", gadget);
    return -1;
  }
  int m = std::max(na, nb);
  for (int j = 0; j < m; j++) {
    // The shorter list repeats its last point: with 2 points against 4, points 2 and 3 of the
    // longer one are both paired with point 1 of the shorter.
    const XPoint& pa = a.pts[static_cast<size_t>(std::min(j, na - 1))];
    const XPoint& pb = b.pts[static_cast<size_t>(std::min(j, nb - 1))];
    // From 10 to 20 at t = 0.25 gives 12.5, stored as 12.
    out[j].x = ZaShortOf(pa.x + (pb.x - pa.x) * t);
    out[j].y = ZaShortOf(pa.y + (pb.y - pa.y) * t);
  }
  return m;
}

// Copies all the points moved by (dx, dy), or none: a buffer that is too small returns -1, while
// an empty template returns 0.
int ZaPlaceTemplatePoints(const ZaTemplate& t, int dx, int dy, XPoint* out, int allocated, const char* gadget) {
  int n = static_cast<int>(t.pts.size());
  if (n > allocated) {
    std::printf("Error in %s DoOffset: number of allocated points < points in shape\n", gadget);
    return -1;
  }
  for (int j = 0; j < n; j++) {
    out[j].x = static_cast<short>(t.pts[static_cast<size_t>(j)].x + dx);
    out[j].y = static_cast<short>(t.pts[static_cast<size_t>(j)].y + dy);
  }
  return n;
}

// Moves the points in place, so successive calls add up; dx and dy are steps from the last
// position, not from the template.
void ZaShiftPoints(XPoint* points, int n, int dx, int dy) {
  for (int j = 0; j < n; j++) {
    points[j].x = static_cast<short>(points[j].x + dx);
    points[j].y = static_cast<short>(points[j].y + dy);
  }
}

// Transforms the template position one axis at a time, the other two coordinates zero, and stores
// each pixel distance from (x0, y0). With (x0, y0) = (100,100) and the x point landing on
// (130,90), xoffset is (30,-10).
void ZaTemplateOffsets(Widget draw, ZaPointTransform one, const ZaTemplate& t, int x0, int y0, varShape& s) {
  x0 = ZaPlacedPixel(x0);
  y0 = ZaPlacedPixel(y0);
  auto offset = [&](double x, double y, double z, float* to) {
    int ax, ay, az;
    one(draw, x, y, z, &ax, &ay, &az);
    to[0] = static_cast<float>(ZaPlacedPixel(ax) - x0);
    to[1] = static_cast<float>(ZaPlacedPixel(ay) - y0);
  };
  offset(t.pixX, 0, 0, s.xoffset);
  offset(0, t.pixY, 0, s.yoffset);
  offset(0, 0, t.pixZ, s.zoffset);
}

// Turns the arrays borrowed by ZaReadTemplate into t.pts, shifted by (bx, by). This must precede
// the functions here that copy or blend t.pts.
void ZaProjectTemplatePoints(Widget draw, ZaPointsTransform many, ZaTemplate& t, int bx, int by) {
  // Resized before the early return, so an empty template also drops points left from an earlier
  // projection.
  t.pts.resize(static_cast<size_t>(std::max(t.npts, 0)));
  if (t.npts <= 0) return;
  size_t n = static_cast<size_t>(t.npts);
  std::vector<int> X(n), Y(n), Z(n);
  many(draw, t.xpts, t.ypts, t.zpts, X.data(), Y.data(), Z.data(), t.npts);
  for (size_t j = 0; j < n; j++)
    t.pts[j] = {ZaShortOf(static_cast<double>(bx) + X[j]), ZaShortOf(static_cast<double>(by) + Y[j])};
}

// Copies the points as projected, with no further shift, and returns their count, or -1 without
// writing when they do not fit.
int ZaFirstTemplatePoints(const ZaTemplate& t0, XPoint* out, int allocated, const char* gadget) {
  if (static_cast<int>(t0.pts.size()) > allocated) {
    std::printf("Error:  Project in %s: npts allocation error\n", gadget);
    return -1;
  }
  std::copy(t0.pts.begin(), t0.pts.end(), out);
  return static_cast<int>(t0.pts.size());
}

namespace {

int TemplatePoints(Widget shape) {
  ZaTemplate t;
  ZaReadTemplate(shape, t);
  return t.npts;
}

}  // namespace

// Gives the capacity that ZaGrowPoints needs so that the size checks of the copying and blending
// functions pass for each of these shapes. A null array counts as 0.
int ZaLargestTemplate(const Widget* shapes, int n) {
  int m = 0;
  for (int k = 0; shapes && k < n; k++) m = std::max(m, TemplatePoints(shapes[k]));
  return m;
}

int ZaLargestTemplate(const varShape* shapes, int n) {
  int m = 0;
  for (int k = 0; shapes && k < n; k++) m = std::max(m, TemplatePoints(shapes[k].shape));
  return m;
}

// Only ever grows, with 20 spare points to save reallocations: a need of 30 allocates 50. Existing
// points are kept, new ones are uninitialised, and the block may move, so older pointers into it
// become invalid.
void ZaGrowPoints(XPoint** points, int* allocated, int m) {
  if (*allocated >= m) return;
  *points = reinterpret_cast<XPoint*>(
      XtRealloc(reinterpret_cast<char*>(*points), static_cast<Cardinal>((m + 20) * sizeof(XPoint))));
  *allocated = m + 20;
}

Pixel ZaDrawBackground(Widget gadget) { return XtParent(gadget)->core.background_pixel; }

void ZaFreeTemplateGCs(Widget gadget, GC* gc, GC* textgc) {
  Display* dpy = XtDisplayOfObject(gadget);
  // XFreeGC matches the XCreateGC in ZaMakeTemplateGCs; XtReleaseGC is only for shared GCs. A GC
  // that was never made is null and skipped.
  if (*gc) XFreeGC(dpy, *gc);
  if (*textgc) XFreeGC(dpy, *textgc);
  *gc = nullptr;
}
