// The Text widget: editing by keys sent through XTest and by its actions
// called directly, the callback records, the scroll bar read back from the
// window, tab expansion against the same text drawn by plain Xlib, and the
// callback copy of the text that stays valid while a callback replaces it.
// Font "fixed" (6 x 13: ascent 11, descent 2), so line height L = 13.
#include "tests/unit/widgets/xserver.h"  // gtest before the X headers: X defines None

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/widgets/xinput.h"
#include "widgets/resources.h"
#include "widgets/textP.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;
using xtest::XServer;

constexpr unsigned long kSteelBlue = 0xb0c4de;

struct TextTest : ::testing::Test {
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

XFontStruct* Fixed() { return XLoadQueryFont(ZkDisplay(), "fixed"); }

Widget MakeText(bool editable, const char* initial, int text_height = 0, bool realize = true) {
  Widget shell = XtVaAppCreateShell("korvale", "Korvale", topLevelShellWidgetClass, ZkDisplay(), XtNallowShellResize,
                                    True, nullptr);
  XtCallbackRec keep[] = {{Keep, nullptr}, {nullptr, nullptr}};
  Widget t = XtVaCreateManagedWidget("t", textWidgetClass, shell, XtNcallback, keep, XtNeditable, editable,
                                     XtNfont, Fixed(), XtNinitialText, initial, XtNtextHeight, text_height, nullptr);
  if (realize) {
    XtRealizeWidget(shell);
    XtMapWidget(shell);
    xinput::Pump();
  }
  return t;
}

TextWidget T(Widget w) { return reinterpret_cast<TextWidget>(w); }

void Act(Widget w, const char* action, std::vector<const char*> params = {}) {
  std::vector<String> p;
  for (auto* s : params) p.push_back(const_cast<String>(s));
  XtCallActionProc(w, action, nullptr, p.data(), static_cast<Cardinal>(p.size()));
}

TEST_F(TextTest, TypingAndControlKeys) {
  InChild(server.display(), [] {
    ZkInitialize();
    records.clear();
    Widget t = MakeText(true, "");
    records.clear();
    xinput::MoveTo(XtWindow(t), 10, 5);
    xinput::Type("abc");
    xinput::Tap(XK_Return);
    xinput::Type("de");
    XCHECK_EQ(std::string(ZaGetTextValue(t)), std::string("abc\nde"));
    xinput::Tap(XK_a, true);
    XCHECK_EQ(T(t)->text.point, 4);
    xinput::Tap(XK_k, true);
    XCHECK_EQ(std::string(ZaGetTextValue(t)), std::string("abc\n"));
    // One key record per inserted character: its code, the text so far.
    XCHECK_EQ(records.size(), 6u);
    XCHECK_EQ(records[0].bits, 0x200);
    XCHECK_EQ(records[0].time, static_cast<long>('a'));
    XCHECK_EQ(records[0].ret, std::string("a"));
    XCHECK_EQ(records[3].time, static_cast<long>('\n'));
    XCHECK_EQ(records[5].ret, std::string("abc\nde"));
    // BackSpace and the arrows.
    xinput::Tap(XK_BackSpace);
    XCHECK_EQ(std::string(ZaGetTextValue(t)), std::string("abc"));
    xinput::Tap(XK_Left);
    xinput::Tap(XK_Left);
    xinput::Type("x");
    XCHECK_EQ(std::string(ZaGetTextValue(t)), std::string("axbc"));
    xinput::Tap(XK_e, true);
    XCHECK_EQ(T(t)->text.point, 4);
  });
}

TEST_F(TextTest, EditingActions) {
  InChild(server.display(), [] {
    ZkInitialize();
    records.clear();
    // Created with a three-letter text: one callback, the point after it.
    Widget t = MakeText(true, "abc", 0, false);
    XCHECK_EQ(records.size(), 1u);
    XCHECK_EQ(records[0].time, static_cast<long>('a'));
    XCHECK_EQ(records[0].ret, std::string("abc"));
    XCHECK_EQ(T(t)->text.point, 3);
    // forward-char(-5) at point 2 stops at 0.
    T(t)->text.point = 2;
    Act(t, "forward-char", {"-5"});
    XCHECK_EQ(T(t)->text.point, 0);
    // BackSpace at 0 and delete at the end change nothing.
    Act(t, "delete-char", {"-1"});
    XCHECK_EQ(std::string(ZaGetTextValue(t)), std::string("abc"));
    T(t)->text.point = 3;
    Act(t, "delete-char");
    XCHECK_EQ(std::string(ZaGetTextValue(t)), std::string("abc"));
    // Deleting more than there is takes what there is.
    T(t)->text.point = 1;
    Act(t, "delete-char", {"7"});
    XCHECK_EQ(std::string(ZaGetTextValue(t)), std::string("a"));
    // Ctrl-u on the second of three lines leaves the first line and a newline.
    ZaSetTextValue(t, "one\ntwo\nthree", 1);
    T(t)->text.point = 5;
    Act(t, "kill-line");
    XCHECK_EQ(std::string(ZaGetTextValue(t)), std::string("one\n"));
    XCHECK_EQ(T(t)->text.point, 4);
    // end-of-line stops at the newline.
    ZaSetTextValue(t, "ab\ncd", 1);
    T(t)->text.point = 0;
    Act(t, "end-of-line");
    XCHECK_EQ(T(t)->text.point, 2);
    // Replacing the text: one callback; an empty text reports time 0.
    records.clear();
    char* before = ZaGetTextValue(t);
    char* after = ZaSetTextValue(t, "", 0);
    XCHECK_EQ(records.size(), 1u);
    XCHECK_EQ(records[0].time, 0L);
    XCHECK_EQ(records[0].ret, std::string(""));
    XCHECK(after == ZaGetTextValue(t));
    (void)before;
    XCHECK(ZaSetTextValue(t, nullptr, 0) == nullptr);
    // A text replaced by itself (the buffer it is about to release).
    ZaSetTextValue(t, "same", 0);
    ZaSetTextValue(t, ZaGetTextValue(t), 0);
    XCHECK_EQ(std::string(ZaGetTextValue(t)), std::string("same"));
    // A long text in one insertion.
    std::string big(100000, 'q');
    ZaSetTextValue(t, big.c_str(), 0);
    XCHECK_EQ(std::string(ZaGetTextValue(t)), big);
    XCHECK(T(t)->text.bufferSize > T(t)->text.textLength);
    // Setting initialText replaces the text; the same text again does nothing.
    records.clear();
    XtVaSetValues(t, XtNinitialText, "new", nullptr);
    XCHECK_EQ(std::string(ZaGetTextValue(t)), std::string("new"));
    XtVaSetValues(t, XtNinitialText, "new", nullptr);
    XCHECK_EQ(records.size(), 1u);
    // Not editable: the actions do nothing.
    Widget ro = MakeText(false, "fixed", 0, false);
    T(ro)->text.point = 0;
    Act(ro, "kill-line");
    Act(ro, "forward-char");
    XCHECK_EQ(std::string(ZaGetTextValue(ro)), std::string("fixed"));
    XCHECK_EQ(T(ro)->text.point, 0);
  });
}

// A callback that replaces the text (as a script resetting the field does)
// while later callbacks of the same report still read the record's text.
Widget reset_target;
std::vector<std::string> seen_after_reset;
void ResetOnX(Widget, XtPointer, XtPointer call) {
  auto* info = static_cast<ZaEventInfo*>(call);
  if (std::strcmp(info->ret, "x") == 0) ZaSetTextValue(reset_target, "", 0);
}
void ReadAfter(Widget, XtPointer, XtPointer call) {
  seen_after_reset.push_back(static_cast<ZaEventInfo*>(call)->ret);
}

TEST_F(TextTest, CallbacksReadTheTextTheyWereGiven) {
  InChild(server.display(), [] {
    ZkInitialize();
    Widget t = MakeText(true, "", 0, false);
    reset_target = t;
    XtAddCallback(t, XtNcallback, ResetOnX, nullptr);
    XtAddCallback(t, XtNcallback, ReadAfter, nullptr);
    ZaSetTextValue(t, "x", 0);
    // The nested replacement reported "" first; the outer report still reads "x".
    XCHECK_EQ(seen_after_reset.size(), 2u);
    XCHECK_EQ(seen_after_reset[0], std::string(""));
    XCHECK_EQ(seen_after_reset[1], std::string("x"));
    XCHECK_EQ(std::string(ZaGetTextValue(t)), std::string(""));
  });
}

TEST_F(TextTest, ScrollBarOfAlongText) {
  InChild(server.display(), [] {
    ZkInitialize();
    Display* dpy = ZkDisplay();
    const int L = 13;
    std::string forty;
    for (int i = 0; i < 40; i++) forty += "line " + std::to_string(i) + (i < 39 ? "\n" : "");
    Widget t = MakeText(false, forty.c_str(), 10 * L);
    TextWidget tw = T(t);
    int h = t->core.height;
    XCHECK(h >= 10 * L && h < 11 * L);
    XCHECK(tw->text.scrollBar);
    XCHECK_EQ(tw->text.contentHeight, 40 * L);
    // Thumb: half = floor(h / 520 * h / 2), centre = half at the top.
    int half = static_cast<int>(static_cast<float>(h) / 520.0f * static_cast<float>(h) * 0.5f);
    XCHECK_EQ(tw->text.thumbHalf, half);
    XCHECK_EQ(tw->text.thumbCenter, half);
    XImage* im = XGetImage(dpy, XtWindow(t), 0, 0, t->core.width, static_cast<unsigned>(h), AllPlanes, ZPixmap);
    for (int y = 0; y < h; y++) {
      XCHECK_EQ(XGetPixel(im, 15, y), BlackPixel(dpy, 0));
      XCHECK_EQ(XGetPixel(im, 14, y), kSteelBlue);
      XCHECK_EQ(XGetPixel(im, 16, y), kSteelBlue);
    }
    // The thumb outline: x 2 to 13, y 0 to 2 x half.
    for (int x = 2; x <= 13; x++) {
      XCHECK_EQ(XGetPixel(im, x, 0), BlackPixel(dpy, 0));
      XCHECK_EQ(XGetPixel(im, x, 2 * half), BlackPixel(dpy, 0));
    }
    XCHECK_EQ(XGetPixel(im, 1, half), kSteelBlue);
    XCHECK_EQ(XGetPixel(im, 2, half), BlackPixel(dpy, 0));
    XCHECK_EQ(XGetPixel(im, 7, half), kSteelBlue);
    XDestroyImage(im);
    xinput::Shot(t, "text40");
    // Dragging with button 2 scrolls, never past the end of the text.
    XEvent e{};
    e.type = ButtonPress;
    e.xbutton.button = 2;
    e.xbutton.y = 100;
    XtCallActionProc(t, "grab-scroll-establish", &e, nullptr, 0);
    e.type = MotionNotify;
    e.xmotion.y = 100 - 5000;
    XtCallActionProc(t, "grab-scroll-move", &e, nullptr, 0);
    XCHECK_EQ(tw->text.scrollOffset, h - 40 * L);
    XCHECK_EQ(tw->text.thumbCenter, h - half);
  });
}

TEST_F(TextTest, TabsAndClicksWhenNotEditable) {
  InChild(server.display(), [] {
    ZkInitialize();
    Display* dpy = ZkDisplay();
    XFontStruct* font = Fixed();
    Widget t = MakeText(false, "abc\tdef");
    int w = t->core.width, h = t->core.height;
    // Keys do nothing.
    xinput::MoveTo(XtWindow(t), 10, 5);
    xinput::Type("z");
    XCHECK_EQ(std::string(ZaGetTextValue(t)), std::string("abc\tdef"));
    // "def" starts 8 cells of the widest character after the line's start
    // at the margin 5; the first baseline is internalHeight 2 + ascent; no cursor.
    XImage* got = XGetImage(dpy, XtWindow(t), 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    Pixmap ref = XCreatePixmap(dpy, XtWindow(t), static_cast<unsigned>(w), static_cast<unsigned>(h),
                               static_cast<unsigned>(DefaultDepth(dpy, 0)));
    GC gc = XCreateGC(dpy, ref, 0, nullptr);
    XSetForeground(dpy, gc, kSteelBlue);
    XFillRectangle(dpy, ref, gc, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XSetForeground(dpy, gc, BlackPixel(dpy, 0));
    XSetFont(dpy, gc, font->fid);
    int base = 2 + font->max_bounds.ascent;
    XDrawString(dpy, ref, gc, 5, base, "abc", 3);
    XDrawString(dpy, ref, gc, 5 + 8 * font->max_bounds.width, base, "def", 3);
    XImage* want = XGetImage(dpy, ref, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    int differing = 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) differing += XGetPixel(got, x, y) != XGetPixel(want, x, y);
    XCHECK_EQ(differing, 0);
    // A button-1 click still moves the point: x 5 + 6 + 3 lies in the 'b'.
    XEvent e{};
    e.type = ButtonPress;
    e.xbutton.button = 1;
    e.xbutton.x = 5 + 6 + 3;
    e.xbutton.y = 5;
    XtCallActionProc(t, "mouse-button1", &e, nullptr, 0);
    XCHECK_EQ(T(t)->text.point, 1);
    e.xbutton.x = 2;  // left of the margin: the line's start
    XtCallActionProc(t, "mouse-button1", &e, nullptr, 0);
    XCHECK_EQ(T(t)->text.point, 0);
    e.xbutton.x = w - 1;  // beyond the line: its end
    XtCallActionProc(t, "mouse-button1", &e, nullptr, 0);
    XCHECK_EQ(T(t)->text.point, 7);
  });
}

TEST_F(TextTest, TheCursorOfAnEditableText) {
  InChild(server.display(), [] {
    ZkInitialize();
    Display* dpy = ZkDisplay();
    Widget t = MakeText(true, "ab");
    // Point 2: cx = 5 + 2 x 6 = 17 on the baseline 13; the triangle's base 3
    // pixels lower from cx - 3 to cx + 3.
    int cx = 17, cy = 2 + 11;
    XImage* im = XGetImage(dpy, XtWindow(t), 0, 0, t->core.width, t->core.height, AllPlanes, ZPixmap);
    XCHECK_EQ(XGetPixel(im, cx, cy), BlackPixel(dpy, 0));
    for (int x = cx - 3; x <= cx + 3; x++) XCHECK_EQ(XGetPixel(im, x, cy + 3), BlackPixel(dpy, 0));
    XCHECK_EQ(XGetPixel(im, cx, cy + 2), kSteelBlue);
    XCHECK_EQ(T(t)->text.cursorY, cy);
    XDestroyImage(im);
    xinput::Shot(t, "textcursor");
  });
}

}  // namespace
