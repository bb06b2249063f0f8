// The window commands on real windows of a virtual X server (map state,
// stacking order and the window-manager position hint read back from the
// server), and the routines that find an element's form and draw, on the
// widget library's forms and the draw library's draw windows.
#include "tests/unit/gui/za_fixture.h"

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xutil.h>

#include "widgets/form.h"
#include "widgets/frame.h"
#include "widgets/label.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;
using zatest::Capture;

// Supplies the X server whose display each window test below passes to InChild.
struct WindowCommands : xtest::OnXvfb {};

// Needs a realized widget, since the server is asked about its window. IsViewable also requires
// every ancestor to be mapped, so one call covers the whole chain up to the root.
int MapState(Widget w) {
  // Requests are buffered and handled asynchronously; syncing first makes the answer reflect the
  // commands already issued. False keeps pending events in the queue.
  XSync(XtDisplay(w), False);
  XWindowAttributes a{};
  XGetWindowAttributes(XtDisplay(w), XtWindow(w), &a);
  return a.map_state;
}

// The position of w's window among its siblings, bottom first.
int StackIndex(Widget w) {
  XSync(XtDisplay(w), False);
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  // XQueryTree lists children from bottom to top, so a higher index means nearer the top.
  XQueryTree(XtDisplay(w), XtWindow(XtParent(w)), &root, &parent, &children, &n);
  // Stays -1 when the window is not among its parent's children, which no expected index matches.
  int index = -1;
  for (unsigned int i = 0; i < n; i++)
    if (children[i] == XtWindow(w)) index = static_cast<int>(i);
  // The list belongs to the caller, and the pointer stays null when there are no children.
  if (children) XFree(children);
  return index;
}

TEST_F(WindowCommands, HideMapRaiseLowerActOnTheFramed) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("windows");
    zatest::EnsureStarted();
    ZkInitialize();
    Widget shell = XtVaAppCreateShell("korvale", "Korvale", topLevelShellWidgetClass, ZkDisplay(), XtNwidth, 200,
                                      XtNheight, 200, nullptr);
    Widget form = XtVaCreateManagedWidget("form", formWidgetClass, shell, XtNwidth, 200, XtNheight, 200, nullptr);
    Widget framed[2];
    const char* names[2] = {"one", "two"};
    for (int i = 0; i < 2; i++) {
      framed[i] = XtVaCreateManagedWidget(names[i], framedWidgetClass, form, XtNchildClass, labelWidgetClass,
                                          XtNlabel, names[i], nullptr);
      zatest_type* e = zatest::Make("zatest", names[i]);
      // The element holds the label inside the Framed, while the checks below look at the Framed
      // itself, so the commands have to act one level above the widget they are given.
      e->widget = reinterpret_cast<char*>(ZaGetFramedChild(framed[i]));
    }
    XtRealizeWidget(shell);
    XCHECK_EQ(MapState(framed[0]), IsViewable);
    zatest::Run({"xhide", "/one"});
    XCHECK_EQ(MapState(framed[0]), IsUnmapped);
    zatest::Run({"xmap", "/one"});
    XCHECK_EQ(MapState(framed[0]), IsViewable);
    // The element and its widget stay through hide and map.
    XCHECK(GetElement("/one") != nullptr);
    // The form has exactly two child windows, so index 1 is the top and 0 the bottom. Raising
    // again after the lower proves a real move, whatever order the windows started in.
    zatest::Run({"xraise", "/two"});
    XCHECK_EQ(StackIndex(framed[1]), 1);
    zatest::Run({"xlower", "/two"});
    XCHECK_EQ(StackIndex(framed[1]), 0);
    zatest::Run({"xraise", "/two"});
    XCHECK_EQ(StackIndex(framed[1]), 1);
    // "two" was just left on top, so "one" is at 0 here and reaches 1 only if the command raises
    // it.
    zatest::Run({"xshow", "/one"});  // not top-level: maps and raises its Framed
    XCHECK_EQ(StackIndex(framed[0]), 1);
    zatest::Run({"xupdate", "/one"});
    XCHECK_EQ(MapState(framed[0]), IsViewable);
  });
}

TEST_F(WindowCommands, ShowPlacesATopLevelForm) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("show");
    zatest::EnsureStarted();
    ZkInitialize();
    Widget shell = ZkCreateTopLevelShell("anything");
    // A new shell: 300 x 300 at 0,0, not mapped when managed.
    XCHECK_EQ(shell->core.width, 300);
    XCHECK_EQ(shell->core.height, 300);
    XCHECK_EQ(shell->core.x, 0);
    XCHECK_EQ(shell->core.y, 0);
    // Starts as True so that a read which sets nothing fails the check.
    Boolean mapped = True;
    XtVaGetValues(shell, XtNmappedWhenManaged, &mapped, nullptr);
    XCHECK(!mapped);
    // Three Frames lie between the shell and the Form, although the middle one is named "form".
    // The element below holds the innermost Form, and the command must climb from it to the shell.
    Widget outer = XtVaCreateManagedWidget("frame", frameWidgetClass, shell, XtNwidth, 300, XtNheight, 300, nullptr);
    Widget middle = XtVaCreateManagedWidget("form", frameWidgetClass, outer, XtNwidth, 300, XtNheight, 300, nullptr);
    Widget inner = XtVaCreateManagedWidget("inner", frameWidgetClass, middle, XtNwidth, 300, XtNheight, 300, nullptr);
    Widget form = XtVaCreateManagedWidget("top", formWidgetClass, inner, XtNwidth, 300, XtNheight, 300, nullptr);
    // Realizing creates the windows but leaves this shell unmapped, because it is not mapped when
    // managed.
    XtRealizeWidget(shell);
    zatest_type* e = zatest::Make("zatest", "top");
    e->widget = reinterpret_cast<char*>(form);
    XCHECK_EQ(MapState(shell), IsUnmapped);
    // The position is set on the shell alone; the element's geometry fields can therefore get 40
    // and 50 only from the widget.
    XtVaSetValues(shell, XtNx, 40, XtNy, 50, nullptr);
    zatest::Run({"xshow", "/top"});
    XCHECK_EQ(MapState(shell), IsViewable);
    // The geometry was read back, and the window manager asked for it.
    XCHECK(e->xgeom && std::string(e->xgeom) == "40");
    XCHECK(e->ygeom && std::string(e->ygeom) == "50");
    XSizeHints hints{};
    long supplied = 0;
    XCHECK(XGetWMNormalHints(ZkDisplay(), XtWindow(shell), &hints, &supplied));
    // USPosition marks the position as chosen by the user, which window managers commonly honour
    // instead of placing the window themselves.
    XCHECK(hints.flags & USPosition);
    XCHECK_EQ(hints.x, 40);
    XCHECK_EQ(hints.y, 50);
    zatest::Run({"xhide", "/top"});
    XCHECK_EQ(MapState(shell), IsUnmapped);
    zatest::Run({"xshowontop", "/top"});
    XCHECK_EQ(MapState(shell), IsViewable);
  });
}

// ---- finders --------------------------------------------------------------------------------

struct Finders : xtest::OnXvfb {};

// Gives null both for an unknown path and for an element without a widget. The field is read
// through zatest_type whatever the element's class, so its widget member must lie at the same
// place.
Widget WidgetOf(const char* path) {
  Element* e = GetElement(path);
  return e ? reinterpret_cast<Widget>(reinterpret_cast<zatest_type*>(e)->widget) : nullptr;
}

// The widget library's forms and the draw library's draw windows: a form
// (top level, or nested with its option), a label and a draw in the nested
// one, a shape in the draw.
TEST_F(Finders, FormsAndDraws) {
  InChild(server.display(), [] {
    zatest::StartChild("finders", zatest::kCountXErrors);
    zatest::Do({"create", "xform", "/f"});
    zatest::Do({"create", "xform", "/f/g", "-nested"});
    zatest::Do({"create", "xform", "/f/top"});
    zatest::Do({"create", "xlabel", "/f/g/c"});
    zatest::Do({"create", "xcoredraw", "/f/g/d"});
    zatest::Do({"create", "xshape", "/f/g/d/s"});
    zatest::Do({"xshow", "/f"});
    Element* f = GetElement("/f");
    Element* g = GetElement("/f/g");
    Element* top = GetElement("/f/top");
    Element* c = GetElement("/f/g/c");
    Element* d = GetElement("/f/g/d");
    Element* shape = GetElement("/f/g/d/s");
    XCHECK(f && g && top && c && d && shape);
    // Repeats the check as a return, so a missing element ends the body before the null pointer is
    // used.
    if (!(f && g && top && c && d && shape)) return;
    // Without these null checks the comparisons below could pass with null on both sides.
    XCHECK(WidgetOf("/f") != nullptr);
    XCHECK(WidgetOf("/f/g") != nullptr);
    XCHECK(WidgetOf("/f/g") != WidgetOf("/f"));
    XCHECK(zaFindParentForm(c) == WidgetOf("/f/g"));
    XCHECK(zaFindParentForm(d) == WidgetOf("/f/g"));
    // The search for a form starts above the element: g is a form itself, yet the result is its
    // parent's.
    XCHECK(zaFindParentForm(g) == WidgetOf("/f"));
    XCHECK(zaFindParentForm(top) == WidgetOf("/f"));
    // The draw finds itself; what it holds finds it.
    XCHECK(WidgetOf("/f/g/d") != nullptr);
    XCHECK(zaFindParentDraw(d) == WidgetOf("/f/g/d"));
    XCHECK(zaFindParentDraw(shape) == WidgetOf("/f/g/d"));
    // Being nested follows from having a form above, with or without the option, so both g and top
    // count.
    XCHECK_EQ(zaIsNestedForm(g), 1);
    XCHECK_EQ(zaIsNestedForm(top), 1);
    XCHECK_EQ(zaIsNestedForm(f), 0);
    // Only the form made with the option is nested in its parent's window.
    XCHECK_EQ(zaIsNestedOptionSet(g), 1);
    XCHECK_EQ(zaIsNestedOptionSet(top), 0);
    XCHECK_EQ(zaIsNestedOptionSet(f), 0);
    auto* lone = zatest::Make("zatest", "lone");
    std::string err;
    // A non-null marker, so that the null checked afterwards must come from the call.
    Widget none = reinterpret_cast<Widget>(1);
    Capture([&] { none = zaFindParentForm(lone); }, &err);
    XCHECK(none == nullptr);
    XCHECK_EQ(err, std::string("Zanto: Could not find any ancestor of type xform\n"));
    none = reinterpret_cast<Widget>(1);
    // The draw d is a sibling of c, not an ancestor, so it is not found.
    Capture([&] { none = zaFindParentDraw(c); }, &err);
    XCHECK(none == nullptr);
    XCHECK_EQ(err, std::string("Zanto: Could not find any ancestor subclassed from CoreDraw\n"));
    zatest::Run({"create", "neutral", "/plain"});
    std::string out = Capture([] { zaRedraw(GetElement("/plain")); });
    XCHECK_EQ(out, std::string("error in zaRedraw: element /plain is not a widget\n"));
    XCHECK_EQ(Capture([&] { zaRedraw(lone); }), std::string(""));  // a widget element without a widget
    XCHECK_EQ(Capture([&] { zaRedraw(c); }), std::string(""));
    zatest::Remove(f);
    zatest::Remove(lone);
    // Read after the removals, so X errors raised while the widgets are destroyed count too.
    XCHECK_EQ(zatest::XErrors(), 0);
  });
}

// Uses neither the X server fixture nor InChild: it only looks up names registered at start-up.
TEST(InterfaceLibrary, ActionsAndClasses) {
  zatest::EnsureStarted();
  // Two pairs share a number, NOBENTER with B1ENTER and UPDATEFIELDS with XUPDATE, so a type does
  // not lead back to a single name.
  struct Row {
    const char* name;
    int number;
  } rows[] = {{"B1DOWN", 1000001}, {"ANYBDOWN", 1000004}, {"NOBMOVE", 1000013}, {"NOBENTER", 1000018},
              {"B1ENTER", 1000018}, {"B2ENTER", 1000020}, {"ANYBLEAVE", 1000027}, {"UPDATEFIELDS", 1000029},
              {"XUPDATE", 1000029}, {"ZACOMMAND", 1000033}};
  for (const Row& r : rows) {
    Action* a = GetAction(r.name);
    // Stops the test here, because the next line dereferences the action.
    ASSERT_NE(a, nullptr) << r.name;
    EXPECT_EQ(a->type, r.number) << r.name;
  }
  // An ID of 0 is taken to mean that the class is not registered.
  EXPECT_NE(ClassID("widget"), 0);
  EXPECT_NE(ClassID("gadget"), 0);
  for (const char* c : {"xinit", "xraise", "xlower", "xshow", "xshowontop", "xhide", "xmap", "xcolorscale",
                        "xupdate", "xps", "setpostscript", "xflushevents", "xgetstat", "xsimplot", "callfunc"})
    EXPECT_TRUE(IsCommand(c)) << c;
  // These functions are found by text, so renaming one compiles cleanly and shows up only in a
  // lookup like this.
  EXPECT_NE(GetFuncAddress("zashow_on_top"), nullptr);
  EXPECT_NE(GetFuncAddress("ZkEventLoop"), nullptr);
  EXPECT_NE(GetFuncAddress("ZkEventStep"), nullptr);
}

}  // namespace
