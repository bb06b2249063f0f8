// Labels, buttons, toggles and dialogs driven through their widgets on a
// virtual X server: a press, a toggle's two presses, typing and Return in a
// dialog reach the element's script through the widget's callback; the
// faces and the entry line show what the fields say. Expected values: the
// scripts' echoes with the placeholders the events fill in.
#include "tests/unit/gui/za_fixture.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "gui/widg/widg_struct.h"
#include "tests/unit/widgets/xinput.h"
#include "widgets/buttonP.h"
#include "widgets/dialogP.h"
#include "widgets/frame.h"
#include "widgets/text.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;
using zatest::Capture;

using zatest::Do;

Widget WidgetOf(const char* path) {
  Element* e = GetElement(path);
  return e ? reinterpret_cast<Widget>(static_cast<xwidg_type*>(e)->widget) : nullptr;
}

XEvent Press(Widget w, unsigned int button) {
  XEvent ev{};
  ev.xbutton.type = ButtonPress;
  ev.xbutton.display = XtDisplay(w);
  ev.xbutton.window = XtWindow(w);
  ev.xbutton.button = button;
  return ev;
}

XEvent Key(Widget w, KeySym sym) {
  XEvent ev{};
  ev.xkey.type = KeyPress;
  ev.xkey.display = XtDisplay(w);
  ev.xkey.window = XtWindow(w);
  ev.xkey.keycode = XKeysymToKeycode(XtDisplay(w), sym);
  return ev;
}

std::string FaceLabel(Widget button, bool on) {
  ButtonWidget bw = reinterpret_cast<ButtonWidget>(button);
  String s = nullptr;
  XtVaGetValues(ZaGetFramedChild(on ? bw->button.onWidget : bw->button.offWidget), XtNlabel, &s, nullptr);
  return s ? s : "";
}

struct Controls : xtest::OnXvfb {};

TEST_F(Controls, PressesReachTheScripts) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("presses");
    zatest::EnsureStarted();
    Do({"create", "xform", "/f"});
    Do({"create", "xbutton", "/f/b", "-script", "echo.d1 one <w>; echo.d3 three"});
    Do({"create", "xtoggle", "/f/t", "-script", "echo toggled <v>"});
    Widget b = WidgetOf("/f/b"), t = WidgetOf("/f/t");
    XCHECK(b && t);
    if (!b || !t) return;
    XCHECK_EQ(FaceLabel(b, true), "b");  // the name on both faces, the fields empty
    XCHECK_EQ(FaceLabel(b, false), "b");
    XCHECK(static_cast<xbutton_type*>(GetElement("/f/b"))->onlabel == nullptr);
    std::string out = Capture([&] {
      for (unsigned int n : {1u, 2u, 3u}) {
        XEvent ev = Press(b, n);
        XtCallActionProc(b, "on", &ev, nullptr, 0);
        XtCallActionProc(b, "notify", &ev, nullptr, 0);
      }
    });
    XCHECK_EQ(out, "one /f/b\nthree\n");
    out = Capture([&] {
      for (int i = 0; i < 2; i++) {
        XEvent ev = Press(t, 1);
        XtCallActionProc(t, "toggle", &ev, nullptr, 0);
        XtCallActionProc(t, "notify", &ev, nullptr, 0);
      }
    });
    XCHECK_EQ(out, "toggled 1\ntoggled 0\n");
    XCHECK_EQ(static_cast<xtoggle_type*>(GetElement("/f/t"))->state, 0);
    // setting the state moves the widget to that face and runs nothing
    out = Capture([] { Do({"setfield", "/f/t", "state", "1"}); });
    XCHECK_EQ(out, "");
    XCHECK(reinterpret_cast<ButtonWidget>(t)->button.state);
    // faces
    Do({"setfield", "/f/b", "label", "Both"});
    XCHECK_EQ(FaceLabel(b, true), "Both");
    XCHECK_EQ(FaceLabel(b, false), "Both");
    Do({"setfield", "/f/b", "onlabel", "Pressed"});
    XCHECK_EQ(FaceLabel(b, true), "Pressed");
    XCHECK_EQ(FaceLabel(b, false), "Both");
    Do({"setfield", "/f/t", "label0", "Off"});
    XCHECK_EQ(FaceLabel(t, false), "Off");
    XCHECK_EQ(FaceLabel(t, true), "t");
    Do({"setfield", "/f/t", "label1", "On"});
    XCHECK_EQ(FaceLabel(t, true), "On");
    XCHECK_EQ(FaceLabel(t, false), "Off");
    // a refused copy leaves the source working
    Capture([] { Do({"copy", "/f/b", "/f/b2"}); });
    ElementReaper();
    XCHECK(GetElement("/f/b2") == nullptr);
    out = Capture([&] {
      XEvent ev = Press(b, 1);
      XtCallActionProc(b, "on", &ev, nullptr, 0);
      XtCallActionProc(b, "notify", &ev, nullptr, 0);
    });
    XCHECK_EQ(out, "one /f/b\n");
  });
}

TEST_F(Controls, DialogTypingAndReturn) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("dialog");
    zatest::EnsureStarted();
    Do({"create", "xform", "/f"});
    Do({"create", "xdialog", "/f/d", "-script", "echo.d1 value <v>; echo.key key <v>"});
    Widget d = WidgetOf("/f/d");
    XCHECK(d != nullptr);
    if (!d) return;
    Widget text = ZaGetFramedChild(reinterpret_cast<DialogWidget>(d)->dialog.dialogText);
    auto* e = static_cast<xdialog_type*>(GetElement("/f/d"));
    std::string out = Capture([&] {
      XEvent seven = Key(text, XK_7);
      XtCallActionProc(text, "self-insert-command", &seven, nullptr, 0);
      XEvent ret = Key(text, XK_Return);
      XtCallActionProc(text, "notify", &ret, nullptr, 0);
    });
    XCHECK_EQ(out, "key 7\nvalue 7\n");
    XCHECK_EQ(std::string(e->value), "7");
    XCHECK_EQ(e->fvalue, 7.0f);
    // a shown value reports like typing; the entry line holds it
    out = Capture([] { Do({"setfield", "/f/d", "value", "x1"}); });
    XCHECK_EQ(out, "key x1\n");
    XCHECK_EQ(std::string(ZaGetTextValue(text)), "x1");
    XCHECK_EQ(std::string(e->value), "x1");
    XCHECK_EQ(e->fvalue, 0.0f);
    // a copy has a dialog of its own that reports to the copy
    Do({"copy", "/f/d", "/f/d2"});
    Widget d2 = WidgetOf("/f/d2");
    XCHECK(d2 && d2 != d);
    if (d2) {
      Widget text2 = ZaGetFramedChild(reinterpret_cast<DialogWidget>(d2)->dialog.dialogText);
      out = Capture([&] {
        XEvent ret = Key(text2, XK_Return);
        XtCallActionProc(text2, "notify", &ret, nullptr, 0);
      });
      XCHECK_EQ(out, "value x1\n");
    }
    Do({"delete", "/f/d2"});
    ElementReaper();
    XCHECK_EQ(std::string(ZaGetTextValue(text)), "x1");
  });
}

// A label or dialog copied inside a form gets a widget and texts of its
// own; copied where no form encloses it, it is refused with the message
// and the source goes on as it was.
TEST_F(Controls, CopiesOwnTheirWidgetsAndTexts) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("copies");
    zatest::EnsureStarted();
    Do({"create", "xform", "/f"});
    Do({"create", "neutral", "/n"});
    for (const char* type : {"xlabel", "xdialog"}) {
      std::string src = std::string("/f/") + type, copy = src + "2", outside = std::string("/n/") + type;
      Do({"create", type, src, "-label", "Before"});
      auto label = [](const std::string& path) {
        Element* e = GetElement(path.c_str());
        char* text = !e ? nullptr
                     : std::string(e->object->name) == "xlabel" ? static_cast<xlabel_type*>(e)->label
                                                                 : static_cast<xdialog_type*>(e)->label;
        return std::string(text ? text : "(none)");
      };
      Do({"copy", src, copy});
      Widget w = WidgetOf(src.c_str()), w2 = WidgetOf(copy.c_str());
      XCHECK(w && w2 && w2 != w);
      XCHECK_EQ(label(copy), "Before");
      Do({"setfield", copy, "label", "After"});
      XCHECK_EQ(label(copy), "After");
      XCHECK_EQ(label(src), "Before");
      std::string err;
      Capture([&] { Do({"copy", src, outside}); }, &err);
      ElementReaper();
      XCHECK(GetElement(outside.c_str()) == nullptr);
      XCHECK(err.find("Ancestor must be an xform for destination element") != std::string::npos);
      Do({"delete", copy});
      ElementReaper();
      XCHECK(WidgetOf(src.c_str()) == w);
      XCHECK_EQ(label(src), "Before");
    }
  });
}

// Standard output going to a file is not a terminal: what a button's
// script prints is in the file as soon as the press has been handled, with
// no command read after it. The file is read through its own descriptor,
// past the stream's buffer.
TEST_F(Controls, EventScriptOutputIsWrittenAtOnce) {
  InChild(server.display(), [] {
    zatest::StartChild("flushed", 0);
    Do({"create", "xform", "/f", "[0,0,200,100]"});
    Do({"create", "xbutton", "/f/b", "-script", "echo pressed <w>"});
    Do({"xshow", "/f"});
    xinput::Pump();
    Widget w = WidgetOf("/f/b");
    XCHECK(w != nullptr);
    if (!w) return;
    std::fflush(stdout);
    std::string before = xtest::ReadFile("flushed.out");
    xinput::Click(XtWindow(w), 10, 10, 1);
    std::string after = xtest::ReadFile("flushed.out");
    XCHECK_EQ(after.substr(std::min(before.size(), after.size())), std::string("pressed /f/b\n"));
  });
}

TEST(WidgetLibrary, ControlTypes) {
  zatest::EnsureStarted();
  struct Row {
    const char* name;
    const char* description;
  } rows[] = {
      {"xlabel", "Static display for a text string\n"},
      {"xbutton", "executes script actions from button presses\n"},
      {"xtoggle", "maintains toggle state and executes script actions from toggle presses\n"},
      {"xdialog", "executes script actions from dialog events\n"},
  };
  for (const Row& r : rows) {
    object_type* o = GetObject(r.name);
    ASSERT_NE(o, nullptr) << r.name;
    EXPECT_STREQ(o->description, r.description);
    EXPECT_EQ(GetFieldListProt(o, "widget"), FIELD_HIDDEN) << r.name;
    EXPECT_TRUE(CheckClass(o->defaults, ClassID("output"))) << r.name;
  }
  EXPECT_EQ(GetActionFunc(GetObject("xbutton"), B1UP, nullptr, nullptr), nullptr);
  EXPECT_NE(GetActionFunc(GetObject("xtoggle"), ANYBUP, nullptr, nullptr), nullptr);
  EXPECT_NE(GetActionFunc(GetObject("xdialog"), KEYPRESS, nullptr, nullptr), nullptr);
  MsgList* input = GetMsgListByType(GetObject("xdialog"), 0);
  ASSERT_NE(input, nullptr);
  EXPECT_STREQ(input->name, "INPUT");
  ASSERT_EQ(input->nslots, 1);
  EXPECT_STREQ(input->slotnames[0], "value");
}

}  // namespace
