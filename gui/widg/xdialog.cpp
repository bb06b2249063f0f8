// The xdialog element: a labelled entry line. What is typed (or shown from
// an INPUT message) becomes `value` and its number `fvalue`, and is handed
// to the script: Return runs the commands for B1DOWN, each typed character
// those for KEYPRESS.
#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "gui/widg/widg.h"
#include "gui/slot_read.h"
#include "gui/za.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "shell/builtins.h"
#include "shell/shell.h"
#include "widgets/dialog.h"
#include "widgets/zanto.h"

namespace {

const KZconvert kDialogTable[] = {
    {"value", "value"},
    {"label", "label"},
    {"title", "label"},
    {"font", "font"},
};
constexpr int kDialogRows = 4;

constexpr int INPUT = 0;  // message type: slot 0, a number to show

xdialog_type* D(Element* e) { return static_cast<xdialog_type*>(e); }
Widget W(xdialog_type* d) { return reinterpret_cast<Widget>(d->widget); }

void StartEmpty(Element* e) {
  D(e)->value = nullptr;
  D(e)->label = nullptr;
}

int Create(xdialog_type* d, Action* action) {
  Arg args[1];
  XtSetArg(args[0], XtNlabel, d->name);
  return WidgCreateInForm(d, action, dialogWidgetClass, args, 1, true, "At least one ancestor must be an xform",
                          StartEmpty);
}

// Shows a text in the entry line. The widget reports the new text as typing,
// which comes back here as an interface action and may replace `value`.
void Show(xdialog_type* d, const std::string& text) {
  if (W(d)) ZaSetDialogValue(W(d), text.c_str());
}

int Set(xdialog_type* d, Action* action) {
  if (action->argc < 1 || !action->argv) return 0;
  const char* field = action->argv[0];
  if (action->argc >= 2 && !std::strcmp(field, "value")) {
    std::string text = action->argv[1] ? action->argv[1] : "";
    Show(d, text);
    WidgReplaceText(&d->value, text.c_str());
    return 1;
  }
  if (action->argc >= 2 && !std::strcmp(field, "title")) {
    WidgStoreAndPush(d, &d->label, field, action->argv[1], kDialogTable, kDialogRows);
    return 1;
  }
  kz_convert(d, kDialogTable, kDialogRows, action->argc, action->argv);
  return 0;
}

// Each INPUT message in the order of the incoming chain: the last one stays shown.
void Process(xdialog_type* d) {
  for (Msg* m : MsgsIn(d)) {
    // A value its source no longer holds leaves the text shown.
    double value = 0.0;
    if (m->type != INPUT || !HasSlots(m, 1) || !CurrentSlotValue(m, 0, &value)) continue;
    d->fvalue = static_cast<float>(value);
    char text[64];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(d->fvalue));
    WidgReplaceText(&d->value, text);
    Show(d, text);
  }
}

// The copy gets a Dialog of its own, which reports to the copy as the
// source's reports to the source.
int Copy(Action* action) {
  xdialog_type* copy = D(static_cast<Element*>(action->data));
  if (!copy) return 0;
  auto own = [](Element* e) {
    D(e)->label = CopyString(D(e)->label);
    D(e)->value = CopyString(D(e)->value);
  };
  return WidgCopyInForm(copy, dialogWidgetClass, own, kDialogTable, kDialogRows, true);
}

int Delete(xdialog_type* d) {
  if (!WidgDisown(d) || !d->widget) return 0;
  WidgDestroyFramed(W(d));
  d->widget = nullptr;
  FreeString(d->label);
  FreeString(d->value);
  d->label = d->value = nullptr;
  return 0;
}

}  // namespace

int XDialog(Element* element, Action* action) {
  xdialog_type* d = D(element);
  WidgTrace("XDialog", element, action);
  switch (action->type) {
    case CREATE:
      return Create(d, action);
    case SET:
      return Set(d, action);
    case PROCESS:
      Process(d);
      return 0;
    case COPY:
      return Copy(action);
    case DELETE:
      return Delete(d);
    case XUPDATE:
      if (action->argc >= 1) zk_convert(d, kDialogTable, kDialogRows, action->argc, action->argv);
      return 0;
    case RESET:
      return 0;
    default:
      // Presses, Return, typing and ZACOMMAND: the event's text (the whole
      // entry line) becomes the value first.
      if (action->argc >= 1 && action->argv) {
        WidgReplaceText(&d->value, action->argv[0] ? action->argv[0] : "");
        d->fvalue = Atof(d->value);
      }
      zaExecuteFunction(d, action, d->script, d->value ? d->value : "");
      return 0;
  }
}
