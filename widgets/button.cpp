// The Button. Both faces fill the button; only the one matching the state is
// mapped, so the face on show is the drawing of the state.
#include "widgets/buttonP.h"

#include <X11/StringDefs.h>

#include <algorithm>
#include <cstddef>

#include "widgets/frame.h"
#include "widgets/keywords.h"
#include "widgets/labelP.h"
#include "widgets/resources.h"
#include "widgets/widget_class.h"

namespace {

// Implements a push button as a composite widget that holds two framed labels and shows one of
// them according to its state. Initialize builds both faces, sizes the button to the larger and
// picks the translation table for its type. From then on the actions change the state, MapChild
// swaps the visible face, and Notify reports to the callbacks, so a table has to name the state
// action before notify(). Size changes from either face pass through GeometryManager or
// ChangeManaged and end in Resize, which refits both faces and calls the same callback list.
ButtonWidget B(Widget w) { return reinterpret_cast<ButtonWidget>(w); }

#define OFFSET(field) offsetof(ButtonRec, button.field)
#define STR(s) const_cast<String>(s)
XtResource resources[] = {
    {STR(XtNtype), STR("Type"), STR(ZaRButtonType), sizeof(int), OFFSET(type), STR(XtRImmediate),
     reinterpret_cast<XtPointer>(ZaBUTTON_PRESS)},
    {STR(XtNstate), STR("State"), STR(XtRBoolean), sizeof(Boolean), OFFSET(state), STR(XtRImmediate),
     reinterpret_cast<XtPointer>(False)},
    {STR(XtNonlabel), STR(XtCLabel), STR(XtRString), sizeof(String), OFFSET(onlabel), STR(XtRString), nullptr},
    {STR(XtNofflabel), STR(XtCLabel), STR(XtRString), sizeof(String), OFFSET(offlabel), STR(XtRString), nullptr},
    {STR(XtNonbg), STR(XtCBackground), STR(ZaRPixel), sizeof(Pixel), OFFSET(onbg), STR(XtRString),
     STR("LightSteelBlue")},
    {STR(XtNoffbg), STR(XtCBackground), STR(ZaRPixel), sizeof(Pixel), OFFSET(offbg), STR(XtRString),
     STR("LightSteelBlue")},
    {STR(XtNonfg), STR(XtCForeground), STR(ZaRPixel), sizeof(Pixel), OFFSET(onfg), STR(XtRString),
     STR("XtDefaultForeground")},
    {STR(XtNofffg), STR(XtCForeground), STR(ZaRPixel), sizeof(Pixel), OFFSET(offfg), STR(XtRString),
     STR("XtDefaultForeground")},
    {STR(XtNonfont), STR(XtCFont), STR(XtRFontStruct), sizeof(XFontStruct*), OFFSET(onfont), STR(XtRString),
     STR("XtDefaultFont")},
    {STR(XtNofffont), STR(XtCFont), STR(XtRFontStruct), sizeof(XFontStruct*), OFFSET(offfont), STR(XtRString),
     STR("XtDefaultFont")},
    {STR(XtNradiodata), STR(XtCValue), STR(XtRString), sizeof(String), OFFSET(radiodata), STR(XtRString),
     STR("radio")},
    {STR(XtNradiogroup), STR("RadioGroup"), STR(XtRWidget), sizeof(Widget), OFFSET(radiogroup), STR(XtRImmediate),
     nullptr},
    {STR(XtNcallback), STR(XtCCallback), STR(XtRCallback), sizeof(XtCallbackList), OFFSET(callback),
     STR(XtRCallback), nullptr},
};
#undef OFFSET

// ZaCvtStringToButtonType passes the number of entries as a literal 3, so a word added here needs
// that count raised too.
const ZaKeyword type_words[] = {{"press", ZaBUTTON_PRESS}, {"hold", ZaBUTTON_HOLD}, {"toggle", ZaBUTTON_TOGGLE}};

Boolean ZaCvtStringToButtonType(Display* dpy, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  static int result;
  return ZaConvertKeyword(dpy, from, to, type_words, 3, "buttonType", &result);
}

// The state action comes first so that Notify reads the new state: on() before notify() reports
// ZaPRESS, and the hold table's off() before notify() reports ZaRELEASE. Only the hold table also
// notifies on release.
const char press_table[] = "<BtnDown>: on() notify()\n<BtnUp>: off()";
const char hold_table[] = "<BtnDown>: on() notify()\n<BtnUp>: off() notify()";
const char toggle_table[] = "<BtnDown>: toggle() notify()";
XtTranslations hold_translations, toggle_translations;

// Xt runs this once, before the first button's resources are fetched, so the converter is in place
// when a type is given as a word. The two parsed tables are shared by all buttons.
void ClassInitialize() {
  XtSetTypeConverter(XtRString, ZaRButtonType, ZaCvtStringToButtonType, nullptr, 0, XtCacheNone, nullptr);
  hold_translations = XtParseTranslationTable(hold_table);
  toggle_translations = XtParseTranslationTable(toggle_table);
}

// Fits both faces to the button, the unmapped one included, so a later swap needs no geometry
// work. It then calls the button's callbacks with ZaFIELDS_CHANGED, so callbacks also run for size
// changes, including the call made from Initialize.
void Resize(Widget w) {
  ButtonWidget bw = B(w);
  for (Widget face : {bw->button.onWidget, bw->button.offWidget}) {
    if (!face) continue;
    int b = face->core.border_width;
    // The border lies outside a face's width, so it is subtracted twice: a button 100 wide with a
    // face border of 2 gives a face of 96. A button 3 wide would give -1, which the floor of 1
    // catches before the cast to the unsigned Dimension could wrap it; X also rejects windows of
    // size zero.
    XtResizeWidget(face, static_cast<Dimension>(std::max(1, w->core.width - 2 * b)),
                   static_cast<Dimension>(std::max(1, w->core.height - 2 * b)), static_cast<Dimension>(b));
  }
  static ZaEventInfo info;
  info.bits = ZaFIELDS_CHANGED;
  info.time = 0;
  info.ret = const_cast<char*>("xgeom ygeom hgeom wgeom");
  info.x = info.y = info.z = 0;
  XtCallCallbackList(w, bw->button.callback, &info);
}

Widget MakeFace(Widget button, const char* name, int elevation, String label, XFontStruct* font) {
  return XtVaCreateManagedWidget(name, framedWidgetClass, button, XtNchildClass, labelWidgetClass, XtNelevation,
                                 elevation, XtNlabel, label, XtNfont, font, nullptr);
}

// The face's Label keeps its own copy of the text: the button refers to it.
String LabelOf(Widget face) {
  String s = nullptr;
  XtVaGetValues(ZaGetFramedChild(face), XtNlabel, &s, nullptr);
  return s;
}

void Initialize(Widget, Widget new_widget, ArgList, Cardinal*) {
  ButtonWidget bw = B(new_widget);
  // Creating the faces can lead back into this class's methods, and those test these pointers for
  // null, so they are cleared first and set only when both faces exist.
  bw->button.onWidget = bw->button.offWidget = nullptr;
  // The value may be the literal default or a string owned by the caller. The private copy is what
  // Destroy and SetValues can later free.
  bw->button.radiodata = XtNewString(bw->button.radiodata);
  Widget on = MakeFace(new_widget, "on", ZaELEVATION_INSET, bw->button.onlabel, bw->button.onfont);
  Widget off = MakeFace(new_widget, "off", ZaELEVATION_RAISED, bw->button.offlabel, bw->button.offfont);
  bw->button.onWidget = on;
  bw->button.offWidget = off;
  // From here the field points at the text held by the face's Label, so the caller's string need
  // not outlive creation. A label that was not given stays null.
  if (bw->button.onlabel) bw->button.onlabel = LabelOf(on);
  if (bw->button.offlabel) bw->button.offlabel = LabelOf(off);
  // The outer size of the larger face decides, replacing any width or height set for the button.
  // Faces 60 wide without border and 50 wide with a border of 3 give max(60, 56) = 60.
  new_widget->core.width =
      static_cast<Dimension>(std::max(on->core.width + 2 * on->core.border_width, off->core.width + 2 * off->core.border_width));
  new_widget->core.height = static_cast<Dimension>(
      std::max(on->core.height + 2 * on->core.border_width, off->core.height + 2 * off->core.border_width));
  Resize(new_widget);
  MapChild(new_widget);
  // The class record already supplies press_table, so only the other two types need their table
  // replaced.
  if (bw->button.type == ZaBUTTON_HOLD) new_widget->core.tm.translations = hold_translations;
  if (bw->button.type == ZaBUTTON_TOGGLE) new_widget->core.tm.translations = toggle_translations;
  new_widget->core.border_width = 0;
}

void Destroy(Widget w) { XtFree(B(w)->button.radiodata); }

// Initialize creates two children, and any further one is refused. The check comes before the
// superclass's insert_child, so a refused child never enters the children list.
void InsertChild(Widget child) {
  Widget button = XtParent(child);
  if (reinterpret_cast<CompositeWidget>(button)->composite.num_children >= 2) {
    String params[2] = {XtName(button), XtName(child)};
    Cardinal n = 2;
    XtAppErrorMsg(XtWidgetToApplicationContext(button), const_cast<String>("unplannedParenthood"),
                  const_cast<String>("zaButton"), const_cast<String>("ZaToolkitError"),
                  const_cast<String>("ButtonWidget '%s' cannot accomodate unplanned child '%s'"), params, &n);
    // Reached only if an installed error handler returns; Xt's default one exits.
    return;
  }
  (*compositeClassRec.composite_class.insert_child)(child);
}

// Answers a size request from either face by asking the button's own parent for room. A face may
// not move, since both stay at their place in the button, but a request that repeats the present
// position passes this test.
XtGeometryResult GeometryManager(Widget face, XtWidgetGeometry* request, XtWidgetGeometry* reply) {
  if (((request->request_mode & CWX) && request->x != face->core.x) ||
      ((request->request_mode & CWY) && request->y != face->core.y))
    return XtGeometryNo;
  if (!(request->request_mode & (CWWidth | CWHeight | CWBorderWidth))) return XtGeometryYes;
  // Fields the request leaves out keep the face's present values, so a change of border alone
  // still yields a complete outer size.
  int width = request->request_mode & CWWidth ? request->width : face->core.width;
  int height = request->request_mode & CWHeight ? request->height : face->core.height;
  int bw = request->request_mode & CWBorderWidth ? request->border_width : face->core.border_width;
  Dimension rw = 0, rh = 0;
  // The button has to hold the face with its border: a face asking for 80 by 20 with border 2
  // makes the button ask for 84 by 24.
  XtGeometryResult r = XtMakeResizeRequest(XtParent(face), static_cast<Dimension>(width + 2 * bw),
                                           static_cast<Dimension>(height + 2 * bw), &rw, &rh);
  if (r == XtGeometryAlmost) {
    // The parent's compromise is for the whole button, so the border is taken off again before it
    // is offered to the face: 70 wide with border 2 becomes an offer of 66.
    reply->request_mode = CWWidth | CWHeight | CWBorderWidth;
    reply->width = static_cast<Dimension>(rw - 2 * bw);
    reply->height = static_cast<Dimension>(rh - 2 * bw);
    reply->border_width = static_cast<Dimension>(bw);
  }
  // The button grew or shrank for one face: the other face follows, so that
  // both fill the button whichever is mapped.
  if (r == XtGeometryYes) Resize(XtParent(face));
  return r;
}

// The faces' own size requests made before the button had a window were
// granted without asking it: the button takes the larger face's size and
// both faces are fitted to it.
void ChangeManaged(Widget w) {
  ButtonWidget bw = B(w);
  Widget on = bw->button.onWidget, off = bw->button.offWidget;
  // Both faces are needed to find the larger one.
  if (!on || !off) return;
  int width = std::max(on->core.width + 2 * on->core.border_width, off->core.width + 2 * off->core.border_width);
  int height = std::max(on->core.height + 2 * on->core.border_width, off->core.height + 2 * off->core.border_width);
  if (width != w->core.width || height != w->core.height) {
    Dimension rw = 0, rh = 0;
    // XtGeometryAlmost changes nothing yet; the offered size takes effect only when it is
    // requested in turn. After a refusal the button keeps its size and the loop below fits the
    // faces to that.
    if (XtMakeResizeRequest(w, static_cast<Dimension>(width), static_cast<Dimension>(height), &rw, &rh) ==
        XtGeometryAlmost)
      XtMakeResizeRequest(w, rw, rh, nullptr, nullptr);
  }
  for (Widget face : {on, off})
    if (face->core.width + 2 * face->core.border_width != w->core.width ||
        face->core.height + 2 * face->core.border_width != w->core.height) {
      // One call fits both faces, so the first mismatch is enough. When both already fit, Resize
      // is skipped and the callbacks are not called.
      Resize(w);
      return;
    }
}

// Changes the state and the visible face only; telling the callbacks is left to notify() in the
// translation table.
void On(Widget w, XEvent*, String*, Cardinal*) {
  B(w)->button.state = True;
  MapChild(w);
}

void Off(Widget w, XEvent*, String*, Cardinal*) {
  B(w)->button.state = False;
  MapChild(w);
}

void Toggle(Widget w, XEvent*, String*, Cardinal*) {
  B(w)->button.state = !B(w)->button.state;
  MapChild(w);
}

// Reports the state as it stands, combined with the bit of the mouse button. Without a button
// event, as when the action is bound to a key, that bit stays 0. The record is static and the next
// call overwrites it, so a callback should copy what it wants to keep.
void Notify(Widget w, XEvent* event, String*, Cardinal*) {
  ButtonWidget bw = B(w);
  int button = 0;
  if (event && (event->type == ButtonPress || event->type == ButtonRelease))
    button = ZaButtonBit(event->xbutton.button);
  static ZaEventInfo info;
  info.bits = (bw->button.state ? ZaPRESS : ZaRELEASE) | button;
  info.ret = const_cast<char*>("state");
  info.x = info.y = info.z = 0;
  XtCallCallbackList(w, bw->button.callback, &info);
  // A press button shows its on face only while its callbacks run.
  if (bw->button.type == ZaBUTTON_PRESS) {
    // The reset follows the callbacks, so they still read the state as True.
    bw->button.state = False;
    MapChild(w);
  }
}

XtActionsRec actions[] = {
    {const_cast<String>("on"), On},
    {const_cast<String>("off"), Off},
    {const_cast<String>("notify"), Notify},
    {const_cast<String>("toggle"), Toggle},
};

// The text, colours and font belong to the Label inside the frame, so the value goes to the framed
// child and not to the face itself.
void SetFace(Widget face, const char* resource, XtArgVal value) {
  ZaXtVaSetValues(ZaGetFramedChild(face), resource, value, nullptr);
}

Boolean SetValues(Widget current, Widget, Widget new_widget, ArgList, Cardinal*) {
  ButtonWidget cur = B(current), nw = B(new_widget);
  ButtonPart& o = cur->button;
  ButtonPart& n = nw->button;
  bool changed = false;
  // Setting the state resource swaps the face only on a toggle button; for the other types the
  // actions do it.
  if (o.type == ZaBUTTON_TOGGLE && n.state != o.state) {
    MapChild(new_widget);
    changed = true;
  }
  // Pointers are compared, not texts. A different pointer means a new string from the caller, so
  // the old private copy is freed and the new one duplicated, which keeps the field owned by the
  // button.
  if (n.radiodata != o.radiodata) {
    XtFree(o.radiodata);
    n.radiodata = XtNewString(n.radiodata);
  }
  // One row per face, so that a single loop serves both. The label is held by address because the
  // loop writes the Label's own copy back into the new record.
  struct FaceSet {
    Widget face;
    String *label, old_label;
    Pixel bg, old_bg, fg, old_fg;
    XFontStruct *font, *old_font;
  };
  FaceSet faces[2] = {
      {n.onWidget, &n.onlabel, o.onlabel, n.onbg, o.onbg, n.onfg, o.onfg, n.onfont, o.onfont},
      {n.offWidget, &n.offlabel, o.offlabel, n.offbg, o.offbg, n.offfg, o.offfg, n.offfont, o.offfont},
  };
  for (FaceSet& f : faces) {
    if (*f.label != f.old_label) {
      SetFace(f.face, XtNlabel, reinterpret_cast<XtArgVal>(*f.label));
      *f.label = LabelOf(f.face);
      changed = true;
    }
    if (f.bg != f.old_bg) {
      SetFace(f.face, "bg", static_cast<XtArgVal>(f.bg));
      changed = true;
    }
    if (f.fg != f.old_fg) {
      SetFace(f.face, "fg", static_cast<XtArgVal>(f.fg));
      changed = true;
    }
    if (f.font != f.old_font) {
      SetFace(f.face, XtNfont, reinterpret_cast<XtArgVal>(f.font));
      changed = true;
    }
  }
  return changed ? True : False;
}

}  // namespace

// There is no expose method, since the faces cover the button and draw themselves. The press table
// is the class default that Initialize replaces for the other types.
ButtonClassRec buttonClassRec = {
    ZaWidgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&zacompositeClassRec),
        .class_name = "Button",
        .widget_size = sizeof(ButtonRec),
        .class_initialize = ClassInitialize,
        .initialize = Initialize,
        .actions = actions,
        .num_actions = XtNumber(actions),
        .resources = resources,
        .num_resources = XtNumber(resources),
        .destroy = Destroy,
        .resize = Resize,
        .expose = nullptr,
        .set_values = SetValues,
        .tm_table = press_table,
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
WidgetClass buttonWidgetClass = reinterpret_cast<WidgetClass>(&buttonClassRec);

// Makes the mapping of the faces follow the state, exactly one being mapped once both exist. Both
// stay managed, so the hidden face keeps its geometry and swapping does not set off ChangeManaged.
// It has to be called after each change of state that should be seen.
void MapChild(Widget w) {
  ButtonWidget bw = B(w);
  if (bw->button.onWidget) XtSetMappedWhenManaged(bw->button.onWidget, bw->button.state);
  if (bw->button.offWidget) XtSetMappedWhenManaged(bw->button.offWidget, !bw->button.state);
}
