// What is deleted leaves the screen at once: for every kind of gadget the
// window read back after the deletion equals the window read before the
// gadget was made, pixel for pixel, without any redraw asked for by hand.
// And a smaller size scale of an xview or an xtree leaves none of the
// larger squares behind: the window equals one drawn at that scale anew.
#include "tests/unit/gui/za_fixture.h"

#include <X11/IntrinsicP.h>

#include <string>
#include <vector>

#include "gui/draw/draw.h"
#include "tests/unit/widgets/xinput.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;
using zatest::Do;

struct DrawDelete : xtest::OnXvfb {};

Widget WidgetOf(const char* path) { return zatest::ElementWidget(path); }

using zatest::Differing;
using zatest::Picture;

using Commands = std::vector<std::vector<std::string>>;

// Compartments a chain of three, placed inside the default 0..1 view.
const Commands kCell = {
    {"create", "neutral", "/cell"},
    {"create", "compartment", "/cell/a"},
    {"create", "compartment", "/cell/b"},
    {"create", "compartment", "/cell/c"},
    {"setfield", "/cell/a", "x", "0.2", "y", "0.3", "dia", "0.05"},
    {"setfield", "/cell/b", "x", "0.5", "y", "0.6", "dia", "0.05"},
    {"setfield", "/cell/c", "x", "0.8", "y", "0.4", "dia", "0.05"},
    {"addmsg", "/cell/a", "/cell/b", "AXIAL", "Vm"},
    {"addmsg", "/cell/b", "/cell/a", "RAXIAL", "Ra", "Vm"},
    {"addmsg", "/cell/b", "/cell/c", "AXIAL", "Vm"},
    {"addmsg", "/cell/c", "/cell/b", "RAXIAL", "Ra", "Vm"},
};

TEST_F(DrawDelete, EveryDeletedGadgetLeavesTheScreenAtOnce) {
  InChild(server.display(), [] {
    zatest::StartChild("delete", zatest::kShippedStartup);
    for (const auto& c : kCell) Do(c);
    struct Case {
      const char* name;
      const char* window;  // the xdraw or xgraph made for it
      Commands make;
      const char* victim;
    };
    const Case cases[] = {
        {"xplot", "xgraph",
         {{"create", "xplot", "/f/w/p", "-fg", "red"},
          {"call", "/f/w/p", "ADDPTS", "0", "0.1", "20", "0.9", "40", "0.2", "60", "0.8", "100", "0.5"}},
         "/f/w/p"},
        {"xaxis", "xgraph", {{"create", "xaxis", "/f/w/a", "-tx", "0.5", "-ty", "0.5"}}, "/f/w/a"},
        {"xcell", "xdraw", {{"create", "xcell", "/f/w/c", "-path", "/cell/#"}}, "/f/w/c"},
        {"xshape", "xdraw", {{"create", "xshape", "/f/w/s", "-coords", "[0.1,0.1,0]", "[0.9,0.8,0]"}}, "/f/w/s"},
        {"xsphere", "xdraw", {{"create", "xsphere", "/f/w/b", "-tx", "0.5", "-ty", "0.5", "-r", "0.2"}}, "/f/w/b"},
        {"xpix", "xdraw", {{"create", "xpix", "/f/w/x", "-tx", "0.3", "-ty", "0.3"}}, "/f/w/x"},
        {"xview", "xdraw", {{"create", "xview", "/f/w/v", "-path", "/cell/#", "-field", "Vm"}, {"reset"}}, "/f/w/v"},
        {"xtree", "xdraw", {{"create", "xtree", "/f/w/t", "-path", "/cell/#"}, {"reset"}}, "/f/w/t"},
    };
    for (const Case& c : cases) {
      std::string tag = std::string(c.name) + ": ";
      Do({"create", "xform", "/f", "[0,0,400,400]"});
      Do({"create", c.window, "/f/w"});
      Do({"xshow", "/f"});
      Widget w = WidgetOf("/f/w");
      XCHECK(w != nullptr);
      if (!w) continue;
      std::vector<unsigned long> before = Picture(w);
      for (const auto& words : c.make) Do(words);
      std::vector<unsigned long> with = Picture(w);
      XCHECK_EQ(tag + (Differing(before, with) > 20 ? "drawn" : "not drawn"), tag + "drawn");
      Do({"delete", c.victim});
      XCHECK_EQ(tag + std::to_string(Differing(before, Picture(w))), tag + "0");
      zatest::Remove(GetElement("/f"));
    }
  });
}

// Scale 3 first, then 1: the picture equals the one of a view or tree made
// at scale 1 and never scaled.
TEST_F(DrawDelete, SmallerSizeScaleLeavesNoLargerSquares) {
  InChild(server.display(), [] {
    zatest::StartChild("sizescale", zatest::kShippedStartup);
    for (const auto& c : kCell) Do(c);
    for (const char* type : {"xview", "xtree"}) {
      std::string tag = std::string(type) + ": ";
      auto make = [type] {
        Do({"create", "xform", "/f", "[0,0,400,400]"});
        Do({"create", "xdraw", "/f/w"});
        Do({"xshow", "/f"});
        Do({"create", type, "/f/w/g", "-path", "/cell/#"});
        Do({"reset"});
      };
      make();
      std::vector<unsigned long> plain = Picture(WidgetOf("/f/w"));
      zatest::Remove(GetElement("/f"));
      make();
      Do({"setfield", "/f/w/g", "sizescale", "3"});
      std::vector<unsigned long> large = Picture(WidgetOf("/f/w"));
      XCHECK_EQ(tag + (Differing(plain, large) > 20 ? "larger" : "same"), tag + "larger");
      Do({"setfield", "/f/w/g", "sizescale", "1"});
      XCHECK_EQ(tag + std::to_string(Differing(plain, Picture(WidgetOf("/f/w")))), tag + "0");
      zatest::Remove(GetElement("/f"));
    }
  });
}

// A size scale given when the tree is made is applied to its shapes: the
// picture equals the one of a tree scaled after it was made, and not the
// one at scale 1.
TEST_F(DrawDelete, TreeSizeScaleAtCreationIsApplied) {
  InChild(server.display(), [] {
    zatest::StartChild("treescale", zatest::kShippedStartup);
    for (const auto& c : kCell) Do(c);
    auto picture = [](std::vector<std::string> options, bool scale_after) {
      Do({"create", "xform", "/f", "[0,0,400,400]"});
      Do({"create", "xdraw", "/f/w"});
      Do({"xshow", "/f"});
      std::vector<std::string> words = {"create", "xtree", "/f/w/t", "-path", "/cell/#"};
      words.insert(words.end(), options.begin(), options.end());
      Do(words);
      if (scale_after) Do({"setfield", "/f/w/t", "sizescale", "2.5"});
      Do({"reset"});
      std::vector<unsigned long> px = Picture(WidgetOf("/f/w"));
      zatest::Remove(GetElement("/f"));
      return px;
    };
    std::vector<unsigned long> plain = picture({}, false);
    std::vector<unsigned long> after = picture({}, true);
    std::vector<unsigned long> at_creation = picture({"-sizescale", "2.5"}, false);
    XCHECK(Differing(plain, after) > 20);
    XCHECK_EQ(Differing(after, at_creation), 0);
  });
}

}  // namespace
