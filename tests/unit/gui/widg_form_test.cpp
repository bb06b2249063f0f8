// The xform element on a virtual X server: the widget tree of a top-level
// and of a nested form, the window-manager properties read back from the
// server, the title label, deletion, refused copies, and the library's
// registration. Expected values: the tree, sizes and texts the form set-up
// prescribes.
#include "tests/unit/gui/za_fixture.h"

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstring>
#include <string>

#include "gui/widg/widg_struct.h"
#include "widgets/form.h"
#include "widgets/frameP.h"
#include "widgets/label.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;
using zatest::Capture;
using zatest::Do;

// Bound by reference to the fixture's counter, so a test that assigns to it, as the nested form
// test does after an error it provoked, changes the count itself and not a copy.
int& x_errors = zatest::XErrors();

// The kernel, the libraries and an X error handler that counts.
void Start(const char* tag) { zatest::StartChild(tag, zatest::kCountXErrors); }

// The cast checks nothing: a path that names no element stays null, which is why callers test the
// result, and a path to an element of another class would be misread.
xform_type* Form(const char* path) { return reinterpret_cast<xform_type*>(GetElement(path)); }
Widget W(char* field) { return reinterpret_cast<Widget>(field); }

// A missing property and an empty one both come back as "". The length is taken from nitems rather
// than from a terminator, and the server's buffer is freed once its bytes are copied.
std::string Text(Display* dpy, Window win, Atom property) {
  XTextProperty p{};
  if (!XGetTextProperty(dpy, win, &p, property) || !p.value) return "";
  std::string s(reinterpret_cast<char*>(p.value), p.nitems);
  XFree(p.value);
  return s;
}

// Searches the direct children of the root, so it finds top-level windows and not widgets inside
// them. Asking about the root instead of the window itself means that a destroyed window gives
// false and no X error, which would upset the count in x_errors. The XSync first lets pending
// destroy requests reach the server. None gives false too.
bool WindowExists(Display* dpy, Window win) {
  XSync(dpy, False);
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) return false;
  bool found = false;
  for (unsigned int i = 0; i < n; i++) found = found || children[i] == win;
  if (children) XFree(children);
  return found;
}

// The widget must be realised. IsViewable requires every ancestor to be mapped as well; a mapped
// window under an unmapped ancestor reports IsUnviewable, so IsUnmapped speaks for the window
// itself.
int MapState(Widget w) {
  XSync(XtDisplay(w), False);
  XWindowAttributes a{};
  XGetWindowAttributes(XtDisplay(w), XtWindow(w), &a);
  return a.map_state;
}

// Reads the private record from frameP.h without a class check, so the argument has to be a Frame
// widget.
int Elevation(Widget frame) { return reinterpret_cast<FrameWidget>(frame)->frame.elevation; }

// The string is copied at once and the widget's pointer is not freed here, so a result stays valid
// after the label changes.
std::string LabelText(Widget label) {
  String s = nullptr;
  XtVaGetValues(label, XtNlabel, &s, nullptr);
  return s ? s : "";
}

struct Forms : xtest::OnXvfb {};

TEST_F(Forms, TopLevelTreeAndWindowProperties) {
  InChild(server.display(), [] {
    Start("toplevel");
    Do({"create", "xform", "/f"});
    xform_type* f = Form("/f");
    XCHECK(f != nullptr);
    // The plain return is needed besides the check, because everything below dereferences f.
    if (!f) return;
    Widget shell = W(f->shell), form = W(f->widget);
    XCHECK(shell && form);
    // shell, frame (flat), form (inset), inner (flat, 4-pixel bevel), Form
    Widget outer = W(f->outerframe), middle = W(f->middleframe), inner = W(f->innerframe);
    XCHECK(XtParent(outer) == shell && XtParent(middle) == outer && XtParent(inner) == middle);
    XCHECK(XtParent(form) == inner);
    XCHECK_EQ(std::string(XtName(outer)), "frame");
    XCHECK_EQ(std::string(XtName(middle)), "form");
    XCHECK_EQ(std::string(XtName(inner)), "inner");
    XCHECK_EQ(std::string(XtName(form)), "f");
    XCHECK_EQ(Elevation(outer), 0);
    XCHECK_EQ(Elevation(middle), 2);
    XCHECK_EQ(Elevation(inner), 0);
    XCHECK_EQ(reinterpret_cast<FrameWidget>(inner)->frame.frameWidth, 4);
    XCHECK(XtIsSubclass(form, formWidgetClass));
    XCHECK(f->label_w == nullptr);
    XCHECK_EQ(std::string(f->title), "f");
    XCHECK_EQ(f->auto_resize, 1);
    XCHECK_EQ(f->nested, 0);
    // Starts at -1, which is neither setting, so a 0 can only have come from the widget. The
    // element's auto_resize field is 1 at the same moment: the field and the Form's resource are
    // separate values.
    int auto_resize = -1;
    XtVaGetValues(form, XtNautoResize, &auto_resize, nullptr);
    XCHECK_EQ(auto_resize, 0);
    // realised, unmapped, titled and grouped under its own window
    Display* dpy = XtDisplay(shell);
    XCHECK(XtIsRealized(shell));
    XCHECK_EQ(MapState(shell), IsUnmapped);
    XCHECK_EQ(Text(dpy, XtWindow(shell), XA_WM_NAME), "f");
    XCHECK_EQ(Text(dpy, XtWindow(shell), XA_WM_ICON_NAME), "f");
    XWMHints* hints = XGetWMHints(dpy, XtWindow(shell));
    XCHECK(hints != nullptr);
    if (hints) {
      // Compared whole, not masked: the window group must be the only hint set. The position flag
      // below is masked, so other size hints may be present.
      XCHECK_EQ(hints->flags, WindowGroupHint);
      XCHECK_EQ(hints->window_group, XtWindow(shell));
      XFree(hints);
    }
    XSizeHints size{};
    long supplied = 0;
    XCHECK(XGetWMNormalHints(dpy, XtWindow(shell), &size, &supplied));
    XCHECK(size.flags & USPosition);
    XCHECK_EQ(size.x, 0);
    XCHECK_EQ(size.y, 0);

    // A second window, also below /f without the nested option, joins the
    // first one's group, and keeps it after /f is gone.
    Do({"create", "xform", "/f/h", "-title", "Other"});
    xform_type* h = Form("/f/h");
    XCHECK(h && h->shell && h->nested == 0);
    // The window id is saved as a plain number because the shell widget must not be touched once
    // /f is deleted, while the id can still be compared.
    Window first = XtWindow(shell);
    if (h && h->shell) {
      hints = XGetWMHints(dpy, XtWindow(W(h->shell)));
      XCHECK(hints && hints->window_group == first);
      if (hints) XFree(hints);
      XCHECK_EQ(Text(dpy, XtWindow(W(h->shell)), XA_WM_NAME), "Other");
      XCHECK_EQ(Text(dpy, XtWindow(W(h->shell)), XA_WM_ICON_NAME), "h");
    }
    // If the second form was not made this is None, and the lookup after the deletion then passes
    // by itself; the check above has already reported the failure.
    Window hwin = h && h->shell ? XtWindow(W(h->shell)) : None;
    Do({"delete", "/f"});
    ElementReaper();
    XCHECK(!WindowExists(dpy, first));
    // The second form has a window of its own but is still an element below /f, so deleting /f
    // takes its window away too.
    XCHECK(!WindowExists(dpy, hwin));
    Do({"create", "xform", "/later"});
    xform_type* later = Form("/later");
    if (later && later->shell) {
      hints = XGetWMHints(dpy, XtWindow(W(later->shell)));
      XCHECK(hints && hints->window_group == first);
      if (hints) XFree(hints);
    }
    XCHECK_EQ(x_errors, 0);
  });
}

TEST_F(Forms, TitleLabelFollowsTitleAndLabel) {
  InChild(server.display(), [] {
    Start("title");
    Do({"create", "xform", "/f", "-title", "Hello"});
    xform_type* f = Form("/f");
    XCHECK(f && f->label_w);
    if (!f || !f->label_w) return;
    Widget label = W(f->label_w);
    XCHECK_EQ(std::string(XtName(label)), "#@label@#");
    XCHECK(XtParent(label) == W(f->widget));
    XCHECK_EQ(LabelText(label), "Hello");
    Display* dpy = XtDisplay(label);
    Window win = XtWindow(W(f->shell));
    XCHECK_EQ(Text(dpy, win, XA_WM_NAME), "Hello");
    XCHECK_EQ(Text(dpy, win, XA_WM_ICON_NAME), "f");
    // One change of title has to show in three places: the label widget, the window's name on the
    // server and the element's field. The icon name is left out and keeps the last part of the
    // path, "f".
    Do({"setfield", "/f", "title", "Bye"});
    XCHECK_EQ(LabelText(label), "Bye");
    XCHECK_EQ(Text(dpy, win, XA_WM_NAME), "Bye");
    XCHECK_EQ(std::string(f->title), "Bye");
    Do({"setfield", "/f", "label", "Third"});
    XCHECK(W(f->label_w) == label);  // the same label, relabelled
    XCHECK_EQ(LabelText(label), "Third");
    XCHECK_EQ(std::string(f->title), "Third");
    XCHECK_EQ(Text(dpy, win, XA_WM_ICON_NAME), "f");
    // A form without a title gets its label at the first title.
    Do({"create", "xform", "/g", "-notitle"});
    xform_type* g = Form("/g");
    // Without a title on screen the field is still filled, with the last part of the path, so a
    // null label_w and not an empty title marks such a form.
    XCHECK(g && !g->label_w && std::string(g->title) == "g");
    Do({"setfield", "/g", "title", "Late"});
    XCHECK(g && g->label_w && LabelText(W(g->label_w)) == "Late");
    XCHECK_EQ(x_errors, 0);
  });
}

TEST_F(Forms, NestedFormsAndDeletion) {
  InChild(server.display(), [] {
    Start("nested");
    Do({"create", "xform", "/f"});
    Do({"create", "xform", "/f/g", "-nested"});
    Do({"create", "xform", "/f/quiet", "-nested", "-noautomap"});
    Do({"create", "xform", "/alone", "-nested"});
    xform_type *f = Form("/f"), *g = Form("/f/g"), *quiet = Form("/f/quiet"), *alone = Form("/alone");
    XCHECK(f && g && quiet && alone);
    if (!f || !g || !quiet || !alone) return;
    // a framed Form inside the enclosing Form, mapped unless asked not to be
    XCHECK(g->shell == nullptr && g->outerframe == nullptr && g->innerframe == nullptr);
    XCHECK_EQ(g->nested, 1);
    Widget framed = XtParent(W(g->widget));
    XCHECK(XtIsSubclass(framed, framedWidgetClass));
    XCHECK_EQ(std::string(XtName(framed)), "g");
    XCHECK(XtParent(framed) == W(f->widget));
    XCHECK(XtIsSubclass(W(g->widget), formWidgetClass));
    // The result is the enclosing element's inner Form widget, not the framed widget around this
    // one.
    XCHECK(zaFindParentForm(g) == W(f->widget));
    // The enclosing form has to be shown first, since nothing inside an unmapped shell can be
    // viewable.
    Do({"xshow", "/f"});
    XCHECK_EQ(MapState(framed), IsViewable);
    XCHECK_EQ(MapState(XtParent(W(quiet->widget))), IsUnmapped);
    // -nested without a form above is a window of its own
    XCHECK(alone->shell != nullptr);
    // The field records that the option was given, not how the form was built; a null shell is
    // what tells a form that really sits inside another.
    XCHECK_EQ(alone->nested, 1);
    // a label of the nested form goes inside its own Form
    Do({"setfield", "/f/g", "title", "Inner"});
    XCHECK(g->label_w && XtParent(W(g->label_w)) == W(g->widget));
    // deleting the nested form removes its frame; the enclosing form stays
    Display* dpy = XtDisplay(framed);
    // The display, window id and child count are taken before the deletion, as the framed widget
    // may not be used after it.
    Window framed_window = XtWindow(framed);
    Cardinal before = reinterpret_cast<CompositeWidget>(W(f->widget))->composite.num_children;
    Do({"delete", "/f/g"});
    ElementReaper();
    XSync(dpy, False);
    XCHECK_EQ(reinterpret_cast<CompositeWidget>(W(f->widget))->composite.num_children, before - 1);
    XWindowAttributes a{};
    int errors = x_errors;
    XGetWindowAttributes(dpy, framed_window, &a);
    XSync(dpy, False);
    // Asking for the attributes of a destroyed window raises an X error, so exactly one more
    // counted error proves it is gone. The count is then set back, for example from 1 to 0, so
    // that the final check sees only unexpected errors.
    XCHECK_EQ(x_errors, errors + 1);  // the window is gone
    x_errors = errors;
    XCHECK_EQ(MapState(W(f->shell)), IsViewable);
    XCHECK_EQ(x_errors, 0);
  });
}

TEST_F(Forms, CopyIsRefusedAndTheSourceGoesOn) {
  InChild(server.display(), [] {
    Start("copy");
    Do({"create", "xform", "/f", "-title", "Kept"});
    Do({"create", "xform", "/f/g", "-nested"});
    xform_type* f = Form("/f");
    XCHECK(f != nullptr);
    if (!f) return;
    Widget shell = W(f->shell);
    // Each refused copy is checked after the reaper has run, both for the absent target and for
    // the source, including the nested form below it.
    Do({"copy", "/f", "/f2"});
    ElementReaper();
    XCHECK(GetElement("/f2") == nullptr);
    XCHECK(GetElement("/f/g") != nullptr);
    Do({"copy", "/f/g", "/f/g2"});
    ElementReaper();
    XCHECK(GetElement("/f/g2") == nullptr);
    // the source's widgets and title are untouched
    XCHECK(W(f->shell) == shell);
    XCHECK(WindowExists(XtDisplay(shell), XtWindow(shell)));
    XCHECK_EQ(std::string(f->title), "Kept");
    // Setting the title once more shows that the source's label pointer still leads to a working
    // widget after the refusals.
    Do({"setfield", "/f", "title", "Again"});
    XCHECK_EQ(LabelText(W(f->label_w)), "Again");
    xform_type* g = Form("/f/g");
    XCHECK(g && XtIsRealized(W(g->widget)));
    XCHECK_EQ(x_errors, 0);
  });
}

TEST_F(Forms, GeometryFollowsTheShell) {
  InChild(server.display(), [] {
    Start("geometry");
    Do({"create", "xform", "/f"});
    Do({"setfield", "/f", "xgeom", "40", "ygeom", "50"});
    xform_type* f = Form("/f");
    XCHECK(f != nullptr);
    if (!f) return;
    XCHECK_EQ(std::string(f->xgeom), "40");
    XCHECK_EQ(std::string(f->ygeom), "50");
    XSizeHints size{};
    long supplied = 0;
    // The position is read back from the server's size hints, though this form has not been shown.
    XCHECK(XGetWMNormalHints(ZkDisplay(), XtWindow(W(f->shell)), &size, &supplied));
    XCHECK_EQ(size.x, 40);
    XCHECK_EQ(size.y, 50);
    // reading a geometry field shows where the shell is now
    XtVaSetValues(W(f->shell), XtNwidth, 222, nullptr);
    // The width was changed on the shell directly, past the element, so the field is read only
    // after getfield has brought it up to date.
    Do({"getfield", "/f", "wgeom"});
    XCHECK_EQ(std::string(f->wgeom), "222");
    XCHECK_EQ(x_errors, 0);
  });
}

// Uses TEST and not the Forms fixture, because no X server is wanted. The library must still
// start; creating the form is what fails, and the error text is compared whole, so nothing more
// may be printed.
TEST(WidgetLibrary, FormWithoutDisplay) {
  InChild("", [] {
    xtest::CaptureOutput("nodisplay");
    zatest::EnsureStarted();
    std::string err;
    Capture([] { Do({"create", "xform", "/f"}); }, &err);
    XCHECK_EQ(err, "Zanto cannot be supported in this display\nCheck DISPLAY env variable and restart korvale\n");
    XCHECK(GetElement("/f") == nullptr);
  });
}

TEST(WidgetLibrary, Registration) {
  zatest::EnsureStarted();
  object_type* form = GetObject("xform");
  // ASSERT rather than EXPECT, since the lines below dereference form.
  ASSERT_NE(form, nullptr);
  EXPECT_STREQ(form->type, "xform_type");
  EXPECT_STREQ(form->description, "Containing window for other graphical interface objects\n");
  EXPECT_TRUE(CheckClass(form->defaults, ClassID("widget")));
  EXPECT_TRUE(CheckClass(form->defaults, ClassID("output")));
  // Read-only still allows the option at creation, as the -nested forms above use it; the field
  // just cannot be set afterwards.
  EXPECT_EQ(GetFieldListProt(form, "nested"), FIELD_READONLY);
  // These fields hold raw widget pointers. The name streamed after the check tells which one
  // failed.
  for (const char* hidden : {"widget", "shell", "outerframe", "middleframe", "innerframe", "label_w"})
    EXPECT_EQ(GetFieldListProt(form, hidden), FIELD_HIDDEN) << hidden;
  EXPECT_EQ(GetFieldListProt(form, "title"), FIELD_READWRITE);
  EXPECT_EQ(GetFieldListProt(form, "auto_resize"), FIELD_READWRITE);
  for (const char* a : {"PROCESS", "RESET", "CREATE", "SET", "COPY", "SHOW", "DELETE", "XUPDATE"})
    EXPECT_NE(GetActionFunc(form, GetAction(a)->type, nullptr, nullptr), nullptr) << a;
  // The counter-example to the loop above: an action the form does not handle gives null, so a
  // non-null result there means something.
  EXPECT_EQ(GetActionFunc(form, B1DOWN, nullptr, nullptr), nullptr);
  EXPECT_NE(GetFuncAddress("XForm"), nullptr);
}

}  // namespace
