// The xtoggle element: an on/off button. Each press flips the widget; the
// element records the new state and runs its script with it (1 on, 0 off).
// Setting the state moves the widget to that face and runs nothing.
#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <cstring>

#include "gui/widg/widg.h"
#include "gui/za.h"
#include "shell/shell.h"
#include "widgets/button.h"

namespace {

// label0 and label1 name one face each; title, label, fg, bg and font both.
const KZconvert kToggleTable[] = {
    {"onlabel", "onlabel"}, {"label1", "onlabel"}, {"label", "onlabel"},   {"title", "onlabel"},
    {"offlabel", "offlabel"}, {"label0", "offlabel"}, {"label", "offlabel"}, {"title", "offlabel"},
    {"onfg", "onfg"},       {"offfg", "offfg"},     {"fg", "onfg"},         {"fg", "offfg"},
    {"onbg", "onbg"},       {"offbg", "offbg"},     {"bg", "onbg"},         {"bg", "offbg"},
    {"onfont", "onfont"},   {"offfont", "offfont"}, {"font", "onfont"},     {"font", "offfont"},
    {"state", "state"},
};
constexpr int kToggleRows = 21;

xtoggle_type* T(Element* e) { return static_cast<xtoggle_type*>(e); }

void StartOff(Element* e) { T(e)->state = 0; }

int Create(xtoggle_type* t, Action* action) {
  Arg args[3];
  XtSetArg(args[0], const_cast<String>(XtNtype), ZaBUTTON_TOGGLE);
  XtSetArg(args[1], const_cast<String>(XtNonlabel), t->name);
  XtSetArg(args[2], const_cast<String>(XtNofflabel), t->name);
  return WidgCreateInForm(t, action, buttonWidgetClass, args, 3, true, "At least one ancestor must be an xform",
                          StartOff);
}

int Set(xtoggle_type* t, Action* action) {
  if (action->argc < 1 || !action->argv) return 0;
  const char* field = action->argv[0];
  if (action->argc == 2) {
    const char* value = action->argv[1];
    if (!std::strcmp(field, "title") || !std::strcmp(field, "label")) {
      WidgReplaceText(&t->offlabel, value);
      WidgStoreAndPush(t, &t->onlabel, field, value, kToggleTable, kToggleRows);
      return 1;
    }
    if (!std::strcmp(field, "label0")) {
      WidgStoreAndPush(t, &t->offlabel, field, value, kToggleTable, kToggleRows);
      return 1;
    }
    if (!std::strcmp(field, "label1")) {
      WidgStoreAndPush(t, &t->onlabel, field, value, kToggleTable, kToggleRows);
      return 1;
    }
  }
  kz_convert(t, kToggleTable, kToggleRows, action->argc, action->argv);
  return 0;
}

int Delete(xtoggle_type* t) {
  if (!WidgDisown(t)) return 0;
  FreeString(t->offlabel);
  FreeString(t->onlabel);
  t->onlabel = t->offlabel = nullptr;
  WidgDestroyFramed(reinterpret_cast<Widget>(t->widget));
  t->widget = nullptr;
  return 0;
}

}  // namespace

int XToggle(Element* element, Action* action) {
  xtoggle_type* t = T(element);
  WidgTrace("XToggle", element, action);
  switch (action->type) {
    case CREATE:
      return Create(t, action);
    case SET:
      return Set(t, action);
    case DELETE:
      return Delete(t);
    case XUPDATE:
      if (action->argc >= 1) zk_convert(t, kToggleTable, kToggleRows, action->argc, action->argv);
      return 0;
    case B1DOWN:
    case B2DOWN:
    case B3DOWN:
    case ANYBDOWN:
      t->state = 1;
      zaExecuteFunction(t, action, t->script, "1");
      return 0;
    case B1UP:
    case B2UP:
    case B3UP:
    case ANYBUP:
      t->state = 0;
      zaExecuteFunction(t, action, t->script, "0");
      return 0;
    default:
      // PROCESS, RESET, ZACOMMAND, and COPY: a toggle cannot be copied.
      return 0;
  }
}
