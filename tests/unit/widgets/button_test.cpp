// The Button: what its callback hears for real clicks sent through XTest
// (press, hold and toggle types, buttons 1 and 3; the bits are the button
// bit or-ed with 0x8 for on, 0x10 for off), which face is mapped, the resize
// report of its creation and face settings.
#include "tests/unit/widgets/xserver.h"  // gtest before the X headers: X defines None

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/widgets/xinput.h"
#include "widgets/buttonP.h"
#include "widgets/frame.h"
#include "widgets/labelP.h"
#include "widgets/resources.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;
using xtest::XServer;

struct ButtonTest : ::testing::Test {
  XServer server;
  void SetUp() override {
    if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.Start("640x480x24"));
  }
};

struct Record {
  int bits;
  std::string ret;
};
std::vector<Record> records;
std::vector<Record> at_creation;  // what the creation itself reported
void Keep(Widget, XtPointer, XtPointer call) {
  auto* info = static_cast<ZaEventInfo*>(call);
  records.push_back({info->bits, info->ret ? info->ret : "(null)"});
}

Widget MakeButton(const char* type) {
  Widget shell = XtVaAppCreateShell("korvale", "Korvale", topLevelShellWidgetClass, ZkDisplay(), XtNallowShellResize,
                                    True, nullptr);
  XtCallbackRec keep[] = {{Keep, nullptr}, {nullptr, nullptr}};
  Widget b = XtVaCreateManagedWidget("b", buttonWidgetClass, shell, XtNcallback, keep, XtNonlabel, "ON", XtNofflabel,
                                     "OFF", nullptr);
  ZaXtVaSetValues(b, XtVaTypedArg, "type", XtRString, type, static_cast<int>(std::strlen(type) + 1), nullptr);
  XtRealizeWidget(shell);
  XtMapWidget(shell);
  xinput::Pump();
  return b;
}

// A type given after creation keeps the press translations; the type that
// counts for the translations is the one given at creation.
Widget MakeButtonOfType(const char* type) {
  Widget shell = XtVaAppCreateShell("korvale", "Korvale", topLevelShellWidgetClass, ZkDisplay(), XtNallowShellResize,
                                    True, nullptr);
  XtCallbackRec keep[] = {{Keep, nullptr}, {nullptr, nullptr}};
  Widget b = XtVaCreateManagedWidget("b", buttonWidgetClass, shell, XtNcallback, keep, XtNonlabel, "ON", XtNofflabel,
                                     "OFF", XtVaTypedArg, "type", XtRString, type,
                                     static_cast<int>(std::strlen(type) + 1), nullptr);
  at_creation = records;
  XtRealizeWidget(shell);
  XtMapWidget(shell);
  xinput::Pump();
  return b;
}

bool Viewable(Widget w) {
  XWindowAttributes a;
  XGetWindowAttributes(ZkDisplay(), XtWindow(w), &a);
  return a.map_state == IsViewable;
}

std::string Bits(const std::vector<Record>& rs) {
  std::string s;
  char buf[32];
  for (auto& r : rs) {
    std::snprintf(buf, sizeof buf, "%#x:%s ", r.bits, r.ret.c_str());
    s += buf;
  }
  return s;
}

void ClickOn(Widget b, unsigned int button) {
  xinput::Click(XtWindow(b), b->core.width / 2, b->core.height / 2, button);
}

TEST_F(ButtonTest, ToggleReportsOnThenOffForEachButton) {
  InChild(server.display(), [] {
    ZkInitialize();
    records.clear();
    Widget b = MakeButtonOfType("Toggle");
    ButtonWidget bw = reinterpret_cast<ButtonWidget>(b);
    XCHECK_EQ(bw->button.type, static_cast<int>(ZaBUTTON_TOGGLE));
    // Creation reported one resize.
    XCHECK_EQ(Bits(at_creation), std::string("0x400:xgeom ygeom hgeom wgeom "));
    records.clear();
    XCHECK(Viewable(bw->button.offWidget) && !Viewable(bw->button.onWidget));
    ClickOn(b, 1);
    XCHECK(Viewable(bw->button.onWidget) && !Viewable(bw->button.offWidget));
    usleep(600 * 1000);
    ClickOn(b, 1);
    XCHECK(Viewable(bw->button.offWidget));
    XCHECK_EQ(Bits(records), std::string("0x9:state 0x11:state "));
    records.clear();
    ClickOn(b, 3);
    usleep(600 * 1000);
    ClickOn(b, 3);
    XCHECK_EQ(Bits(records), std::string("0xc:state 0x14:state "));
    // Setting the state of a toggle shows the on face at once.
    XtVaSetValues(b, XtNstate, True, nullptr);
    xinput::Pump();
    XCHECK(Viewable(bw->button.onWidget) && !Viewable(bw->button.offWidget));
  });
}

TEST_F(ButtonTest, PressAndHold) {
  InChild(server.display(), [] {
    ZkInitialize();
    records.clear();
    Widget b = MakeButton("press");
    ButtonWidget bw = reinterpret_cast<ButtonWidget>(b);
    records.clear();
    // Press: 0x9 while the on face shows, off again at once; the release
    // reports nothing.
    xinput::MoveTo(XtWindow(b), 5, 5);
    xinput::Button(1, true);
    XCHECK_EQ(Bits(records), std::string("0x9:state "));
    XCHECK(!bw->button.state);
    XCHECK(Viewable(bw->button.offWidget));
    xinput::Button(1, false);
    XCHECK_EQ(records.size(), 1u);
    // The state of a press button changes without re-mapping the faces.
    XtVaSetValues(b, XtNstate, True, nullptr);
    xinput::Pump();
    XCHECK(bw->button.state);
    XCHECK(Viewable(bw->button.offWidget) && !Viewable(bw->button.onWidget));

    records.clear();
    Widget h = MakeButtonOfType("hold");
    ButtonWidget hw = reinterpret_cast<ButtonWidget>(h);
    records.clear();
    xinput::MoveTo(XtWindow(h), 5, 5);
    xinput::Button(1, true);
    XCHECK(Viewable(hw->button.onWidget) && !Viewable(hw->button.offWidget));
    xinput::Button(1, false);
    XCHECK(Viewable(hw->button.offWidget));
    XCHECK_EQ(Bits(records), std::string("0x9:state 0x11:state "));
  });
}

TEST_F(ButtonTest, FacesAndTheirSettings) {
  InChild(server.display(), [] {
    ZkInitialize();
    Display* dpy = ZkDisplay();
    Widget b = MakeButton("press");
    ButtonWidget bw = reinterpret_cast<ButtonWidget>(b);
    Widget on = bw->button.onWidget, off = bw->button.offWidget;
    XCHECK_EQ(std::string(XtName(on)), std::string("on"));
    XCHECK_EQ(std::string(XtName(off)), std::string("off"));
    XCHECK_EQ(static_cast<int>(b->core.border_width), 0);
    // The button is as large as the larger face; both faces fill it.
    XCHECK_EQ(b->core.width, std::max(on->core.width, off->core.width));
    XCHECK_EQ(on->core.width, off->core.width);
    // The raised off face: white on top, black at the bottom.
    {
      XImage* im = XGetImage(dpy, XtWindow(b), 0, 0, b->core.width, b->core.height, AllPlanes, ZPixmap);
      XCHECK_EQ(XGetPixel(im, b->core.width / 2, 0), WhitePixel(dpy, 0));
      XCHECK_EQ(XGetPixel(im, b->core.width / 2, b->core.height - 1), BlackPixel(dpy, 0));
      XDestroyImage(im);
    }
    // offlabel reaches the off face's Label; reading it back gives the Label's copy.
    char text[] = "later";
    XtVaSetValues(b, XtNofflabel, text, nullptr);
    Widget label = ZaGetFramedChild(off);
    XCHECK_EQ(std::string(reinterpret_cast<LabelWidget>(label)->label.label), std::string("later"));
    String got = nullptr;
    XtVaGetValues(b, XtNofflabel, &got, nullptr);
    XCHECK(got == reinterpret_cast<LabelWidget>(label)->label.label);
    std::strcpy(text, "xxxxx");
    XCHECK_EQ(std::string(got), std::string("later"));
    // Colours and fonts of one face only.
    ZaXtVaSetValues(b, XtVaTypedArg, XtNonfg, XtRString, "red", 4, nullptr);
    XCHECK_EQ(reinterpret_cast<LabelWidget>(ZaGetFramedChild(on))->zacore.fg, 0xff0000ul);
    XCHECK(reinterpret_cast<LabelWidget>(label)->zacore.fg != 0xff0000ul);
    xinput::Shot(b, "button");
  });
}

}  // namespace
