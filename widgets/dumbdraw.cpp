// DumbDraw: the view along one world axis, without rotation or perspective.
#include "widgets/dumbdrawP.h"

#include <X11/StringDefs.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "widgets/keywords.h"
#include "widgets/widget_class.h"

namespace {

// Shows two of the three world coordinates by scaling their ranges linearly to the window, and
// passes the third on as depth. PlaneOf turns the axis letter into the ranges and indices to use,
// and the transforms, pan and zoom all rely on it, so they agree on what is horizontal and
// vertical. The key actions write the ranges through its pointers, then report the changed fields
// and refresh. The class record at the end hands the transforms to CoreDraw and the remaining
// methods to the toolkit.
DumbDrawWidget DD(Widget w) { return reinterpret_cast<DumbDrawWidget>(w); }

// Offsets count from the start of the whole instance record, as the toolkit needs to store a
// resource there.
#define OFFSET(field) offsetof(DumbDrawRec, dumbdraw.field)
// The toolkit's String is a pointer to non-const char, so literals need the cast.
#define STR(s) const_cast<String>(s)
// The defaults are strings and are converted when a widget is created, so the converter to ZaRAxis
// must be registered by then; ClassInitialize does that.
XtResource resources[] = {
    {STR(XtNzmin), STR(XtCPosition), STR(XtRFloat), sizeof(float), OFFSET(zmin), STR(XtRString), STR("0")},
    {STR(XtNzmax), STR(XtCPosition), STR(XtRFloat), sizeof(float), OFFSET(zmax), STR(XtRString), STR("1")},
    {STR(XtNaxis), STR("Axis"), STR(ZaRAxis), sizeof(char), OFFSET(axis), STR(XtRString), STR("z")},
};
#undef OFFSET

// The world coordinates on the screen's horizontal (h) and vertical (v)
// axes, their ranges, and the coordinate along the viewing axis (d), as
// indices 0, 1, 2 for x, y, z.
struct Plane {
  // These point into the widget's own record, so writing through them changes the view itself.
  float *hmin, *hmax, *vmin, *vmax;
  // Together h, v and d are 0, 1 and 2 in some order, so each world coordinate has exactly one
  // role.
  int h, v, d;
  const char* fields;  // what a pan or zoom changes
};
// The x and y ranges live in the CoreDraw part and only the z range in this widget's part. Axis x,
// for example, puts y across, z upward and x into depth. A letter other than x or y gives the z
// view.
Plane PlaneOf(Widget w) {
  DumbDrawWidget dw = DD(w);
  CoreDrawPart& c = dw->coredraw;
  DumbDrawPart& d = dw->dumbdraw;
  switch (d.axis) {
    case 'x':
      return {&c.ymin, &c.ymax, &d.zmin, &d.zmax, 1, 2, 0, "ymin ymax zmin zmax"};
    case 'y':
      return {&c.xmin, &c.xmax, &d.zmin, &d.zmax, 0, 2, 1, "xmin xmax zmin zmax"};
    default:
      return {&c.xmin, &c.xmax, &c.ymin, &c.ymax, 0, 1, 2, "ymin ymax xmin xmax"};
  }
}

// With axis z, both ranges 0..1 and a window of 200 by 100, the point (0.25, 0.75) scales to 50
// across and 100 * (1 - 0.75) = 25 down. The subtraction from 1 is needed because screen y grows
// downward.
void TransformPoint(Widget w, double x, double y, double z, int* px, int* py, int* pz) {
  Plane p = PlaneOf(w);
  float q[3] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  *pz = ZaDepthFromFloat(q[p.d]);
  // Equal bounds would divide by zero below. The depth is already stored, so all three outputs are
  // set on this path too.
  if (*p.hmax == *p.hmin || *p.vmax == *p.vmin) {  // an empty range shows nothing
    *px = *py = ZaPIXEL_GAP;
    return;
  }
  float W = w->core.width;
  float sx = W * (q[p.h] - *p.hmin) / (*p.hmax - *p.hmin);
  float f = (q[p.v] - *p.vmin) / (*p.vmax - *p.vmin);
  *px = ZaPixelFromFloat(sx);
  *py = ZaPixelFromFloat(static_cast<double>(w->core.height) * (1.0 - static_cast<double>(f)));
  // If one coordinate has no pixel, both are marked, so a caller may test either one.
  if (*px == ZaPIXEL_GAP || *py == ZaPIXEL_GAP) *px = *py = ZaPIXEL_GAP;
}

// The same mapping for whole arrays, in place of one call a point: the plane and its bounds are
// looked up once before the loop. Each point gets a depth, even one that is marked as a gap.
void TransformPoints(Widget w, double* x, double* y, double* z, int* px, int* py, int* pz, int count) {
  Plane p = PlaneOf(w);
  double hmin = *p.hmin, hmax = *p.hmax, vmin = *p.vmin, vmax = *p.vmax;
  double W = w->core.width, H = w->core.height;
  bool empty = hmax == hmin || vmax == vmin;
  // Lets the plane's indices choose the input array, so the loop needs no case for each axis.
  double* coords[3] = {x, y, z};
  for (int i = 0; i < count; i++) {
    pz[i] = ZaDepthFromFloat(coords[p.d][i]);
    if (empty) {
      px[i] = py[i] = ZaPIXEL_GAP;
      continue;
    }
    px[i] = ZaPixelFromFloat(W * (coords[p.h][i] - hmin) / (hmax - hmin));
    py[i] = ZaPixelFromFloat(H * (1.0 - (coords[p.v][i] - vmin) / (vmax - vmin)));
    if (px[i] == ZaPIXEL_GAP || py[i] == ZaPIXEL_GAP) px[i] = py[i] = ZaPIXEL_GAP;
  }
}

// The inverse of TransformPoint: in a window of 200 by 100 with ranges 0..1, pixel (50, 25) gives
// 0.25 across and 0.75 up. A pixel tells nothing about depth, so that coordinate is set to 0.
// Width and height must not be 0.
void BackTransform(Widget w, int px, int py, float* x, float* y, float* z) {
  Plane p = PlaneOf(w);
  float h = *p.hmin + static_cast<float>(px) / static_cast<float>(w->core.width) * (*p.hmax - *p.hmin);
  float v = *p.vmin + (1 - static_cast<float>(py) / static_cast<float>(w->core.height)) * (*p.vmax - *p.vmin);
  float* out[3] = {x, y, z};
  *out[p.h] = h;
  *out[p.v] = v;
  *out[p.d] = 0;
}

// The one list of valid letters, shared by both converters, SetValues and the set_axis action; a
// new axis also needs a case in PlaneOf.
bool IsAxis(char c) { return c == 'x' || c == 'y' || c == 'z'; }


// The toolkit runs this once, before the first widget of the class is made. XtCacheNone makes each
// conversion call the converter again.
void ClassInitialize() {
  XtSetTypeConverter(XtRString, ZaRAxis, ZaCvtStringToAxis, nullptr, 0, XtCacheNone, nullptr);
  XtSetTypeConverter(ZaRAxis, XtRString, ZaCvtAxisToString, nullptr, 0, XtCacheNone, nullptr);
}

void Initialize(Widget, Widget new_widget, ArgList, Cardinal*) {
  // X refuses a window with a zero side, and BackTransform divides by both. The resize method is
  // then called through the widget's actual class, so that a subclass's own version runs.
  if (new_widget->core.width == 0) new_widget->core.width = 20;
  if (new_widget->core.height == 0) new_widget->core.height = 20;
  DD(new_widget)->dumbdraw.axis = 'z';
  (*XtClass(new_widget)->core_class.resize)(new_widget);
}

// The ranges and the axis letter lie inside the instance record, so there is nothing of its own to
// release.
void Destroy(Widget) {}

// True makes the toolkit redraw the window; False leaves the picture as it is.
Boolean SetValues(Widget current, Widget request, Widget new_widget, ArgList, Cardinal*) {
  DumbDrawPart &cur = DD(current)->dumbdraw, &req = DD(request)->dumbdraw, &nw = DD(new_widget)->dumbdraw;
  if (req.zmin != cur.zmin || req.zmax != cur.zmax) {
    // A reversed range is refused and both old bounds return: zmin 2 with zmax 1 changes nothing.
    // Equal bounds are accepted, and the transforms then yield gaps where z lies on the screen.
    if (req.zmin > req.zmax) {
      nw.zmin = cur.zmin;
      nw.zmax = cur.zmax;
      return False;
    }
    // Runs the same routine as a resize, since a new range, like a new window size, moves world
    // points to other pixels.
    ZaDrawProjectChildren(new_widget);
    return True;
  }
  if (req.axis != cur.axis) {
    if (IsAxis(req.axis)) {
      ZaDrawProjectChildren(new_widget);
      return True;
    }
    // An unknown letter is replaced by the old one, so the field keeps a letter PlaneOf names.
    nw.axis = cur.axis;
    return False;
  }
  return False;
}

// Reads action parameters and fails on a wrong count before touching them. Text that is no number
// reads as 0: no movement for pan, a range shrunk to its centre for zoom.
bool Params(String* params, Cardinal* n, Cardinal want, float* a, float* b) {
  if (*n != want) return false;
  *a = static_cast<float>(std::strtod(params[0], nullptr));
  // b may be null for an action with a single parameter.
  if (b) *b = static_cast<float>(std::strtod(params[1], nullptr));
  return true;
}

void Zoom(Widget w, XEvent*, String* params, Cardinal* n) {
  float fh, fv;
  if (!Params(params, n, 2, &fh, &fv)) return;
  Plane p = PlaneOf(w);
  float c = (*p.hmin + *p.hmax) / 2, r = (*p.hmax - *p.hmin) / 2;
  *p.hmin = c - r * fh;
  *p.hmax = c + r * fh;
  c = (*p.vmin + *p.vmax) / 2;
  r = (*p.vmax - *p.vmin) / 2;
  *p.vmin = c - r * fv;
  *p.vmax = c + r * fv;
  // The bounds must be written before this, so that the report and the refresh both see the new
  // view.
  ZaDrawReportFields(w, p.fields);
  ZaDrawRefresh(w);
}

void Pan(Widget w, XEvent*, String* params, Cardinal* n) {
  float dh, dv;
  if (!Params(params, n, 2, &dh, &dv)) return;
  Plane p = PlaneOf(w);
  float c = (*p.hmin + *p.hmax) / 2, r = (*p.hmax - *p.hmin) / 2;
  *p.hmin = (c - r) + dh * r;
  *p.hmax = (c + r) + dh * r;
  c = (*p.vmin + *p.vmax) / 2;
  r = (*p.vmax - *p.vmin) / 2;
  *p.vmin = (c - r) + dv * r;
  *p.vmax = (c + r) + dv * r;
  ZaDrawReportFields(w, p.fields);
  ZaDrawRefresh(w);
}

// Resets all three ranges, also the one along the viewing axis, so it names the fields itself
// instead of using the plane's list. The axis stays.
void Restore(Widget w, XEvent*, String*, Cardinal*) {
  CoreDrawPart& c = DD(w)->coredraw;
  DumbDrawPart& d = DD(w)->dumbdraw;
  c.xmin = c.ymin = d.zmin = 0;
  c.xmax = c.ymax = d.zmax = 1;
  ZaDrawReportFields(w, "ymin ymax xmin xmax zmin zmax");
  ZaDrawRefresh(w);
}

// Anything but a single valid letter leaves the widget untouched. The ranges belong to world axes
// and are kept, so going from z to x and back finds the same view.
void SetAxis(Widget w, XEvent*, String* params, Cardinal* n) {
  if (*n != 1 || std::strlen(params[0]) != 1 || !IsAxis(params[0][0])) return;
  DD(w)->dumbdraw.axis = params[0][0];
  ZaDrawReportFields(w, "axis");
  ZaDrawRefresh(w);
}

void Print(Widget w, XEvent*, String*, Cardinal*) { ZaDrawPrint(w); }
// Calls the function in the class record, not a fixed one, so a class can put its own picking
// there.
void Select(Widget w, XEvent* event, String*, Cardinal*) { (*DrawClass(w)->coredraw_class.select_pix)(w, event); }
void Unselect(Widget w, XEvent* event, String*, Cardinal*) { (*DrawClass(w)->coredraw_class.unselect_pix)(w, event); }
void Enter(Widget w, XEvent* event, String*, Cardinal*) { ZaDrawEnterCommon(w, event, false); }

// The names here are what the translations refer to; an entry renamed in one table must be renamed
// in the other.
XtActionsRec actions[] = {
    {STR("pan"), Pan},         {STR("zoom"), Zoom},         {STR("restore"), Restore},
    {STR("print"), Print},     {STR("select"), Select},     {STR("unselect"), Unselect},
    {STR("set_axis"), SetAxis}, {STR("enter"), Enter},
};

// Left raises the horizontal range, which slides the picture left; Up lowers the vertical range
// and slides it up. The two zoom keys are not exact opposites, as 1.1 * 0.9 = 0.99.
const char translations[] =
    "<Key>Left: pan(0.1,0)\n"
    "<Key>Right: pan(-0.10,0)\n"
    "<Key>Down: pan(0,0.10)\n"
    "<Key>Up: pan(0,-0.10)\n"
    "<Key>less: zoom(1.1,1.1)\n"
    "<Key>greater: zoom(0.9,0.9)\n"
    "<Key>u: restore()\n"
    "<Key>x: set_axis(\"x\")\n"
    "<Key>y: set_axis(\"y\")\n"
    "<Key>z: set_axis(\"z\")\n"
    "<Key>P: print()\n"
    "<BtnDown>: select()\n"
    "<BtnUp>: unselect()\n"
    "<Enter>: enter()";

}  // namespace

Boolean ZaCvtStringToAxis(Display* dpy, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  // Static, so that its address can outlive the call; the next conversion reuses it.
  static char result;
  return ZaConvertStringToLetter(dpy, from, to, IsAxis, "XtRAxis", &result);
}

Boolean ZaCvtAxisToString(Display* dpy, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  // Room for the letter and the closing null character.
  static char text[2];
  return ZaConvertLetterToString(dpy, from, to, IsAxis, text);
}

// The parts must follow the order of the class structure, superclasses first. The XtInherit
// entries take over the superclass's child handling when the class is initialized. Exposures that
// arrive as a series are merged into one redraw.
DumbDrawClassRec dumbdrawClassRec = {
    ZaWidgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&coredrawClassRec),
        .class_name = "DumbDraw",
        .widget_size = sizeof(DumbDrawRec),
        .class_initialize = ClassInitialize,
        .initialize = Initialize,
        .actions = actions,
        .num_actions = XtNumber(actions),
        .resources = resources,
        .num_resources = XtNumber(resources),
        .compress_motion = False,
        .compress_exposure = XtExposeCompressSeries,
        .destroy = Destroy,
        .resize = ZaDrawProjectChildren,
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
// The generic pointer that callers pass to the toolkit to create such a widget.
WidgetClass dumbdrawWidgetClass = reinterpret_cast<WidgetClass>(&dumbdrawClassRec);
