// CoreDraw: world-to-pixel conversions, the pointer protocol of every draw
// (picking the nearest gadget, presses and double clicks, drags and drops,
// entering and leaving), range keys and the redraw of its gadgets.
#include "widgets/coredrawP.h"

#include <X11/StringDefs.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "widgets/cursor.h"
#include "widgets/drawing.h"
#include "widgets/keywords.h"
#include "widgets/pixP.h"
#include "widgets/widget_class.h"

// Maps world coordinates to window pixels and back, and turns X events into ZaEventInfo reports
// for the draw's or a gadget's callbacks. Pointer actions first pick a target through
// ZaFindNearestPix; a press stores the target and its item in the widget, and the release compares
// them with what lies under the pointer then. Range changes go through ZaDrawRefresh, which
// reprojects the gadgets through the resize method before it clears the window, so that the expose
// that follows draws from new pixels. The Pixel and Pct functions are alternative transforms with
// the signatures of the class methods.
Time ZaLastSinglePress = 0;

// Clamps before the cast, since converting an out-of-range double to int is undefined. NaN becomes
// the gap marker, which ZaDrawPixelLines treats as a break in the line. The cast cuts toward zero:
// 3.9 gives 3 and -3.9 gives -3.
int ZaPixelFromFloat(double v) {
  if (std::isnan(v)) return ZaPIXEL_GAP;
  if (v > ZaPIXEL_LIMIT) return ZaPIXEL_LIMIT;
  if (v < -ZaPIXEL_LIMIT) return -ZaPIXEL_LIMIT;
  return static_cast<int>(v);
}

// Depth has no gap marker: NaN counts as depth 0, and large values stop at 2^30 in either
// direction.
int ZaDepthFromFloat(double v) {
  constexpr double limit = 1 << 30;
  if (std::isnan(v)) return 0;
  if (v > limit) return 1 << 30;
  if (v < -limit) return -(1 << 30);
  return static_cast<int>(v);
}

namespace {

CoreDrawWidget CD(Widget w) { return reinterpret_cast<CoreDrawWidget>(w); }

#define OFFSET(field) offsetof(CoreDrawRec, coredraw.field)
#define STR(s) const_cast<String>(s)
// The range defaults of 0 to 1 are the values Restore goes back to; they are given as text and
// converted by Xt.
XtResource resources[] = {
    {STR(XtNxmin), STR(XtCPosition), STR(XtRFloat), sizeof(float), OFFSET(xmin), STR(XtRString), STR("0.00")},
    {STR(XtNymin), STR(XtCPosition), STR(XtRFloat), sizeof(float), OFFSET(ymin), STR(XtRString), STR("0.00")},
    {STR(XtNxmax), STR(XtCPosition), STR(XtRFloat), sizeof(float), OFFSET(xmax), STR(XtRString), STR("1.00")},
    {STR(XtNymax), STR(XtCPosition), STR(XtRFloat), sizeof(float), OFFSET(ymax), STR(XtRString), STR("1.00")},
    {STR(XtNdrawflags), STR("Drawflags"), STR(XtRInt), sizeof(int), OFFSET(drawflags), STR(XtRString), STR("0")},
    {STR(XtNcallback), STR(XtCCallback), STR(XtRCallback), sizeof(XtCallbackList), OFFSET(callback),
     STR(XtRCallback), nullptr},
};
#undef OFFSET

bool IsPix(Widget child) { return child && XtIsSubclass(child, pixObjectClass); }
PixObject P(Widget child) { return reinterpret_cast<PixObject>(child); }

// A sub-item index as the event record carries it: a pointer to the index
// itself when it is 0 or more, "" otherwise.
void SetItem(ZaEventInfo* info, int* index) {
  if (*index >= 0) {
    info->ret = reinterpret_cast<char*>(index);
    info->has_item = 1;
    info->item = *index;
  } else {
    info->ret = const_cast<char*>("");
    info->has_item = 0;
  }
}
void NoItem(ZaEventInfo* info) {
  info->ret = const_cast<char*>("");
  info->has_item = 0;
}

// A null event, or a type not listed here, gives the point 0,0, which picking then treats as the
// window's top left corner.
void EventPoint(XEvent* event, int* x, int* y) {
  *x = *y = 0;
  if (!event) return;
  switch (event->type) {
    case ButtonPress:
    case ButtonRelease:
      *x = event->xbutton.x;
      *y = event->xbutton.y;
      break;
    case EnterNotify:
    case LeaveNotify:
      *x = event->xcrossing.x;
      *y = event->xcrossing.y;
      break;
    case MotionNotify:
      *x = event->xmotion.x;
      *y = event->xmotion.y;
      break;
    case KeyPress:
    case KeyRelease:
      *x = event->xkey.x;
      *y = event->xkey.y;
      break;
    default:
      break;
  }
}

// Key and motion events give 0 as well, not their own time stamps.
Time EventTime(XEvent* event) {
  if (!event) return 0;
  switch (event->type) {
    case ButtonPress:
    case ButtonRelease:
      return event->xbutton.time;
    case EnterNotify:
    case LeaveNotify:
      return event->xcrossing.time;
    default:
      return 0;
  }
}

int EventButtonBit(XEvent* event) {
  if (!event || (event->type != ButtonPress && event->type != ButtonRelease)) return 0;
  return ZaButtonBit(event->xbutton.button);
}

// Scales x into the width and flips y, since pixels count downward from the top. In a 200 by 100
// window with range 0 to 1, the point 0.25,0.25 lands on pixel 50,75. This works in float, while
// TransformPoints works in double, so the two may differ by a pixel.
void TransformPoint(Widget w, double x, double y, double z, int* px, int* py, int* pz) {
  CoreDrawPart& d = CD(w)->coredraw;
  *pz = ZaDepthFromFloat(static_cast<float>(z));
  if (d.xmax == d.xmin || d.ymax == d.ymin) {  // an empty range shows nothing
    *px = *py = ZaPIXEL_GAP;
    return;
  }
  float fx = static_cast<float>(x), fy = static_cast<float>(y);
  float W = w->core.width;
  float sx = W * (fx - d.xmin) / (d.xmax - d.xmin);
  float f = (fy - d.ymin) / (d.ymax - d.ymin);
  *px = ZaPixelFromFloat(sx);
  *py = ZaPixelFromFloat(static_cast<double>(w->core.height) * (1.0 - static_cast<double>(f)));
  // A gap in one coordinate spreads to the other, so a test of either one finds it.
  if (*px == ZaPIXEL_GAP || *py == ZaPIXEL_GAP) *px = *py = ZaPIXEL_GAP;
}

void TransformPoints(Widget w, double* x, double* y, double* z, int* px, int* py, int* pz, int count) {
  CoreDrawPart& d = CD(w)->coredraw;
  double xmin = d.xmin, xmax = d.xmax, ymin = d.ymin, ymax = d.ymax;
  double W = w->core.width, H = w->core.height;
  // An empty range would divide by zero, so each point becomes a gap; depths are still converted.
  bool empty = xmax == xmin || ymax == ymin;
  for (int i = 0; i < count; i++) {
    pz[i] = ZaDepthFromFloat(z[i]);
    if (empty) {
      px[i] = py[i] = ZaPIXEL_GAP;
      continue;
    }
    px[i] = ZaPixelFromFloat(W * (x[i] - xmin) / (xmax - xmin));
    py[i] = ZaPixelFromFloat(H * (1.0 - (y[i] - ymin) / (ymax - ymin)));
    if (px[i] == ZaPIXEL_GAP || py[i] == ZaPIXEL_GAP) px[i] = py[i] = ZaPIXEL_GAP;
  }
}

// Inverse of the transform: pixel 50,75 in a 200 by 100 window with range 0 to 1 gives 0.25,0.25.
// The z argument is not written, so a depth the caller put there beforehand survives.
void BackTransform(Widget w, int px, int py, float* x, float* y, float*) {
  CoreDrawPart& d = CD(w)->coredraw;
  float qx = static_cast<float>(px) / static_cast<float>(w->core.width);
  float qy = static_cast<float>(py) / static_cast<float>(w->core.height);
  *x = qx * (d.xmax - d.xmin) + d.xmin;
  *y = static_cast<float>((1.0 - static_cast<double>(qy)) * static_cast<double>(d.ymax - d.ymin) + d.ymin);
}

void Project(Widget child) {
  if (IsPix(child)) (*PixClass(child)->pix_class.project)(child);
}

// Remembers the target and its item for UnSelectPix, then reports the press. A press on bare
// background calls the draw's own callback; one on a gadget is handed to the gadget's select
// method with the filled record.
void SelectPix(Widget w, XEvent* event) {
  static ZaEventInfo info;
  CoreDrawPart& d = CD(w)->coredraw;
  Widget target = ZaFindNearestPix(w, event);
  if (!target) return;
  d.selected = target;
  // Read after the pick, and kept as a copy so that the release can be compared with the item that
  // was pressed.
  d.selected_index = target == w ? -1 : P(target)->pix.item_index;
  Time now = EventTime(event);
  // A double click leaves ZaLastSinglePress alone, so times are measured from the first press.
  // Presses at 1000, 1300 and 1390 ms give one single and two doubles; one at 1400 ms starts anew.
  // The variable is global, so presses in different draws count together.
  bool double_click = static_cast<Time>(now - ZaLastSinglePress) <= 399;
  if (!double_click) ZaLastSinglePress = now;
  info.bits = EventButtonBit(event) | (double_click ? ZaDOUBLE : ZaPRESS);
  NoItem(&info);
  // For a double click this is the time of the first press, not of the current one.
  info.time = static_cast<long>(ZaLastSinglePress);
  int px, py;
  EventPoint(event, &px, &py);
  if (target == w) {
    info.z = 0;
    ZaBackTransform(w, px, py, &info.x, &info.y, &info.z);
    XtCallCallbackList(w, d.callback, &info);
    return;
  }
  info.z = P(target)->pix.proj_z;
  ZaBackTransform(w, px, py, &info.x, &info.y, &info.z);
  (*PixClass(target)->pix_class.select)(target, event, &info);
  XFlush(XtDisplay(w));
}

// A release on the item that was pressed only unselects it, and one on the same bare background
// reports nothing. Otherwise the source's callback gets a drag and then the target's gets a drop,
// both with the release position. Released outside the window there is no target, so the drag is
// reported without a drop.
void UnSelectPix(Widget w, XEvent* event) {
  static ZaEventInfo info;
  CoreDrawPart& d = CD(w)->coredraw;
  Widget target = ZaFindNearestPix(w, event);
  Widget source = d.selected;
  bool report = source != nullptr;
  if (report && source == target) {
    if (source == w) {
      // A different item of the same gadget leaves report set, so moving from item 2 to item 5
      // counts as a drag and a drop.
      report = false;
    } else if (d.selected_index == P(source)->pix.item_index) {
      (*PixClass(source)->pix_class.unselect)(source, event);
      report = false;
    }
  }
  if (report) {
    info.bits = ZaDRAG;
    // Points into the widget's selected_index, which is why that field is reset only after the
    // callbacks have run.
    SetItem(&info, &d.selected_index);
    info.time = static_cast<long>(EventTime(event));
    info.z = target && target != w ? P(target)->pix.proj_z : 0;
    int px, py;
    EventPoint(event, &px, &py);
    ZaBackTransform(w, px, py, &info.x, &info.y, &info.z);
    XtCallCallbackList(w, source == w ? d.callback : P(source)->pix.callback, &info);
    if (target) {
      info.bits = ZaDROP;
      if (target == w)
        NoItem(&info);
      else
        SetItem(&info, &P(target)->pix.item_index);
      XtCallCallbackList(w, target == w ? d.callback : P(target)->pix.callback, &info);
    }
    // The source is unselected after both reports, so its selection still stands while the
    // callbacks run.
    if (source != w) (*PixClass(source)->pix_class.unselect)(source, event);
  }
  XFlush(XtDisplay(w));
  d.selected = nullptr;
  d.selected_index = -1;
}

void ClassInitialize() {
  XtSetTypeConverter(XtRFloat, XtRString, ZaCvtFloatToString, nullptr, 0, XtCacheNone, nullptr);
}

void Realize(Widget w, XtValueMask* mask, XSetWindowAttributes* attributes) {
  attributes->cursor = ZaDefaultCursor();
  *mask |= CWCursor;
  XtCreateWindow(w, InputOutput, static_cast<Visual*>(CopyFromParent), *mask, attributes);
}

// Xt refuses windowless children in a composite whose class record has no such extension with
// accepts_objects set.
CompositeClassExtensionRec accepts_objects = {
    /* next_extension */ nullptr,
    /* record_type */ NULLQUARK,
    /* version */ XtCompositeExtensionVersion,
    /* record_size */ sizeof(CompositeClassExtensionRec),
    /* accepts_objects */ True,
    /* allows_change_managed_set */ False,
};

// Xt runs this for CoreDraw and again for each subclass. An inherit marker is replaced by
// CoreDraw's own function, not by that of the immediate superclass, so a class further down that
// wants an intermediate override must name it.
void ClassPartInitialize(WidgetClass wc) {
  CoreDrawClassRec* c = reinterpret_cast<CoreDrawClassRec*>(wc);
  CoreDrawClassPart& part = c->coredraw_class;
  if (part.transform_point == XtInheritTransformPoint) part.transform_point = TransformPoint;
  if (part.transform_points == XtInheritTransformPoints) part.transform_points = TransformPoints;
  if (part.back_transform == XtInheritBackTransform) part.back_transform = BackTransform;
  if (part.select_pix == XtInheritSelectPix) part.select_pix = SelectPix;
  if (part.unselect_pix == XtInheritUnselectPix) part.unselect_pix = UnSelectPix;
  if (c->core_class.realize == XtInheritRealize) c->core_class.realize = Realize;
  // Windowless pix gadgets may be children of every draw.
  XtPointer previous = c->composite_class.extension;
  // Without this test the record could be linked to itself, and a walk along the extension list
  // would not end.
  if (previous != &accepts_objects) {
    accepts_objects.next_extension = previous;
    c->composite_class.extension = &accepts_objects;
  }
}

void Initialize(Widget, Widget new_widget, ArgList, Cardinal*) {
  // A window of zero width or height is an error in X, so a missing size becomes 20.
  if (new_widget->core.width == 0) new_widget->core.width = 20;
  if (new_widget->core.height == 0) new_widget->core.height = 20;
  (*XtClass(new_widget)->core_class.resize)(new_widget);
  CD(new_widget)->coredraw.selected = nullptr;
  CD(new_widget)->coredraw.selected_index = -1;
}

void Destroy(Widget) {}

// Redraws only if the range or the background changed. Limits given the wrong way round are
// refused by putting the old pair back, while equal limits are let through and make each point a
// gap.
Boolean SetValues(Widget current, Widget request, Widget new_widget, ArgList, Cardinal*) {
  CoreDrawPart &cur = CD(current)->coredraw, &req = CD(request)->coredraw, &nw = CD(new_widget)->coredraw;
  if (req.xmin == cur.xmin && req.xmax == cur.xmax && req.ymin == cur.ymin && req.ymax == cur.ymax &&
      CD(request)->zacomposite.bg == CD(current)->zacomposite.bg)
    return False;
  if (req.xmin > req.xmax) {
    nw.xmin = cur.xmin;
    nw.xmax = cur.xmax;
    return False;
  }
  if (req.ymin > req.ymax) {
    nw.ymin = cur.ymin;
    nw.ymax = cur.ymax;
    return False;
  }
  // The gadgets need their new pixels before the expose that Xt causes when True is returned.
  ZaDrawProjectChildren(new_widget);
  return True;
}

// Grants each request as it stands; the children are not laid out against one another.
XtGeometryResult GeometryManager(Widget, XtWidgetGeometry*, XtWidgetGeometry*) { return XtGeometryYes; }

void ChangeManaged(Widget) {}

// Appends the child, whatever insert position was asked for, and grows the list by ten slots when
// it is full: the 1st child makes room for 10, the 11th for 20.
void InsertChild(Widget child) {
  CompositeWidget cw = reinterpret_cast<CompositeWidget>(XtParent(child));
  if (cw->composite.num_children % 10 == 0 && cw->composite.num_children >= cw->composite.num_slots) {
    cw->composite.num_slots = cw->composite.num_children + 10;
    cw->composite.children = reinterpret_cast<WidgetList>(
        XtRealloc(reinterpret_cast<char*>(cw->composite.children), cw->composite.num_slots * sizeof(Widget)));
  }
  cw->composite.children[cw->composite.num_children++] = child;
  // A gadget added to a realized draw gets its pixels here, since no resize follows an insertion.
  Project(child);
}

// A gadget taken away leaves no trace: the window is drawn again without it
// (unless the draw itself is going).
void DeleteChild(Widget child) {
  Widget draw = XtParent(child);
  // Taken from CoreDraw's fixed record rather than from the widget's class; in a subclass the
  // latter could lead back to this function and recurse without end.
  auto* super = reinterpret_cast<CompositeWidgetClass>(coredrawClassRec.core_class.superclass);
  (*super->composite_class.delete_child)(child);
  if (!draw->core.being_destroyed) ZaDrawForceExpose(draw);
}

void ActionSelect(Widget w, XEvent* event, String*, Cardinal*) { (*DrawClass(w)->coredraw_class.select_pix)(w, event); }
void ActionUnselect(Widget w, XEvent* event, String*, Cardinal*) {
  (*DrawClass(w)->coredraw_class.unselect_pix)(w, event);
}
void ActionEnter(Widget w, XEvent* event, String*, Cardinal*) { ZaDrawEnterCommon(w, event, true); }
void ActionLeave(Widget w, XEvent* event, String*, Cardinal*) { ZaDrawLeaveCommon(w, event); }

// Scales the half ranges about the centre, so factors below 1 enlarge the picture. Range 0 to 1
// with 0.9 becomes 0.05 to 0.95. Any parameter count but two is ignored.
void Zoom(Widget w, XEvent*, String* params, Cardinal* n) {
  if (*n != 2) return;
  double fx = std::strtod(params[0], nullptr), fy = std::strtod(params[1], nullptr);
  CoreDrawPart& d = CD(w)->coredraw;
  float cx = (d.xmin + d.xmax) / 2, hx = (d.xmax - d.xmin) / 2;
  float cy = (d.ymin + d.ymax) / 2, hy = (d.ymax - d.ymin) / 2;
  d.xmin = static_cast<float>(cx - hx * fx);
  d.xmax = static_cast<float>(cx + hx * fx);
  d.ymin = static_cast<float>(cy - hy * fy);
  d.ymax = static_cast<float>(cy + hy * fy);
  // Reported before the refresh, so the callback already reads the new limits while the gadgets
  // still have the old pixels.
  ZaDrawReportFields(w, "xmin xmax ymin ymax");
  ZaDrawRefresh(w);
}

// The step is a fraction of half the range: 0.1 on the range 0 to 1 gives 0.05 to 1.05.
void Pan(Widget w, XEvent*, String* params, Cardinal* n) {
  if (*n != 2) return;
  double dx = std::strtod(params[0], nullptr), dy = std::strtod(params[1], nullptr);
  CoreDrawPart& d = CD(w)->coredraw;
  float cx = (d.xmin + d.xmax) / 2, hx = (d.xmax - d.xmin) / 2;
  float cy = (d.ymin + d.ymax) / 2, hy = (d.ymax - d.ymin) / 2;
  d.xmin = static_cast<float>((cx - hx) + dx * hx);
  d.xmax = static_cast<float>((cx + hx) + dx * hx);
  d.ymin = static_cast<float>((cy - hy) + dy * hy);
  d.ymax = static_cast<float>((cy + hy) + dy * hy);
  ZaDrawReportFields(w, "xmin xmax ymin ymax");
  ZaDrawRefresh(w);
}

// Goes back to the range 0 to 1, not to the limits the widget was created with.
void Restore(Widget w, XEvent*, String*, Cardinal*) {
  CoreDrawPart& d = CD(w)->coredraw;
  d.xmin = d.ymin = 0;
  d.xmax = d.ymax = 1;
  ZaDrawReportFields(w, "xmin xmax ymin ymax");
  ZaDrawRefresh(w);
}

void Print(Widget w, XEvent*, String*, Cardinal*) { ZaDrawPrint(w); }

XtActionsRec actions[] = {
    {STR("pan"), Pan},
    {STR("zoom"), Zoom},
    {STR("restore"), Restore},
    {STR("print"), Print},
    {STR("select"), ActionSelect},
    {STR("unselect"), ActionUnselect},
    {STR("enter"), ActionEnter},
    {STR("leave"), ActionLeave},
};

// The pan signs move the window over the world, so the Left key raises xmin and xmax and the
// picture itself moves left.
const char translations[] =
    "<Key>Left: pan(0.1,0)\n"
    "<Key>Right: pan(-0.10,0)\n"
    "<Key>Down: pan(0,0.10)\n"
    "<Key>Up: pan(0,-0.10)\n"
    "<Key>less: zoom(1.1,1.1)\n"
    "<Key>greater: zoom(0.9,0.9)\n"
    "<Key>u: restore()\n"
    "<Key>P: print()\n"
    "<BtnDown>: select()\n"
    "<BtnUp>: unselect()\n"
    "<Enter>: enter()\n"
    "<Leave>: leave()";

}  // namespace

// The resize slot is ZaDrawProjectChildren, so a resize recomputes pixels but draws nothing;
// drawing is left to the expose. Exposures are compressed by series, so one call to
// ZaDrawRedisplay gets the region of the whole series.
CoreDrawClassRec coredrawClassRec = {
    ZaWidgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&zacompositeClassRec),
        .class_name = "CoreDraw",
        .widget_size = sizeof(CoreDrawRec),
        .class_initialize = ClassInitialize,
        .class_part_initialize = ClassPartInitialize,
        .initialize = Initialize,
        .realize = Realize,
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
        /* geometry_manager */ GeometryManager,
        /* change_managed */ ChangeManaged,
        /* insert_child */ InsertChild,
        /* delete_child */ DeleteChild,
        /* extension */ nullptr,
    },
    {nullptr},
    {
        .transform_point = TransformPoint,
        .transform_points = TransformPoints,
        .back_transform = BackTransform,
        .select_pix = SelectPix,
        .unselect_pix = UnSelectPix,
    },
};
WidgetClass coredrawWidgetClass = reinterpret_cast<WidgetClass>(&coredrawClassRec);

void ZaDrawRedisplay(Widget w, XEvent* event, Region region) {
  CoreDrawPart& d = CD(w)->coredraw;
  // After a redraw asked for by clearing the whole window, every gadget
  // draws all of itself: what the window showed is gone everywhere.
  if (d.drawflags & ZaDRAW_REDRAW_PENDING) region = nullptr;
  // Cleared before the early return, so ZaDrawForceExpose can ask again even if nothing is drawn
  // this time.
  d.drawflags &= ~ZaDRAW_REDRAW_PENDING;
  if ((d.drawflags & ZaDRAW_NOTHING) || !XtIsRealized(w)) return;
  CompositeWidget cw = reinterpret_cast<CompositeWidget>(w);
  // A child's expose may add or remove children: walk a copy.
  std::vector<Widget> children(cw->composite.children, cw->composite.children + cw->composite.num_children);
  for (Widget child : children) {
    if (child->core.being_destroyed) continue;
    XtExposeProc expose = XtClass(child)->core_class.expose;
    if (!expose) continue;
    RectObj r = reinterpret_cast<RectObj>(child);
    int cw_ = r->rectangle.width, ch = r->rectangle.height;
    // A gadget with a 0 by 0 rectangle has no known extent to test against the region, so it is
    // exposed in any case.
    if (!region || (cw_ == 0 && ch == 0) ||
        XRectInRegion(region, r->rectangle.x, r->rectangle.y, static_cast<unsigned>(cw_), static_cast<unsigned>(ch)) !=
            RectangleOut)
      (*expose)(child, event, region);
  }
}

// Does nothing before the draw is realized, including the call Initialize makes through the resize
// slot.
void ZaDrawProjectChildren(Widget w) {
  if (!XtIsRealized(w)) return;
  CompositeWidget cw = reinterpret_cast<CompositeWidget>(w);
  for (Cardinal i = 0; i < cw->composite.num_children; i++) {
    Widget child = cw->composite.children[i];
    if (!child->core.being_destroyed) Project(child);
  }
}

// Passes the names of the changed fields, separated by blanks, through ret. The static record is
// reused, so a callback that wants to keep it has to copy it.
void ZaDrawReportFields(Widget w, const char* fields) {
  static ZaEventInfo info;
  info.bits = ZaFIELDS_CHANGED;
  info.ret = const_cast<char*>(fields);
  info.has_item = 0;
  info.x = info.y = info.z = 0;
  XtCallCallbackList(w, CD(w)->coredraw.callback, &info);
}

// Projects first and clears second; the zero width and height cover the window to its edges, and
// True asks the server for an expose. ZaDrawForceExpose, in contrast, does not reproject.
void ZaDrawRefresh(Widget w) {
  (*XtClass(w)->core_class.resize)(w);
  if (XtIsRealized(w)) XClearArea(XtDisplay(w), XtWindow(w), 0, 0, 0, 0, True);
}

// With report_item false a gadget's item is left out of the report and selected_index is not
// touched; the callback is called either way.
void ZaDrawEnterCommon(Widget w, XEvent* event, bool report_item) {
  static ZaEventInfo info;
  CoreDrawPart& d = CD(w)->coredraw;
  Widget target = ZaFindNearestPix(w, event);
  if (!target) return;
  info.bits = ZaENTER;
  NoItem(&info);
  int px, py;
  EventPoint(event, &px, &py);
  info.time = static_cast<long>(EventTime(event));
  if (target == w) {
    info.z = 0;
    ZaBackTransform(w, px, py, &info.x, &info.y, &info.z);
    if (report_item) d.selected_index = -1;
    XtCallCallbackList(w, d.callback, &info);
    return;
  }
  PixObject p = P(target);
  info.z = p->pix.proj_z;
  ZaBackTransform(w, px, py, &info.x, &info.y, &info.z);
  if (report_item) {
    SetItem(&info, &p->pix.item_index);
    d.selected_index = p->pix.item_index;
  }
  XtCallCallbackList(target, p->pix.callback, &info);
}

void ZaDrawLeaveCommon(Widget w, XEvent* event) {
  static ZaEventInfo info;
  info.bits = ZaLEAVE;
  NoItem(&info);
  int px, py;
  EventPoint(event, &px, &py);
  // Window pixels are reported here, not world coordinates as in the enter report.
  info.x = static_cast<float>(px);
  info.y = static_cast<float>(py);
  info.z = 0;
  if (ZaFindNearestPix(w, event) == w) XtCallCallbackList(w, CD(w)->coredraw.callback, &info);
}

// Runs the normal expose code with output switched to PostScript, then switches back to X. The
// null region makes each gadget draw in full, and expose methods must cope with the null event
// passed along.
void ZaDrawPrint(Widget w) {
  if (!XtIsRealized(w)) return;
  ZaSetPostscript(XtDisplay(w), XtWindow(w));
  (*XtClass(w)->core_class.expose)(w, nullptr, nullptr);
  ZaSetX();
}

void ResizeDraws(Widget w) {
  if (w && XtClass(w)->core_class.resize) (*XtClass(w)->core_class.resize)(w);
}

// Answers nullptr for a point outside the window, the draw itself when no gadget is near enough,
// and otherwise the gadget with the smallest select_distance. On equal distances the earlier child
// wins, because a later one must be strictly nearer.
Widget ZaFindNearestPix(Widget w, XEvent* event) {
  int px, py;
  EventPoint(event, &px, &py);
  if (px < 0 || px > w->core.width || py < 0 || py > w->core.height) return nullptr;
  CompositeWidget cw = reinterpret_cast<CompositeWidget>(w);
  if (cw->composite.num_children == 0) return w;
  // Distances of 10000 or more count as a miss, so a gadget can take itself out of the choice by
  // reporting one.
  int best = 10000;
  Widget nearest = nullptr;
  Dimension d = 0;
  for (Cardinal i = 0; i < cw->composite.num_children; i++) {
    Widget child = cw->composite.children[i];
    if (!IsPix(child) || child->core.being_destroyed) continue;
    PixPart& p = P(child)->pix;
    // The box is a cheap test ahead of the distance method, and its borders do not count as
    // inside: a box at 10 with width 5 takes pixels 11 to 14.
    if (!(p.box_x < px && px < p.box_x + p.box_w && p.box_y < py && py < p.box_y + p.box_h)) continue;
    (*PixClass(child)->pix_class.select_distance)(child, static_cast<Position>(px), static_cast<Position>(py), &d);
    if (d < best) {
      best = d;
      nearest = child;
    }
  }
  if (best > 9999 || !nearest) return w;
  return nearest;
}

// Several requests before the next redraw lead to a single clear: the pending flag blocks the
// later ones until ZaDrawRedisplay takes it off.
void ZaDrawForceExpose(Widget w) {
  if (!w || !XtIsRealized(w)) return;
  CoreDrawPart& d = CD(w)->coredraw;
  if (d.drawflags & ZaDRAW_REDRAW_PENDING) return;
  XClearArea(XtDisplay(w), XtWindow(w), 0, 0, 0, 0, True);
  d.drawflags |= ZaDRAW_REDRAW_PENDING;
}

void ZaTransformPoint(Widget w, double x, double y, double z, int* px, int* py, int* pz) {
  (*DrawClass(w)->coredraw_class.transform_point)(w, x, y, z, px, py, pz);
}
void ZaTransformPoints(Widget w, double* x, double* y, double* z, int* px, int* py, int* pz, int count) {
  // With no points the class method is not called, so the arrays may then be null.
  if (count > 0) (*DrawClass(w)->coredraw_class.transform_points)(w, x, y, z, px, py, pz, count);
}
void ZaBackTransform(Widget w, int px, int py, float* x, float* y, float* z) {
  (*DrawClass(w)->coredraw_class.back_transform)(w, px, py, x, y, z);
}

// World units are pixels here, with y counted from the bottom. y is cut before it is flipped,
// whereas PixelTransformPoints flips first: in a window 100 high, 10.7 gives 90 here and 89 there.
void PixelTransformPoint(Widget w, double x, double y, double z, int* px, int* py, int* pz) {
  *px = ZaPixelFromFloat(std::trunc(x));
  *py = ZaPixelFromFloat(w->core.height - std::trunc(y));
  *pz = ZaDepthFromFloat(z);
  if (*px == ZaPIXEL_GAP || *py == ZaPIXEL_GAP) *px = *py = ZaPIXEL_GAP;
}
void PixelTransformPoints(Widget w, double* x, double* y, double* z, int* px, int* py, int* pz, int count) {
  for (int i = 0; i < count; i++) {
    px[i] = ZaPixelFromFloat(x[i]);
    py[i] = ZaPixelFromFloat(w->core.height - y[i]);
    pz[i] = ZaDepthFromFloat(z[i]);
    if (px[i] == ZaPIXEL_GAP || py[i] == ZaPIXEL_GAP) px[i] = py[i] = ZaPIXEL_GAP;
  }
}
void PixelBackTransform(Widget w, int px, int py, float* x, float* y, float*) {
  *x = static_cast<float>(px);
  *y = static_cast<float>(w->core.height - py);
}

// Coordinates are percentages of the window: 25,25 in a 200 by 100 window lands on pixel 50,75.
// The range fields are not used, so pan and zoom leave these positions alone.
void PctTransformPoint(Widget w, double x, double y, double z, int* px, int* py, int* pz) {
  float W = w->core.width, H = w->core.height;
  *px = ZaPixelFromFloat(static_cast<double>(W * static_cast<float>(x)) / 100);
  *py = ZaPixelFromFloat(H - std::trunc(static_cast<double>(H * static_cast<float>(y)) / 100));
  *pz = ZaDepthFromFloat(z);
  if (*px == ZaPIXEL_GAP || *py == ZaPIXEL_GAP) *px = *py = ZaPIXEL_GAP;
}
void PctTransformPoints(Widget w, double* x, double* y, double* z, int* px, int* py, int* pz, int count) {
  double W = w->core.width, H = w->core.height;
  for (int i = 0; i < count; i++) {
    px[i] = ZaPixelFromFloat(x[i] * W / 100);
    py[i] = ZaPixelFromFloat(H - y[i] * H / 100);
    pz[i] = ZaDepthFromFloat(z[i]);
    if (px[i] == ZaPIXEL_GAP || py[i] == ZaPIXEL_GAP) px[i] = py[i] = ZaPIXEL_GAP;
  }
}
// Works from the current window size, so the same pixel stands for another percentage after a
// resize.
void PctBackTransform(Widget w, int px, int py, float* x, float* y, float*) {
  *x = static_cast<float>(px * 100.0 / w->core.width);
  *y = static_cast<float>((w->core.height - py) * 100.0 / w->core.height);
}

Boolean ZaCvtFloatToString(Display*, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  static char buffer[50];
  // %g keeps six significant digits, so a float stored as 0.1 reads back as "0.1" without the tail
  // that its double form carries.
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(*reinterpret_cast<float*>(from->addr)));
  return ZaStoreConvertedText(to, buffer);
}

// Draws the points as separate polylines, broken at each gap. For points A, B, gap, C, gap, D, E
// it draws A-B and D-E; the lone C leaves no mark, since a run needs two points.
void ZaDrawPixelLines(Display* dpy, Drawable d, GC gc, const int* px, const int* py, int count) {
  std::vector<XPoint> run;
  auto flush = [&] {
    if (run.size() >= 2) ZaDrawLines(dpy, d, gc, run.data(), static_cast<int>(run.size()), CoordModeOrigin);
    run.clear();
  };
  for (int i = 0; i < count; i++) {
    if (px[i] == ZaPIXEL_GAP || py[i] == ZaPIXEL_GAP) {
      flush();
      continue;
    }
    run.push_back({static_cast<short>(px[i]), static_cast<short>(py[i])});
  }
  // The last run has no gap after it, so it must be flushed here or it would be lost.
  flush();
}
