// What the widget-element types share: which elements own their widgets,
// making, mapping and destroying the Framed that holds an element's widget
// in its form, and the fields the handlers store themselves.
#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "gui/widg/widg.h"
#include "gui/za.h"
#include "kernel/fields.h"
#include "shell/debug.h"
#include "shell/shell.h"
#include "widgets/frame.h"
#include "widgets/zanto.h"

namespace {

// The set is built on the first call, so it exists whenever a handler first needs it, whatever the
// order of static initialisation. Only addresses are kept and never followed. An entry left behind
// would make a later element at the same address look like an owner.
std::unordered_set<const Element*>& Owners() {
  static std::unordered_set<const Element*> owners;
  return owners;
}

}  // namespace

void WidgClaim(Element* element) {
  if (element) Owners().insert(element);
}

bool WidgOwns(Element* element) { return element && Owners().count(element) != 0; }

// erase gives 1 the first time and 0 after that, so a second DELETE of the same element is told it
// owns nothing and frees nothing.
bool WidgDisown(Element* element) { return element && Owners().erase(element) != 0; }

Widget WidgMakeFramed(Element* element, Widget form, WidgetClass child_class, const Arg* args, Cardinal n) {
  if (!element || !form) return nullptr;
  // Two places more than the caller's n, for the two resources set below: a button's 3 arguments
  // make a list of 5, and count ends at 5.
  std::vector<Arg> all(n + 2);
  Cardinal count = 0;
  XtSetArg(all[count], const_cast<String>(XtNchildClass), child_class);
  count++;
  // Managed but unmapped, the Framed takes its place in the form without showing until
  // WidgMapAndMeasure maps it.
  XtSetArg(all[count], XtNmappedWhenManaged, False);
  count++;
  for (Cardinal i = 0; i < n; i++) all[count++] = args[i];
  // The name is copied now: zaFullName's text is rewritten by the next call.
  std::string name = zaFullName(element);
  Widget framed = XtCreateManagedWidget(name.c_str(), framedWidgetClass, form, all.data(), count);
  return framed ? ZaGetFramedChild(framed) : nullptr;
}

int WidgCreateInForm(Element* element, Action* action, WidgetClass child_class, const Arg* args, Cardinal n,
                     bool reports_events, const char* no_form_message, void (*init)(Element*)) {
  Widget form = zaFindParentForm(element);
  if (!form) {
    ZkError("%s", no_form_message);
    return 0;
  }
  Widget widget = WidgMakeFramed(element, form, child_class, args, n);
  if (!widget) return 0;
  static_cast<xwidg_type*>(element)->widget = reinterpret_cast<char*>(widget);
  // The claim waits until a widget exists: a CREATE that failed above leaves the element unowned,
  // so its DELETE touches nothing.
  WidgClaim(element);
  if (reports_events) XtAddCallback(widget, XtNcallback, zaCallbackFn, element);
  // init has to run before the creation options, or it would wipe out field values they had just
  // set.
  if (init) init(element);
  // The first two words are not options: with argc 5, the three words from argv[2] on are parsed.
  if (action->argc > 2) zaParseCreateArgs(element, action->argc - 2, action->argv + 2);
  WidgMapAndMeasure(element);
  return 1;
}

int WidgCopyInForm(Element* copy, WidgetClass child_class, void (*own)(Element*), const KZconvert* table, int rows,
                   bool reports_events) {
  Widget form = zaFindParentForm(copy);
  if (!form) {
    ZkError("%s", "Ancestor must be an xform for destination element");
    return 0;
  }
  own(copy);
  Arg args[1];
  XtSetArg(args[0], XtNlabel, copy->name);
  Widget widget = WidgMakeFramed(copy, form, child_class, args, 1);
  // Stored even when it is null, because the byte copy still holds the source's widget pointer and
  // must stop referring to it.
  static_cast<xwidg_type*>(copy)->widget = reinterpret_cast<char*>(widget);
  WidgClaim(copy);
  if (!widget) return 0;
  kz_convert_all(copy, table, rows);
  if (reports_events) XtAddCallback(widget, XtNcallback, zaCallbackFn, copy);
  WidgMapAndMeasure(copy);
  return 1;
}

void WidgMapAndMeasure(Element* element) {
  Widget w = zaElementWidget(element);
  Widget framed = w ? XtParent(w) : nullptr;
  if (framed && XtIsRealized(framed)) XMapWindow(XtDisplay(framed), XtWindow(framed));
  zaGetGeom(element);
}

void WidgDestroyFramed(Widget widget) {
  if (widget && XtParent(widget)) XtDestroyWidget(XtParent(widget));
}

// The old text is freed last, so value may point into the very text being replaced.
void WidgReplaceText(char** field, const char* value) {
  char* old = *field;
  *field = CopyString(value);
  FreeString(old);
}

void WidgStoreAndPush(Element* element, char** field, const char* name, const char* value, const KZconvert* table,
                      int rows) {
  WidgReplaceText(field, value);
  std::string n = name;
  std::string v = *field ? *field : "";
  // The words are separate copies, so the conversion may replace the field without losing its own
  // argument. A NULL field is pushed as an empty text but stays NULL in the record.
  char* words[] = {n.data(), v.data(), nullptr};
  kz_convert(element, table, rows, 2, words);
}

void WidgTrace(const char* handler, Element* element, Action* action) {
  if (debug >= 2) ActionHeader(handler, element, action);
}
