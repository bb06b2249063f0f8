// The Label: sizes from the font's metrics (text width + 2 x 4 by lines x
// (ascent + descent) + 2 x 2), text placement by justify, and the window's
// pixels against the same text drawn by plain Xlib at the derived place.
#include "tests/unit/widgets/xserver.h"  // gtest before the X headers: X defines None

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>

#include <cstring>

#include "widgets/labelP.h"
#include "widgets/resources.h"
#include "widgets/zanto.h"

namespace {

using xtest::Captured;
using xtest::InChild;
using xtest::XServer;

struct LabelTest : ::testing::Test {
  XServer server;
  void SetUp() override {
    if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.Start("640x480x24"));
  }
};

Widget Shell() {
  return XtVaAppCreateShell("korvale", "Korvale", topLevelShellWidgetClass, ZkDisplay(), XtNallowShellResize, True,
                            nullptr);
}

Widget MakeLabel(Widget parent, const char* name, const char* text, std::vector<std::pair<const char*, const char*>> typed = {},
                 int width = 0) {
  Widget w = XtVaCreateWidget(name, labelWidgetClass, parent, XtVaTypedArg, XtNfont, XtRString, "fixed", 6,
                              XtNwidth, width, nullptr);
  if (text) XtVaSetValues(w, XtNlabel, text, nullptr);
  for (auto& [r, v] : typed) ZaXtVaSetValues(w, XtVaTypedArg, r, XtRString, v, static_cast<int>(std::strlen(v) + 1), nullptr);
  return w;
}

TEST_F(LabelTest, SizesPlacementAndPixels) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("label");
    ZkInitialize();
    Display* dpy = ZkDisplay();
    XFontStruct* font = XLoadQueryFont(dpy, "fixed");
    int line = font->max_bounds.ascent + font->max_bounds.descent;
    Widget shell = Shell();
    // No text: the widget's name, as wide as the name + 8, one line + 4 high.
    Widget named = XtVaCreateWidget("hello", labelWidgetClass, shell, XtVaTypedArg, XtNfont, XtRString, "fixed", 6,
                                    nullptr);
    XCHECK_EQ(std::string(reinterpret_cast<LabelWidget>(named)->label.label), std::string("hello"));
    XCHECK_EQ(static_cast<int>(named->core.width), XTextWidth(font, "hello", 5) + 8);
    XCHECK_EQ(static_cast<int>(named->core.height), line + 4);
    XtDestroyWidget(named);
    // Lines: as wide as "bb", three lines high (the final newline adds one).
    Widget lines = MakeLabel(shell, "lines", "a\nbb\n");
    XCHECK_EQ(static_cast<int>(lines->core.width), XTextWidth(font, "bb", 2) + 8);
    XCHECK_EQ(static_cast<int>(lines->core.height), 3 * line + 4);
    XtDestroyWidget(lines);
    // Right-justified in a window narrower than the text: still at internalWidth.
    Widget narrow = MakeLabel(shell, "narrow", nullptr, {{XtNjustify, "RIGHT"}}, 10);
    XtVaSetValues(narrow, XtNlabel, "abcdefgh", XtNwidth, 10, nullptr);  // the width given is kept
    XCHECK_EQ(static_cast<int>(narrow->core.width), 10);
    XCHECK_EQ(reinterpret_cast<LabelWidget>(narrow)->label.labelX, 4);
    XCHECK_EQ(reinterpret_cast<LabelWidget>(narrow)->label.justify, static_cast<int>(ZaJUSTIFY_RIGHT));
    ZaXtVaSetValues(narrow, XtVaTypedArg, XtNjustify, XtRString, "Centre", 7, nullptr);
    XCHECK_EQ(reinterpret_cast<LabelWidget>(narrow)->label.justify, static_cast<int>(ZaJUSTIFY_RIGHT));
    XCHECK(Captured("label", ".err").find("\"Centre\" to type justify") != std::string::npos);
    XtDestroyWidget(narrow);

    // Centred "Korvale" in a 100-pixel window: x = (100 - w) / 2, baseline 2 + ascent.
    Widget shown = MakeLabel(shell, "shown", "Korvale", {}, 100);
    XtVaSetValues(shown, XtNwidth, 100, nullptr);
    XtManageChild(shown);
    XtRealizeWidget(shell);
    XtMapWidget(shell);
    for (int i = 0; i < 20; i++) {
      XSync(dpy, False);
      ZkEventLoop();
    }
    int w = shown->core.width, h = shown->core.height;
    XCHECK_EQ(w, 100);
    int tw = XTextWidth(font, "Korvale", 7);
    XCHECK_EQ(static_cast<int>(reinterpret_cast<LabelWidget>(shown)->label.labelX), (100 - tw) / 2);
    XImage* got = XGetImage(dpy, XtWindow(shown), 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    Pixmap ref = XCreatePixmap(dpy, XtWindow(shown), static_cast<unsigned>(w), static_cast<unsigned>(h),
                               static_cast<unsigned>(DefaultDepth(dpy, 0)));
    GC gc = XCreateGC(dpy, ref, 0, nullptr);
    XSetForeground(dpy, gc, 0xb0c4de);  // LightSteelBlue, the window background
    XFillRectangle(dpy, ref, gc, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XSetForeground(dpy, gc, BlackPixel(dpy, 0));
    XSetFont(dpy, gc, font->fid);
    XDrawString(dpy, ref, gc, (100 - tw) / 2, 2 + font->max_bounds.ascent, "Korvale", 7);
    XImage* want = XGetImage(dpy, ref, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    XCHECK(got != nullptr && want != nullptr);
    int differing = 0, inked = 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        differing += XGetPixel(got, x, y) != XGetPixel(want, x, y);
        inked += XGetPixel(want, x, y) == BlackPixel(dpy, 0);
      }
    XCHECK_EQ(differing, 0);
    XCHECK(inked > 20);
  });
}

}  // namespace
