// The xlabel element: a fixed text in a form. A label reports no events.
#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <cstring>

#include "gui/widg/widg.h"
#include "gui/za.h"
#include "shell/shell.h"
#include "widgets/label.h"
#include "widgets/zanto.h"

namespace {

// Scripts may write either "label" or "title"; both rows lead to the widget's one label resource.
const KZconvert kLabelTable[] = {
    {"label", "label"},
    {"title", "label"},
    {"font", "font"},
};
// Must equal the number of rows above, because the conversion routines learn the table's length
// from this count.
constexpr int kLabelRows = 3;

xlabel_type* L(Element* e) { return static_cast<xlabel_type*>(e); }

int Create(xlabel_type* l, Action* action) {
  Arg args[1];
  // A new label shows the element's own name until a script sets another text.
  XtSetArg(args[0], XtNlabel, l->name);
  return WidgCreateInForm(l, action, labelWidgetClass, args, 1, false, "At least one ancestor must be an xform");
}

int Set(xlabel_type* l, Action* action) {
  if (action->argc < 1 || !action->argv) return 0;
  const char* field = action->argv[0];
  // A lone pair under either name is stored in the one `label` field and returns 1. A longer list,
  // such as label and font together, goes to kz_convert whole and returns 0.
  if (action->argc == 2 && (!std::strcmp(field, "title") || !std::strcmp(field, "label"))) {
    WidgStoreAndPush(l, &l->label, field, action->argv[1], kLabelTable, kLabelRows);
    return 1;
  }
  kz_convert(l, kLabelTable, kLabelRows, action->argc, action->argv);
  return 0;
}

// The copy gets a Label of its own in the form it was copied into.
int Copy(Action* action) {
  xlabel_type* copy = L(static_cast<Element*>(action->data));
  if (!copy) return 0;
  // Gives the copy its own string, so that Delete on the copy and on the original each free a
  // different one.
  auto own = [](Element* e) { L(e)->label = CopyString(L(e)->label); };
  return WidgCopyInForm(copy, labelWidgetClass, own, kLabelTable, kLabelRows, false);
}

int Delete(xlabel_type* l) {
  // When this answers 0, the text and the widget are left untouched.
  if (!WidgDisown(l)) return 0;
  FreeString(l->label);
  l->label = nullptr;
  WidgDestroyFramed(reinterpret_cast<Widget>(l->widget));
  l->widget = nullptr;
  return 0;
}

}  // namespace

int XLabel(Element* element, Action* action) {
  xlabel_type* l = L(element);
  WidgTrace("XLabel", element, action);
  switch (action->type) {
    case CREATE:
      return Create(l, action);
    case SET:
      return Set(l, action);
    case COPY:
      return Copy(action);
    case DELETE:
      return Delete(l);
    case XUPDATE:
      if (action->argc >= 1) zk_convert(l, kLabelTable, kLabelRows, action->argc, action->argv);
      return 0;
    default:
      return 0;
  }
}
