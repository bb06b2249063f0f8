// The Tree gadget: nodes and their shapes projected to pixels, drawn with
// labels, truncation shadows, lines, elbows and fanned arrows; picking the
// nearest node, its highlight and chosen marks. And the layouts and label
// pool of the element type that shows trees.
#include "widgets/treeP.h"

#include <X11/StringDefs.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "widgets/coredraw.h"
#include "widgets/cursor.h"
#include "widgets/drawing.h"
#include "widgets/gadget_transform.h"
#include "widgets/keywords.h"
#include "widgets/templates.h"
#include "widgets/zacore.h"

// Projects the nodes of a tree and the templates they are drawn with to window pixels, then draws,
// picks and marks nodes from those pixels. Project fills coords with one place per node and the
// scratch record with each shape's points as offsets from a node; TreeExpose, Highlight and
// SelectDistance only combine the two, so they show the last projection. Placing a node overwrites
// the one shared figure (points, text, text mode) that DrawPoints then draws. SelectDistance
// leaves the chosen node in item_index for Select and UnSelect. The layouts at the end work on
// plain node arrays, without a widget.
struct ZaTreeScratch {
  std::vector<ZaTemplate> t;  // one per shape, points as pixel offsets from the node
  std::vector<double> x, y, z;
  std::vector<int> px, py, pz;
  std::vector<XSegment> segments;
};

namespace {

TreeObject T(Widget w) { return reinterpret_cast<TreeObject>(w); }
Widget Draw(Widget w) { return XtParent(w); }

#define OFFSET(field) offsetof(TreeRec, tree.field)
#define STR(s) const_cast<String>(s)
#define POINTER(name, cls, field) \
  {STR(name), STR(cls), STR(XtRPointer), sizeof(XtPointer), OFFSET(field), STR(XtRImmediate), nullptr}
#define INT(name, cls, field, def) {STR(name), STR(cls), STR(XtRInt), sizeof(int), OFFSET(field), STR(XtRString), STR(def)}
// The defaults of treemode and hlmode are words that pass through the converters registered in
// ClassInitialize.
XtResource resources[] = {
    {STR(XtNtreemode), STR("Treemode"), STR("Treemode"), sizeof(int), OFFSET(treemode), STR(XtRString), STR("tree")},
    {STR(XtNhlmode), STR("Hlmode"), STR("Hlmode"), sizeof(int), OFFSET(hlmode), STR(XtRString), STR("none")},
    INT(XtNnshapes, "Nshapes", nshapes, "0"),
    INT(XtNshapechange, "Shapechange", shapechange, "0"),
    POINTER(XtNshapes, "Shapes", shapes),
    POINTER("colorscale", "colorscale", colorscale),
    INT("ncols", "Ncols", ncols, "0"),
    POINTER(XtNptlist, "Ptlist", ptlist),
    INT(XtNncoords, "Ncoords", ncoords, "0"),
    {STR(XtNhighlight1), STR(XtCForeground), STR("ZaPixel"), sizeof(Pixel), OFFSET(highlight1), STR(XtRString),
     STR("red")},
    {STR(XtNhighlight2), STR(XtCForeground), STR("ZaPixel"), sizeof(Pixel), OFFSET(highlight2), STR(XtRString),
     STR("gray")},
    POINTER(XtNfromlist, "Fromlist", fromlist),
    POINTER(XtNtolist, "Tolist", tolist),
    POINTER(XtNarrowflags, "Arrowflags", arrowflags),
    INT(XtNnlist, "Nlist", nlist, "0"),
};
#undef INT
#undef POINTER
#undef OFFSET

// The GCs need the draw's window, so they are made at the first drawing, with the text colour and
// font known by then. The figure GC stands for both: where it exists, the text GC was made with
// it.
bool HaveGCs(Widget w) {
  TreePart& t = T(w)->tree;
  PixPart& p = T(w)->pix;
  if (p.gc) return true;
  Display* dpy = XtDisplayOfObject(w);
  return ZaMakeTemplateGCs(w, BlackPixel(dpy, DefaultScreen(dpy)), t.textcolor, t.textfont, &p.gc, &t.textgc);
}

// Answers nullptr also for a shape within nshapes that has not been projected yet, as the scratch
// list gets its size in Project.
const ZaTemplate* ShapeOf(Widget w, int k) {
  TreePart& t = T(w)->tree;
  if (k < 0 || k >= t.nshapes || k >= static_cast<int>(t.scratch->t.size())) return nullptr;
  return &t.scratch->t[static_cast<size_t>(k)];
}

void SetFont(Widget w, XFontStruct* font) {
  TreePart& t = T(w)->tree;
  ZaSetTemplateFont(w, font, &t.textfont, t.textgc);
}

// The text GC must exist by now. An unchanged colour sends no request to the server.
void SetLabelColour(Widget w, Pixel px) {
  TreePart& t = T(w)->tree;
  if (px == t.textcolor) return;
  t.textcolor = px;
  XSetForeground(XtDisplayOfObject(w), t.textgc, px);
}

// Copies a shape's points placed at a node into the drawing list, never
// more than it holds.
void PlacePoints(Widget w, const ZaTemplate& s, XPoint at) {
  TreePart& t = T(w)->tree;
  int n = std::min(static_cast<int>(s.pts.size()), t.allocpts);
  for (int j = 0; j < n; j++)
    t.points[j] = {static_cast<short>(at.x + s.pts[static_cast<size_t>(j)].x),
                   static_cast<short>(at.y + s.pts[static_cast<size_t>(j)].y)};
  t.npts = n;
  t.drawmode = s.drawmode;
  t.textx = static_cast<short>(at.x + s.proj_x);
  t.texty = static_cast<short>(at.y + s.proj_y);
}

void DrawPoints(Widget w) {
  TreePart& t = T(w)->tree;
  PixPart& p = T(w)->pix;
  ZaDrawTemplateFigure(w, p.gc, t.textgc,
                       {t.points, t.npts, t.drawmode, t.text, t.textmode, t.textfont, t.textx, t.texty});
  // The bit has to go before highlight is called: Highlight draws through DrawPoints again and
  // would otherwise call itself without end.
  if (p.pixflags & ZaPIX_IS_SELECTED) {
    p.pixflags &= ~ZaPIX_IS_SELECTED;
    (*PixClass(w)->pix_class.highlight)(w, nullptr);
  }
}

// A name is cut to 49 characters, as the text buffer holds 50 bytes. A textfg of -1 stands for no
// colour of the node's own and takes the shape's.
void SetLabel(Widget w, const xtree_leaf_type& node, const ZaTemplate& s) {
  TreePart& t = T(w)->tree;
  if (node.ptname && node.ptname[0]) {
    std::snprintf(t.text, 50, "%s", node.ptname);
    SetLabelColour(w, node.textfg != -1 ? static_cast<Pixel>(node.textfg) : s.textcolor);
    SetFont(w, s.font);
    t.textmode = s.textmode;
  } else {
    t.text[0] = 0;
    t.textmode = 2;
  }
}

void Outline(Display* dpy, Window win, GC gc, int x1, int y1, int x2, int y2) {
  XPoint box[5] = {{static_cast<short>(x1), static_cast<short>(y1)},
                   {static_cast<short>(x2), static_cast<short>(y1)},
                   {static_cast<short>(x2), static_cast<short>(y2)},
                   {static_cast<short>(x1), static_cast<short>(y2)},
                   {static_cast<short>(x1), static_cast<short>(y1)}};
  ZaDrawLines(dpy, win, gc, box, 5, CoordModeOrigin);
}

// Tests against alloccoords too, since ncoords can be set at creation to more nodes than coords
// has room for. The -1 that SelectDistance stores for no hit fails here.
bool ValidNode(const TreePart& t, int i) { return t.ptlist && i >= 0 && i < t.ncoords && i < t.alloccoords; }

// Redraws the node in item_index according to its flags: highlighted gets an outline in
// highlight1, erase paints that outline over with the background, and chosen overrides the
// figure's colour with highlight2.
void Highlight(Widget w, XEvent*) {
  TreePart& t = T(w)->tree;
  PixPart& p = T(w)->pix;
  int i = p.item_index;
  if (!ValidNode(t, i) || !HaveGCs(w)) return;
  xtree_leaf_type& node = t.ptlist[i];
  const ZaTemplate* s = ShapeOf(w, node.shapeindex);
  if (!s) return;
  Widget draw = Draw(w);
  Display* dpy = XtDisplay(draw);
  Window win = XtWindow(draw);
  Pixel remembered = p.foreground;
  XPoint at = t.coords[i];
  // The shared points still hold whichever node was drawn last, so this one is placed again before
  // its box is measured.
  PlacePoints(w, *s, at);
  int x1 = at.x - 11, y1 = at.y - 11, x2 = at.x + 11, y2 = at.y + 11;
  // Without points the box is 11 pixels to each side of the node. Otherwise it is the figure's
  // extent and a pixel more, so the outline does not run over the figure: points from (95, 45) to
  // (105, 55) give (94, 44) to (106, 56).
  if (t.npts > 0) {
    x1 = x2 = t.points[0].x;
    y1 = y2 = t.points[0].y;
    for (int j = 1; j < t.npts; j++) {
      x1 = std::min<int>(x1, t.points[j].x);
      x2 = std::max<int>(x2, t.points[j].x);
      y1 = std::min<int>(y1, t.points[j].y);
      y2 = std::max<int>(y2, t.points[j].y);
    }
    x1--, y1--, x2++, y2++;
  }
  SetLabel(w, node, *s);
  Pixel own = node.fg != -1 ? static_cast<Pixel>(node.fg) : s->foreground;
  Pixel fg = own;
  if (node.shapeflags & ZaTREE_HIGHLIGHTED) {
    XSetForeground(dpy, p.gc, t.highlight1);
    Outline(dpy, win, p.gc, x1, y1, x2, y2);
    fg = s->foreground;
  }
  // The flag works once: it is cleared as the outline is removed, so later redraws paint no
  // background box.
  if (node.shapeflags & ZaTREE_ERASE) {
    node.shapeflags &= ~ZaTREE_ERASE;
    XSetForeground(dpy, p.gc, t.background);
    Outline(dpy, win, p.gc, x1, y1, x2, y2);
    fg = own;
  }
  if (node.shapeflags & ZaTREE_CHOSEN) fg = t.highlight2;
  XSetForeground(dpy, p.gc, fg);
  DrawPoints(w);
  // The GC goes back to the gadget's foreground, the colour in which TreeExpose draws plain lines.
  XSetForeground(dpy, p.gc, remembered);
}

// (ux, uy) is the unit vector from f to to. The shaft leaves 20 pixels free at both nodes, so a
// link from (0, 0) to (100, 0) runs from x = 20 to 80. The polyline goes on from the tip over both
// barbs and back, which closes the head.
void Arrow(Display* dpy, Window win, GC gc, XPoint f, XPoint to, double ux, double uy) {
  auto round = [](double v) { return static_cast<int>(v + 0.5); };
  int p0x = round(f.x + 20 * ux), p0y = round(f.y + 20 * uy);
  int p1x = round(to.x - 20 * ux), p1y = round(to.y - 20 * uy);
  int a = round(6 * ux + 2 * uy), b = round(6 * uy - 2 * ux), c = round(6 * ux - 2 * uy), d = round(2 * ux + 6 * uy);
  XPoint line[5] = {{ZaShortOf(p0x), ZaShortOf(p0y)},
                    {ZaShortOf(p1x), ZaShortOf(p1y)},
                    {ZaShortOf(p1x - a), ZaShortOf(p1y - b)},
                    {ZaShortOf(p1x - c), ZaShortOf(p1y - d)},
                    {ZaShortOf(p1x), ZaShortOf(p1y)}};
  ZaDrawLines(dpy, win, gc, line, 5, CoordModeOrigin);
}

// Draws the nodes first, then arrows in list order, and the plain lines and elbows last in a
// single request.
void TreeExpose(Widget w, XEvent*, Region) {
  TreePart& t = T(w)->tree;
  PixPart& p = T(w)->pix;
  if ((p.pixflags & ZaPIX_VISIBLE_NOT) || t.nshapes < 1 || t.ncoords < 1 || !t.ptlist || !t.shapes) return;
  if (!HaveGCs(w)) return;
  Widget draw = Draw(w);
  Display* dpy = XtDisplay(draw);
  Window win = XtWindow(draw);
  Pixel remembered = p.foreground;
  // Only nodes with a place in coords are drawn, and links are checked against the same bound.
  int n = std::min(t.ncoords, t.alloccoords);
  for (int i = 0; i < n; i++) {
    xtree_leaf_type& node = t.ptlist[i];
    if (node.shapeflags & ZaTREE_HIDDEN) continue;
    const ZaTemplate* s = ShapeOf(w, node.shapeindex);
    // A node with an undefined shape is reported and skipped; the other nodes and the links are
    // still drawn.
    if (!s) {
      std::printf("Warning Tree: looking up undefined shape %d\n", node.shapeindex);
      continue;
    }
    PlacePoints(w, *s, t.coords[i]);
    SetLabel(w, node, *s);
    Pixel fg = node.fg != -1 ? static_cast<Pixel>(node.fg) : s->foreground;
    XSetForeground(dpy, p.gc, fg);
    DrawPoints(w);
    // The moves add up, so the copies lie 2 and 4 pixels right and down of the figure. Only the
    // points move, while the label keeps its place.
    if (node.shapeflags & ZaTREE_TRUNCATED) {
      // A shadow under the node: a copy in highlight2, then one in its colour.
      for (int j = 0; j < t.npts; j++) t.points[j].x += 2, t.points[j].y += 2;
      XSetForeground(dpy, p.gc, t.highlight2);
      DrawPoints(w);
      for (int j = 0; j < t.npts; j++) t.points[j].x += 2, t.points[j].y += 2;
      XSetForeground(dpy, p.gc, fg);
      DrawPoints(w);
    }
  }
  if (t.nlist < 1 || !t.fromlist || !t.tolist || !t.arrowflags) {
    XSetForeground(dpy, p.gc, remembered);
    return;
  }
  // Cleared but not released, so repeated redraws reuse its memory.
  std::vector<XSegment>& seg = t.scratch->segments;
  seg.clear();
  auto valid = [&](int i) { return i >= 0 && i < n; };
  int first = -1;  // the first drawn arrow of the current run of duplicates
  bool have_colour = false;
  Pixel colour = 0;
  for (int k = 0; k < t.nlist; k++) {
    // The code picks the kind of link: 0 a straight line, a negative number an elbow, ZaTREE_ARROW
    // and above an arrow whose colour is the excess. Positive codes below ZaTREE_ARROW draw
    // nothing.
    int code = t.arrowflags[k];
    if (!valid(t.fromlist[k]) || !valid(t.tolist[k])) continue;
    XPoint f = t.coords[t.fromlist[k]], to = t.coords[t.tolist[k]];
    if (code == 0) {
      seg.push_back({to.x, to.y, f.x, f.y});
    } else if (code < 0) {
      // Undoes the ~index that Placer stores: code -4 names node 3, the first child, whose line to
      // the parent the elbow joins.
      int e = -code - 1;
      if (!valid(e)) continue;
      XPoint E = t.coords[e];
      // Half the way from the parent to its first child. With the parent at (0, 0), the first
      // child at (0, 40) and this one at (30, 40), the half is (0, 20): one segment runs from (30,
      // 40) to (30, 20), the other from (0, 20) to (30, 20).
      int hx = (E.x - f.x) / 2, hy = (E.y - f.y) / 2;
      short mx = static_cast<short>(to.x - hx), my = static_cast<short>(to.y - hy);
      seg.push_back({to.x, to.y, mx, my});
      seg.push_back({static_cast<short>(E.x - hx), static_cast<short>(E.y - hy), mx, my});
    } else if (code >= ZaTREE_ARROW) {
      double dx = to.x - f.x, dy = to.y - f.y;
      double l = std::sqrt(dx * dx + dy * dy);
      // A link under 60 pixels would have too little shaft left between the two gaps of 20. Equal
      // ends also leave here, before l divides anything.
      if ((f.x == to.x && f.y == to.y) || l < 60) continue;
      // Repeated arrows are recognised against the first of their run, so duplicates have to stand
      // together in the list; another pair drawn between them starts a new run.
      if (k > 0 && first >= 0 && t.fromlist[first] == t.fromlist[k] && t.tolist[first] == t.tolist[k]) {
        int d = k - first;
        // Spreads duplicates to alternate sides, 4 pixels apart: d = 1, 2, 3, 4 gives -4, 4, -8,
        // 8. The shift (o * dy / l, -o * dx / l) is at right angles to the arrow, so the copies
        // stay parallel.
        int o = d % 2 ? -2 * d - 2 : 2 * d;
        double sx = o * dy / l, sy = o * dx / l;
        f.x = ZaShortOf(f.x + sx), to.x = ZaShortOf(to.x + sx);
        f.y = ZaShortOf(f.y - sy), to.y = ZaShortOf(to.y - sy);
      } else {
        first = k;
      }
      Pixel px = static_cast<Pixel>(code - ZaTREE_ARROW);
      // A separate flag is needed because every pixel value, 0 included, can be a real colour.
      if (!have_colour || px != colour) {
        XSetForeground(dpy, p.gc, px);
        colour = px;
        have_colour = true;
      }
      Arrow(dpy, win, p.gc, f, to, dx / l, dy / l);
    }
  }
  // Restored before the segments go out, or they would take the colour of the last arrow.
  XSetForeground(dpy, p.gc, remembered);
  if (!seg.empty()) ZaDrawSegments(dpy, win, p.gc, seg.data(), static_cast<int>(seg.size()));
}

// Grows but never shrinks. New entries are zeroed, so a node not yet projected has a defined
// place.
void GrowCoords(TreePart& t, int n) {
  if (t.alloccoords >= n) return;
  t.coords = reinterpret_cast<XPoint*>(
      XtRealloc(reinterpret_cast<char*>(t.coords), static_cast<Cardinal>(static_cast<size_t>(n) * sizeof(XPoint))));
  for (int i = t.alloccoords; i < n; i++) t.coords[i] = {0, 0};
  t.alloccoords = n;
}

// Turns positions into pixels in three steps: the gadget's own place, the nodes with their
// bounding box, then each template as offsets from a node. With nothing to project, or with a flag
// that forbids it, the previous pixels stay.
void Project(Widget w) {
  TreePart& t = T(w)->tree;
  PixPart& p = T(w)->pix;
  if (t.ncoords <= 0 || !t.ptlist || t.nshapes <= 0 || !t.shapes ||
      (p.pixflags & (ZaPIX_VISIBLE_NOT | ZaPIX_RESIZABLE_NOT)))
    return;
  Widget draw = Draw(w);
  int H = draw->core.height;
  ZaPointTransform one = ZaPositionTransformOf(p.pixflags, true);
  ZaPointsTransform many = ZaPointsTransformOf(p.pixflags, true);
  bool fixed = p.pixflags & (ZaPIX_PIXEL_COORDS | ZaPIX_PERCENT_COORDS);
  int sx, sy, sz;
  one(draw, p.pixX, p.pixY, p.pixZ, &sx, &sy, &sz);
  p.proj_x = static_cast<Position>(sx);
  p.proj_y = static_cast<Position>(sy);
  p.proj_z = static_cast<float>(sz);
  // The pixel of the coordinate origin, subtracted below to turn places into offsets. Pixel and
  // percent coordinates have theirs at the window's lower left, (0, H); otherwise it is projected.
  int x0 = 0, y0 = H, z0 = 0;
  if (!fixed) one(draw, 0, 0, 0, &x0, &y0, &z0);
  GrowCoords(t, t.ncoords);
  ZaTreeScratch& s = *t.scratch;
  size_t n = static_cast<size_t>(t.ncoords);
  // The caller's positions are read, never shifted in place.
  s.x.resize(n), s.y.resize(n), s.z.resize(n), s.px.resize(n), s.py.resize(n), s.pz.resize(n);
  for (size_t i = 0; i < n; i++) {
    s.x[i] = static_cast<double>(t.ptlist[i].xpts) + p.pixX;
    s.y[i] = static_cast<double>(t.ptlist[i].ypts) + p.pixY;
    s.z[i] = static_cast<double>(t.ptlist[i].zpts) + p.pixZ;
  }
  many(draw, s.x.data(), s.y.data(), s.z.data(), s.px.data(), s.py.data(), s.pz.data(), static_cast<int>(n));
  int minx = 0, miny = 0, maxx = 0, maxy = 0;
  bool any = false;
  for (size_t i = 0; i < n; i++) {
    // A node that does not project is parked at the far corner of the 16-bit range and left out of
    // the box, which it would stretch beyond use.
    if (s.px[i] == ZaPIXEL_GAP) {
      t.coords[i] = {-32768, -32768};
      continue;
    }
    t.coords[i] = {ZaShortOf(s.px[i]), ZaShortOf(s.py[i])};
    if (!any || s.px[i] < minx) minx = s.px[i];
    if (!any || s.py[i] < miny) miny = s.py[i];
    if (!any || s.px[i] > maxx) maxx = s.px[i];
    if (!any || s.py[i] > maxy) maxy = s.py[i];
    any = true;
  }
  // The box leaves 100 pixels around the node places for figures and labels: nodes from x = 50 to
  // 250 give box_x -50 and box_w 400.
  p.box_x = static_cast<Position>(minx - 100);
  p.box_y = static_cast<Position>(miny - 100);
  p.box_w = static_cast<Dimension>(maxx - minx + 200);
  p.box_h = static_cast<Dimension>(maxy - miny + 200);
  // Every shape point becomes a pixel offset from the node it is drawn at.
  s.t.resize(static_cast<size_t>(t.nshapes));
  int draw_x0, draw_y0, draw_z0;
  ZaTransformPoint(draw, 0, 0, 0, &draw_x0, &draw_y0, &draw_z0);
  std::vector<int> X, Y, Z;
  int largest = 0;
  for (int k = 0; k < t.nshapes; k++) {
    ZaTemplate& tp = s.t[static_cast<size_t>(k)];
    ZaReadTemplate(t.shapes[k], tp);
    int ax, ay, az;
    one(draw, tp.pixX, tp.pixY, tp.pixZ, &ax, &ay, &az);
    // Where the template's own position lands relative to a node; the label is put there, and the
    // points below are moved by it as well.
    tp.proj_x = ax - x0;
    tp.proj_y = ay - y0;
    tp.pts.resize(static_cast<size_t>(tp.npts));
    largest = std::max(largest, tp.npts);
    if (tp.npts <= 0) continue;
    // The shape's own pixel or percent flag decides first. Without one it follows the tree's
    // transform, unless the tree itself is in pixels or percent: then the draw's transform
    // applies. Each case has to subtract the origin belonging to its transform, or the offsets
    // would contain the origin's place.
    ZaPointsTransform own;
    int ox, oy;
    if (tp.pixflags & ZaPIX_PIXEL_COORDS) {
      own = PixelTransformPoints, ox = 0, oy = H;
    } else if (tp.pixflags & ZaPIX_PERCENT_COORDS) {
      own = PctTransformPoints, ox = 0, oy = H;
    } else if (!fixed) {
      own = many, ox = x0, oy = y0;
    } else {
      own = ZaTransformPoints, ox = draw_x0, oy = draw_y0;
    }
    X.resize(static_cast<size_t>(tp.npts)), Y.resize(static_cast<size_t>(tp.npts)), Z.resize(static_cast<size_t>(tp.npts));
    own(draw, tp.xpts, tp.ypts, tp.zpts, X.data(), Y.data(), Z.data(), tp.npts);
    for (size_t j = 0; j < static_cast<size_t>(tp.npts); j++)
      tp.pts[j] = {ZaShortOf(static_cast<double>(tp.proj_x) + X[j] - ox),
                   ZaShortOf(static_cast<double>(tp.proj_y) + Y[j] - oy)};
  }
  // A shape given more points since the last change of the shape list gets
  // room now, before anything copies its points.
  ZaGrowPoints(&t.points, &t.allocpts, largest);
  // The first template becomes the gadget's own figure until a node is placed. The guard at the
  // top makes sure that there is one.
  const ZaTemplate& s0 = s.t[0];
  t.npts = std::min(static_cast<int>(s0.pts.size()), t.allocpts);
  std::copy(s0.pts.begin(), s0.pts.begin() + t.npts, t.points);
  t.drawmode = s0.drawmode;
  std::snprintf(t.text, 50, "%s", s0.text.c_str());
  // Before the window exists there is no text GC to change, so the colour is only remembered and
  // HaveGCs uses it later.
  if (t.textgc) {
    SetLabelColour(w, s0.textcolor);
  } else {
    t.textcolor = s0.textcolor;
  }
  SetFont(w, s0.font);
}

// Measures each visible node twice, at its own place and at the mean of its figure's points, and
// keeps the nearest of all; on a tie the earlier node stays. Distances are compared squared.
void SelectDistance(Widget w, Position x, Position y, Dimension* dist) {
  TreePart& t = T(w)->tree;
  PixPart& p = T(w)->pix;
  if (p.pixflags & ZaPIX_CLICKABLE_NOT) {
    *dist = 10000;
    return;
  }
  long best = 100000000;
  int sel = -1;
  int n = t.ptlist ? std::min(t.ncoords, t.alloccoords) : 0;
  for (int i = 0; i < n; i++) {
    const xtree_leaf_type& node = t.ptlist[i];
    if (node.shapeflags & ZaTREE_HIDDEN) continue;
    XPoint at = t.coords[i];
    long cand = best;
    const ZaTemplate* s = ShapeOf(w, node.shapeindex);
    if (s && !s->pts.empty()) {
      long sum_x = 0, sum_y = 0, count = static_cast<long>(s->pts.size());
      for (const XPoint& q : s->pts) {
        sum_x += at.x + q.x - x;
        sum_y += at.y + q.y - y;
      }
      long mx = sum_x / count, my = sum_y / count;
      long a = static_cast<long>(std::sqrt(static_cast<double>(mx * mx + my * my)));
      long m = a * a;
      if (m < best) {
        sel = i;
        cand = m;
      }
    }
    long dx = at.x - x, dy = at.y - y;
    long d = dx * dx + dy * dy;
    if (d < cand) {
      sel = i;
      best = d;
    } else {
      best = cand;
    }
  }
  // The reach is 20 pixels: a node 12 across and 16 down has 144 + 256 = 400 and is still hit.
  // Beyond it the answer is 10000 and item_index becomes -1.
  if (best > 400) {
    *dist = 10000;
    sel = -1;
  } else {
    *dist = static_cast<Dimension>(std::max(0L, static_cast<long>(std::sqrt(static_cast<double>(best)))));
  }
  p.item_index = sel;
  p.proj_z = sel >= 0 ? t.ptlist[sel].zpts : 0;
}

int picked;  // the selected node's index, one for all trees

// Acts on the node that SelectDistance stored. The flags change before highlight is called,
// because Highlight draws by them. In the one and multi modes a second pick of a node takes its
// chosen mark off again.
void Select(Widget w, XEvent* event, XtPointer call_data) {
  TreePart& t = T(w)->tree;
  PixPart& p = T(w)->pix;
  int i = p.item_index;
  if (!ValidNode(t, i)) return;
  t.ptlist[i].shapeflags |= ZaTREE_HIGHLIGHTED;
  if (t.hlmode == ZaHL_ONE || t.hlmode == ZaHL_MULTI) t.ptlist[i].shapeflags ^= ZaTREE_CHOSEN;
  (*PixClass(w)->pix_class.highlight)(w, event);
  picked = i;
  auto* info = static_cast<ZaEventInfo*>(call_data);
  if (info) {
    // Points to the shared picked, so it remains valid after the call but changes with the next
    // selection in any tree; item holds the number itself.
    info->ret = reinterpret_cast<char*>(&picked);
    info->has_item = 1;
    info->item = picked;
  }
  Widget draw = Draw(w);
  if (XtIsRealized(draw)) ZaCopyCursor(XtDisplay(draw), XtWindow(draw));
  XtCallCallbackList(w, p.callback, call_data);
}

void UnSelect(Widget w, XEvent* event) {
  TreePart& t = T(w)->tree;
  PixPart& p = T(w)->pix;
  Widget draw = Draw(w);
  // Done before the node is checked, so the cursor comes back even when the node no longer exists.
  if (XtIsRealized(draw)) ZaRestoreCursor(XtDisplay(draw), XtWindow(draw));
  int i = p.item_index;
  if (!ValidNode(t, i)) return;
  t.ptlist[i].shapeflags &= ~ZaTREE_HIGHLIGHTED;
  // Asks Highlight to paint the outline over; Highlight clears the flag again.
  t.ptlist[i].shapeflags |= ZaTREE_ERASE;
  (*PixClass(w)->pix_class.highlight)(w, event);
}

// Xt runs this before it reads the resources of the first Tree, which need both converters.
void ClassInitialize() {
  XtSetTypeConverter(XtRString, "Treemode", ZaCvtStringToTreemode, nullptr, 0, XtCacheNone, nullptr);
  XtSetTypeConverter(XtRString, "Hlmode", ZaCvtStringToHlmode, nullptr, 0, XtCacheNone, nullptr);
}

void Initialize(Widget, Widget new_widget, ArgList, Cardinal*) {
  TreePart& t = T(new_widget)->tree;
  PixPart& p = T(new_widget)->pix;
  t.treemode = 1;
  ZaStartFigure(new_widget, t, t.allocpts);
  t.coords = reinterpret_cast<XPoint*>(XtCalloc(20, sizeof(XPoint)));
  t.alloccoords = 20;
  t.textx = t.texty = 0;
  p.gc = nullptr;
  // Made with new because the record comes from Xt as raw memory, in which the vectors would never
  // be constructed; Destroy deletes it.
  t.scratch = new ZaTreeScratch;
}

void Destroy(Widget w) {
  TreePart& t = T(w)->tree;
  PixPart& p = T(w)->pix;
  ZaFreeFigure(w, t, &p.gc);
  XtFree(reinterpret_cast<char*>(t.coords));
  delete t.scratch;
}

// Notices a new list by its pointer or count. Nodes changed in place behind the same pointer go
// unseen here and need ZaProjectTree.
Boolean SetValues(Widget current, Widget, Widget new_widget, ArgList, Cardinal*) {
  TreePart &cur = T(current)->tree, &nw = T(new_widget)->tree;
  PixPart &pcur = T(current)->pix, &pnw = T(new_widget)->pix;
  if (nw.nshapes != cur.nshapes || nw.shapes != cur.shapes || nw.shapechange != cur.shapechange) {
    ZaGrowPoints(&nw.points, &nw.allocpts, ZaLargestTemplate(nw.shapes, nw.nshapes));
    // Back to 0, so that setting the same nonzero value again counts as another change.
    nw.shapechange = 0;
  }
  // A negative count keeps the number of nodes there was.
  if (nw.ncoords < 0) nw.ncoords = cur.ncoords;
  GrowCoords(nw, nw.ncoords);
  if (nw.treemode != cur.treemode || pnw.pixX != pcur.pixX || pnw.pixY != pcur.pixY || pnw.pixZ != pcur.pixZ ||
      nw.ptlist != cur.ptlist || nw.ncoords != cur.ncoords || nw.nshapes != cur.nshapes ||
      nw.hlmode != cur.hlmode || nw.shapes != cur.shapes) {
    Project(new_widget);
    return (pnw.pixflags & ZaPIX_UPDATE_ALL_ON_SET) ? True : False;
  }
  return False;
}

// Compares whole words, case included. A null or unknown word gives Xt's conversion warning and
// False, and leaves the target alone.
Boolean Convert(Display* dpy, XrmValue* from, XrmValue* to, const char* const* names, int count, const int* codes,
                const char* type) {
  const char* s = from ? reinterpret_cast<const char*>(from->addr) : nullptr;
  for (int i = 0; s && i < count; i++)
    if (std::strcmp(s, names[i]) == 0) {
      // Static, so that its address outlives the call; both converters share it.
      static int result;
      return ZaStoreConvertedInt(to, codes[i], &result);
    }
  XtDisplayStringConversionWarning(dpy, const_cast<char*>(s ? s : ""), const_cast<char*>(type));
  return False;
}

}  // namespace

TreeClassRec treeClassRec = {
    ZaGadgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&pixClassRec),
        .class_name = "Tree",
        .widget_size = sizeof(TreeRec),
        .class_initialize = ClassInitialize,
        .initialize = Initialize,
        .resources = resources,
        .num_resources = XtNumber(resources),
        .destroy = Destroy,
        .expose = TreeExpose,
        .set_values = SetValues,
    }),
    {
        .project = Project,
        .select_distance = SelectDistance,
        .select = Select,
        .unselect = UnSelect,
        .highlight = Highlight,
    },
    {
        /* extension */ nullptr,
    },
};
WidgetClass treeObjectClass = reinterpret_cast<WidgetClass>(&treeClassRec);

// Needed after node data changed in place. The zero width and height clear the draw's whole
// window, and True makes the server send an expose, so everything on it is drawn again.
void ZaProjectTree(Widget tree) {
  if (!tree || !XtIsSubclass(tree, treeObjectClass)) return;
  Project(tree);
  Widget draw = XtParent(tree);
  if (XtIsRealized(draw)) XClearArea(XtDisplay(draw), XtWindow(draw), 0, 0, 0, 0, True);
}

// Draws over what is there, neither clearing nor projecting, so it suits changes of colour, label
// or flags but not of position.
void ZaUpdateTree(Widget tree) {
  if (tree && XtIsSubclass(tree, treeObjectClass)) TreeExpose(tree, nullptr, nullptr);
}

Boolean ZaCvtStringToTreemode(Display* dpy, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  static const char* const names[] = {"tree", "graph", "surface"};
  static const int codes[] = {1, 2, 3};
  return Convert(dpy, from, to, names, 3, codes, "XtRTreemode");
}

Boolean ZaCvtStringToHlmode(Display* dpy, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  static const char* const names[] = {"none", "one", "multi"};
  static const int codes[] = {ZaHL_NONE, ZaHL_ONE, ZaHL_MULTI};
  return Convert(dpy, from, to, names, 3, codes, "XtRHlmode");
}

// ---------------------------------------------------------------------------
// Layouts and labels.

namespace {

// Walks a tree depth first and keeps in column the next free place across. A node takes the column
// before its children do, so it lines up with its first child. A root with two leaves gives (0,
// 0), (0, 1) and (1, 1).
struct Placer {
  xtree_leaf_type* nodes;
  const std::vector<std::vector<int>>& children;
  ZaTreeLinks* links;
  double column = 0;

  void Place(int i, int depth) {
    xtree_leaf_type& node = nodes[i];
    node.xpts = static_cast<float>(column);
    node.ypts = static_cast<float>(depth);
    // Children of a truncated or hidden node are hidden, and pass it on to theirs in turn.
    // Otherwise the hidden flag is taken off, so a node that is no longer truncated shows its
    // children again.
    int f = node.shapeflags & (ZaTREE_TRUNCATED | ZaTREE_HIDDEN);
    const std::vector<int>& kids = children[static_cast<size_t>(i)];
    // Read before the next line takes the truncated flag from a leaf, as the column count below
    // still depends on it.
    bool carried = node.shapeflags & ZaTREE_TRUNCATED;
    if (kids.empty()) node.shapeflags &= ~ZaTREE_TRUNCATED;
    for (size_t c = 0; c < kids.size(); c++) {
      int a = kids[c];
      if (f) {
        nodes[a].shapeflags |= ZaTREE_HIDDEN;
        Place(a, depth + 1);
      } else {
        nodes[a].shapeflags &= ~ZaTREE_HIDDEN;
        Place(a, depth + 1);
        if (links) {
          links->from.push_back(i);
          links->to.push_back(a);
          // The first child gets a straight line, the others an elbow off it: ~3 is -4, from which
          // TreeExpose gets node 3 back.
          links->codes.push_back(c == 0 ? 0 : ~kids[0]);
        }
      }
    }
    bool hidden = node.shapeflags & ZaTREE_HIDDEN;
    if (kids.empty()) {
      if (!hidden || carried) column += 1;
    } else if ((node.shapeflags & ZaTREE_TRUNCATED) && !hidden) {
      column += 1;
    }
  }
};

}  // namespace

// Adds its links to what links already holds. A parent that is out of range or the node itself
// makes a root, and a null parent array makes every node one. Nodes that are only each other's
// ancestors hang from no root and are not placed.
void ZaTreeLayout(xtree_leaf_type* nodes, int n, const int* parent, const char* orientation, ZaTreeLinks* links) {
  if (n <= 0 || !nodes) return;
  std::vector<std::vector<int>> children(static_cast<size_t>(n));
  std::vector<int> roots;
  for (int i = 0; i < n; i++) {
    int p = parent ? parent[i] : -1;
    if (p >= 0 && p < n && p != i)
      children[static_cast<size_t>(p)].insert(children[static_cast<size_t>(p)].begin(), i);
    else
      roots.insert(roots.begin(), i);
  }
  Placer placer{nodes, children, links, 0};
  for (int r : roots) {
    placer.Place(r, 0);
    // Leaves an empty column between neighbouring trees.
    placer.column += 1;
  }
  char o = orientation ? orientation[0] : 'u';
  for (int i = 0; i < n; i++) {
    // Both values are read before either is written, as the sideways orientations swap them.
    // Letters other than l, r and d keep columns across and depth along y.
    float column = nodes[i].xpts, depth = nodes[i].ypts;
    // 0 - depth, so that the root row stays at +0.
    if (o == 'l') {
      nodes[i].xpts = 0.0f - depth;
      nodes[i].ypts = column;
    } else if (o == 'r') {
      nodes[i].xpts = depth;
      nodes[i].ypts = column;
    } else if (o == 'd') {
      nodes[i].xpts = column;
      nodes[i].ypts = 0.0f - depth;
    }
  }
}

void ZaTreeGridLayout(xtree_leaf_type* nodes, int n, const char* orientation) {
  if (n <= 0 || !nodes || !orientation) return;
  // The smallest square side that holds n nodes: 9 gives 2.9 cut to 2, plus 1 = 3, and 10 gives
  // 3.08, so 4.
  int W = static_cast<int>(std::sqrt(n - 0.5)) + 1;
  char o = orientation[0];
  int N = W;
  if (o == 'm' || o == 'M') {
    // The number behind the letter is the row length, as in "m5". Without a positive number the
    // nodes keep their places.
    N = std::atoi(orientation + 1);
    if (N <= 0) return;
  }
  for (int k = 0; k < n; k++) {
    float x, y;
    switch (o) {
      case 'u':
        x = static_cast<float>(k / W), y = static_cast<float>(k % W);
        break;
      case 'l':
      case 'm':
        x = static_cast<float>(k % N), y = static_cast<float>(k / N);
        break;
      case 'L':
      case 'M':
        // Odd columns sit half a unit further along y, which keeps neighbouring labels apart: with
        // N = 3, node 4 lands at x = 1, y = 1 - 0.25 + 0.5 = 1.25.
        x = static_cast<float>(k % N), y = static_cast<float>(k / N) - 0.25f + (k % N % 2 ? 0.5f : 0.0f);
        break;
      case 'r':
        x = static_cast<float>(k), y = 0;
        break;
      case 'R':
      case 's':
        x = static_cast<float>(k), y = -0.25f + (k % 2 ? 0.5f : 0.0f);
        break;
      case 'd':
        x = 0, y = static_cast<float>(k);
        break;
      default:
        return;
    }
    nodes[k].xpts = x;
    nodes[k].ypts = y;
    nodes[k].zpts = 0;
  }
}

// Keeps the memory and starts writing at the front again, so offsets handed out before no longer
// hold.
void ZaTreeLabels::Restart(size_t min_bytes) {
  if (pool_.size() < min_bytes) pool_.assign(min_bytes, 0);
  used_ = 0;
}

// Answers an offset rather than a pointer, because growing the pool can move its bytes. With 195
// of 200 bytes used, a label of 9 characters needs 10 and makes the pool 400. A null label is
// stored as an empty one.
size_t ZaTreeLabels::Add(const char* label) {
  if (!label) label = "";
  size_t need = std::strlen(label) + 1;
  while (used_ + need > pool_.size()) pool_.resize(pool_.size() + 200, 0);
  size_t at = used_;
  std::memcpy(pool_.data() + at, label, need);
  used_ += need;
  return at;
}

// Belongs after the last Add: the names point into the pool, and a later Add may move it, after
// which the nodes have to be bound again. Nodes without an offset keep their name.
void ZaTreeLabels::Bind(xtree_leaf_type* nodes, int n, const std::vector<size_t>& offsets) {
  for (int i = 0; i < n && static_cast<size_t>(i) < offsets.size(); i++)
    nodes[i].ptname = pool_.data() + offsets[static_cast<size_t>(i)];
}
