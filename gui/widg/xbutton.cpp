// The xbutton element: a press button whose presses run the element's
// script; B<n>DOWN runs the commands tagged for it.
#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <cstring>

#include "gui/widg/widg.h"
#include "gui/za.h"
#include "shell/shell.h"
#include "widgets/button.h"

namespace {

// "title" and "label" set both faces; each has its own rows.
const KZconvert kButtonTable[] = {
    {"onlabel", "onlabel"}, {"label", "onlabel"}, {"title", "onlabel"}, {"offlabel", "offlabel"},
    {"title", "offlabel"},  {"label", "offlabel"}, {"onfg", "onfg"},     {"offfg", "offfg"},
    {"onbg", "onbg"},       {"offbg", "offbg"},   {"onfont", "onfont"}, {"offfont", "offfont"},
};
// Has to equal the number of rows above, as the conversions get the table as a bare pointer: two
// rows each for title and label, plus eight fields with one row each, make 12.
constexpr int kButtonRows = 12;

xbutton_type* B(Element* e) { return static_cast<xbutton_type*>(e); }

// Both faces start out showing the element's name; creation options are applied later, inside
// WidgCreateInForm, and can replace it.
int Create(xbutton_type* b, Action* action) {
  Arg args[3];
  XtSetArg(args[0], const_cast<String>(XtNtype), ZaBUTTON_PRESS);
  XtSetArg(args[1], const_cast<String>(XtNonlabel), b->name);
  XtSetArg(args[2], const_cast<String>(XtNofflabel), b->name);
  return WidgCreateInForm(b, action, buttonWidgetClass, args, 3, true, "At least one ancestor must be an xform");
}

int Set(xbutton_type* b, Action* action) {
  if (action->argc < 1 || !action->argv) return 0;
  const char* field = action->argv[0];
  // For "title Go", offlabel is stored first without a push, then onlabel is stored and pushed
  // under the name title, whose two table rows cover both faces. Any other field or word count
  // goes to kz_convert unchanged and returns 0.
  if (action->argc == 2 && (!std::strcmp(field, "title") || !std::strcmp(field, "label"))) {
    WidgReplaceText(&b->offlabel, action->argv[1]);
    WidgStoreAndPush(b, &b->onlabel, field, action->argv[1], kButtonTable, kButtonRows);
    return 1;
  }
  kz_convert(b, kButtonTable, kButtonRows, action->argc, action->argv);
  return 0;
}

int Delete(xbutton_type* b) {
  // A refused copy was never claimed, so it leaves here before freeing labels that still belong to
  // its source.
  if (!WidgDisown(b)) return 0;
  FreeString(b->onlabel);
  FreeString(b->offlabel);
  b->onlabel = b->offlabel = nullptr;
  WidgDestroyFramed(reinterpret_cast<Widget>(b->widget));
  b->widget = nullptr;
  return 0;
}

}  // namespace

int XButton(Element* element, Action* action) {
  xbutton_type* b = B(element);
  WidgTrace("XButton", element, action);
  switch (action->type) {
    case CREATE:
      return Create(b, action);
    case SET:
      return Set(b, action);
    case DELETE:
      return Delete(b);
    case XUPDATE:
      if (action->argc >= 1) zk_convert(b, kButtonTable, kButtonRows, action->argc, action->argv);
      return 0;
    case PROCESS:
    case RESET:
      return 0;
    default:
      // The presses and ZACOMMAND; COPY runs nothing, and its 0 refuses the copy.
      zaExecuteFunction(b, action, b->script, "");
      return 0;
  }
}
