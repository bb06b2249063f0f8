// The Dialog: a framed Form holding a Button with the label and, right of
// it, a framed editable Text filling the rest of the width.
#include "widgets/dialogP.h"

#include <X11/StringDefs.h>
#include <X11/keysym.h>

#include <cstddef>
#include <string>

#include "widgets/button.h"
#include "widgets/form.h"
#include "widgets/formP.h"
#include "widgets/label.h"
#include "widgets/resources.h"
#include "widgets/text.h"
#include "widgets/widget_class.h"

namespace {

DialogWidget D(Widget w) { return reinterpret_cast<DialogWidget>(w); }

#define OFFSET(field) offsetof(DialogRec, dialog.field)
#define STR(s) const_cast<String>(s)
// value and label first hold the caller's pointers; Initialize replaces them with the field's
// buffer and the dialog's own copy. A null label becomes the widget's name there.
XtResource resources[] = {
    {STR(XtNcallback), STR(XtCCallback), STR(XtRCallback), sizeof(XtCallbackList), OFFSET(callback),
     STR(XtRCallback), nullptr},
    {STR(XtNvalue), STR(XtCString), STR(XtRString), sizeof(String), OFFSET(value), STR(XtRString), nullptr},
    {STR(XtNlabel), STR(XtCString), STR(XtRString), sizeof(String), OFFSET(label), STR(XtRString), nullptr},
    {STR(XtNfont), STR(XtCFont), STR(XtRFontStruct), sizeof(XFontStruct*), OFFSET(font), STR(XtRString),
     STR("XtDefaultFont")},
};
#undef OFFSET

// Xt takes the first entry that matches an event, so the bare <Key> entry has to stay last: placed
// higher, it would also take Return, BackSpace and the arrow keys.
const char text_translations[] =
    "<Btn1Down>: mouse-button1()\n"
    "Ctrl<Key>a: beginning-of-line()\n"
    "Ctrl<Key>b: forward-char(-1)\n"
    "Ctrl<Key>d: delete-char()\n"
    "Ctrl<Key>e: end-of-line()\n"
    "Ctrl<Key>f: forward-char()\n"
    "Ctrl<Key>k: kill-to-end-of-line()\n"
    "Ctrl<Key>l: recenter()\n"
    "Ctrl<Key>u: kill-line()\n"
    "<Key>Left: forward-char(-1)\n"
    "<Key>Right: forward-char()\n"
    "<Key>BackSpace: delete-char(-1)\n"
    "<Key>Delete: delete-char(-1)\n"
    "<Key>Return: notify()\n"
    "<Key>: self-insert-command()";
XtTranslations parsed_text_translations;

// XtNtranslations takes a compiled table, and one compiled table can serve every dialog, so it is
// parsed once for the class.
void ClassInitialize() { parsed_text_translations = XtParseTranslationTable(text_translations); }

// dialogText is the Framed, not the Text itself, so calls that read or set the text must go
// through its child.
Widget InnerText(DialogWidget dw) { return ZaGetFramedChild(dw->dialog.dialogText); }

// The callbacks get a copy of the text, valid through the whole list.
void CallWithText(Widget w, ZaEventInfo* info) {
  DialogWidget dw = D(w);
  // The copy keeps ret readable even when a callback replaces the field's text through
  // ZaSetDialogValue. A null value is reported as an empty string.
  std::string copy(dw->dialog.value ? dw->dialog.value : "");
  char* before = info->ret;
  info->ret = copy.data();
  info->x = info->y = info->z = 0;
  XtCallCallbackList(w, dw->dialog.callback, info);
  // The copy ends with this call, so the caller's record must not keep pointing into it.
  info->ret = before;
}

// The children come first, then the form is sized, and only then can the dialog take its own size
// from the form. The button must exist before the text, whose left edge is attached to it.
void Initialize(Widget, Widget new_widget, ArgList, Cardinal*) {
  DialogWidget dw = D(new_widget);
  Pixel fg = dw->zacomposite.fg, bg = dw->zacomposite.bg;
  XFontStruct* font = dw->dialog.font;
  Widget form = XtVaCreateManagedWidget("form", formWidgetClass, new_widget, XtNborderWidth, 0, nullptr);
  dw->dialog.dialogForm = form;
  // Copied so that SetValues and Destroy may free it, and done before the button is created
  // because the button is given this string.
  dw->dialog.label = XtNewString(dw->dialog.label ? dw->dialog.label : XtName(new_widget));
  Widget button = XtVaCreateManagedWidget(
      "button", buttonWidgetClass, form, XtNonlabel, dw->dialog.label, XtNofflabel, dw->dialog.label,
      "wRequested", ZaGEOMETRY_PREFERRED, "hRequested", ZaGEOMETRY_PREFERRED, XtNonfont, font, XtNofffont, font,
      XtNonfg, fg, XtNofffg, fg, XtNonbg, bg, XtNoffbg, bg, nullptr);
  dw->dialog.dialogButton = button;
  // Absolute (a width's request type is relative unless given): the field
  // ends 4 pixels inside the form's right edge.
  Widget text = XtVaCreateManagedWidget(
      "text", framedWidgetClass, form, XtNchildClass, textWidgetClass, XtNeditable, True, XtNelevation,
      ZaELEVATION_INSET, "xRequested", 4, "xReference", button, "xReferenceEdge", ZaEDGE_RIGHT, "yReference",
      static_cast<Widget>(nullptr), "wRequested", 4, "wRequestType", 0, "wReference", static_cast<Widget>(nullptr),
      "wReferenceEdge", ZaEDGE_RIGHT, "hRequested", ZaGEOMETRY_PREFERRED, XtNjustify, ZaJUSTIFY_LEFT, XtNfont, font, "fg", fg, "bg",
      bg, nullptr);
  dw->dialog.dialogText = text;
  ZaSizeForm(form);
  // The frame takes room on both sides: a form of 200 x 30 with a frameWidth of 2 makes a dialog
  // of 204 x 34. This replaces a size requested at creation.
  int bevel = 2 * dw->frame.frameWidth;
  new_widget->core.width = static_cast<Dimension>(form->core.width + bevel);
  new_widget->core.height = static_cast<Dimension>(form->core.height + bevel);
  Widget inner = ZaGetFramedChild(text);
  dw->dialog.value = ZaGetTextValue(inner);
  // Keys typed anywhere in the form, over the button too, go to the input field.
  XtSetKeyboardFocus(form, inner);
  // Both children report to the same function with the dialog as client data, which is how it
  // finds the dialog whose callbacks it must call.
  XtAddCallback(button, XtNcallback, ZaCallDialogCallbackFn, new_widget);
  XtAddCallback(inner, XtNcallback, ZaCallDialogCallbackFn, new_widget);
  XtVaSetValues(inner, XtNtranslations, parsed_text_translations, nullptr);
}

// Only the label is the dialog's to free; value designates the Text's buffer.
void Destroy(Widget w) { XtFree(D(w)->dialog.label); }

// Runs for the dialog's own button translation. Without a button event the report carries ZaPRESS
// alone.
void Notify(Widget w, XEvent* event, String*, Cardinal*) {
  static ZaEventInfo info;
  int button = 0;
  if (event && (event->type == ButtonPress || event->type == ButtonRelease))
    button = ZaButtonBit(event->xbutton.button);
  info.bits = ZaPRESS | button;
  CallWithText(w, &info);
}

XtActionsRec actions[] = {{STR("notify"), Notify}};

// Returning True makes Xt redraw the dialog; a change of value alone does not ask for that.
Boolean SetValues(Widget current, Widget, Widget new_widget, ArgList, Cardinal*) {
  DialogWidget cur = D(current), nw = D(new_widget);
  // Pointers are compared, not characters: new characters behind the same pointer go unnoticed
  // here.
  if (nw->dialog.value != cur->dialog.value) {
    char* buffer = ZaSetTextValue(InnerText(nw), nw->dialog.value, 0);
    // value must end up designating the field's buffer rather than the caller's string, so it is
    // fetched again when the setter returns null.
    nw->dialog.value = buffer ? buffer : ZaGetTextValue(InnerText(nw));
  }
  if (nw->dialog.label != cur->dialog.label) {
    // current and new share the old copy, so it is freed once, here, and the new label is copied
    // before the button sees it.
    XtFree(cur->dialog.label);
    nw->dialog.label = XtNewString(nw->dialog.label ? nw->dialog.label : XtName(new_widget));
    XtVaSetValues(nw->dialog.dialogButton, XtNonlabel, nw->dialog.label, XtNofflabel, nw->dialog.label, nullptr);
    return True;
  }
  Widget text = InnerText(nw), button = nw->dialog.dialogButton;
  if (nw->zacomposite.fg != cur->zacomposite.fg) {
    Pixel fg = nw->zacomposite.fg;
    ZaXtVaSetValues(text, "fg", fg, nullptr);
    ZaXtVaSetValues(button, XtNonfg, fg, XtNofffg, fg, nullptr);
    return True;
  }
  if (nw->dialog.font != cur->dialog.font) {
    XFontStruct* font = nw->dialog.font;
    ZaXtVaSetValues(text, XtNfont, font, nullptr);
    ZaXtVaSetValues(button, XtNonfont, font, XtNofffont, font, nullptr);
    return True;
  }
  if (nw->zacomposite.bg != cur->zacomposite.bg) {
    Pixel bg = nw->zacomposite.bg;
    ZaXtVaSetValues(text, "bg", bg, nullptr);
    ZaXtVaSetValues(button, XtNonbg, bg, XtNoffbg, bg, nullptr);
    return True;
  }
  return False;
}

}  // namespace

DialogClassRec dialogClassRec = {
    ZaWidgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&frameClassRec),
        .class_name = "Dialog",
        .widget_size = sizeof(DialogRec),
        .class_initialize = ClassInitialize,
        .initialize = Initialize,
        .actions = actions,
        .num_actions = XtNumber(actions),
        .resources = resources,
        .num_resources = XtNumber(resources),
        .destroy = Destroy,
        .set_values = SetValues,
        .tm_table = "<BtnDown>: notify()",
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
WidgetClass dialogWidgetClass = reinterpret_cast<WidgetClass>(&dialogClassRec);

// value is refreshed first, since typing may have changed the field since the last report. Return
// and presses then go out with a copy of the text, the rest with the record as the child filled
// it.
void ZaCallDialogCallbackFn(Widget, XtPointer client, XtPointer call) {
  Widget w = static_cast<Widget>(client);
  DialogWidget dw = D(w);
  auto* info = static_cast<ZaEventInfo*>(call);
  dw->dialog.value = ZaGetTextValue(InnerText(dw));
  // In a key record the time field is compared with a keysym: 0 or XK_Return counts as Return.
  if ((info->bits & ZaKEY) && (info->time == 0 || info->time == XK_Return)) {
    // The bits are overwritten in the caller's own record and stay so afterwards; only ret is put
    // back by CallWithText.
    info->bits = ZaBUTTON1 | ZaPRESS;
    CallWithText(w, info);
  } else if (info->bits & ZaPRESS) {
    CallWithText(w, info);
  } else {
    XtCallCallbackList(w, dw->dialog.callback, info);
  }
}

// Writes to the field directly, without XtSetValues, so value has to be updated by hand. When the
// setter returns null, value stays as it was.
void ZaSetDialogValue(Widget dialog, const char* text) {
  DialogWidget dw = D(dialog);
  char* buffer = ZaSetTextValue(InnerText(dw), text, 0);
  if (buffer) dw->dialog.value = buffer;
}
