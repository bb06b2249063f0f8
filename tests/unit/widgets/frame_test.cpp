// Frame and Framed: the bevel read back from the window (inset: top and left
// in the shadow colour, black; bottom and right in the highlight, white;
// as many pixels wide as the border width it replaced), the child the
// Framed makes and the settings it passes on, geometry requests of the
// child, and the fatal second child.
#include "tests/unit/widgets/xserver.h"  // gtest before the X headers: X defines None

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>

#include <cstring>

#include "tests/unit/widgets/xinput.h"
#include "widgets/frameP.h"
#include "widgets/labelP.h"
#include "widgets/resources.h"
#include "widgets/zanto.h"

namespace {

using xtest::Captured;
using xtest::InChild;
using xtest::XServer;

constexpr unsigned long kSteelBlue = 0xb0c4de;  // LightSteelBlue on a 24-bit TrueColor screen

struct FrameTest : ::testing::Test {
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

// Creation arguments meant for the child are not converted (they are no
// resources of the Framed): fonts go in as font structures.
XFontStruct* Fixed() { return XLoadQueryFont(ZkDisplay(), "fixed"); }

void Typed(Widget w, const char* resource, const char* text) {
  ZaXtVaSetValues(w, XtVaTypedArg, resource, XtRString, text, static_cast<int>(std::strlen(text) + 1), nullptr);
}

struct Image {
  XImage* image;
  int w, h;
  explicit Image(Widget widget) {
    w = widget->core.width;
    h = widget->core.height;
    image = XGetImage(ZkDisplay(), XtWindow(widget), 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                      AllPlanes, ZPixmap);
  }
  ~Image() {
    if (image) XDestroyImage(image);
  }
  unsigned long at(int x, int y) const { return XGetPixel(image, x, y); }
};

// The bevel of width b across the middle of each edge, and the first pixel
// inside it (the child's background).
void CheckBevel(const Image& im, int b, unsigned long top_left, unsigned long bottom_right) {
  int mx = im.w / 2, my = im.h / 2;
  for (int i = 0; i < b; i++) {
    XCHECK_EQ(im.at(mx, i), top_left);
    XCHECK_EQ(im.at(i, my), top_left);
    XCHECK_EQ(im.at(mx, im.h - 1 - i), bottom_right);
    XCHECK_EQ(im.at(im.w - 1 - i, my), bottom_right);
  }
  // Inside the bevel, left of the text: the child's background.
  XCHECK_EQ(im.at(b + 1, b), kSteelBlue);
  XCHECK_EQ(im.at(b, my), kSteelBlue);
  XCHECK_EQ(im.at(b + 1, im.h - 1 - b), kSteelBlue);
  XCHECK_EQ(im.at(im.w - 1 - b, my), kSteelBlue);
}

TEST_F(FrameTest, InsetBevelAndTheChildInside) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("frame");
    ZkInitialize();
    Display* dpy = ZkDisplay();
    Widget shell = Shell();
    // The child is a Label with the text; elevation, width and height stay
    // with the Framed widget.
    Widget framed = XtVaCreateManagedWidget("f", framedWidgetClass, shell, XtVaTypedArg, XtNelevation, XtRString,
                                            "Inset", 6, XtNlabel, "framed text", XtNfont, Fixed(),
                                            XtNwidth, 120, XtNheight, 40, nullptr);
    FrameWidget fw = reinterpret_cast<FrameWidget>(framed);
    XCHECK_EQ(fw->frame.elevation, static_cast<int>(ZaELEVATION_INSET));
    XCHECK_EQ(static_cast<int>(fw->frame.frameWidth), 2);  // the fallback border width
    XCHECK_EQ(static_cast<int>(framed->core.border_width), 0);
    Widget child = ZaGetFramedChild(framed);
    XCHECK(child != nullptr && XtClass(child) == labelWidgetClass);
    XCHECK_EQ(std::string(XtName(child)), std::string("label"));
    XCHECK_EQ(std::string(reinterpret_cast<LabelWidget>(child)->label.label), std::string("framed text"));
    XCHECK(ZaChild(framed) == child);
    XCHECK(ZaChild(child) == nullptr);
    XtRealizeWidget(shell);
    XtMapWidget(shell);
    xinput::Pump();
    XCHECK_EQ(static_cast<int>(child->core.x), 2);
    XCHECK_EQ(static_cast<int>(child->core.y), 2);
    XCHECK_EQ(static_cast<int>(child->core.border_width), 0);
    XCHECK_EQ(framed->core.width, child->core.width + 4);
    {
      Image im(framed);
      XCHECK(im.image != nullptr);
      CheckBevel(im, 2, BlackPixel(dpy, 0), WhitePixel(dpy, 0));
    }

    // A border width of 5 becomes a 5-pixel bevel; the X border stays 0.
    ZaXtVaSetValues(framed, XtNborderWidth, 5, nullptr);
    xinput::Pump();
    XCHECK_EQ(static_cast<int>(fw->frame.frameWidth), 5);
    XCHECK_EQ(static_cast<int>(framed->core.border_width), 0);
    XWindowAttributes a;
    XGetWindowAttributes(dpy, XtWindow(framed), &a);
    XCHECK_EQ(a.border_width, 0);
    XCHECK_EQ(static_cast<int>(child->core.border_width), 0);
    XCHECK_EQ(static_cast<int>(child->core.x), 5);
    XCHECK_EQ(framed->core.width, child->core.width + 10);
    {
      Image im(framed);
      CheckBevel(im, 5, BlackPixel(dpy, 0), WhitePixel(dpy, 0));
    }
    xinput::Shot(shell, "frame5");

    // Raised: the highlight (white) on top and left.
    Typed(framed, XtNelevation, "raised");
    xinput::Pump();
    {
      Image im(framed);
      CheckBevel(im, 5, WhitePixel(dpy, 0), BlackPixel(dpy, 0));
    }
    // fg reaches the child.
    Typed(framed, "fg", "red");
    XCHECK_EQ(reinterpret_cast<LabelWidget>(child)->zacore.fg, 0xff0000ul);
    // A word that is no elevation: the conversion warning, elevation kept.
    Typed(framed, XtNelevation, "sunken");
    XCHECK_EQ(fw->frame.elevation, static_cast<int>(ZaELEVATION_RAISED));
    XCHECK(Captured("frame", ".err").find("\"sunken\" to type frameElevation") != std::string::npos);
  });
}

TEST_F(FrameTest, GeometryRequestsOfTheChild) {
  InChild(server.display(), [] {
    ZkInitialize();
    Widget shell = Shell();
    Widget framed = XtVaCreateManagedWidget("f", framedWidgetClass, shell, XtNfont, Fixed(), nullptr);
    Widget child = ZaGetFramedChild(framed);
    XtRealizeWidget(shell);
    xinput::Pump();
    // A move is refused.
    XtWidgetGeometry move{};
    move.request_mode = CWX;
    move.x = 7;
    XCHECK_EQ(static_cast<int>(XtMakeGeometryRequest(child, &move, nullptr)), static_cast<int>(XtGeometryNo));
    XCHECK_EQ(static_cast<int>(child->core.x), 2);
    // Growing: the frame asks the shell for the size plus the bevel.
    int w = child->core.width, h = child->core.height;
    XCHECK_EQ(static_cast<int>(XtMakeResizeRequest(child, static_cast<Dimension>(w + 30),
                                                   static_cast<Dimension>(h + 6), nullptr, nullptr)),
              static_cast<int>(XtGeometryYes));
    xinput::Pump();
    XCHECK_EQ(static_cast<int>(framed->core.width), w + 30 + 4);
    XCHECK_EQ(static_cast<int>(framed->core.height), h + 6 + 4);
    XCHECK_EQ(static_cast<int>(child->core.width), w + 30);
    XCHECK_EQ(static_cast<int>(child->core.height), h + 6);
    // A frame smaller than twice its bevel leaves its child where it is.
    XtResizeWidget(framed, 3, 3, 0);
    XCHECK_EQ(static_cast<int>(child->core.width), w + 30);
  });
}

TEST_F(FrameTest, CreationArgumentsSplitBetweenFrameAndChild) {
  InChild(server.display(), [] {
    ZkInitialize();
    Widget shell = Shell();
    // childClass, elevation and borderWidth are the Framed's own; label and
    // font are not, and go to the child.
    Widget framed = XtVaCreateWidget("f", framedWidgetClass, shell, XtNborderWidth, 3, XtNelevation, 0, XtNlabel,
                                     "x", nullptr);
    Arg src[5];
    XtSetArg(src[0], const_cast<String>(XtNlabel), const_cast<char*>("a"));
    XtSetArg(src[1], const_cast<String>(XtNfont), 0);
    XtSetArg(src[2], const_cast<String>(XtNchildClass), 0);
    XtSetArg(src[3], const_cast<String>(XtNelevation), 1);
    XtSetArg(src[4], const_cast<String>(XtNborderWidth), 1);
    Arg dst[5];
    Cardinal n = 0;
    ZaCopyUnknownArgs(framed, dst, &n, src, 5);
    XCHECK_EQ(n, 2u);
    XCHECK_EQ(std::string(dst[0].name), std::string(XtNlabel));
    XCHECK_EQ(std::string(dst[1].name), std::string(XtNfont));
    XCHECK_EQ(static_cast<int>(reinterpret_cast<FrameWidget>(framed)->frame.frameWidth), 3);
    XCHECK_EQ(static_cast<int>(ZaGetFramedChild(framed)->core.border_width), 0);
    // No child class: no child.
    Widget empty = XtVaCreateWidget("e", framedWidgetClass, shell, XtNchildClass, nullptr, nullptr);
    XCHECK(ZaGetFramedChild(empty) == nullptr);
  });
}

TEST_F(FrameTest, ASecondChildIsFatal) {
  std::string display = server.display();
  EXPECT_EXIT(
      {
        setenv("DISPLAY", display.c_str(), 1);
        ZkInitialize();
        Widget shell = Shell();
        Widget frame = XtVaCreateWidget("outer", frameWidgetClass, shell, nullptr);
        XtVaCreateWidget("one", labelWidgetClass, frame, nullptr);
        XtVaCreateWidget("two", labelWidgetClass, frame, nullptr);
        _exit(0);
      },
      ::testing::ExitedWithCode(1), "FrameWidget 'outer' cannot accomodate unplanned child 'two'");
}

}  // namespace
