// Element types that keep lists of elements found from a path, when an
// element on such a list is deleted (and freed by reclaim) before the next
// RESET. Run under the sanitizer build, a read of the freed element fails
// the test. Expected values by hand: compartment /s/c[i] has Vm i (volts);
// an xview over /s/c[] reads column 1 from Vm until one of them goes, then
// keeps its last values until RESET finds the three that remain (c[0],
// c[2], c[3]); with a relative path the values come from the children
// that remain; an xtree over /p/# shows a, b, c, and the action after b
// goes finds a and c. A deletion elsewhere changes neither.
#include "tests/unit/gui/za_fixture.h"

#include <X11/IntrinsicP.h>

#include <string>

#include "gui/draw/draw.h"
#include "gui/draw/draw_struct.h"
#include "kernel/element_watch.h"
#include "kernel/wildcard.h"
#include "tests/unit/widgets/xinput.h"

namespace {

using xtest::InChild;

using zatest::Do;

void Start(const char* tag) { zatest::StartChild(tag, zatest::kShippedStartup); }

void Draw() {
  Do({"create", "xform", "/f"});
  Do({"create", "xcoredraw", "/f/d"});
  Do({"xshow", "/f"});
  Do({"addtask", "Simulate", "/##[CLASS=output]", "-action", "PROCESS"});
}

std::string C(int i) { return "/s/c[" + std::to_string(i) + "]"; }

void SetVm(int i, const char* v) { Do({"setfield", C(i), "Vm", v, "initVm", v}); }

struct StaleListTest : ::testing::Test {
  xtest::XServer server;
  void SetUp() override {
    if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.Start("800x600x24"));
  }
};

TEST_F(StaleListTest, WatchHoldsUntilAnElementOfItsListGoes) {
  InChild(server.display(), [] {
    Start("watch");
    for (const char* p : {"/w", "/w/a", "/w/b", "/elsewhere"}) Do({"create", "neutral", p});
    ElementList* list = WildcardGetElement("/w/#", 0);
    XCHECK(list && list->count == 2);
    if (!list) return;
    ElementListWatch watch;
    watch.Watch(list);
    unsigned long before = ElementDeletions();
    XCHECK(watch.Holds());
    Do({"delete", "/elsewhere"});
    Do({"reclaim"});
    XCHECK(ElementDeletions() != before);
    XCHECK(watch.Holds());
    // One of its elements goes; once lost, the watch stays lost, also when
    // an element of that name is made again.
    Do({"delete", "/w/b"});
    Do({"reclaim"});
    XCHECK(!watch.Holds());
    Do({"create", "neutral", "/w/b"});
    XCHECK(!watch.Holds());
    FreeElementList(list);
    ElementListWatch empty;
    empty.Watch(nullptr);
    Do({"delete", "/w"});
    XCHECK(empty.Holds());
  });
}

TEST_F(StaleListTest, ViewStopsReadingUntilReset) {
  InChild(server.display(), [] {
    Start("view");
    Draw();
    Do({"create", "neutral", "/s"});
    Do({"create", "compartment", "/s/c"});
    for (int i = 1; i < 4; i++) Do({"copy", "/s/c", C(i)});
    const char* vm[] = {"0", "1", "2", "3"};
    for (int i = 0; i < 4; i++) SetVm(i, vm[i]);
    Do({"create", "neutral", "/other"});
    Do({"create", "xview", "/f/d/v", "-path", "/s/c[]", "-field", "Vm"});
    Do({"reset"});
    auto* v = reinterpret_cast<xview_type*>(GetElement("/f/d/v"));
    XCHECK(v != nullptr);
    if (!v) return;
    XCHECK_EQ(v->ncoords, 4);
    Do({"step"});
    for (int i = 0; i < 4; i++) XCHECK_EQ(v->values[0][i], static_cast<float>(i));
    // A deletion elsewhere: the view goes on reading.
    Do({"delete", "/other"});
    Do({"reclaim"});
    Do({"setfield", C(3), "Vm", "7"});
    Do({"step"});
    XCHECK_EQ(v->values[0][3], 7.0f);
    // One of its elements goes: no read through the list until RESET.
    Do({"delete", C(1)});
    Do({"reclaim"});
    Do({"setfield", C(3), "Vm", "9"});
    Do({"step"});
    Do({"step"});
    XCHECK_EQ(v->values[0][1], 1.0f);
    XCHECK_EQ(v->values[0][3], 7.0f);
    Do({"reset"});
    XCHECK_EQ(v->ncoords, 3);
    Do({"setfield", C(3), "Vm", "9"});
    Do({"step"});
    XCHECK_EQ(v->values[0][0], 0.0f);
    XCHECK_EQ(v->values[0][1], 2.0f);
    XCHECK_EQ(v->values[0][2], 9.0f);
    // A RESET that keeps the lists (no path any more) after a deletion.
    Do({"setfield", "/f/d/v", "path", "none"});
    Do({"delete", C(2)});
    Do({"reclaim"});
    Do({"reset"});
    Do({"step"});
    XCHECK_EQ(v->values[0][1], 2.0f);
  });
}

TEST_F(StaleListTest, ViewWithRelpathAndMsgpath) {
  InChild(server.display(), [] {
    Start("viewrel");
    Draw();
    Do({"create", "neutral", "/s"});
    for (int i = 0; i < 3; i++) {
      Do({"create", "neutral", C(i)});
      Do({"create", "compartment", C(i) + "/x"});
      Do({"setfield", C(i) + "/x", "Vm", std::to_string(i + 1), "initVm", std::to_string(i + 1)});
    }
    Do({"create", "neutral", "/m"});
    Do({"create", "xview", "/f/d/v", "-path", "/s/c[]", "-relpath", "x", "-field", "Vm", "-msgpath", "/m"});
    Do({"reset"});
    auto* v = reinterpret_cast<xview_type*>(GetElement("/f/d/v"));
    XCHECK(v != nullptr);
    if (!v) return;
    Do({"step"});
    XCHECK_EQ(v->values[0][2], 3.0f);
    // The element on msgpath goes; a plain field does not filter by it.
    Do({"delete", "/m"});
    Do({"reclaim"});
    Do({"setfield", C(2) + "/x", "Vm", "5"});
    Do({"step"});
    XCHECK_EQ(v->values[0][2], 5.0f);
    // A value element goes (its coordinate element stays).
    Do({"delete", C(0) + "/x"});
    Do({"reclaim"});
    Do({"setfield", C(2) + "/x", "Vm", "6"});
    Do({"step"});
    XCHECK_EQ(v->values[0][0], 1.0f);
    XCHECK_EQ(v->values[0][2], 5.0f);
    // Three points again, values from the two that remain.
    Do({"reset"});
    XCHECK_EQ(v->ncoords, 3);
    Do({"setfield", C(2) + "/x", "Vm", "6"});
    Do({"step"});
    XCHECK_EQ(v->values[0][0], 2.0f);
    XCHECK_EQ(v->values[0][1], 6.0f);
  });
}

TEST_F(StaleListTest, TreeFindsItsNodesAgainAfterADeletion) {
  InChild(server.display(), [] {
    Start("tree");
    if (!GetObject("xshape")) return;
    Draw();
    for (const char* p : {"/p", "/p/a", "/p/b", "/p/c", "/other"}) Do({"create", "neutral", p});
    Do({"create", "xtree", "/f/d/t", "-path", "/p/#", "-treemode", "custom"});
    Do({"reset"});
    auto* t = reinterpret_cast<xtree_type*>(GetElement("/f/d/t"));
    XCHECK(t != nullptr);
    if (!t) return;
    XCHECK_EQ(t->ncoords, 3);
    t->ptlist[2].xpts = 5;  // a custom position, kept by a rebuild
    Do({"step"});
    xtree_leaf_type* nodes = t->ptlist;
    Do({"delete", "/other"});
    Do({"reclaim"});
    Do({"call", "/f/d/t", "TRUNCATE", "/p/a", "0"});
    XCHECK(t->ptlist == nodes);
    XCHECK_EQ(t->ncoords, 3);
    Do({"delete", "/p/b"});
    Do({"reclaim"});
    Do({"step"});
    Do({"call", "/f/d/t", "TRUNCATE", "/p/a", "0"});
    XCHECK_EQ(t->ncoords, 2);
    if (t->ncoords == 2) {
      XCHECK(t->coord_elist->elements[0] == GetElement("/p/a"));
      XCHECK(t->coord_elist->elements[1] == GetElement("/p/c"));
      XCHECK(t->ptlist[0].elm == GetElement("/p/a"));
      XCHECK_EQ(t->ptlist[1].xpts, 5.0f);
    }
    Do({"delete", "/p/c"});
    Do({"reclaim"});
    Do({"call", "/f/d/t", "DUMP", "post"});
    Do({"reset"});
    XCHECK_EQ(t->ncoords, 1);
  });
}

}  // namespace
