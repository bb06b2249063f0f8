// Frame and Framed. The X border of a frame becomes its bevel: the border
// width is the bevel width, the border colour the colour of flat edges.
#include "widgets/frameP.h"

#include <X11/StringDefs.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "widgets/keywords.h"
#include "widgets/labelP.h"
#include "widgets/resources.h"
#include "widgets/widget_class.h"

namespace {

// This also holds for a Framed, whose record starts with the same parts in the same order.
FrameWidget F(Widget w) { return reinterpret_cast<FrameWidget>(w); }

// InsertChild refuses a second child, so the first entry of a frame's list is its whole content.
// Callers must expect nullptr, because a frame can exist before its child does.
Widget OnlyChild(Widget w) {
  CompositeWidget cw = reinterpret_cast<CompositeWidget>(w);
  return cw->composite.num_children > 0 ? cw->composite.children[0] : nullptr;
}

#define OFFSET(field) offsetof(FrameRec, frame.field)
// The colours default to a marker because a static table cannot know the screen; Initialize
// replaces the marker with the screen's white and black.
XtResource frame_resources[] = {
    {const_cast<String>(XtNelevation), const_cast<String>("Elevation"), const_cast<String>(ZaRFrameElevation),
     sizeof(int), OFFSET(elevation), const_cast<String>(XtRImmediate),
     reinterpret_cast<XtPointer>(ZaELEVATION_RAISED)},
    {const_cast<String>(XtNhighlight), const_cast<String>(XtCBorderColor), const_cast<String>(ZaRPixel),
     sizeof(Pixel), OFFSET(highlight), const_cast<String>(XtRImmediate),
     reinterpret_cast<XtPointer>(ZaPIXEL_NOT_GIVEN)},
    {const_cast<String>(XtNshadow), const_cast<String>(XtCBorderColor), const_cast<String>(ZaRPixel),
     sizeof(Pixel), OFFSET(shadow), const_cast<String>(XtRImmediate),
     reinterpret_cast<XtPointer>(ZaPIXEL_NOT_GIVEN)},
};
#undef OFFSET

// The default is the address of the label class record, so a Framed made without a childClass
// shows a label. Setting it to null gives a Framed with no child of its own.
XtResource framed_resources[] = {
    {const_cast<String>(XtNchildClass), const_cast<String>("ChildClass"), const_cast<String>(XtRWidgetClass),
     sizeof(WidgetClass), offsetof(FramedRec, framed.childClass), const_cast<String>(XtRImmediate),
     reinterpret_cast<XtPointer>(&labelClassRec)},
};

const ZaKeyword elevation_words[] = {{"flat", ZaELEVATION_FLAT}, {"raised", ZaELEVATION_RAISED}, {"inset", ZaELEVATION_INSET}};

Boolean ZaCvtStringToElevation(Display* dpy, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  static int result;
  return ZaConvertKeyword(dpy, from, to, elevation_words, 3, "frameElevation", &result);
}

// Xt runs this once, before the first Frame or Framed reads its resources, so an elevation given
// as text finds its converter.
void ClassInitialize() {
  XtSetTypeConverter(XtRString, ZaRFrameElevation, ZaCvtStringToElevation, nullptr, 0, XtCacheNone, nullptr);
}

// XtGetGC returns a shared, read-only GC. It must not be changed, and each one obtained here needs
// a matching XtReleaseGC.
GC ForegroundGC(Widget w, Pixel p) {
  XGCValues v{};
  v.foreground = p;
  return XtGetGC(w, GCForeground, &v);
}

// The three colours must be settled before this call. It overwrites the GC fields without
// releasing what they held, so on a change of colour ReleaseGCs has to come first.
void GetGCs(Widget w) {
  FrameWidget fw = F(w);
  fw->frame.flatGC = ForegroundGC(w, fw->frame.baseColor);
  fw->frame.highlightGC = ForegroundGC(w, fw->frame.highlight);
  fw->frame.shadowGC = ForegroundGC(w, fw->frame.shadow);
}

void ReleaseGCs(Widget w) {
  FrameWidget fw = F(w);
  XtReleaseGC(w, fw->frame.flatGC);
  XtReleaseGC(w, fw->frame.highlightGC);
  XtReleaseGC(w, fw->frame.shadowGC);
}

// The border width moves into frameWidth and the X border becomes 0, so a borderWidth of 4 gives a
// window without a border and a bevel of 4 drawn inside it. Xt runs this before FramedInitialize,
// which relies on frameWidth.
void Initialize(Widget, Widget new_widget, ArgList, Cardinal*) {
  FrameWidget fw = F(new_widget);
  fw->frame.frameWidth = new_widget->core.border_width;
  new_widget->core.border_width = 0;
  fw->frame.baseColor = new_widget->core.border_pixel;
  Screen* screen = XtScreen(new_widget);
  if (fw->frame.highlight == ZaPIXEL_NOT_GIVEN) fw->frame.highlight = WhitePixelOfScreen(screen);
  if (fw->frame.shadow == ZaPIXEL_NOT_GIVEN) fw->frame.shadow = BlackPixelOfScreen(screen);
  GetGCs(new_widget);
}

void Destroy(Widget w) { ReleaseGCs(w); }

void InsertChild(Widget child) {
  Widget frame = XtParent(child);
  // XtAppErrorMsg normally ends the program. The return matters when the application's error
  // handler comes back: the child is then left out of the list, and the frame still has one at
  // most.
  if (reinterpret_cast<CompositeWidget>(frame)->composite.num_children > 0) {
    String params[2] = {XtName(frame), XtName(child)};
    Cardinal n = 2;
    XtAppErrorMsg(XtWidgetToApplicationContext(frame), const_cast<String>("unplannedParenthood"),
                  const_cast<String>("zaFrame"), const_cast<String>("ZaToolkitError"),
                  const_cast<String>("FrameWidget '%s' cannot accomodate unplanned child '%s'"), params, &n);
    return;
  }
  (*compositeClassRec.composite_class.insert_child)(child);
}

// The child fills the frame inside the bevel; a frame too small for its
// bevel leaves the child where it is.
void PlaceChild(Widget w) {
  Widget child = OnlyChild(w);
  if (!child) return;
  int fw = F(w)->frame.frameWidth;
  // The comparison is strict so that the child keeps at least one pixel. With a bevel of 3, a
  // width of 7 leaves the child 1, while 6 leaves it untouched instead of asking for 0.
  if (w->core.width > 2 * fw && w->core.height > 2 * fw)
    XtConfigureWidget(child, static_cast<Position>(fw), static_cast<Position>(fw),
                      static_cast<Dimension>(w->core.width - 2 * fw), static_cast<Dimension>(w->core.height - 2 * fw),
                      0);
}

void PaintFrame(Widget w, XEvent*, Region) {
  Widget child = OnlyChild(w);
  if (!child || !XtIsRealized(w)) return;
  FrameWidget fw = F(w);
  int bevel = fw->frame.frameWidth;
  w->core.width = static_cast<Dimension>(child->core.width + 2 * bevel);
  w->core.height = static_cast<Dimension>(child->core.height + 2 * bevel);
  // Flat edges use one GC on all sides. Raised puts the highlight at the top and left and the
  // shadow at the bottom and right; inset swaps the two.
  GC lit = fw->frame.flatGC, shaded = fw->frame.flatGC;
  if (fw->frame.elevation == ZaELEVATION_RAISED) {
    lit = fw->frame.highlightGC;
    shaded = fw->frame.shadowGC;
  } else if (fw->frame.elevation == ZaELEVATION_INSET) {
    lit = fw->frame.shadowGC;
    shaded = fw->frame.highlightGC;
  }
  Display* dpy = XtDisplay(w);
  Window win = XtWindow(w);
  int W = w->core.width, H = w->core.height;
  // Each pass draws one ring further in. With W 20 and H 10, pass 0 draws the right side at x 19
  // up to y 1, pass 1 at x 18 up to y 2. The ends move by one pixel each time, so light and shade
  // meet along a diagonal at the top right and bottom left.
  for (int i = 0; i < bevel; i++) {
    XDrawLine(dpy, win, lit, 0, i, W - i, i);
    XDrawLine(dpy, win, lit, i, 0, i, H - i);
    XDrawLine(dpy, win, shaded, W - 1 - i, H - 1, W - 1 - i, i + 1);
    XDrawLine(dpy, win, shaded, W - 1, H - 1 - i, i + 1, H - 1 - i);
  }
}

void ChangeManaged(Widget w) {
  Widget child = OnlyChild(w);
  if (!child) return;
  // The request covers the bevel and the child's border on both sides: a child of 100 by 20 with
  // border 1 in a bevel of 2 asks for 106 by 26.
  int pad = 2 * (F(w)->frame.frameWidth + child->core.border_width);
  Dimension rw = 0, rh = 0;
  // An answer of XtGeometryAlmost changes nothing yet; the compromise has to be requested again to
  // take effect. Whatever the parent decides, PlaceChild then fits the child to the size the frame
  // really has.
  if (XtMakeResizeRequest(w, static_cast<Dimension>(child->core.width + pad),
                          static_cast<Dimension>(child->core.height + pad), &rw, &rh) == XtGeometryAlmost)
    XtMakeResizeRequest(w, rw, rh, nullptr, nullptr);
  PlaceChild(w);
}

// A child's wish for a new size becomes the frame's own request to its parent, and the answer is
// translated back. The position belongs to the frame, so a request to move is refused, though
// naming the current position does no harm.
XtGeometryResult GeometryManager(Widget child, XtWidgetGeometry* request, XtWidgetGeometry* reply) {
  Widget w = XtParent(child);
  if (((request->request_mode & CWX) && request->x != child->core.x) ||
      ((request->request_mode & CWY) && request->y != child->core.y))
    return XtGeometryNo;
  if (!(request->request_mode & (CWWidth | CWHeight | CWBorderWidth))) return XtGeometryYes;
  // Fields the request leaves out keep their present values, so the frame can ask for a complete
  // size.
  int width = request->request_mode & CWWidth ? request->width : child->core.width;
  int height = request->request_mode & CWHeight ? request->height : child->core.height;
  int bw = request->request_mode & CWBorderWidth ? request->border_width : child->core.border_width;
  int pad = 2 * (bw + F(w)->frame.frameWidth);
  Dimension rw = 0, rh = 0;
  XtGeometryResult r =
      XtMakeResizeRequest(w, static_cast<Dimension>(width + pad), static_cast<Dimension>(height + pad), &rw, &rh);
  if (r == XtGeometryAlmost) {
    // The parent's offer is for the frame, so the bevel and border come off before the child sees
    // it: an offer of 90 with a pad of 6 becomes a width of 84.
    reply->request_mode = CWWidth | CWHeight | CWBorderWidth;
    reply->width = static_cast<Dimension>(rw - pad);
    reply->height = static_cast<Dimension>(rh - pad);
    reply->border_width = static_cast<Dimension>(bw);
    return XtGeometryAlmost;
  }
  // The frame already has its new size here, so PlaceChild can work out the child's area from it.
  if (r == XtGeometryYes) PlaceChild(w);
  return r;
}

XtGeometryResult QueryGeometry(Widget w, XtWidgetGeometry* proposed, XtWidgetGeometry* preferred) {
  Widget child = OnlyChild(w);
  if (!child) return XtGeometryYes;
  int bevel = 2 * F(w)->frame.frameWidth;
  // The proposal belongs to the caller, so the bevel is taken off a copy. With a bevel of 2, a
  // proposed width of 104 asks the child about 100, and a preferred 80 is returned as 84.
  XtWidgetGeometry ask = *proposed;
  if (ask.request_mode & CWWidth) ask.width = static_cast<Dimension>(ask.width - bevel);
  if (ask.request_mode & CWHeight) ask.height = static_cast<Dimension>(ask.height - bevel);
  XtGeometryResult r = XtQueryGeometry(child, &ask, preferred);
  // XtQueryGeometry has filled width and height even if the child left them out, so both can be
  // declared valid.
  preferred->request_mode |= CWWidth | CWHeight;
  preferred->width = static_cast<Dimension>(preferred->width + bevel);
  preferred->height = static_cast<Dimension>(preferred->height + bevel);
  return r;
}

Boolean SetValues(Widget current, Widget, Widget new_widget, ArgList args, Cardinal* num_args) {
  FrameWidget cur = F(current), nw = F(new_widget);
  bool redraw = false;
  // The X border has been 0 since Initialize, so another value here is a new bevel width. It is
  // cleared again before Xt compares the old and new geometry, otherwise the window would get a
  // real border.
  if (new_widget->core.border_width != 0) {
    nw->frame.frameWidth = new_widget->core.border_width;
    new_widget->core.border_width = 0;
    PlaceChild(new_widget);
    redraw = nw->frame.frameWidth != cur->frame.frameWidth;
  }
  // The current record is the copy from before the change and still holds the GCs to give back. A
  // new elevation needs no new GCs, since PaintFrame picks among the three when it draws.
  if (nw->frame.highlight != cur->frame.highlight || nw->frame.shadow != cur->frame.shadow) {
    ReleaseGCs(current);
    GetGCs(new_widget);
    redraw = true;
  }
  if (nw->frame.elevation != cur->frame.elevation) redraw = true;
  if (Widget child = OnlyChild(new_widget)) {
    // The frame takes a border width as its bevel: the child keeps its own
    // (a border on the child would cover the bevel).
    std::vector<Arg> pass;
    // Everything else is forwarded, including settings meant for the frame; XtSetValues ignores
    // names the child's class does not know.
    for (Cardinal i = 0; i < *num_args; i++)
      if (std::strcmp(args[i].name, XtNborderWidth) != 0) pass.push_back(args[i]);
    XtSetValues(child, pass.data(), static_cast<Cardinal>(pass.size()));
  }
  // True makes Xt clear the window and have it exposed, which brings PaintFrame into play.
  return redraw ? True : False;
}

// This runs after the Frame's Initialize, so the bevel width is already known. It creates the
// child from childClass, hands on settings from the creation call, and then sizes the frame around
// the result.
void FramedInitialize(Widget, Widget new_widget, ArgList args, Cardinal* num_args) {
  FramedWidget fw = reinterpret_cast<FramedWidget>(new_widget);
  WidgetClass wc = fw->framed.childClass;
  if (wc == nullptr) return;
  // The three extra places are for the background, the background pixmap and the border width set
  // below; the rest is enough for all the caller's arguments.
  std::vector<Arg> child_args(*num_args + 3);
  Cardinal n = 0;
  XtSetArg(child_args[n], XtNbackground, new_widget->core.background_pixel);
  n++;
  XtSetArg(child_args[n], XtNbackgroundPixmap, new_widget->core.background_pixmap);
  n++;
  // The bevel replaces the child's X border too (placing the child sets it
  // to 0): without one from the start, the child's first size and the
  // frame's first request to its parent agree.
  XtSetArg(child_args[n], XtNborderWidth, 0);
  n++;
  ZaCopyUnknownArgs(new_widget, child_args.data(), &n, args, *num_args);
  XtInitializeWidgetClass(wc);
  const char* class_name = wc->core_class.class_name;
  std::vector<char> name(std::strlen(class_name) + 1);
  ZaLowerName(name.data(), class_name);
  Widget child = XtCreateManagedWidget(name.data(), wc, new_widget, child_args.data(), n);
  int bevel = 2 * fw->frame.frameWidth;
  // A frame that is not yet realized gets no change_managed call when its child is managed, so its
  // first size is set here: a child of 60 by 20 with a bevel of 2 gives 64 by 24.
  new_widget->core.width = static_cast<Dimension>(child->core.width + bevel);
  new_widget->core.height = static_cast<Dimension>(child->core.height + bevel);
}

}  // namespace

// With PlaceChild as the resize method, the child follows each new size the frame is given.
FrameClassRec frameClassRec = {
    ZaWidgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&zacompositeClassRec),
        .class_name = "Frame",
        .widget_size = sizeof(FrameRec),
        .class_initialize = ClassInitialize,
        .initialize = Initialize,
        .resources = frame_resources,
        .num_resources = XtNumber(frame_resources),
        .destroy = Destroy,
        .resize = PlaceChild,
        .expose = PaintFrame,
        .set_values = SetValues,
        .query_geometry = QueryGeometry,
    }),
    {
        /* geometry_manager */ GeometryManager,
        /* change_managed */ ChangeManaged,
        /* insert_child */ InsertChild,
        /* delete_child */ XtInheritDeleteChild,
        /* extension */ nullptr,
    },
    {nullptr},
    {nullptr},
};
WidgetClass frameWidgetClass = reinterpret_cast<WidgetClass>(&frameClassRec);

// Inheriting insert_child brings the one-child rule along, so an application cannot add a second
// child beside the one the Framed made.
FramedClassRec framedClassRec = {
    ZaWidgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&frameClassRec),
        .class_name = "Framed",
        .widget_size = sizeof(FramedRec),
        .initialize = FramedInitialize,
        .resources = framed_resources,
        .num_resources = XtNumber(framed_resources),
    }),
    {
        /* geometry_manager */ XtInheritGeometryManager,
        /* change_managed */ XtInheritChangeManaged,
        /* insert_child */ XtInheritInsertChild,
        /* delete_child */ XtInheritDeleteChild,
        /* extension */ nullptr,
    },
    {nullptr},
    {nullptr},
    {nullptr, nullptr},
};
WidgetClass framedWidgetClass = reinterpret_cast<WidgetClass>(&framedClassRec);

// The result is nullptr as well for a Framed created with a null childClass.
Widget ZaGetFramedChild(Widget framed) { return framed ? OnlyChild(framed) : nullptr; }

Widget ZaChild(Widget w) {
  // The class test must come before OnlyChild, which reads the composite part without checking
  // that the widget has one.
  if (!w || !XtIsComposite(w)) return nullptr;
  return OnlyChild(w);
}
