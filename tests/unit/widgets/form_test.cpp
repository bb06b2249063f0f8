// Form layout. Children are ZaCore widgets of border width 2 (the widget
// set's fallback resources), whose preferred size is their current size;
// every expected position is worked by hand from the constraint rules
// (x, width, y, height in the form's pixels; outer extent = size + 2 bw).
#include "tests/unit/widgets/xserver.h"  // gtest before the X headers: X defines None

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>

#include <cstring>

#include "widgets/formP.h"
#include "widgets/resources.h"
#include "widgets/zacore.h"
#include "widgets/zanto.h"

namespace {

using xtest::Captured;
using xtest::InChild;
using xtest::XServer;

// A Form subclass that counts its layouts and lays out as the Form does.
int layouts = 0;
void CountingLayout(Widget form, Dimension, Dimension) {
  layouts++;
  _ZaLayoutForm(form);
}
FormClassRec countingClassRec;
WidgetClass CountingFormClass() {
  static bool made = false;
  if (!made) {
    countingClassRec = formClassRec;
    countingClassRec.core_class.superclass = formWidgetClass;
    countingClassRec.core_class.class_name = const_cast<String>("CountingForm");
    countingClassRec.core_class.class_inited = False;
    countingClassRec.core_class.class_initialize = nullptr;
    countingClassRec.core_class.class_part_initialize = nullptr;
    countingClassRec.core_class.resources = nullptr;
    countingClassRec.core_class.num_resources = 0;
    countingClassRec.core_class.realize = XtInheritRealize;
    countingClassRec.core_class.resize = XtInheritResize;
    countingClassRec.core_class.set_values = nullptr;
    countingClassRec.core_class.initialize = nullptr;
    countingClassRec.core_class.query_geometry = XtInheritQueryGeometry;
    countingClassRec.composite_class.geometry_manager = XtInheritGeometryManager;
    countingClassRec.composite_class.change_managed = XtInheritChangeManaged;
    countingClassRec.composite_class.insert_child = XtInheritInsertChild;
    countingClassRec.constraint_class.resources = nullptr;
    countingClassRec.constraint_class.num_resources = 0;
    countingClassRec.constraint_class.initialize = nullptr;
    countingClassRec.constraint_class.set_values = nullptr;
    countingClassRec.form_class.layout = CountingLayout;
    made = true;
  }
  return reinterpret_cast<WidgetClass>(&countingClassRec);
}

struct FormTest : ::testing::Test {
  XServer server;
  void SetUp() override {
    if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.Start("640x480x24"));
  }
};

Widget MakeForm(WidgetClass wc, int width, int height) {
  Widget shell = XtVaAppCreateShell("korvale", "Korvale", topLevelShellWidgetClass, ZkDisplay(), XtNallowShellResize, True, XtNwidth, width,
                                    XtNheight, height, nullptr);
  return XtVaCreateManagedWidget("form", wc, shell, XtNwidth, width, XtNheight, height, XtNborderWidth, 0, nullptr);
}

Widget Child(Widget form, const char* name, int height, std::vector<std::pair<const char*, const char*>> geometry = {}) {
  std::vector<Arg> args;
  Widget w = XtVaCreateWidget(name, zacoreWidgetClass, form, XtNheight, height, XtNwidth, 10, nullptr);
  (void)args;
  for (auto& [resource, text] : geometry)
    ZaXtVaSetValues(w, XtVaTypedArg, resource, XtRString, text, static_cast<int>(std::strlen(text) + 1), nullptr);
  XtManageChild(w);
  return w;
}

struct Box {
  int x, y, w, h;
};
Box Of(Widget w) { return {w->core.x, w->core.y, w->core.width, w->core.height}; }
bool operator==(const Box& a, const Box& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
std::ostream& operator<<(std::ostream& o, const Box& b) {
  return o << "{" << b.x << "," << b.y << "," << b.w << "," << b.h << "}";
}

TEST_F(FormTest, DefaultsStackAndConstraintsPlace) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("stack");
    ZkInitialize();
    Widget form = MakeForm(formWidgetClass, 301, 400);
    Widget a = Child(form, "a", 20), b = Child(form, "b", 15), c = Child(form, "c", 30);
    XtRealizeWidget(XtParent(form));
    // Full form width (borders not subtracted), preferred heights, each
    // below the one before's outer bottom edge: 0, 0+20+4, 24+15+4.
    XCHECK_EQ(Of(a), (Box{0, 0, 301, 20}));
    XCHECK_EQ(Of(b), (Box{0, 24, 301, 15}));
    XCHECK_EQ(Of(c), (Box{0, 43, 301, 30}));
    // button: width 30 at x 0; the field 4 right of its outer right edge
    // (0 + 30 + 4 + 4 = 38), up to 4 inside the form (301 - 4 - 38 - 4 = 255).
    Widget button = Child(form, "button", 12, {{XtNwGeometry, "30"}, {XtNyGeometry, "100:parent.top"}});
    Widget field = Child(form, "field", 12,
                         {{XtNxGeometry, "4:button.right"}, {XtNyGeometry, "100:parent.top"},
                          {XtNwGeometry, "4:parent.right"}});
    XCHECK_EQ(Of(button), (Box{0, 100, 30, 12}));
    XCHECK_EQ(Of(field), (Box{38, 100, 255, 12}));
    // 50 % of 301 is 150; 10 % of the form's height 400 from its top is 40.
    Widget half = Child(form, "half", 8, {{XtNwGeometry, "50%"}, {XtNyGeometry, "10%:parent.top"}});
    XCHECK_EQ(Of(half), (Box{0, 40, 150, 8}));
    // x 20 in from the right edge with a width of 50: 301 - 20 - 50 - 4 = 227.
    Widget right = Child(form, "right", 8, {{XtNwGeometry, "50"}, {XtNxGeometry, "20:parent.right"}});
    XCHECK_EQ(Of(right).x, 227);
    // A width that computes below 1 becomes 1.
    Widget thin = Child(form, "thin", 8, {{XtNwGeometry, "-40"}});
    XCHECK_EQ(Of(thin).w, 1);
    XCHECK_EQ(Captured("stack", ".err"), std::string());
  });
}

TEST_F(FormTest, LoopsAreReportedAndTheProgramGoesOn) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("loops");
    ZkInitialize();
    Widget form = MakeForm(formWidgetClass, 200, 300);
    Widget first = Child(form, "first", 10);
    Widget a = Child(form, "a", 10), b = Child(form, "b", 10);
    ZaXtVaSetValues(a, XtVaTypedArg, XtNyGeometry, XtRString, "0:b.bottom", 11, nullptr);
    ZaXtVaSetValues(b, XtVaTypedArg, XtNyGeometry, XtRString, "0:a.bottom", 11, nullptr);
    std::string err = Captured("loops", ".err");
    XCHECK(err.find("constraint loop detected while laying out child 'a' in 'form'") != std::string::npos);
    // y from the form's bottom needs the height, which runs up to y: a
    // parameter loop in y is reported and the child sits below the one
    // before (first: 0..14) at its preferred height.
    Widget p = Child(form, "p", 9, {{XtNhGeometry, "50:parent.top"}});
    ZaXtVaSetValues(p, XtVaTypedArg, XtNyGeometry, XtRString, "10:parent.bottom", 17, nullptr);
    (void)first;
    err = Captured("loops", ".err");
    XCHECK(err.find("parameter loop detected while laying out child 'p' in 'form'") != std::string::npos);
    XCHECK_EQ(Of(p).y, b->core.y + b->core.height + 4);
    XCHECK_EQ(Of(p).h, 9);
    // x from the right edge with a width to the right edge: the x loop warning.
    Widget q = Child(form, "q", 9, {{XtNwGeometry, "5:parent.right"}});
    ZaXtVaSetValues(q, XtVaTypedArg, XtNxGeometry, XtRString, "5:parent.right", 15, nullptr);
    err = Captured("loops", ".err");
    XCHECK(err.find("parameter loop detected while laying out child 'q' in 'form'") != std::string::npos);
  });
}

TEST_F(FormTest, DeferredUpdatesLayOutOnceAndResizeReports) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("defer");
    ZkInitialize();
    Widget form = MakeForm(CountingFormClass(), 200, 200);
    Widget a = Child(form, "a", 10);
    XtRealizeWidget(XtParent(form));
    static int reports = 0;
    static std::string ret;
    XtAddCallback(
        form, XtNcallback,
        [](Widget, XtPointer, XtPointer data) {
          auto* info = static_cast<ZaEventInfo*>(data);
          reports++;
          ret = info->ret;
          XCHECK_EQ(info->bits, 0x400);
        },
        nullptr);
    ZaFormToggleUpdate(form, False);
    int before = layouts;
    const char* const xs[] = {"1", "2", "3", "4", "5"};
    for (const char* x : xs) ZaXtVaSetValues(a, XtVaTypedArg, XtNxGeometry, XtRString, x, 2, nullptr);
    XCHECK_EQ(layouts, before);
    XCHECK_EQ(Of(a).x, 0);
    ZaFormToggleUpdate(form, True);
    XCHECK_EQ(layouts, before + 1);
    XCHECK_EQ(Of(a).x, 5);
    XtResizeWidget(form, 150, 120, 0);
    XCHECK_EQ(reports, 1);
    XCHECK_EQ(ret, std::string("xgeom ygeom hgeom wgeom"));
    XCHECK_EQ(Of(a).w, 150);
    // auto_resize: a child below the bottom makes the form ask for more height.
    XtVaSetValues(form, XtNautoResize, 1, nullptr);
    XtVaCreateManagedWidget("low", zacoreWidgetClass, form, XtNy, 110, XtNheight, 30, XtVaTypedArg, XtNyGeometry,
                            XtRString, "110:parent.top", 15, nullptr);
    XCHECK_EQ(static_cast<int>(form->core.height), 110 + 30 + 4);
  });
}

}  // namespace
