// The xform element: a window of its own (a shell holding three frames and
// the Form) or, with the nested option below another form, a framed Form
// inside that form. Every other widget element puts its widget into the
// Form of its nearest xform ancestor.
#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gui/widg/widg.h"
#include "gui/za.h"
#include "kernel/fields.h"
#include "shell/shell.h"
#include "widgets/form.h"
#include "widgets/frame.h"
#include "widgets/label.h"
#include "widgets/resources.h"
#include "widgets/zanto.h"

namespace {

// Rows shared by SET and XUPDATE. A two-word SET of label or title is taken by Set before the
// table is consulted, since it must also keep the stored copy, the label widget and the shell in
// step.
const KZconvert kFormTable[] = {
    {"auto_resize", "auto_resize"},
    {"label", "label"},
};
// Counted by hand and passed beside the table as its length, so a row added above must raise it
// too.
constexpr int kFormRows = 2;

constexpr const char* kTitleLabelName = "#@label@#";

// The window that groups every window of the program for the window
// manager: the first top-level form's, for the whole process.
Window window_group = None;

xform_type* F(Element* e) { return static_cast<xform_type*>(e); }
// The record keeps its widgets in char pointers; this cast and Field below are the two directions.
Widget W(char* field) { return reinterpret_cast<Widget>(field); }
char* Field(Widget w) { return reinterpret_cast<char*>(w); }

// Needs f->widget, the label's parent, to be set already. Keeping the result in label_w is what
// lets a later title change update this label instead of adding a second one.
Widget MakeTitleLabel(xform_type* f, const char* title) {
  Widget label = XtVaCreateManagedWidget(kTitleLabelName, labelWidgetClass, W(f->widget), XtNlabel, title, nullptr);
  f->label_w = Field(label);
  return label;
}

// Words of a form's creation options, one leading '-' dropped, each matched in full.
struct CreateFlags {
  bool title = false;
  bool nomap = false;
  bool nested = false;
};

// Runs before any widget exists, because nested decides which kind of form is built. Words it does
// not know are skipped, and the last of two opposites wins: "-title -notitle" leaves title false.
CreateFlags ScanCreateOptions(int argc, char** argv) {
  CreateFlags flags;
  for (int i = 2; i < argc; i++) {
    const char* w = argv[i];
    if (!w) continue;
    if (w[0] == '-') w++;
    if (!std::strcmp(w, "title") || !std::strcmp(w, "label"))
      flags.title = true;
    else if (!std::strcmp(w, "notitle") || !std::strcmp(w, "nolabel"))
      flags.title = false;
    else if (!std::strcmp(w, "nested"))
      flags.nested = true;
    else if (!std::strcmp(w, "noautomap"))
      flags.nomap = true;
  }
  return flags;
}

// A geometry text read as a decimal integer and cut to 16 bits.
short Position16(const char* text) { return static_cast<short>(text ? std::strtol(text, nullptr, 10) : 0); }

// Requires a shell. A geometry text that is null asks for 0, and one beyond 16 bits wraps: "70000"
// becomes 4464.
void AskForPosition(xform_type* f) { ZaWMPositionHack(W(f->shell), Position16(f->xgeom), Position16(f->ygeom)); }

// Leaves f->shell alone; the other functions test that field to tell a top-level form from a
// nested one.
bool BuildNested(xform_type* f) {
  Widget parent = zaFindParentForm(f);
  if (!parent) return false;
  Arg args[2];
  XtSetArg(args[0], const_cast<String>(XtNautoResize), 0);
  XtSetArg(args[1], XtNlabel, f->name);
  Widget form = WidgMakeFramed(f, parent, formWidgetClass, args, 2);
  f->widget = Field(form);
  return form != nullptr;
}

bool BuildTopLevel(xform_type* f) {
  Widget shell = ZkCreateTopLevelShell(f->name);
  if (!shell) return false;
  Widget outer = XtVaCreateManagedWidget("frame", frameWidgetClass, shell, XtNelevation, ZaELEVATION_FLAT, nullptr);
  Widget middle = XtVaCreateManagedWidget("form", frameWidgetClass, outer, XtNelevation, ZaELEVATION_INSET, nullptr);
  Widget inner = XtVaCreateManagedWidget("inner", frameWidgetClass, middle, XtNelevation, ZaELEVATION_FLAT,
                                         XtNborderWidth, 4, nullptr);
  std::string name = zaFullName(f);
  Widget form = XtVaCreateManagedWidget(name.c_str(), formWidgetClass, inner, XtNautoResize, 0, XtNwidth, 300,
                                        XtNheight, 375, XtNlabel, f->name, nullptr);
  f->shell = Field(shell);
  f->outerframe = Field(outer);
  f->middleframe = Field(middle);
  f->innerframe = Field(inner);
  f->widget = Field(form);
  // The shell has no window until it is realized, so the group and hint calls below must come
  // after this.
  XtRealizeWidget(shell);
  Display* dpy = XtDisplay(shell);
  if (window_group == None) window_group = XtWindow(shell);
  XWMHints hints{};
  // Only the group flag is raised, so the window manager ignores the other, zeroed hints.
  hints.flags = WindowGroupHint;
  hints.window_group = window_group;
  XSetWMHints(dpy, XtWindow(shell), &hints);
  return true;
}

int Create(xform_type* f, Action* action) {
  if (!ZkDisplay()) {
    std::fputs("Zanto cannot be supported in this display\n", stderr);
    std::fputs("Check DISPLAY env variable and restart korvale\n", stderr);
    return 0;
  }
  f->auto_resize = 0;
  f->nested = 0;
  CreateFlags flags = ScanCreateOptions(action->argc, action->argv);
  if (flags.nested) f->nested = 1;
  // The option alone is not enough: unless zaIsNestedForm agrees, the form gets its own shell
  // although f->nested stays 1.
  bool nested = zaIsNestedForm(f) && f->nested == 1;
  if (!(nested ? BuildNested(f) : BuildTopLevel(f))) return 0;
  WidgClaim(f);
  XtAddCallback(W(f->widget), XtNcallback, zaCallbackFn, f);
  // Cleared before the options are parsed, so that the tests below see only what the options set.
  f->label_w = nullptr;
  f->title = nullptr;
  f->auto_resize = 1;
  if (action->argc > 2) zaParseCreateArgs(f, action->argc - 2, action->argv + 2);
  // Set makes the label itself when it stores a title, hence the test of label_w.
  if (flags.title && f->title && !f->label_w) MakeTitleLabel(f, f->title);
  zaGetGeom(f);
  // Comes after the label test, so falling back on the name does not put a label in the form. It
  // is a copy because Delete frees the title.
  if (!f->title) f->title = CopyString(f->name);
  if (f->shell) {
    Widget shell = W(f->shell);
    ZaXtVaSetValues(shell, XtNtitle, f->title, nullptr);
    XSetIconName(XtDisplay(shell), XtWindow(shell), f->name);
    AskForPosition(f);
  } else if (!flags.nomap) {
    // Reached by nested forms only; noautomap skips it, and has no effect here on a form with a
    // shell.
    WidgMapAndMeasure(f);
  }
  return 1;
}

// Returns 1 when a title or label was taken here and 0 for everything else.
int Set(xform_type* f, Action* action) {
  if (action->argc < 1 || !action->argv) return 0;
  const char* field = action->argv[0];
  if (action->argc == 2 && (!std::strcmp(field, "title") || !std::strcmp(field, "label"))) {
    // The stored copy serves the widgets: the value word may be short-lived.
    WidgReplaceText(&f->title, action->argv[1]);
    const char* title = f->title ? f->title : "";
    if (f->label_w)
      ZaXtVaSetValues(W(f->label_w), XtNlabel, title, nullptr);
    else if (f->widget)
      MakeTitleLabel(f, title);
    if (f->shell) ZaXtVaSetValues(W(f->shell), XtNtitle, title, nullptr);
    return 1;
  }
  kz_convert(f, kFormTable, kFormRows, action->argc, action->argv);
  // The table call may have been preceded by changes to the geometry texts, so they are taken up
  // again and a top-level form repeats its position request.
  zaGetGeom(f);
  if (f->shell) AskForPosition(f);
  return 0;
}

// The geometry fields of a top-level form follow its shell when they are read.
int Show(xform_type* f, Action* action) {
  const char* field = static_cast<const char*>(action->data);
  Widget shell = W(f->shell);
  // A nested form has no shell to ask, so its stored texts stand.
  if (!field || !shell) return 0;
  long v;
  char** target;
  if (!std::strcmp(field, "xgeom")) {
    // Positions are signed and sizes below unsigned: a window 5 pixels off the left edge reads
    // "-5", while a width of 40000 stays 40000 instead of turning negative.
    v = static_cast<short>(shell->core.x);
    target = &f->xgeom;
  } else if (!std::strcmp(field, "ygeom")) {
    v = static_cast<short>(shell->core.y);
    target = &f->ygeom;
  } else if (!std::strcmp(field, "wgeom")) {
    v = static_cast<unsigned short>(shell->core.width);
    target = &f->wgeom;
  } else if (!std::strcmp(field, "hgeom")) {
    v = static_cast<unsigned short>(shell->core.height);
    target = &f->hgeom;
  } else {
    return 0;
  }
  std::string text = std::to_string(v);
  // The field is written only when its text is missing or differs from the shell's present value.
  if (!*target || text != *target) DirectSetElement(f, field, text.c_str());
  return 0;
}

// Nothing is destroyed or freed when WidgDisown refuses. Destroying the shell takes the frames,
// the Form and the label with it, so all their pointers are cleared together afterwards.
int Delete(xform_type* f) {
  if (!WidgDisown(f)) return 0;
  if (f->shell)
    XtDestroyWidget(W(f->shell));
  else
    WidgDestroyFramed(W(f->widget));
  f->shell = f->outerframe = f->middleframe = f->innerframe = f->label_w = f->widget = nullptr;
  FreeString(f->title);
  f->title = nullptr;
  return 0;
}

}  // namespace

int XForm(Element* element, Action* action) {
  xform_type* f = F(element);
  WidgTrace("XForm", element, action);
  switch (action->type) {
    case CREATE:
      return Create(f, action);
    case SET:
      return Set(f, action);
    case XUPDATE:
      // With no field words there is nothing to read back, and the conversion is skipped.
      if (action->argc >= 1) zk_convert(f, kFormTable, kFormRows, action->argc, action->argv);
      return 0;
    case SHOW:
      return Show(f, action);
    case DELETE:
      return Delete(f);
    default:
      // PROCESS, RESET, and COPY: a form cannot be copied.
      return 0;
  }
}
