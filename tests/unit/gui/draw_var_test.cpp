// The xvar element on a virtual X server, driven by VAL1 messages from a
// neutral element. Expected pictures by hand from the two templates xvar
// makes: a square of half side 0.01 tagged value 0 and colour entry 1, and
// one of half side 0.5 tagged value 1 and entry 63. A value v in 0..1 draws
// a square of half side 0.01 + 0.49 v (world units) in entry 1 + 62 v
// (truncated): 0.5 gives entry 32; a value outside the templates' values
// gives entry 0 over the last figure. Pixel positions come from the draw's
// own world-to-pixel transform.
#include "tests/unit/gui/za_fixture.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "gui/draw/draw.h"
#include "gui/draw/draw_struct.h"
#include "tests/unit/widgets/xinput.h"
#include "widgets/colorscale.h"
#include "widgets/coredrawP.h"
#include "widgets/templates.h"
#include "widgets/varP.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;
using zatest::Capture;

using zatest::Do;

int& x_errors = zatest::XErrors();

// The shipped "hot" scale, so that the scale entries differ.
void Start(const char* tag) { zatest::StartChild(tag, zatest::kCountXErrors | zatest::kShippedStartup); }

xvar_type* Var(const char* path) { return reinterpret_cast<xvar_type*>(GetElement(path)); }
Widget W(char* field) { return reinterpret_cast<Widget>(field); }

using zatest::PixelAt;

using zatest::Point;
using zatest::ToPixel;

// A draw over -0.5 .. 1.5 in a shown form, an xvar at its centre fed by
// VAL1 from /src's x, on the output clock.
Widget Scene() {
  Do({"create", "xform", "/f"});
  Do({"create", "xcoredraw", "/f/d", "-xmin", "-0.5", "-xmax", "1.5", "-ymin", "-0.5", "-ymax", "1.5"});
  Do({"create", "xvar", "/f/d/v", "-tx", "0.5", "-ty", "0.5"});
  Do({"xshow", "/f"});
  Do({"create", "neutral", "/src"});
  Do({"addmsg", "/src", "/f/d/v", "VAL1", "x"});
  Do({"addtask", "Simulate", "/##[CLASS=output]", "-action", "PROCESS"});
  Do({"reset"});
  Widget draw = W(reinterpret_cast<xcoredraw_type*>(GetElement("/f/d"))->widget);
  xinput::Pump();
  return draw;
}

void Feed(const char* value) {
  Do({"setfield", "/src", "x", value});
  Do({"step"});
  xinput::Pump(4);
}

// The square of half side h (world) about the centre in colour c: its
// inside (60% out along x and along y) in c, 40% (and a little) beyond it
// the background.
void CheckSquare(Widget draw, double h, Pixel c, Pixel background, int line) {
  Point centre = ToPixel(draw, 0.5, 0.5);
  Point in_x = ToPixel(draw, 0.5 + 0.6 * h, 0.5), in_y = ToPixel(draw, 0.5, 0.5 - 0.6 * h);
  Point out_x = ToPixel(draw, 0.5 + 1.4 * h + 0.01, 0.5), out_y = ToPixel(draw, 0.5, 0.5 + 1.4 * h + 0.01);
  auto check = [&](Point p, Pixel want, const char* what) {
    unsigned long got = PixelAt(draw, p.x, p.y);
    if (got != want) {
      dprintf(xtest::ReportFd(), "line %d: %s at (%d, %d): %lx, not %lx\n", line, what, p.x, p.y, got, want);
      xtest::Failures()++;
    }
  };
  check(centre, c, "centre");
  // A square of a few pixels has no inside apart from its centre.
  if (in_y.y - centre.y >= 3 || centre.y - in_y.y >= 3) {
    check(in_x, c, "inside x");
    check(in_y, c, "inside y");
  }
  check(out_x, background, "outside x");
  check(out_y, background, "outside y");
}

int Resource(Widget w, const char* name) {
  int v = -1;
  XtVaGetValues(w, name, &v, nullptr);
  return v;
}

struct XVarTest : xtest::OnXvfb {};

TEST_F(XVarTest, CreateMakesTemplatesAndRegistration) {
  InChild(server.display(), [] {
    Start("create");
    Scene();
    xvar_type* v = Var("/f/d/v");
    XCHECK(v != nullptr);
    if (!v) return;
    XCHECK_EQ(std::string(v->varmode), "colorboxview");
    XCHECK_EQ(v->color_val, 1);
    XCHECK_EQ(v->morph_val, 1);
    XCHECK_EQ(v->autolimits, 1);
    XCHECK_EQ(v->sizescale, 1.0);
    XCHECK_EQ(v->value_max[4], 1.0);
    // Two templates, spread over 0 .. 1, with the children's colours.
    XCHECK_EQ(v->nshapes, 2);
    if (v->nshapes == 2) {
      XCHECK_EQ(v->shapes[0].color, 1);
      XCHECK_EQ(v->shapes[1].color, 63);
      XCHECK_EQ(v->shapes[0].textcolor, 0);  // "black" is no number
      XCHECK_EQ(v->shapes[1].value[0], 1.0);
      XCHECK_EQ(v->shapes[0].value[3], 0.0);
      auto* s1 = reinterpret_cast<xshape_type*>(GetElement("/f/d/v/shape[1]"));
      XCHECK(s1 && v->shapes[1].shape == W(s1->widget));
    }
    auto* s0 = reinterpret_cast<xshape_type*>(GetElement("/f/d/v/shape[0]"));
    XCHECK(s0 != nullptr);
    if (s0) {
      XCHECK_EQ(s0->npts, 4);
      XCHECK_EQ(s0->pixflags, 3);  // invisible, not clickable
      XCHECK_EQ(std::string(s0->drawmode), "FillPoly");
    }
    Widget gadget = W(v->widget);
    XCHECK(gadget && XtIsSubclass(gadget, varObjectClass));
    XCHECK_EQ(std::string(XtName(gadget)), "/f/d/v");
    XCHECK(reinterpret_cast<VarObject>(gadget)->var.varValues == v->values);
    XCHECK_EQ(Resource(gadget, XtNvarMorphVal), 1);
    object_type* xvar = GetObject("xvar");
    XCHECK(xvar != nullptr);
    if (xvar) {
      XCHECK_EQ(GetFieldListProt(xvar, "widget"), FIELD_HIDDEN);
      XCHECK(std::strncmp(xvar->description, "makes var gadget which is used to display\n", 42) == 0);
      MsgList* val5 = GetMsgListByName(xvar, "VAL5");
      XCHECK(val5 && val5->type == 4 && val5->nslots == 1);
    }
    // No draw above: nothing is made.
    Do({"create", "xvar", "/lone"});
    XCHECK(GetElement("/lone") == nullptr);
    XCHECK_EQ(x_errors, 0);
  });
}

TEST_F(XVarTest, ValuesMorphAndColour) {
  InChild(server.display(), [] {
    Start("values");
    Widget draw = Scene();
    Pixel* scale = ZaColorscale();
    XCHECK(scale[0] != scale[1] && scale[1] != scale[32] && scale[32] != scale[63] && scale[0] != scale[63]);
    Pixel background = 0;
    XtVaGetValues(draw, XtNbackground, &background, nullptr);
    Feed("0.5");
    CheckSquare(draw, 0.255, scale[32], background, __LINE__);
    xinput::Shot(draw, "xvar_half");
    Feed("0");
    CheckSquare(draw, 0.01, scale[1], background, __LINE__);
    Feed("1");
    CheckSquare(draw, 0.5, scale[63], background, __LINE__);
    // Outside the templates' values: entry 0 over the unit square, which stays.
    Feed("2");
    CheckSquare(draw, 0.5, scale[0], background, __LINE__);
    // A new upper limit respreads the templates at once: 5 is half-way.
    Do({"setfield", "/f/d/v", "value_max[0]", "10"});
    XCHECK_EQ(Var("/f/d/v")->shapes[1].value[0], 10.0);
    Feed("5");
    CheckSquare(draw, 0.255, scale[32], background, __LINE__);
    XCHECK_EQ(x_errors, 0);
  });
}

TEST_F(XVarTest, ModesScalingAndPrivateTemplateFields) {
  InChild(server.display(), [] {
    Start("modes");
    Widget draw = Scene();
    xvar_type* v = Var("/f/d/v");
    Widget gadget = W(v->widget);
    // graph: every column off on the gadget, the element keeps its own.
    Do({"setfield", "/f/d/v", "varmode", "graph"});
    for (const char* r : {XtNvarColorVal, XtNvarMorphVal, XtNvarTextVal, XtNvarXOffsetVal})
      XCHECK_EQ(Resource(gadget, r), 0);
    XCHECK_EQ(Resource(gadget, XtNvarmode), 2);
    XCHECK_EQ(v->color_val, 1);
    XCHECK_EQ(v->morph_val, 1);
    XCHECK_EQ(std::string(v->varmode), "graph");
    // colorview: the colour column alone and unit squares of four points.
    Do({"setfield", "/f/d/v", "varmode", "colorview"});
    XCHECK_EQ(Resource(gadget, XtNvarColorVal), 1);
    XCHECK_EQ(Resource(gadget, XtNvarMorphVal), 0);
    auto* s0 = reinterpret_cast<xshape_type*>(GetElement("/f/d/v/shape[0]"));
    XCHECK_EQ(s0->npts, 4);
    XCHECK_EQ(s0->xpts->table[2], 0.5);
    XCHECK_EQ(Resource(W(s0->widget), XtNnpts), 4);
    // boxview: closed outlines of five points; the drawmode fields stay.
    Do({"setfield", "/f/d/v", "varmode", "boxview"});
    XCHECK_EQ(s0->npts, 5);
    XCHECK_EQ(s0->xpts->table[2], 0.01);
    XCHECK_EQ(s0->ypts->table[4], -0.01);
    XCHECK_EQ(std::string(s0->drawmode), "FillPoly");
    XCHECK_EQ(Resource(W(s0->widget), XtNdrawmode), static_cast<int>(ZaFIG_LINES));
    XCHECK_EQ(Resource(gadget, XtNvarMorphVal), 1);
    XCHECK_EQ(reinterpret_cast<VarObject>(gadget)->var.drawmode, static_cast<int>(ZaFIG_LINES));
    // An outline at 1: the corner ring in entry 63, the middle background.
    Pixel background = 0;
    XtVaGetValues(draw, XtNbackground, &background, nullptr);
    Feed("1");
    Point centre = ToPixel(draw, 0.5, 0.5);
    XCHECK_EQ(PixelAt(draw, centre.x, centre.y), background);
    // sizescale 2 twice scales the templates once.
    auto* s1 = reinterpret_cast<xshape_type*>(GetElement("/f/d/v/shape[1]"));
    Do({"setfield", "/f/d/v", "sizescale", "2"});
    Do({"setfield", "/f/d/v", "sizescale", "2"});
    XCHECK_EQ(s1->xpts->table[0], -1.0);
    XCHECK_EQ(v->sizescale, 2.0);
    // shape[...] is taken and changes nothing.
    Do({"setfield", "/f/d/v", "shape[0]", "7"});
    XCHECK_EQ(s0->npts, 5);
    XCHECK_EQ(x_errors, 0);
  });
}

// A template deleted before the next RESET is no longer read by the
// gadget (which re-reads its templates whenever it projects).
TEST_F(XVarTest, ADeletedTemplateIsLetGo) {
  InChild(server.display(), [] {
    Start("deleted");
    Scene();
    Do({"create", "xview", "/f/d/w"});
    Do({"reset"});
    Do({"delete", "/f/d/v/shape[1]"});
    Do({"delete", "/f/d/w/shape[1]"});
    xvar_type* v = Var("/f/d/v");
    auto* w = reinterpret_cast<xview_type*>(GetElement("/f/d/w"));
    XCHECK_EQ(v->nshapes, 1);
    XCHECK_EQ(w->nshapes, 1);
    XCHECK_EQ(Resource(W(v->widget), XtNnshapes), 1);
    Do({"setfield", "/f/d/v", "tx", "0.3"});
    Do({"setfield", "/f/d/w", "tx", "0.3"});
    Feed("0.5");
    Do({"delete", "/f/d/v/shape[0]"});
    Do({"setfield", "/f/d/v", "ty", "0.3"});
    XCHECK_EQ(v->nshapes, 0);
    Do({"reset"});
    XCHECK_EQ(w->nshapes, 1);
    Do({"delete", "/f/d/v"});
    Do({"delete", "/f/d/w"});
    XCHECK_EQ(x_errors, 0);
  });
}

TEST_F(XVarTest, PrintedTextNeedsNoFontOfItsOwn) {
  InChild(server.display(), [] {
    Start("print");
    Widget draw = Scene();
    Do({"setfield", "/f/d/v", "text_val", "1"});
    Do({"xps", "-filename", "xvar.ps"});
    Feed("0.25");
    ZaDrawPrint(draw);
    std::string page = xtest::ReadFile("xvar.ps");
    XCHECK(page.find("0.250000") != std::string::npos);
    XCHECK_EQ(x_errors, 0);
  });
}

TEST_F(XVarTest, CopiesOwnTheirGadgetAndRecords) {
  InChild(server.display(), [] {
    Start("copy");
    Widget draw = Scene();
    Do({"copy", "/f/d/v", "/f/d/w"});
    xvar_type* v = Var("/f/d/v");
    xvar_type* w = Var("/f/d/w");
    XCHECK(w != nullptr);
    if (!w) return;
    XCHECK(w->widget && w->widget != v->widget);
    XCHECK(w->shapes == nullptr && w->nshapes == 0);
    XCHECK(reinterpret_cast<VarObject>(W(w->widget))->var.varValues == w->values);
    Do({"addmsg", "/src", "/f/d/w", "VAL1", "x"});
    Do({"reset"});
    XCHECK_EQ(w->nshapes, 2);
    XCHECK(w->shapes != v->shapes);
    auto* ws0 = reinterpret_cast<xshape_type*>(GetElement("/f/d/w/shape[0]"));
    XCHECK(ws0 && w->shapes && w->shapes[0].shape == W(ws0->widget));
    // The source goes; the copy draws on from what it owns.
    Do({"delete", "/f/d/v"});
    Pixel* scale = ZaColorscale();
    Pixel background = 0;
    XtVaGetValues(draw, XtNbackground, &background, nullptr);
    Feed("0.5");
    Feed("1");
    CheckSquare(draw, 0.5, scale[63], background, __LINE__);
    // A copy without a draw above is refused and takes nothing with it.
    std::string out = Capture([] { Do({"copy", "/f/d/w", "/elsewhere"}); });
    XCHECK(GetElement("/elsewhere") == nullptr);
    Feed("0");
    CheckSquare(draw, 0.01, scale[1], background, __LINE__);
    Do({"delete", "/f/d/w"});
    Do({"step"});
    XCHECK_EQ(x_errors, 0);
  });
}

// A var placed far beyond any window (1e308 is infinite as a float), or at
// no number at all, projects within the pixel limit in a flat draw and in a
// 3-D one (where such a place has no point at all), and draws nothing on
// the window.
TEST_F(XVarTest, FarPositionsProjectWithinThePixelLimit) {
  InChild(server.display(), [] {
    Start("far");
    struct Case {
      const char* draw;
      const char* field;
      const char* value;
    };
    const Case cases[] = {{"xcoredraw", "tx", "1e308"}, {"xcoredraw", "ty", "-1e308"}, {"xcoredraw", "tx", "nan"},
                          {"xdraw", "tx", "1e308"},     {"xdraw", "ty", "-1e308"},     {"xdraw", "tz", "1e308"},
                          {"xdraw", "tx", "nan"}};
    Do({"create", "xform", "/f"});
    Do({"create", "neutral", "/src"});
    Do({"addtask", "Simulate", "/##[CLASS=output]", "-action", "PROCESS"});
    Do({"xshow", "/f"});
    for (const Case& c : cases) {
      Do({"create", c.draw, "/f/d", "-xmin", "-0.5", "-xmax", "1.5", "-ymin", "-0.5", "-ymax", "1.5"});
      Do({"create", "xvar", "/f/d/v", "-tx", "0.5", "-ty", "0.5"});
      Do({"addmsg", "/src", "/f/d/v", "VAL1", "x"});
      Do({"reset"});
      Do({"setfield", "/f/d/v", c.field, c.value});
      Widget draw = W(reinterpret_cast<xcoredraw_type*>(GetElement("/f/d"))->widget);
      Pixel background = 0;
      XtVaGetValues(draw, XtNbackground, &background, nullptr);
      Feed("1");
      const PixPart& p = reinterpret_cast<VarObject>(W(Var("/f/d/v")->widget))->pix;
      for (int xy : {p.proj_x, p.proj_y, p.box_x, p.box_y}) {
        if (xy < -ZaPIXEL_LIMIT - 10 || xy > ZaPIXEL_LIMIT) {
          dprintf(xtest::ReportFd(), "%s %s %s: projected to %d\n", c.draw, c.field, c.value, xy);
          xtest::Failures()++;
        }
      }
      Point centre = ToPixel(draw, 0.5, 0.5);
      XCHECK_EQ(PixelAt(draw, centre.x, centre.y), background);
      Do({"delete", "/f/d"});
    }
    XCHECK_EQ(x_errors, 0);
  });
}

}  // namespace
