// The xtree element on a virtual X server: message arrows drawn in their
// colour and fanned out, truncation shadows, a double click that collapses a
// subtree, drags that run the drop scripts, and the ownership of what the
// element hands to its gadget (labels that stay valid as their pool grows,
// node records replaced by UNDUMP, shapes given more points, copies with
// lists of their own, shapes deleted under the tree). Expected pixels and offsets by hand from the drawing
// rules: a duplicate arrow lies 4 pixels to the side of the first; a
// truncated node is drawn again at (+2, +2) in highlight2 and at (+4, +4)
// in its own colour.
#include "tests/unit/gui/za_fixture.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <cstring>
#include <string>

#include "gui/draw/draw.h"
#include "gui/draw/draw_struct.h"
#include "tests/unit/widgets/xinput.h"
#include "widgets/colorscale.h"
#include "widgets/treeP.h"

namespace {

using xtest::InChild;

using zatest::Do;

void Start(const char* tag) { zatest::StartChild(tag, 0); }

xtree_type* Tree(const char* path) { return reinterpret_cast<xtree_type*>(GetElement(path)); }
Widget G(xtree_type* t) { return reinterpret_cast<Widget>(t->widget); }
TreePart& TP(Widget w) { return reinterpret_cast<TreeObject>(w)->tree; }

using zatest::PixelAt;

// A form with a 2-D draw spanning x -1..2.5 and y -1..1, shown.
void ShowWindow() {
  Do({"create", "xform", "/f", "[0,0,500,300]"});
  Do({"create", "xcoredraw", "/f/d", "-xmin", "-1", "-xmax", "2.5", "-ymin", "-1", "-ymax", "1"});
  Do({"xshow", "/f"});
  xinput::Pump();
}

struct XTreeTest : xtest::OnXvfb {};

TEST_F(XTreeTest, ArrowsInTheirColourFannedOut) {
  InChild(server.display(), [] {
    Start("arrows");
    if (!GetObject("xshape")) return;
    Do({"create", "neutral", "/cell"});
    Do({"create", "compartment", "/cell/a"});
    Do({"create", "compartment", "/cell/b"});
    Do({"addmsg", "/cell/a", "/cell/b", "AXIAL", "Vm"});
    Do({"addmsg", "/cell/a", "/cell/b", "AXIAL", "Vm"});
    ShowWindow();
    Do({"create", "xtree", "/f/d/t", "-path", "/cell/#", "-treemode", "grid", "-orientation", "r"});
    Do({"setfield", "/f/d/t", "sizescale", "0.2"});
    Do({"call", "/f/d/t", "ADDMSGARROW", "/cell/#", "/cell/#", "AXIAL", "all", "red", "-1", "0", "", "echo add",
        "echo drop"});
    Do({"reset"});
    xinput::Pump();
    xtree_type* t = Tree("/f/d/t");
    XCHECK(t != nullptr);
    if (!t) return;
    Widget g = G(t);
    Pixel red = ZaGetPixelFromString(g, "red");
    XCHECK_EQ(t->nlist, 2);
    for (int k = 0; k < t->nlist && k < 2; k++) {
      XCHECK_EQ(t->fromlist[k], 0);
      XCHECK_EQ(t->tolist[k], 1);
      XCHECK_EQ(t->arrowflags[k], static_cast<int>(red) + 10);
    }
    Widget draw = XtParent(g);
    XPoint a = TP(g).coords[0], b = TP(g).coords[1];
    XCHECK_EQ(a.y, b.y);
    XCHECK(b.x - a.x > 100);
    int mid = (a.x + b.x) / 2;
    // The first shaft on the line between the nodes, the second 4 pixels
    // below it (to the right of the direction a -> b), nothing between.
    XCHECK_EQ(PixelAt(draw, mid, a.y), red);
    XCHECK_EQ(PixelAt(draw, mid, a.y + 4), red);
    XCHECK(PixelAt(draw, mid, a.y + 2) != red);
    XCHECK(PixelAt(draw, mid, a.y - 4) != red);
    // A definition in "none" draws nothing.
    Do({"call", "/f/d/t", "ADDMSGARROW", "/cell/#", "/cell/#", "AXIAL", "all", "none", "1", "0", "", "", ""});
    Do({"reset"});
    XCHECK_EQ(t->nlist, 0);
  });
}

TEST_F(XTreeTest, TruncationShadowsAndDoubleClick) {
  InChild(server.display(), [] {
    Start("truncate");
    if (!GetObject("xshape")) return;
    Do({"create", "neutral", "/cell"});
    Do({"create", "neutral", "/cell/a"});
    Do({"create", "neutral", "/cell/a/x"});
    Do({"create", "neutral", "/cell/a/y"});
    ShowWindow();
    Do({"create", "xtree", "/f/d/t", "-path", "/cell/a,/cell/a/#", "-orientation", "d"});
    Do({"setfield", "/f/d/t", "sizescale", "0.3"});
    Do({"reset"});
    xinput::Pump();
    xtree_type* t = Tree("/f/d/t");
    XCHECK(t != nullptr);
    if (!t) return;
    Widget g = G(t);
    Widget draw = XtParent(g);
    Pixel white = ZaGetPixelFromString(g, "white"), gray = ZaGetPixelFromString(g, "gray");
    // a's filled square: its left edge
    // a's row below its label
    XPoint a = TP(g).coords[0];
    int row = a.y + 12;
    int left = a.x;
    while (left > 0 && PixelAt(draw, left - 1, row) == white) left--;
    XCHECK(a.x - left > 5);
    XCHECK_EQ(PixelAt(draw, left + 3, row), white);
    int right0 = a.x;
    while (PixelAt(draw, right0 + 1, row) == white) right0++;
    XCHECK_EQ(t->nlist, 2);

    Do({"call", "/f/d/t", "TRUNCATE", "/cell/a", "1"});
    XCHECK(t->ptlist[1].shapeflags & ZaTREE_HIDDEN);
    XCHECK(t->ptlist[2].shapeflags & ZaTREE_HIDDEN);
    Do({"reset"});
    xinput::Pump();
    a = TP(g).coords[0];
    // drawn in place, at (+2, +2) in gray, at (+4, +4) in white: the strip
    // 2 to 4 pixels right of the left edge is gray, the edge itself white,
    // and the last copy reaches 4 pixels past the right edge
    XCHECK_EQ(PixelAt(draw, left + 1, row), white);
    XCHECK_EQ(PixelAt(draw, left + 3, row), gray);
    int right = a.x;
    while (PixelAt(draw, right + 1, row) == white) right++;
    XCHECK_EQ(right - right0, 4);
    XCHECK_EQ(t->nlist, 0);
    XCHECK_EQ(t->ptlist[0].xpts, 0.0f);

    // a double click on a opens it again
    Window win = XtWindow(draw);
    xinput::Click(win, a.x, a.y, 1);
    xinput::Click(win, a.x, a.y, 1);
    XCHECK(!(t->ptlist[0].shapeflags & ZaTREE_TRUNCATED));
    XCHECK(!(t->ptlist[1].shapeflags & ZaTREE_HIDDEN));
    XCHECK_EQ(t->nlist, 2);
    XCHECK_EQ(PixelAt(draw, left + 3, row), white);
    // and another closes it
    xinput::Pump(40);
    usleep(500000);
    xinput::Click(win, a.x, a.y, 1);
    xinput::Click(win, a.x, a.y, 1);
    XCHECK(t->ptlist[0].shapeflags & ZaTREE_TRUNCATED);
    XCHECK(t->ptlist[2].shapeflags & ZaTREE_HIDDEN);
  });
}

TEST_F(XTreeTest, DragOntoANodeRunsTheDropScripts) {
  InChild(server.display(), [] {
    Start("drag");
    if (!GetObject("xshape")) return;
    Do({"create", "neutral", "/cell"});
    Do({"create", "compartment", "/cell/a"});
    Do({"create", "compartment", "/cell/b"});
    ShowWindow();
    Do({"create", "xtree", "/f/d/t", "-path", "/cell/#", "-treemode", "grid", "-orientation", "r"});
    Do({"setfield", "/f/d/t", "sizescale", "0.2"});
    Do({"call", "/f/d/t", "ADDMSGARROW", "/cell/#", "/cell/#", "AXIAL", "all", "red", "-1", "0", "",
        "echo add <v>", "echo drop <v>"});
    Do({"setfield", "/f/d/t", "script", "echo.p dropped <v>"});
    Do({"reset"});
    xinput::Pump();
    xtree_type* t = Tree("/f/d/t");
    XCHECK(t != nullptr);
    if (!t) return;
    Widget g = G(t);
    Window win = XtWindow(XtParent(g));
    XPoint a = TP(g).coords[0], b = TP(g).coords[1];
    auto drag = [&](XPoint from, XPoint to) {
      xinput::MoveTo(win, from.x, from.y);
      xinput::Button(1, true);
      xinput::MoveTo(win, (from.x + to.x) / 2, from.y);
      xinput::MoveTo(win, to.x, to.y);
      xinput::Button(1, false);
      xinput::Pump(40);
      usleep(500000);
    };
    drag(a, b);
    Do({"addmsg", "/cell/a", "/cell/b", "AXIAL", "Vm"});
    drag(a, b);
    // b onto a: no message from b to a
    drag(b, a);
    std::string out = xtest::Captured("drag", ".out");
    XCHECK(out.find("add /cell/b\ndropped /cell/b\ndrop /cell/b\ndropped /cell/b\nadd /cell/a\ndropped /cell/a\n") !=
           std::string::npos);
  });
}

TEST_F(XTreeTest, WhatTheGadgetReadsStaysValid) {
  InChild(server.display(), [] {
    Start("ownership");
    if (!GetObject("xshape")) return;
    Do({"create", "neutral", "/cell"});
    // long names: the label pool (8 bytes a node to begin with) grows many times
    std::vector<std::string> names;
    for (int i = 0; i < 40; i++) {
      names.push_back("node_with_a_long_name_" + std::string(static_cast<size_t>(i), 'x'));
      Do({"create", "neutral", "/cell/" + names.back()});
    }
    ShowWindow();
    Do({"create", "xtree", "/f/d/t", "-path", "/cell/#", "-treemode", "grid"});
    Do({"reset"});
    xinput::Pump();
    xtree_type* t = Tree("/f/d/t");
    XCHECK(t != nullptr);
    if (!t) return;
    Widget g = G(t);
    XCHECK_EQ(t->ncoords, 40);
    XCHECK(t->_ptnamesize > 8 * 40);
    for (int i = 0; i < t->ncoords && i < 40; i++) {
      XCHECK(t->ptlist[i].ptname >= t->_ptnames && t->ptlist[i].ptname < t->_ptnames + t->_ptnamesize);
      XCHECK_EQ(std::string(t->ptlist[i].ptname), names[static_cast<size_t>(i)]);
    }
    XCHECK(TP(g).ptlist == t->ptlist);

    // UNDUMP builds new records (now for more nodes, in a new pool): the
    // gadget gets them before the old ones go
    Do({"create", "neutral", "/more"});
    for (int i = 0; i < 60; i++) Do({"create", "neutral", "/more/m" + std::to_string(i)});
    Do({"setfield", "/f/d/t", "path", "/cell/#,/more/#"});
    Do({"call", "/f/d/t", "UNDUMP", "1", "/more/m3", "7", "8", "9"});
    XCHECK_EQ(t->ncoords, 100);
    XCHECK(TP(g).ptlist == t->ptlist);
    XCHECK_EQ(TP(g).ncoords, 100);
    XCHECK_EQ(TP(g).nlist, 0);
    XCHECK_EQ(t->ptlist[43].xpts, 7.0f);
    XCHECK_EQ(std::string(t->ptlist[99].ptname), "m59");
    ZaUpdateTree(g);
    xinput::Pump();

    // a shape given more points between resets: the gadget makes room
    // before it copies them
    std::string coords;
    for (int i = 0; i < 60; i++) coords += "[" + std::to_string(i % 2) + "," + std::to_string(i % 3) + ",0]";
    Do({"setfield", "/f/d/t/shape", "coords", coords});
    ZaProjectTree(g);
    xinput::Pump();
    XCHECK(TP(g).allocpts >= 60);

    // a copy owns lists of its own
    Do({"copy", "/f/d/t", "/f/d/u"});
    xtree_type* u = Tree("/f/d/u");
    XCHECK(u != nullptr);
    if (!u) return;
    XCHECK(u->fromlist != t->fromlist && u->value != t->value && u->select_elist != t->select_elist);
    XCHECK(u->msgarrows != t->msgarrows);
    XCHECK_EQ(u->nmsgtypes, t->nmsgtypes);
    Do({"delete", "/f/d/t"});
    ElementReaper();
    Do({"reset"});
    xinput::Pump();
    XCHECK_EQ(u->ncoords, 100);
    XCHECK(TP(G(u)).ptlist == u->ptlist);

    // a deleted shape leaves the gadget no shape to read: it draws nothing
    // until a RESET finds shapes again
    Do({"delete", "/f/d/u/shape"});
    ElementReaper();
    xinput::Pump();
    XCHECK_EQ(TP(G(u)).nshapes, 0);
    ZaProjectTree(G(u));
    Do({"reset"});
    xinput::Pump();
    XCHECK_EQ(u->nshapes, 0);
    Do({"create", "xshape", "/f/d/u/shape"});
    Do({"reset"});
    XCHECK_EQ(TP(G(u)).nshapes, 1);
    Do({"delete", "/f"});
    ElementReaper();
    xinput::Pump();
  });
}

}  // namespace
