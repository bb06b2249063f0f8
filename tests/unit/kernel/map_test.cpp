// Element maps, region masks and the projection routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/map.h"
#include "kernel/msg.h"
#include "tests/unit/kernel/kernel_fixture.h"

namespace {

// Every test starts from a root that ClearTree has stripped down to proto and output, so fixed
// paths such as /sheet can be used again from one test to the next.
class Maps : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureKernel();
    ClearTree();
  }
  // Reaps what the test body itself deleted, such as the cells a repeated map replaced, so no
  // deletion is left pending after the test.
  void TearDown() override { ElementReaper(); }
};

// What a map decides about a child. Coordinates are compared exactly, which works because the
// expected numbers (0.5 steps and whole numbers) have exact float values.
struct Placed {
  std::string name;
  int index;
  float x, y;
  bool operator==(const Placed& o) const { return name == o.name && index == o.index && x == o.x && y == o.y; }
};
// googletest finds this operator and prints a mismatch as, say, cell[4]@(1,1) instead of raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Placed& p) {
  return os << p.name << "[" << p.index << "]@(" << p.x << "," << p.y << ")";
}

// Walks the sibling list in its own order, so comparing two results checks the order of creation
// as well as the positions.
std::vector<Placed> Children(Element* parent) {
  std::vector<Placed> out;
  for (Element* c = parent->child; c; c = c->next) out.push_back({c->name, c->index, c->x, c->y});
  return out;
}

// 3 x 2 with unit delta: x runs fastest, indices 0-5; the children keep
// their offset from the copied cell.
TEST_F(Maps, GridCoordinatesAndIndices) {
  Element* root = RootElement();
  Element* cell = Make("neutral", "cell", root);
  // A height that the grid does not set; it has to arrive unchanged in the copies.
  cell->z = 4.0f;
  Element* soma = Make("neutral", "soma", cell);
  soma->x = 0.25f;
  Element* dest = Make("neutral", "sheet", root);
  // The 0 marks the source as an element; the object map test passes 1. Then come the columns, the
  // rows, dx, dy and the origin.
  ASSERT_EQ(CreateMap(dest, cell, 0, 3, 2, 1.0f, 1.0f, 0.0f, 0.0f), 1);
  std::vector<Placed> expected = {{"cell", 0, 0, 0}, {"cell", 1, 1, 0}, {"cell", 2, 2, 0},
                                  {"cell", 3, 0, 1}, {"cell", 4, 1, 1}, {"cell", 5, 2, 1}};
  EXPECT_EQ(Children(dest), expected);
  Element* c4 = GetElement("/sheet/cell[4]");
  ASSERT_NE(c4, nullptr);
  EXPECT_EQ(c4->z, 4.0f);
  Element* s4 = GetElement("/sheet/cell[4]/soma");
  ASSERT_NE(s4, nullptr);
  // Index 4 is column 1 of row 1 (1*3 + 1), so the whole cell moves by (1, 1) and soma goes from x
  // 0.25 to 1.25 and from y 0 to 1.
  EXPECT_EQ(s4->x, 1.25f);
  EXPECT_EQ(s4->y, 1.0f);

  // Delta and origin: x = j*dx + ox, y = i*dy + oy.
  Element* d2 = Make("neutral", "d2", root);
  ASSERT_EQ(CreateMap(d2, cell, 0, 2, 2, 0.5f, 2.0f, 10.0f, -1.0f), 1);
  // Index 3 is column 1 of row 1: x = 1*0.5 + 10 = 10.5 and y = 1*2 - 1 = 1.
  expected = {{"cell", 0, 10, -1}, {"cell", 1, 10.5, -1}, {"cell", 2, 10, 1}, {"cell", 3, 10.5, 1}};
  EXPECT_EQ(Children(d2), expected);
}

TEST_F(Maps, RepeatedMapReplacesOnlyTheIndicesItCovers) {
  Element* root = RootElement();
  Element* cell = Make("probe", "cell", root);
  Element* dest = Make("neutral", "sheet", root);
  // A child with another name, which the repeated maps must leave in place; it is also the source
  // of the message to the old cell.
  Element* keep = Make("neutral", "other", dest);
  ASSERT_EQ(CreateMap(dest, cell, 0, 3, 2, 1, 1, 0, 0), 1);
  Element* old4 = GetElement("/sheet/cell[4]");
  ASSERT_EQ(AddMsg(keep, old4, 0, 0, nullptr) != nullptr, true);
  ProbeLog().clear();

  ASSERT_EQ(CreateMap(dest, cell, 0, 3, 2, 1, 1, 0, 0), 1);
  // Six new cells plus "other": the replaced cells have left the child list although the test has
  // not called the reaper yet.
  EXPECT_EQ(Children(dest).size(), 7u);
  // Only the addresses are compared. The cell behind old4 has been deleted and must not be read.
  EXPECT_NE(GetElement("/sheet/cell[4]"), old4);
  EXPECT_EQ(keep->nmsgout, 0u);  // the replaced cell's messages went with it
  // DELETE ran on each of the six replaced cells.
  EXPECT_EQ(std::count_if(ProbeLog().begin(), ProbeLog().end(),
                          [](const std::string& s) { return s.rfind("DELETE ", 0) == 0; }),
            6);

  // A 2 x 2 map covers indices 0 to 3. Cells 4 and 5 keep the places the 3 x 2 map gave them, and
  // the new cells are appended behind them.
  ASSERT_EQ(CreateMap(dest, cell, 0, 2, 2, 1, 1, 0, 0), 1);
  std::vector<Placed> expected = {{"other", 0, 0, 0}, {"cell", 4, 1, 1}, {"cell", 5, 2, 1}, {"cell", 0, 0, 0},
                                  {"cell", 1, 1, 0},  {"cell", 2, 0, 1}, {"cell", 3, 1, 1}};
  EXPECT_EQ(Children(dest), expected);
  ElementReaper();
  EXPECT_EQ(GetElement("/sheet/cell[5]")->x, 2.0f);
}

// A map laid into the source's own parent replaces the source itself; it is
// copied whole, internal messages included, before it goes.
TEST_F(Maps, SourceInsideTheReplacedRangeIsCopiedWhole) {
  Element* root = RootElement();
  Element* dest = Make("neutral", "sheet", root);
  Element* cell = Make("neutral", "cell", dest);
  Element* a = Make("neutral", "a", cell);
  Element* b = Make("neutral", "b", cell);
  ASSERT_NE(AddMsg(a, b, 0, 0, nullptr), nullptr);
  // The source has index 0 and so lies in the range being replaced, yet it has to serve for both
  // copies.
  ASSERT_EQ(CreateMap(dest, cell, 0, 2, 1, 1, 1, 0, 0), 1);
  ElementReaper();
  ASSERT_EQ(Children(dest).size(), 2u);
  for (const char* path : {"/sheet/cell[0]/b", "/sheet/cell[1]/b"}) {
    Element* e = GetElement(path);
    ASSERT_NE(e, nullptr) << path;
    // The message from a to b is made anew inside each copy; a copy taken without it would show 0
    // here.
    EXPECT_EQ(e->nmsgin, 1u) << path;
  }
}

TEST_F(Maps, ObjectMapsMakeCompositesAndRunCreate) {
  Element* dest = Make("neutral", "grid", RootElement());
  object_type* probe = GetObject("probe");
  ASSERT_NE(probe, nullptr);
  // A prototype with one child, made like a defaults element (detached).
  Element* proto = Create("probe", "probe", nullptr, nullptr, 0);
  ASSERT_NE(proto, nullptr);
  Element* part = Create("neutral", "part", nullptr, nullptr, 0);
  Attach(proto, part);
  ProbeLog().clear();
  ASSERT_EQ(CreateMap(dest, proto, 1, 2, 1, 1, 1, 0, 0), 1);
  // The log was cleared after the prototype was made, so it holds the copies alone, in index
  // order. Pathname leaves off index 0.
  EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"CREATE /grid/probe", "CREATE /grid/probe[1]"}));
  Element* c1 = GetChildElement(dest, "probe", 1);
  ASSERT_NE(c1, nullptr);
  ASSERT_NE(c1->child, nullptr);
  // The copied part must name its own copy as the composite it belongs to, not the prototype.
  EXPECT_EQ(c1->child->componentof, c1);
  // Unhooks the part first, so that freeing the prototype's tree cannot reach a part that is
  // already freed.
  proto->child = nullptr;
  FreeTree(part);
  FreeTree(proto);
}

TEST_F(Maps, BadArgumentsGiveZero) {
  Element* root = RootElement();
  Element* cell = Make("neutral", "cell", root);
  Element* dest = Make("neutral", "sheet", root);
  // Each of these six calls spoils one argument of an otherwise valid one: dx, dy, columns, rows,
  // destination, source.
  EXPECT_EQ(CreateMap(dest, cell, 0, 2, 2, -1, 1, 0, 0), 0);
  EXPECT_EQ(CreateMap(dest, cell, 0, 2, 2, 1, -0.5f, 0, 0), 0);
  EXPECT_EQ(CreateMap(dest, cell, 0, 0, 2, 1, 1, 0, 0), 0);
  EXPECT_EQ(CreateMap(dest, cell, 0, 2, -1, 1, 1, 0, 0), 0);
  EXPECT_EQ(CreateMap(nullptr, cell, 0, 2, 2, 1, 1, 0, 0), 0);
  EXPECT_EQ(CreateMap(dest, nullptr, 0, 2, 2, 1, 1, 0, 0), 0);
  EXPECT_EQ(dest->child, nullptr);
  // A map inside its own source is refused.
  Element* inner = Make("neutral", "inner", cell);
  // The destination is a child of the source here and the source itself below; copying would put
  // the tree into itself.
  EXPECT_EQ(CreateMap(inner, cell, 0, 2, 2, 1, 1, 0, 0), 0);
  EXPECT_EQ(CreateMap(cell, cell, 0, 2, 2, 1, 1, 0, 0), 0);
  EXPECT_EQ(inner->child, nullptr);
  // Zero deltas are allowed: every copy at the origin.
  EXPECT_EQ(CreateMap(dest, cell, 0, 2, 1, 0, 0, 3, 3), 1);
  EXPECT_EQ(Children(dest), (std::vector<Placed>{{"cell", 0, 3, 3}, {"cell", 1, 3, 3}}));
}

TEST_F(Maps, MaskFromWords) {
  // The count 2, then five words for each mask: a type and four bounds. Starting at index 1, that
  // is 1 + 1 + 2*5 = 12, the position of "rest".
  std::vector<std::string> words = {"cmd", "2", "1", "0", "0", "2", "2", "-1", "0.5", "0.5", "1", "1e0", "rest"};
  std::vector<char*> argv;
  // The pointers lead into the strings, so the word list must stay alive and unchanged while argv
  // is in use.
  for (auto& w : words) argv.push_back(w.data());
  int count = -1;
  int index = 1;
  mask_type* m = GetMaskFromArgv(&count, &index, static_cast<int>(argv.size()), argv.data());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(index, 12);  // at "rest"
  EXPECT_EQ(m[0].type, 1);
  EXPECT_EQ(m[0].xh, 2.0f);
  EXPECT_EQ(m[1].type, -1);
  EXPECT_EQ(m[1].xl, 0.5f);
  EXPECT_EQ(m[1].yh, 1.0f);
  // The mask array belongs to the caller and is released with free.
  std::free(m);

  // A count of 2 with only five words after it.
  struct Case {
    std::vector<std::string> words;
    int index;
  } bad[] = {{{"cmd", "2", "1", "0", "0", "1", "1"}, 1}, {{"cmd", "-1"}, 1}, {{"cmd"}, 1}};
  for (Case& c : bad) {
    ResetErrors();
    std::vector<char*> av;
    for (auto& w : c.words) av.push_back(w.data());
    int n = -1, at = c.index;
    EXPECT_EQ(GetMaskFromArgv(&n, &at, static_cast<int>(av.size()), av.data()), nullptr);
    // A failed read leaves both the count and the index as the caller passed them, so the caller
    // can go on from the same word.
    EXPECT_EQ(n, -1);
    EXPECT_EQ(at, c.index);
  }
}

TEST_F(Maps, GridAndProjection) {
  // Three columns and two rows, indexed row first, so grid[1][2] is the last cell.
  Element*** grid = CreateGrid(3, 2);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid[1][2], nullptr);
  // Each row is an allocation of its own and goes before the array that points to it.
  for (int i = 0; i < 2; ++i) std::free(grid[i]);
  std::free(grid);

  ProjectionTransform t{1, 0.5f, 0, 0.25f, 1, 0, 0, 0, 1, 0, 0, 0};
  ProjectionVector scale{2, 3, 4};
  ProjectionVector offset{1, -1, 5};
  SetProjectionScale(&t, &scale);
  SetProjectionTranslate(&t, &offset);
  // The diagonal and offset expected below are those of scale and offset, so this call must not
  // disturb them.
  SetProjectionRotate(&t, &scale);
  EXPECT_EQ(t.m11, 2.0f);
  EXPECT_EQ(t.m22, 3.0f);
  EXPECT_EQ(t.m33, 4.0f);
  EXPECT_EQ(t.tz, 5.0f);
  float x = 0, y = 0;
  // x' = 2*1 + 0.5*2 + 1 = 4; y' = 0.25*1 + 3*2 - 1 = 5.25
  ProjectionCoordTransform_2D(&t, &x, &y, 1, 2);
  EXPECT_EQ(x, 4.0f);
  EXPECT_EQ(y, 5.25f);
}

}  // namespace
