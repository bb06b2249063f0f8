// The Sphere gadget: the radius is found by moving the centre by r along
// each world axis in turn and adding the squared pixel displacements, so a
// rotated or perspective view still gives a disc of sensible size.
#include "widgets/sphereP.h"

#include <X11/StringDefs.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "widgets/coredrawP.h"
#include "widgets/drawing.h"

namespace {

SphereObject S(Widget w) { return reinterpret_cast<SphereObject>(w); }
Widget Draw(Widget pix) { return XtParent(pix); }

#define OFFSET(field) offsetof(SphereRec, sphere.field)
#define STR(s) const_cast<String>(s)
XtResource resources[] = {
    {STR(XtNr), STR(XtCPosition), STR(XtRFloat), sizeof(float), OFFSET(r), STR(XtRString), STR("1.0")},
};
#undef OFFSET

GC ForegroundGC(Widget w, Pixel p) {
  XGCValues v{};
  v.foreground = p;
  return XtGetGC(Draw(w), GCForeground, &v);
}

// Pixels first, then percent, else the draw's own world conversion.
void Transform(Widget w, double x, double y, double z, int* px, int* py) {
  PixPart& p = S(w)->pix;
  Widget draw = Draw(w);
  int pz;
  if (p.pixflags & ZaPIX_PIXEL_OFFSET)
    PixelTransformPoint(draw, x, y, z, px, py, &pz);
  else if (p.pixflags & ZaPIX_PERCENT_OFFSET)
    PctTransformPoint(draw, x, y, z, px, py, &pz);
  else
    ZaTransformPoint(draw, x, y, z, px, py, &pz);
}

void Project(Widget w) {
  PixPart& p = S(w)->pix;
  SpherePart& s = S(w)->sphere;
  if (p.pixflags & (ZaPIX_VISIBLE_NOT | ZaPIX_RESIZABLE_NOT)) return;
  int sx, sy;
  Transform(w, p.pixX, p.pixY, p.pixZ, &sx, &sy);
  if (sx == ZaPIXEL_GAP) {  // the centre is nowhere: nothing to draw or pick
    s.pix_radius = 0;
    p.box_x = p.box_y = 0;
    p.box_w = p.box_h = 0;
    return;
  }
  const float moved[3][3] = {{p.pixX + s.r, p.pixY, p.pixZ}, {p.pixX, p.pixY + s.r, p.pixZ}, {p.pixX, p.pixY, p.pixZ + s.r}};
  // 64 bits: six squares of up to 2 * 16384 each overflow an int.
  int64_t sum = 0;
  bool lost = false;
  for (const auto& m : moved) {
    int ax, ay;
    Transform(w, m[0], m[1], m[2], &ax, &ay);
    if (ax == ZaPIXEL_GAP) {
      lost = true;
      break;
    }
    int64_t dx = ax - sx, dy = ay - sy;
    sum += dx * dx + dy * dy;
  }
  int64_t span = static_cast<int64_t>(Draw(w)->core.width) + Draw(w)->core.height;
  if (lost || sum <= 0 || sum > span * span)
    s.pix_radius = 1;
  else
    s.pix_radius = static_cast<Dimension>(std::sqrt(static_cast<double>(sum)));
  p.box_x = static_cast<Position>(sx - s.pix_radius);
  p.box_y = static_cast<Position>(sy - s.pix_radius);
  p.box_w = p.box_h = static_cast<Dimension>(2 * s.pix_radius);
}

void Initialize(Widget, Widget new_widget, ArgList, Cardinal*) {
  PixPart& p = S(new_widget)->pix;
  p.gc = ForegroundGC(new_widget, p.foreground);
  // The radius is always given afterwards, through set_values, so that the
  // change projects and redraws.
  S(new_widget)->sphere.r = 1.0f;
  S(new_widget)->sphere.pix_radius = 0;
}

void Destroy(Widget w) {
  PixPart& p = S(w)->pix;
  if (p.gc) XtReleaseGC(Draw(w), p.gc);
  p.gc = nullptr;
}

void ExposeSphere(Widget w, XEvent*, Region) {
  PixPart& p = S(w)->pix;
  if (p.pixflags & ZaPIX_VISIBLE_NOT) return;
  Widget draw = Draw(w);
  if (!XtIsRealized(draw) || p.box_w == 0 || !p.gc) return;
  ZaFillArc(XtDisplay(draw), XtWindow(draw), p.gc, p.box_x, p.box_y, p.box_w, p.box_h, 0, 23040);
}

bool Differs(float a, float b) { return !(a == b); }  // NaN always differs

Boolean SetValues(Widget current, Widget, Widget new_widget, ArgList, Cardinal*) {
  PixPart &cur = S(current)->pix, &nw = S(new_widget)->pix;
  Boolean redisplay = False;
  if (nw.foreground != cur.foreground) {
    // Pix's own set_values already handed the gadget a GC of the new colour.
    if (nw.gc == cur.gc) {
      if (cur.gc) XtReleaseGC(Draw(new_widget), cur.gc);
      nw.gc = ForegroundGC(new_widget, nw.foreground);
    }
    redisplay = True;
  }
  if (Differs(nw.pixX, cur.pixX) || Differs(nw.pixY, cur.pixY) || Differs(nw.pixZ, cur.pixZ) ||
      Differs(S(new_widget)->sphere.r, S(current)->sphere.r)) {
    Project(new_widget);
    ZaDrawForceExpose(Draw(new_widget));
    return False;
  }
  if (nw.pixflags & ZaPIX_UPDATE_SELF_ON_SET_NOT) return False;
  return redisplay;
}

XtGeometryResult QueryGeometry(Widget w, XtWidgetGeometry* proposed, XtWidgetGeometry* preferred) {
  PixPart& p = S(w)->pix;
  Dimension size = static_cast<Dimension>(2 * S(w)->sphere.pix_radius);
  preferred->request_mode = CWX | CWY | CWWidth | CWHeight;
  preferred->x = p.box_x;
  preferred->y = p.box_y;
  preferred->width = preferred->height = size;
  if (proposed->request_mode & (CWX | CWY | CWWidth | CWHeight))
    return proposed->x == p.box_x && proposed->y == p.box_y && proposed->width == size && proposed->height == size
               ? XtGeometryYes
               : XtGeometryAlmost;
  return p.box_w == size && p.box_h == size ? XtGeometryYes : XtGeometryAlmost;
}

}  // namespace

SphereClassRec sphereClassRec = {
    ZaGadgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&pixClassRec),
        .class_name = "Sphere",
        .widget_size = sizeof(SphereRec),
        .initialize = Initialize,
        .resources = resources,
        .num_resources = XtNumber(resources),
        .destroy = Destroy,
        .expose = ExposeSphere,
        .set_values = SetValues,
        .query_geometry = QueryGeometry,
    }),
    {.project = Project},
    {/* extension */ nullptr},
};
WidgetClass sphereObjectClass = reinterpret_cast<WidgetClass>(&sphereClassRec);
