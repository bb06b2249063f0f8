// The Pix gadget: projection to a hit box, picking by distance, selection
// with an exclusive-or highlight, and the crosshair of a plain pix.
#include "widgets/pixP.h"

#include <X11/StringDefs.h>

#include <cmath>
#include <cstddef>

#include "widgets/coredrawP.h"
#include "widgets/cursor.h"
#include "widgets/drawing.h"

namespace {

// Ties a position in a draw widget to a small box of pixels and uses that box to draw, pick and
// highlight. The operations sit in class slots, so a subclass can replace one and keep the others.
// A gadget has no window of its own: GCs, cursor and drawing all go through its parent. Project
// has to run before PixExpose shows a plain pix, because Initialize leaves the box empty.
PixObject P(Widget w) { return reinterpret_cast<PixObject>(w); }
Widget Draw(Widget pix) { return XtParent(pix); }

#define OFFSET(field) offsetof(PixRec, pix.field)
#define STR(s) const_cast<String>(s)
XtResource resources[] = {
    {STR(XtNpixX), STR(XtCPosition), STR(XtRFloat), sizeof(float), OFFSET(pixX), STR(XtRString), STR("0.0")},
    {STR(XtNpixY), STR(XtCPosition), STR(XtRFloat), sizeof(float), OFFSET(pixY), STR(XtRString), STR("0.0")},
    {STR(XtNpixZ), STR(XtCPosition), STR(XtRFloat), sizeof(float), OFFSET(pixZ), STR(XtRString), STR("0.0")},
    {STR(XtNforeground), STR(XtCForeground), STR("ZaPixel"), sizeof(Pixel), OFFSET(foreground), STR(XtRString),
     STR("XtDefaultForeground")},
    {STR(XtNpixflags), STR("Pixflags"), STR(XtRInt), sizeof(int), OFFSET(pixflags), STR(XtRString), STR("0")},
    {STR(XtNcallback), STR(XtCCallback), STR(XtRCallback), sizeof(XtCallbackList), OFFSET(callback),
     STR(XtRCallback), nullptr},
};
#undef OFFSET

// XtGetGC shares one read-only GC among equal requests. To change a colour, release the GC and ask
// for another; each call here needs one XtReleaseGC.
GC ForegroundGC(Widget pix, Pixel p) {
  XGCValues v{};
  v.foreground = p;
  return XtGetGC(Draw(pix), GCForeground, &v);
}

// The position's transform, chosen by the flags: pixels, percent of the
// draw, or the draw's own world conversion.
void PositionTransform(Widget pix, int* px, int* py, int* pz) {
  PixPart& p = P(pix)->pix;
  Widget draw = Draw(pix);
  if (p.pixflags & ZaPIX_PIXEL_OFFSET)
    PixelTransformPoint(draw, p.pixX, p.pixY, p.pixZ, px, py, pz);
  else if (p.pixflags & ZaPIX_PERCENT_OFFSET)
    PctTransformPoint(draw, p.pixX, p.pixY, p.pixZ, px, py, pz);
  else
    ZaTransformPoint(draw, p.pixX, p.pixY, p.pixZ, px, py, pz);
}

// A hidden or non-resizable gadget keeps its old box. Clearing the hidden bit through SetValues
// projects again, as that bit is in ZaPIX_CHANGE_MASK.
void Project(Widget w) {
  PixPart& p = P(w)->pix;
  if (p.pixflags & (ZaPIX_VISIBLE_NOT | ZaPIX_RESIZABLE_NOT)) return;
  int px, py, pz;
  PositionTransform(w, &px, &py, &pz);
  if (px == ZaPIXEL_GAP) {  // nowhere: nothing to draw or pick
    p.box_x = p.box_y = 0;
    p.box_w = p.box_h = 0;
    return;
  }
  // A point at pixel (100, 60) gives the box 90..110 by 50..70. PixExpose adds the same 10 to find
  // the point again, so the two must change together.
  p.box_x = static_cast<Position>(px - 10);
  p.box_y = static_cast<Position>(py - 10);
  p.box_w = p.box_h = 20;
}

void Undraw(Widget) {}
void Motion(Widget, XEvent*) {}

void SelectDistance(Widget w, Position x, Position y, Dimension* d) {
  PixPart& p = P(w)->pix;
  if (p.pixflags & ZaPIX_CLICKABLE_NOT) {
    *d = 10000;
    return;
  }
  double dx = x - p.box_x, dy = y - p.box_y;
  *d = static_cast<Dimension>(std::sqrt(dx * dx + dy * dy));
}

// The selected bit flips before the early return, so a selection made while the draw has no window
// is still known when PixExpose runs.
void Highlight(Widget w, XEvent*) {
  PixPart& p = P(w)->pix;
  p.pixflags ^= ZaPIX_IS_SELECTED;
  Widget draw = Draw(w);
  // The marks go on the screen only, never into a printed page.
  if (ZaOutputMode != 0 || !XtIsRealized(draw)) return;
  Display* dpy = XtDisplay(draw);
  // The rectangle reaches 5 pixels past the box on each side: a box at 90 of width 20 is filled
  // from 85 with width 30. Filling it a second time restores the pixels, provided the box has not
  // moved in between.
  if (!(p.pixflags & ZaPIX_HLT1))
    XFillRectangle(dpy, XtWindow(draw), p.hlgc, p.box_x - 5, p.box_y - 5, static_cast<unsigned>(p.box_w + 10),
                   static_cast<unsigned>(p.box_h + 10));
  if (p.pixflags & ZaPIX_HLT2)
    XDrawImageString(dpy, XtWindow(draw), p.hlgc, p.box_x + p.box_w / 2, p.box_y + p.box_h / 2, "*", 1);
}

void Select(Widget w, XEvent* event, XtPointer call_data) {
  Widget draw = Draw(w);
  if (XtIsRealized(draw)) ZaCopyCursor(XtDisplay(draw), XtWindow(draw));
  (*PixClass(w)->pix_class.highlight)(w, event);
  XtCallCallbackList(w, P(w)->pix.callback, call_data);
}

// Uses the same toggling highlight as Select, so the two calls must alternate: a second Unselect
// in a row would set the selected bit again.
void Unselect(Widget w, XEvent* event) {
  Widget draw = Draw(w);
  if (XtIsRealized(draw)) ZaRestoreCursor(XtDisplay(draw), XtWindow(draw));
  (*PixClass(w)->pix_class.highlight)(w, event);
}

void ClassInitialize() {}

// Xt calls this for Pix and for each subclass as the class is set up. Calls through PixClass rely
// on it, as a marker is no usable operation.
void ClassPartInitialize(WidgetClass wc) {
  PixClassPart& c = reinterpret_cast<PixClassRec*>(wc)->pix_class;
  if (c.project == XtInheritProject) c.project = Project;
  if (c.undraw == XtInheritUndraw) c.undraw = Undraw;
  if (c.select_distance == XtInheritSelectDistance) c.select_distance = SelectDistance;
  if (c.select == XtInheritSelect) c.select = Select;
  if (c.unselect == XtInheritUnselect) c.unselect = Unselect;
  if (c.motion == XtInheritMotion) c.motion = Motion;
  if (c.highlight == XtInheritHighlight) c.highlight = Highlight;
}

void Initialize(Widget, Widget new_widget, ArgList, Cardinal*) {
  PixPart& p = P(new_widget)->pix;
  Display* dpy = XtDisplayOfObject(new_widget);
  int screen = DefaultScreen(dpy);
  // Exclusive-or with the difference of black and white turns black into
  // white and back on every visual (black alone is 0 on true-colour screens,
  // where it would change nothing).
  XGCValues v{};
  v.function = GXxor;
  v.foreground = BlackPixel(dpy, screen) ^ WhitePixel(dpy, screen);
  p.hlgc = XtGetGC(Draw(new_widget), GCFunction | GCForeground, &v);
  p.item_index = 0;
  p.gc = nullptr;
  p.box_x = p.box_y = p.proj_x = p.proj_y = 0;
  // Zero width tells PixExpose that there is nothing to draw yet.
  p.box_w = p.box_h = 0;
  p.proj_z = 0;
  // Each gadget gets hlgc, but only a plain pix gets gc here; a subclass such as Plot makes its
  // own. Destroy follows the same split.
  if (XtClass(new_widget) == pixObjectClass) p.gc = ForegroundGC(new_widget, p.foreground);
}

void Destroy(Widget w) {
  PixPart& p = P(w)->pix;
  XtReleaseGC(Draw(w), p.hlgc);
  if (XtClass(w) == pixObjectClass && p.gc) XtReleaseGC(Draw(w), p.gc);
}

void PixExpose(Widget w, XEvent*, Region) {
  PixPart& p = P(w)->pix;
  if (p.pixflags & ZaPIX_VISIBLE_NOT) return;
  Widget draw = Draw(w);
  if (!XtIsRealized(draw) || p.box_w == 0 || !p.gc) return;
  Display* dpy = XtDisplay(draw);
  Window win = XtWindow(draw);
  int cx = p.box_x + 10, cy = p.box_y + 10;
  ZaDrawLine(dpy, win, p.gc, cx, 0, cx, draw->core.height);
  ZaDrawLine(dpy, win, p.gc, 0, cy, draw->core.width, cy);
  if (p.pixflags & ZaPIX_IS_SELECTED) {
    // Highlight toggles, so the bit is cleared first and the call sets it again while drawing the
    // marks. Without this step a redraw would end the selection.
    p.pixflags &= ~ZaPIX_IS_SELECTED;
    Highlight(w, nullptr);
  }
}

Boolean SetValues(Widget current, Widget, Widget new_widget, ArgList, Cardinal*) {
  PixPart &cur = P(current)->pix, &nw = P(new_widget)->pix;
  Boolean redisplay = False;
  if (nw.foreground != cur.foreground) {
    if (cur.gc) XtReleaseGC(Draw(new_widget), cur.gc);
    nw.gc = ForegroundGC(new_widget, nw.foreground);
    redisplay = True;
  }
  // A subclass compares its position in its own set_values, which Xt calls after this one.
  if (XtClass(new_widget) == pixObjectClass &&
      (!(nw.pixX == cur.pixX) || !(nw.pixY == cur.pixY) || !(nw.pixZ == cur.pixZ))) {
    (*PixClass(new_widget)->pix_class.project)(new_widget);
    ZaDrawForceExpose(Draw(new_widget));
    // The forced redraw also shows a new colour, so Xt need not add another.
    redisplay = False;
  }
  // This runs for subclasses too, before their set_values, so their project operation can meet new
  // fields that are not yet checked.
  if (nw.pixflags != cur.pixflags && ((nw.pixflags ^ cur.pixflags) & ZaPIX_CHANGE_MASK)) {
    (*PixClass(new_widget)->pix_class.project)(new_widget);
    ZaDrawForceExpose(Draw(new_widget));
  }
  if (nw.pixflags & ZaPIX_UPDATE_SELF_ON_SET_NOT) return False;
  return redisplay;
}

}  // namespace

PixClassRec pixClassRec = {
    ZaGadgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&rectObjClassRec),
        .class_name = "Pix",
        .widget_size = sizeof(PixRec),
        .class_initialize = ClassInitialize,
        .class_part_initialize = ClassPartInitialize,
        .initialize = Initialize,
        .resources = resources,
        .num_resources = XtNumber(resources),
        .destroy = Destroy,
        .expose = PixExpose,
        .set_values = SetValues,
    }),
    {
        .project = Project,
        .undraw = Undraw,
        .select_distance = SelectDistance,
        .select = Select,
        .unselect = Unselect,
        .motion = Motion,
        .highlight = Highlight,
    },
};
WidgetClass pixObjectClass = reinterpret_cast<WidgetClass>(&pixClassRec);

// Goes through the class slot, so a Plot gets its own projection. A null gadget is ignored.
void ZaProjectAndDrawPix(Widget pix, int redraw) {
  if (!pix) return;
  (*PixClass(pix)->pix_class.project)(pix);
  if (redraw) ZaDrawForceExpose(XtParent(pix));
}
