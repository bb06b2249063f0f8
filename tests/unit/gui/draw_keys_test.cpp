// The view keys of the draw windows, pressed on a virtual X server with the
// pointer in the window: the view changes on the screen and the element's
// field follows. A crosshair pix at world (0.1, 0.3, 0.7) in a 380 x 303
// window (form [0,0,400,400]) with all ranges 0..1 is seen, by hand:
//   along z: world x across, y up: column 380 * 0.1 = 38, row 303 * 0.7 = 212.1;
//   along x: world y across, z up: column 380 * 0.3 = 114, row 303 * 0.3 = 90.9;
//   along y: world x across, z up: column 38, row 90.
#include "tests/unit/gui/za_fixture.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>
#include <X11/keysym.h>

#include <string>
#include <vector>

#include "gui/draw/draw.h"
#include "tests/unit/widgets/xinput.h"
#include "widgets/draw.h"
#include "widgets/dumbdraw.h"
#include "widgets/resources.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;
using zatest::Do;

struct DrawKeys : xtest::OnXvfb {};

Widget WidgetOf(const char* path) { return zatest::ElementWidget(path); }

std::string Field(const char* path, const char* field) {
  const char* v = ElmFieldValue(GetElement(path), field);
  return v ? v : "(null)";
}

// The first black column of row y and the first black row of column x.
struct Cross {
  int column = -1, row = -1;
};
Cross CrossAt(Widget draw, int row, int column) {
  Display* dpy = ZkDisplay();
  int w = draw->core.width, h = draw->core.height;
  XImage* im = XGetImage(dpy, XtWindow(draw), 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes,
                         ZPixmap);
  Cross c;
  for (int x = 0; x < w && c.column < 0; x++)
    if (XGetPixel(im, x, row) == BlackPixel(dpy, 0)) c.column = x;
  for (int y = 0; y < h && c.row < 0; y++)
    if (XGetPixel(im, column, y) == BlackPixel(dpy, 0)) c.row = y;
  XDestroyImage(im);
  return c;
}

struct KeyCase {
  KeySym key;
  const char* letter;
  int column, row;  // where the crosshair is then; -1: not checked
};

void PressViewKeys(const char* type, const char* field, const std::vector<KeyCase>& cases) {
  Do({"create", "xform", "/f", "[0,0,400,400]"});
  Do({"create", type, "/f/d"});
  Do({"create", "xpix", "/f/d/p", "-tx", "0.1", "-ty", "0.3", "-tz", "0.7"});
  Do({"xshow", "/f"});
  xinput::Pump();
  Widget draw = WidgetOf("/f/d");
  XCHECK(draw != nullptr);
  if (!draw) return;
  XCHECK_EQ(static_cast<int>(draw->core.width), 380);
  XCHECK_EQ(static_cast<int>(draw->core.height), 303);
  // A corner the crosshair never crosses: its lines are read along row 10
  // and column 370.
  xinput::MoveTo(XtWindow(draw), 300, 280);
  for (const KeyCase& c : cases) {
    xinput::TapSym(c.key);
    xinput::Pump();
    std::string tag = std::string(type) + " " + c.letter + ": ";
    XCHECK_EQ(tag + Field("/f/d", field), tag + c.letter);
    if (c.column >= 0) {
      Cross cross = CrossAt(draw, 10, 370);
      XCHECK_EQ(tag + std::to_string(cross.column) + " " + std::to_string(cross.row),
                tag + std::to_string(c.column) + " " + std::to_string(c.row));
    }
  }
}

TEST_F(DrawKeys, ViewModeKeysTurnTheXDrawAndItsTransformFollows) {
  InChild(server.display(), [] {
    zatest::StartChild("xdraw_keys", zatest::kShippedStartup);
    PressViewKeys("xdraw", "transform",
                  {{XK_x, "x", 114, 90},
                   {XK_y, "y", 38, 90},
                   {XK_z, "z", 38, 212},
                   {XK_o, "o", -1, -1},
                   {XK_p, "p", -1, -1},
                   {XK_X, "X", -1, -1},
                   {XK_Y, "Y", -1, -1},
                   {XK_Z, "Z", -1, -1},
                   {XK_x, "x", 114, 90}});
  });
}

TEST_F(DrawKeys, AxisKeysTurnTheXDumbDrawAndItsAxisFollows) {
  InChild(server.display(), [] {
    zatest::StartChild("xdumbdraw_keys", zatest::kShippedStartup);
    PressViewKeys("xdumbdraw", "axis", {{XK_x, "x", 114, 90}, {XK_y, "y", 38, 90}, {XK_z, "z", 38, 212}});
  });
}

// XUPDATE read back by hand: the letter the widget holds reaches the field.
TEST_F(DrawKeys, UpdateReadsTheViewLetterBack) {
  InChild(server.display(), [] {
    zatest::StartChild("xdraw_update", zatest::kShippedStartup);
    Do({"create", "xform", "/f"});
    Do({"create", "xdraw", "/f/d"});
    Do({"create", "xdumbdraw", "/f/e"});
    Do({"xshow", "/f"});
    xinput::Pump();
    XtVaSetValues(WidgetOf("/f/d"), XtVaTypedArg, XtNtransform, XtRString, "Y", 2, nullptr);
    XtVaSetValues(WidgetOf("/f/e"), XtVaTypedArg, XtNaxis, XtRString, "x", 2, nullptr);
    Do({"call", "/f/d", "XUPDATE", "transform"});
    Do({"call", "/f/e", "XUPDATE", "axis"});
    XCHECK_EQ(Field("/f/d", "transform"), "Y");
    XCHECK_EQ(Field("/f/e", "axis"), "x");
  });
}

}  // namespace
