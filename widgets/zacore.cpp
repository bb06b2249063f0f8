// ZaCore and ZaComposite: Core and Composite with fg and bg of type
// ZaPixel; a new bg is pushed into the window background.
#include "widgets/zacoreP.h"

#include <X11/StringDefs.h>

#include <cstddef>

#include "widgets/resources.h"
#include "widgets/widget_class.h"

// Other buttons, such as 4 and 5 that X commonly reports for the wheel, give 0 and so add no bit
// to a mask.
int ZaButtonBit(unsigned int button) {
  switch (button) {
    case 1:
      return ZaBUTTON1;
    case 2:
      return ZaBUTTON2;
    case 3:
      return ZaBUTTON3;
    default:
      return 0;
  }
}

namespace {

// The defaults are strings, so Xt has to convert them to ZaRPixel when a widget is created without
// these resources. The offsets refer to ZaCoreRec.
XtResource zacore_resources[] = {
    {const_cast<String>(XtNbg), const_cast<String>(XtCBackground), const_cast<String>(ZaRPixel), sizeof(Pixel),
     offsetof(ZaCoreRec, zacore.bg), const_cast<String>(XtRString), const_cast<char*>("LightSteelBlue")},
    {const_cast<String>(XtNfg), const_cast<String>(XtCForeground), const_cast<String>(ZaRPixel), sizeof(Pixel),
     offsetof(ZaCoreRec, zacore.fg), const_cast<String>(XtRString), const_cast<char*>("XtDefaultForeground")},
};

// A separate list is needed because fg and bg sit at other offsets in ZaCompositeRec.
XtResource zacomposite_resources[] = {
    {const_cast<String>(XtNbg), const_cast<String>(XtCBackground), const_cast<String>(ZaRPixel), sizeof(Pixel),
     offsetof(ZaCompositeRec, zacomposite.bg), const_cast<String>(XtRString), const_cast<char*>("LightSteelBlue")},
    {const_cast<String>(XtNfg), const_cast<String>(XtCForeground), const_cast<String>(ZaRPixel), sizeof(Pixel),
     offsetof(ZaCompositeRec, zacomposite.fg), const_cast<String>(XtRString),
     const_cast<char*>("XtDefaultForeground")},
};

// The superclass is looked up from this fixed record and not from the widget's own class. For a
// subclass that inherits this procedure, the latter would lead back here without end.
void CoreRealize(Widget w, XtValueMask* mask, XSetWindowAttributes* attributes) {
  (*zacoreClassRec.core_class.superclass->core_class.realize)(w, mask, attributes);
}

void CompositeRealize(Widget w, XtValueMask* mask, XSetWindowAttributes* attributes) {
  (*zacompositeClassRec.core_class.superclass->core_class.realize)(w, mask, attributes);
}

// The window background follows bg only through a later change: there is no
// initialize procedure, so a bg given at creation leaves the Core background.
Boolean CoreSetValues(Widget current, Widget, Widget new_widget, ArgList, Cardinal*) {
  Pixel old_bg = reinterpret_cast<ZaCoreRec*>(current)->zacore.bg;
  Pixel bg = reinterpret_cast<ZaCoreRec*>(new_widget)->zacore.bg;
  // Also ends the nested pass started by the call below: by then the widget already holds the new
  // bg, so both sides are equal.
  if (bg == old_bg) return False;
  ZaXtVaSetValues(new_widget, XtNbackground, bg, nullptr);
  // True asks Xt to redisplay the widget.
  return True;
}

Boolean CompositeSetValues(Widget current, Widget, Widget new_widget, ArgList, Cardinal*) {
  Pixel old_bg = reinterpret_cast<ZaCompositeRec*>(current)->zacomposite.bg;
  Pixel bg = reinterpret_cast<ZaCompositeRec*>(new_widget)->zacomposite.bg;
  if (bg == old_bg) return False;
  ZaXtVaSetValues(new_widget, XtNbackground, bg, nullptr);
  return True;
}

}  // namespace

// Not const, because Xt writes to the record when it initializes the class.
ZaCoreClassRec zacoreClassRec = {
    ZaWidgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&widgetClassRec),
        .class_name = "ZaCore",
        .widget_size = sizeof(ZaCoreRec),
        .realize = CoreRealize,
        .resources = zacore_resources,
        .num_resources = XtNumber(zacore_resources),
        .set_values = CoreSetValues,
    }),
    {nullptr},
};
WidgetClass zacoreWidgetClass = reinterpret_cast<WidgetClass>(&zacoreClassRec);

// Returns a new GC that the caller has to free with XFreeGC. w must be a widget with a window of
// its own kind, not a gadget, as its core.depth is read; it need not be realized.
GC ZaCreateBlackGC(Widget w) {
  Display* dpy = XtDisplay(w);
  Screen* screen = XtScreen(w);
  Drawable where = RootWindowOfScreen(screen);
  int where_depth = DefaultDepthOfScreen(screen);
  // A GC needs an existing drawable, so the nearest realized widget from w upwards supplies one,
  // else the root window does.
  for (Widget p = w; p; p = XtParent(p))
    if (XtIsWidget(p) && XtIsRealized(p)) {
      where = XtWindow(p);
      where_depth = p->core.depth;
      break;
    }
  Pixmap scratch = None;
  // A GC works only with drawables of the depth it was made for. For an unrealized widget of depth
  // 8 under a root of depth 24, a 1 x 1 pixmap of depth 8 takes the window's place.
  if (where_depth != static_cast<int>(w->core.depth)) {
    scratch = XCreatePixmap(dpy, where, 1, 1, w->core.depth);
    where = scratch;
  }
  XGCValues v{};
  v.foreground = BlackPixelOfScreen(screen);
  GC gc = XCreateGC(dpy, where, GCForeground, &v);
  // The GC keeps no tie to the drawable it was created with, so the pixmap can go at once.
  if (scratch != None) XFreePixmap(dpy, scratch);
  return gc;
}

// The XtInherit entries are placeholders that Xt replaces with Composite's own procedures when the
// class is initialized, so children are handled exactly as there.
ZaCompositeClassRec zacompositeClassRec = {
    ZaWidgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&compositeClassRec),
        .class_name = "ZaComposite",
        .widget_size = sizeof(ZaCompositeRec),
        .realize = CompositeRealize,
        .resources = zacomposite_resources,
        .num_resources = XtNumber(zacomposite_resources),
        .set_values = CompositeSetValues,
    }),
    {
        /* geometry_manager */ XtInheritGeometryManager,
        /* change_managed */ XtInheritChangeManaged,
        /* insert_child */ XtInheritInsertChild,
        /* delete_child */ XtInheritDeleteChild,
        /* extension */ nullptr,
    },
    {nullptr},
};
WidgetClass zacompositeWidgetClass = reinterpret_cast<WidgetClass>(&zacompositeClassRec);
