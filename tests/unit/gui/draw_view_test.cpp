// The xview element on a virtual X server. Expected values by hand: with
// the two templates xview makes (half sides 0.01 and 0.5, tagged values 0
// and 1, colour entries 1 and 63) a value v in 0..1 draws a square of half
// side 0.01 + 0.49 v in entry 1 + 62 v (truncated), so 0.5 gives half side
// 0.255 in entry 32 and 1 the unit square in entry 63. A 3 x 3 sheet made
// by createmap with delta 1 puts element i at (i mod 3, i div 3). The
// message counts follow the rules for VALn, IVALn, COORDS and ICOORDS.
#include "tests/unit/gui/za_fixture.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "gui/draw/draw.h"
#include "gui/draw/draw_struct.h"
#include "tables/olf/olf_struct.h"
#include "tests/unit/widgets/xinput.h"
#include "widgets/colorscale.h"
#include "widgets/coredrawP.h"
#include "widgets/templates.h"
#include "widgets/viewP.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;
using zatest::Capture;

using zatest::Do;

int& x_errors = zatest::XErrors();

// The shipped "hot" scale, so that the scale entries differ.
void Start(const char* tag) { zatest::StartChild(tag, zatest::kCountXErrors | zatest::kShippedStartup); }

xview_type* View(const char* path) { return reinterpret_cast<xview_type*>(GetElement(path)); }
Widget W(char* field) { return reinterpret_cast<Widget>(field); }

using zatest::PixelAt;

using zatest::Point;
using zatest::ToPixel;

void Check(Widget draw, double x, double y, Pixel want, int line) {
  Point p = ToPixel(draw, x, y);
  unsigned long got = PixelAt(draw, p.x, p.y);
  if (got != want) {
    dprintf(xtest::ReportFd(), "line %d: (%g, %g) at (%d, %d): %lx, not %lx\n", line, x, y, p.x, p.y, got, want);
    xtest::Failures()++;
  }
}

// A shown draw over -0.5 .. 2.5 in both directions.
Widget Draw() {
  Do({"create", "xform", "/f"});
  Do({"create", "xcoredraw", "/f/d", "-xmin", "-0.5", "-xmax", "2.5", "-ymin", "-0.5", "-ymax", "2.5"});
  Do({"xshow", "/f"});
  Do({"addtask", "Simulate", "/##[CLASS=output]", "-action", "PROCESS"});
  return W(reinterpret_cast<xcoredraw_type*>(GetElement("/f/d"))->widget);
}

// Vm now and after every reset (V).
void SetVm(int i, const char* v) {
  std::string c = "/sheet/c[" + std::to_string(i) + "]";
  Do({"setfield", c, "Vm", v});
  Do({"setfield", c, "initVm", v});
}

// Nine compartments at (i mod 3, i div 3), each with Vm 0.5.
void Sheet() {
  Do({"create", "neutral", "/lib"});
  Do({"create", "compartment", "/lib/c"});
  Do({"createmap", "/lib/c", "/sheet", "3", "3", "-delta", "1", "1"});
  for (int i = 0; i < 9; i++) SetVm(i, "0.5");
}

Pixel Background(Widget draw) {
  Pixel p = 0;
  XtVaGetValues(draw, XtNbackground, &p, nullptr);
  return p;
}

void Step() {
  Do({"step"});
  xinput::Pump(4);
}

struct XViewTest : xtest::OnXvfb {};

TEST_F(XViewTest, PathModeDrawsTheSheetAndClicksReportByValuemode) {
  InChild(server.display(), [] {
    Start("sheet");
    Widget draw = Draw();
    Sheet();
    Do({"create", "xview", "/f/d/v", "-path", "/sheet/c[]", "-field", "Vm", "-script", "echo.d1 clicked <v>"});
    Do({"reset"});
    xview_type* v = View("/f/d/v");
    XCHECK(v != nullptr);
    if (!v) return;
    XCHECK_EQ(v->ncoords, 9);
    XCHECK_EQ(v->viewflags, 0x02);
    XCHECK_EQ(v->xpts->table[5], 2.0);
    XCHECK_EQ(v->ypts->table[5], 1.0);
    SetVm(4, "1");
    Step();
    XCHECK_EQ(v->values[0][4], 1.0f);
    XCHECK_EQ(v->values[0][8], 0.5f);
    Pixel* scale = ZaColorscale();
    Pixel background = Background(draw);
    XCHECK(scale[32] != scale[63] && scale[32] != background);
    // Nine squares: half-way ones in entry 32, the unit one at (1, 1) in 63.
    for (int i = 0; i < 9; i++) {
      double x = i % 3, y = i / 3;
      Check(draw, x, y, i == 4 ? scale[63] : scale[32], __LINE__);
      if (i != 4) {
        Check(draw, x + 0.15, y + 0.15, scale[32], __LINE__);
        Check(draw, x + 0.35, y, background, __LINE__);
      }
    }
    Check(draw, 1.45, 1, scale[63], __LINE__);
    Check(draw, 0.5, 2.5 - 0.3, background, __LINE__);
    xinput::Shot(draw, "xview_sheet");
    // A click on point 5 at (2, 1), then the other value modes.
    Point p5 = ToPixel(draw, 2, 1);
    const char* modes[] = {"path", "index", "lookup", "other"};
    for (const char* mode : modes) {
      Do({"setfield", "/f/d/v", "valuemode", mode});
      xinput::Click(XtWindow(draw), p5.x, p5.y, 1);
      usleep(500000);  // no double click
    }
    std::string out = xtest::Captured("sheet", ".out");
    XCHECK(out.find("clicked /sheet/c[5]\nclicked 5\nclicked 0.500000\nclicked 0.500000\n") != std::string::npos);
    XCHECK_EQ(x_errors, 0);
  });
}

TEST_F(XViewTest, MessageCountsAndPositions) {
  InChild(server.display(), [] {
    Start("messages");
    Draw();
    Do({"create", "neutral", "/src"});
    Do({"setfield", "/src", "x", "5"});
    Do({"setfield", "/src", "y", "0.25"});
    Do({"setfield", "/src", "z", "0.75"});
    Do({"create", "xview", "/f/d/m"});
    Do({"addmsg", "/src", "/f/d/m", "VAL1", "y"});
    Do({"addmsg", "/src", "/f/d/m", "VAL1", "z"});
    Do({"addmsg", "/src", "/f/d/m", "VAL2", "y"});
    Do({"reset"});
    xview_type* m = View("/f/d/m");
    XCHECK_EQ(m->ncoords, 2);
    XCHECK_EQ(m->viewflags & 1, 1);
    Step();
    XCHECK_EQ(m->values[0][0], 0.25f);
    XCHECK_EQ(m->values[0][1], 0.75f);
    XCHECK_EQ(m->values[1][0], 0.25f);
    XCHECK_EQ(m->values[1][1], 0.0f);
    // IVAL1 index 5 (x), data 0.75 (z), then VAL1 0.25 (y): both write
    // point 5; the count is 6 for the IVAL1 and one more for the VAL1.
    Do({"create", "xview", "/f/d/i"});
    Do({"addmsg", "/src", "/f/d/i", "IVAL1", "x", "z"});
    Do({"addmsg", "/src", "/f/d/i", "VAL1", "y"});
    Do({"reset"});
    xview_type* i = View("/f/d/i");
    XCHECK_EQ(i->ncoords, 7);
    Step();
    XCHECK_EQ(i->values[0][5], 0.25f);
    XCHECK_EQ(i->values[0][0], 0.0f);
    XCHECK_EQ(i->values[0][6], 0.0f);
    // COORDS give the points in order; ICOORDS the point at its index;
    // indices past the points are ignored.
    Do({"create", "xview", "/f/d/c"});
    Do({"addmsg", "/src", "/f/d/c", "COORDS", "y", "z", "y"});
    Do({"addmsg", "/src", "/f/d/c", "ICOORDS", "x", "z", "y", "z"});
    Do({"addmsg", "/src", "/f/d/c", "VAL1", "y"});
    Do({"reset"});
    xview_type* c = View("/f/d/c");
    XCHECK_EQ(c->ncoords, 6);
    XCHECK_EQ(c->xpts->table[0], 0.25);
    XCHECK_EQ(c->ypts->table[5], 0.25);
    XCHECK_EQ(c->zpts->table[5], 0.75);
    // Growth past ten points: storage for all of them.
    Do({"setfield", "/src", "x", "14.5"});
    Do({"reset"});
    XCHECK_EQ(c->ncoords, 15);
    XCHECK(c->max_ncoords >= 15);
    XCHECK_EQ(c->ypts->table[14], 0.25);
    Step();
    // Private fields keep their values.
    std::string out = Capture([] {
      Do({"setfield", "/f/d/m", "value", "x"});
      Do({"setfield", "/f/d/m", "ncoords", "7"});
      Do({"setfield", "/f/d/m", "values", "0"});
    });
    XCHECK_EQ(out, std::string("Warning: value is a private field\nWarning: ncoords is a private field\n"
                               "Warning: values is a private field\n"));
    XCHECK_EQ(m->ncoords, 2);
    // A value limit re-spreads the templates at once.
    Do({"setfield", "/f/d/m", "value_max[0]", "4"});
    XCHECK_EQ(m->shapes[1].value[0], 4.0);
    XCHECK_EQ(x_errors, 0);
  });
}

TEST_F(XViewTest, PathsThatFindNothingAutoscaleAndShow) {
  InChild(server.display(), [] {
    Start("paths");
    Draw();
    Sheet();
    Do({"create", "xview", "/f/d/none", "-path", "sheet/nothing", "-field", "Vm", "-valuemode", "index"});
    std::string out = Capture([] { Do({"reset"}); });
    XCHECK(out.find("Warning: No elements found on path sheet/nothing\n"
                    "Note: Use absolute path names for the path field \n") != std::string::npos);
    XCHECK_EQ(View("/f/d/none")->ncoords, 0);
    Do({"delete", "/f/d/none"});
    // Column 1 from Vm, limits fitted (1) or only widened (2).
    Do({"create", "xview", "/f/d/a", "-path", "/sheet/c[]", "-field", "Vm", "-field2", "x"});
    SetVm(2, "0.75");
    SetVm(7, "0.25");
    Do({"setfield", "/f/d/a", "autoscale", "2"});
    Do({"reset"});
    Step();
    xview_type* a = View("/f/d/a");
    XCHECK_EQ(a->viewflags, 0x06);
    XCHECK_EQ(a->values[1][2], 2.0f);  // x of element 2
    XCHECK_EQ(a->value_min[0], 0.0);
    XCHECK_EQ(a->value_max[0], 1.0);
    Do({"setfield", "/f/d/a", "autoscale", "1"});
    Step();
    XCHECK_EQ(a->value_min[0], 0.25);
    XCHECK_EQ(a->value_max[0], 0.75);
    XCHECK_EQ(a->shapes[1].value[0], 0.75);
    // Column 2 is not selected by any display parameter: its limits stay.
    XCHECK_EQ(a->value_max[1], 1.0);
    // Slot 0 of the first INJECT message into each element.
    Do({"create", "neutral", "/probe"});
    Do({"setfield", "/probe", "x", "0.125"});
    Do({"addmsg", "/probe", "/sheet/c[1]", "INJECT", "x"});
    Do({"create", "xview", "/f/d/in", "-path", "/sheet/c[]", "-field", "msgin", "-msgtype", "INJECT"});
    Do({"reset"});
    Step();
    xview_type* in = View("/f/d/in");
    XCHECK_EQ(in->viewflags, 0x08);
    XCHECK_EQ(in->values[0][1], 0.125f);
    XCHECK_EQ(in->values[0][0], 0.0f);
    // SHOW of a table.
    std::string shown = Capture([] { Do({"showfield", "/f/d/a", "xpts"}); });
    XCHECK(shown.find("Interpol struct") != std::string::npos);
    // Without templates RESET changes nothing.
    Do({"delete", "/f/d/a/shape[0]"});
    Do({"delete", "/f/d/a/shape[1]"});
    Do({"setfield", "/f/d/a", "path", "/sheet/c[0]"});
    Do({"reset"});
    XCHECK_EQ(a->ncoords, 9);
    XCHECK_EQ(x_errors, 0);
  });
}

// The stored point coordinates are never shifted and shifted back, so
// many projections at an offset leave them exactly as given.
TEST_F(XViewTest, ProjectionsLeaveThePointsAlone) {
  InChild(server.display(), [] {
    Start("points");
    Draw();
    Do({"create", "neutral", "/src"});
    Do({"setfield", "/src", "x", "0.1"});
    Do({"setfield", "/src", "y", "0.7"});
    Do({"create", "xview", "/f/d/p", "-tx", "0.3", "-ty", "0.9"});
    Do({"addmsg", "/src", "/f/d/p", "COORDS", "x", "y", "x"});
    Do({"addmsg", "/src", "/f/d/p", "VAL1", "y"});
    Do({"reset"});
    xview_type* p = View("/f/d/p");
    const double x0 = p->xpts->table[0], y0 = p->ypts->table[0];
    for (int i = 0; i < 50; i++) {
      Do({"setfield", "/f/d/p", "tx", i % 2 ? "0.3" : "0.7"});
      Do({"setfield", "/f/d/p", "sizescale", i % 2 ? "1" : "2"});
    }
    XCHECK_EQ(p->xpts->table[0], x0);
    XCHECK_EQ(p->ypts->table[0], y0);
    XCHECK_EQ(static_cast<float>(x0), 0.1f);
    XCHECK_EQ(x_errors, 0);
  });
}

TEST_F(XViewTest, PrintedTextAndCopies) {
  InChild(server.display(), [] {
    Start("copies");
    Widget draw = Draw();
    Sheet();
    Do({"create", "xview", "/f/d/v", "-path", "/sheet/c[]", "-field", "Vm", "-text_val", "1"});
    Do({"reset"});
    Step();
    Do({"xps", "-filename", "xview.ps"});
    ZaDrawPrint(draw);
    XCHECK(xtest::ReadFile("xview.ps").find("0.500000") != std::string::npos);
    Do({"setfield", "/f/d/v", "text_val", "0"});
    // A copy owns its storage: nothing of it is its source's.
    Do({"copy", "/f/d/v", "/f/d/w"});
    xview_type* v = View("/f/d/v");
    xview_type* w = View("/f/d/w");
    XCHECK(w != nullptr);
    if (!w) return;
    XCHECK(w->widget && w->widget != v->widget);
    XCHECK(w->value && w->value != v->value);
    XCHECK(w->xpts && w->xpts != v->xpts && w->xpts->table != v->xpts->table);
    XCHECK(w->values[0] && w->values[0] != v->values[0]);
    XCHECK_EQ(w->values[0][3], 0.5f);
    XCHECK(w->shapes == nullptr && w->coord_elist == nullptr);
    XCHECK(reinterpret_cast<ViewObject>(W(w->widget))->view.viewValues == w->values);
    Do({"setfield", "/f/d/w", "tx", "0.25"});
    Do({"reset"});
    XCHECK_EQ(w->ncoords, 9);
    Do({"delete", "/f/d/v"});
    SetVm(0, "1");
    Step();
    Check(draw, 0.25, 0, ZaColorscale()[63], __LINE__);
    // A copy without a draw above is refused and takes nothing with it.
    Capture([] { Do({"copy", "/f/d/w", "/elsewhere"}); });
    XCHECK(GetElement("/elsewhere") == nullptr);
    Step();
    XCHECK_EQ(w->values[0][0], 1.0f);
    Do({"delete", "/f/d/w"});
    Step();
    XCHECK_EQ(x_errors, 0);
  });
}

TEST_F(XViewTest, Registration) {
  InChild(server.display(), [] {
    Start("registration");
    object_type* xview = GetObject("xview");
    XCHECK(xview != nullptr);
    if (!xview) return;
    XCHECK_EQ(GetFieldListProt(xview, "widget"), FIELD_HIDDEN);
    XCHECK(std::strncmp(xview->description, "makes view gadget which is like an array of xvars.\n", 51) == 0);
    struct Row {
      const char* name;
      int number, slots;
    };
    const Row rows[] = {{"VAL1", 0, 1}, {"COORDS", 5, 3}, {"IVAL3", 8, 2}, {"ICOORDS", 11, 4}};
    for (const Row& r : rows) {
      MsgList* m = GetMsgListByName(xview, r.name);
      XCHECK(m && m->type == r.number && m->nslots == r.slots);
    }
    XCHECK(GetMsgListByName(xview, "ICOORDS") && std::string(GetMsgListByName(xview, "ICOORDS")->slotnames[0]) == "index");
  });
}

// A path field that reaches through a pointer (a table's entry) is read
// where the table keeps it at each step: a table made anew, larger or
// smaller, is followed, and an entry it no longer has keeps its last value.
// Expected: the entries set here.
TEST_F(XViewTest, PathFieldsThroughATableFollowItWhenItIsMadeAnew) {
  InChild(server.display(), [] {
    Start("remade");
    Draw();
    Do({"create", "table", "/tab"});
    auto entry3 = [](int divs, const char* v) {
      Do({"call", "/tab", "TABCREATE", std::to_string(divs), "0", "1"});
      Do({"setfield", "/tab", "table->table[3]", v});
    };
    entry3(4, "0.25");
    Do({"create", "xview", "/f/d/t", "-path", "/tab", "-field", "table->table[3]"});
    Do({"reset"});
    xview_type* v = View("/f/d/t");
    XCHECK(v != nullptr);
    if (!v) return;
    XCHECK_EQ(v->ncoords, 1);
    Step();
    XCHECK_EQ(v->values[0][0], 0.25f);
    entry3(100, "0.75");
    Step();
    XCHECK_EQ(v->values[0][0], 0.75f);
    Do({"call", "/tab", "TABCREATE", "2", "0", "1"});  // entries 0..2
    Step();
    XCHECK_EQ(v->values[0][0], 0.75f);
    entry3(5, "0.5");
    Step();
    XCHECK_EQ(v->values[0][0], 0.5f);
  });
}

}  // namespace
