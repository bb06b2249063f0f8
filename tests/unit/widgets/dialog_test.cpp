// The Dialog: the records its callback list hears for keys typed through
// XTest, for a Return (bits 0x9, button 1 and press, with the text) and for
// clicks on the label button; replacing the value; the layout of its parts
// (the field 4 pixels right of the button's outer edge and 4 inside the
// form's right edge); and which settings it passes to its parts.
#include "tests/unit/widgets/xserver.h"  // gtest before the X headers: X defines None

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/widgets/xinput.h"
#include "widgets/buttonP.h"
#include "widgets/dialogP.h"
#include "widgets/resources.h"
#include "widgets/textP.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;
using xtest::XServer;

struct DialogTest : ::testing::Test {
  XServer server;
  void SetUp() override {
    if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.Start("640x480x24"));
  }
};

struct Record {
  int bits;
  long time;
  std::string ret;
};
std::vector<Record> records;
void Keep(Widget, XtPointer, XtPointer call) {
  auto* info = static_cast<ZaEventInfo*>(call);
  records.push_back({info->bits, info->time, info->ret ? info->ret : "(null)"});
}

DialogWidget D(Widget w) { return reinterpret_cast<DialogWidget>(w); }

Widget MakeDialog(const char* label, int width = 300) {
  Widget shell = XtVaAppCreateShell("korvale", "Korvale", topLevelShellWidgetClass, ZkDisplay(), XtNallowShellResize,
                                    True, nullptr);
  XtCallbackRec keep[] = {{Keep, nullptr}, {nullptr, nullptr}};
  Widget d = XtVaCreateManagedWidget("dlg", dialogWidgetClass, shell, XtNcallback, keep, XtNlabel, label, XtNfont,
                                     XLoadQueryFont(ZkDisplay(), "fixed"), nullptr);
  XtRealizeWidget(shell);
  XtMapWidget(shell);
  xinput::Pump();
  // The shell gives its child its own size.
  XtVaSetValues(shell, XtNwidth, width, nullptr);
  xinput::Pump();
  return d;
}

Widget Field(Widget d) { return ZaGetFramedChild(D(d)->dialog.dialogText); }

std::string Show(const std::vector<Record>& rs) {
  std::string s;
  char buf[64];
  for (auto& r : rs) {
    std::snprintf(buf, sizeof buf, "%#x/%ld:%s ", r.bits, r.time, r.ret.c_str());
    s += buf;
  }
  return s;
}

TEST_F(DialogTest, TypedDigitsAndReturn) {
  InChild(server.display(), [] {
    ZkInitialize();
    Widget d = MakeDialog("Value");
    records.clear();
    Widget field = Field(d);
    xinput::MoveTo(XtWindow(field), 10, 5);
    xinput::Type("42");
    xinput::Tap(XK_Return);
    XCHECK_EQ(Show(records), std::string("0x200/52:4 0x200/50:42 0x9/65293:42 "));
    XCHECK_EQ(std::string(D(d)->dialog.value), std::string("42"));
    XCHECK(D(d)->dialog.value == ZaGetTextValue(field));
    // Return does not insert a newline in the field.
    XCHECK_EQ(std::string(ZaGetTextValue(field)), std::string("42"));
    // Keys typed over the label button go to the field too.
    records.clear();
    Widget button = D(d)->dialog.dialogButton;
    xinput::MoveTo(XtWindow(button), 3, 3);
    xinput::Type("7");
    XCHECK_EQ(std::string(ZaGetTextValue(field)), std::string("427"));
    // Button 3 on the label: one record 0xc with the text; the release reports nothing.
    records.clear();
    xinput::Click(XtWindow(button), 3, 3, 3);
    XCHECK_EQ(Show(records), std::string("0xc/0:427 "));
  });
}

TEST_F(DialogTest, ReplacingTheValue) {
  InChild(server.display(), [] {
    ZkInitialize();
    Widget d = MakeDialog("Value");
    records.clear();
    // An empty value looks like a Return: one record 0x9.
    XtVaSetValues(d, XtNvalue, "", nullptr);
    XCHECK_EQ(Show(records), std::string("0x9/0: "));
    records.clear();
    // A text: one key record with its first character.
    ZaSetDialogValue(d, "abc");
    XCHECK_EQ(Show(records), std::string("0x200/97:abc "));
    XCHECK_EQ(std::string(D(d)->dialog.value), std::string("abc"));
    records.clear();
    XtVaSetValues(d, XtNvalue, "xy", nullptr);
    XCHECK_EQ(Show(records), std::string("0x200/120:xy "));
    String got = nullptr;
    XtVaGetValues(d, XtNvalue, &got, nullptr);
    XCHECK(got == ZaGetTextValue(Field(d)));
    XCHECK_EQ(std::string(got), std::string("xy"));
  });
}

// A script that resets the field on a Return frees the text that later
// callbacks of the same report read.
Widget dialog_under_test;
std::vector<std::string> read_later;
void ResetOnReturn(Widget, XtPointer, XtPointer call) {
  auto* info = static_cast<ZaEventInfo*>(call);
  if (info->bits == 0x9 && std::strcmp(info->ret, "") != 0) XtVaSetValues(dialog_under_test, XtNvalue, "", nullptr);
}
void ReadLater(Widget, XtPointer, XtPointer call) { read_later.push_back(static_cast<ZaEventInfo*>(call)->ret); }

TEST_F(DialogTest, ResettingInACallbackKeepsTheReportedText) {
  InChild(server.display(), [] {
    ZkInitialize();
    Widget d = MakeDialog("Value");
    dialog_under_test = d;
    ZaSetDialogValue(d, "17");
    XtAddCallback(d, XtNcallback, ResetOnReturn, nullptr);
    XtAddCallback(d, XtNcallback, ReadLater, nullptr);
    Widget field = Field(d);
    xinput::MoveTo(XtWindow(field), 10, 5);
    xinput::Tap(XK_Return);
    // The reset reported "" (nested), then the Return's later callback read "17".
    XCHECK_EQ(read_later.size(), 2u);
    if (read_later.size() == 2) {
      XCHECK_EQ(read_later[0], std::string(""));
      XCHECK_EQ(read_later[1], std::string("17"));
    }
    XCHECK_EQ(std::string(ZaGetTextValue(field)), std::string(""));
  });
}

TEST_F(DialogTest, PartsAndTheirLayout) {
  InChild(server.display(), [] {
    ZkInitialize();
    Widget d = MakeDialog(nullptr);
    DialogWidget dw = D(d);
    Widget form = dw->dialog.dialogForm, button = dw->dialog.dialogButton, text = dw->dialog.dialogText;
    XCHECK_EQ(std::string(XtName(form)), std::string("form"));
    XCHECK_EQ(std::string(XtName(button)), std::string("button"));
    XCHECK_EQ(std::string(XtName(text)), std::string("text"));
    // Without a label the button shows the dialog's name.
    XCHECK_EQ(std::string(reinterpret_cast<ButtonWidget>(button)->button.onlabel), std::string("dlg"));
    XCHECK(reinterpret_cast<TextWidget>(Field(d))->text.editable);
    // The form fills the dialog inside its 2-pixel bevel.
    XCHECK_EQ(static_cast<int>(form->core.x), 2);
    XCHECK_EQ(static_cast<int>(form->core.width), 300 - 4);
    XCHECK_EQ(static_cast<int>(button->core.x), 0);
    XCHECK_EQ(static_cast<int>(button->core.y), 0);
    XCHECK_EQ(text->core.x, button->core.x + button->core.width + 2 * button->core.border_width + 4);
    XCHECK_EQ(static_cast<int>(text->core.y), 0);
    XCHECK_EQ(text->core.x + text->core.width + 2 * text->core.border_width, form->core.width - 4);
    xinput::Shot(d, "dialog");
    // fg and bg in one call: only fg reaches the parts.
    Pixel field_bg = reinterpret_cast<TextWidget>(Field(d))->zacore.bg;
    ZaXtVaSetValues(d, XtVaTypedArg, "fg", XtRString, "red", 4, XtVaTypedArg, "bg", XtRString, "yellow", 7, nullptr);
    XCHECK_EQ(reinterpret_cast<TextWidget>(Field(d))->zacore.fg, 0xff0000ul);
    XCHECK_EQ(reinterpret_cast<ButtonWidget>(button)->button.onfg, 0xff0000ul);
    XCHECK_EQ(reinterpret_cast<TextWidget>(Field(d))->zacore.bg, field_bg);
    XCHECK(reinterpret_cast<ButtonWidget>(button)->button.onbg != 0xffff00ul);
    // A new label goes to both faces of the button.
    XtVaSetValues(d, XtNlabel, "Other", nullptr);
    XCHECK_EQ(std::string(reinterpret_cast<ButtonWidget>(button)->button.offlabel), std::string("Other"));
  });
}

}  // namespace
