// The element tree: sibling replacement, deferred deletion, free indices,
// QUIT order and the region test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "tests/unit/kernel/kernel_fixture.h"

namespace {

class ElementTree : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureKernel();
    ClearTree();
  }
};

// A sibling with the same name and index is replaced through the whole
// delete path: its messages go, DELETE runs children first, the path hash,
// the working element and the element stack no longer reach it, and it is
// freed by the reaper. Run under the sanitizer build, any later use of the
// freed subtree is reported.
TEST_F(ElementTree, ReplacedSiblingLeavesNothingDangling) {
  Element* root = RootElement();
  Element* before = Make("neutral", "before", root);
  Element* old = Make("probe", "x", root);
  Element* oldchild = Make("probe", "c", old);
  Element* after = Make("neutral", "after", root);
  Element* source = Make("neutral", "src", root);
  ASSERT_NE(AddMsg(source, old, 0, 0, nullptr), nullptr);
  ASSERT_NE(AddMsg(source, oldchild, 0, 0, nullptr), nullptr);
  ASSERT_EQ(source->nmsgout, 2u);
  SetWorkingElement(oldchild);
  ASSERT_EQ(push_element(old), 1);
  SetRecentElement(oldchild);
  ProbeLog().clear();

  Element* fresh = Make("probe", "x", root);
  ASSERT_NE(fresh, nullptr);

  // Same place in the child list.
  EXPECT_EQ(before->next, fresh);
  EXPECT_EQ(fresh->next, after);
  // Messages into the old subtree are gone at the other end too.
  EXPECT_EQ(source->nmsgout, 0u);
  EXPECT_EQ(source->msgout, nullptr);
  // DELETE reached the old subtree, children first, with paths still readable;
  // then the new element got CREATE.
  std::vector<std::string> expected = {"DELETE /x/c", "DELETE /x", "CREATE /x"};
  EXPECT_EQ(ProbeLog(), expected);
  EXPECT_EQ(WorkingElement(), root);
  EXPECT_EQ(ElementHashFind("/x"), fresh);
  EXPECT_EQ(ElementHashFind("/x/c"), nullptr);
  EXPECT_EQ(GetElement("/x/c"), nullptr);

  ElementReaper();
  // The stack entry and the recent element that named the freed subtree no
  // longer do.
  ASSERT_EQ(ElementStackDepth(), 1);
  EXPECT_EQ(ElementStackAt(0), root);
  EXPECT_EQ(RecentElement(), nullptr);
  EXPECT_EQ(pop_element(), root);
  EXPECT_EQ(GetElement("/x"), fresh);
}

TEST_F(ElementTree, DeleteDefersFreeingAndRunsDeleteChildrenFirst) {
  Element* root = RootElement();
  Element* a = Make("probe", "a", root);
  Make("probe", "b", a);
  Make("probe", "c", a);
  SetWorkingElement(GetElement("/a/c"));
  ProbeLog().clear();
  ASSERT_EQ(DeleteElement(a), 1);
  std::vector<std::string> expected = {"DELETE /a/b", "DELETE /a/c", "DELETE /a"};
  EXPECT_EQ(ProbeLog(), expected);
  EXPECT_EQ(WorkingElement(), root);
  EXPECT_EQ(GetElement("/a"), nullptr);
  EXPECT_EQ(ElementHashFind("/a/b"), nullptr);
  // Unlinked but still allocated until the reaper runs.
  EXPECT_STREQ(a->name, "a");
  ElementReaper();
  EXPECT_EQ(DeleteElement(root), 0);
}

TEST_F(ElementTree, FailedCreateLeavesNothingBehind) {
  Element* root = RootElement();
  char w0[] = "probe", w1[] = "/bad", w2[] = "fail";
  char* words[] = {w0, w1, w2, nullptr};
  Action action{};
  action.name = const_cast<char*>("CREATE");
  action.type = CREATE;
  action.data = root;
  action.argc = 3;
  action.argv = words;
  EXPECT_EQ(Create("probe", "bad", root, &action, 0), nullptr);
  EXPECT_EQ(GetChildElement(root, "bad", 0), nullptr);
  std::vector<std::string> expected = {"CREATE /bad", "DELETE /bad"};
  EXPECT_EQ(ProbeLog(), expected);
  ElementReaper();
}

TEST_F(ElementTree, FindFreeIndex) {
  struct Case {
    std::vector<int> present;
    int expected;
  } cases[] = {{{}, 0}, {{0, 1, 2}, 3}, {{0, 2}, 1}, {{1, 2}, 0}, {{2, 0, 1, 4}, 3}};
  for (const Case& c : cases) {
    ClearTree();
    Element* p = Make("neutral", "p", RootElement());
    for (int i : c.present) Make("neutral", "x", p, i);
    Make("neutral", "y", p, 7);  // other names do not count
    EXPECT_EQ(FindFreeIndex(p, "x"), c.expected);
  }
}

// The lowest index that no child named `name` has, by a plain walk.
int LowestUnusedIndex(Element* parent, const char* name) {
  std::vector<bool> used;
  for (Element* c = parent->child; c; c = c->next) {
    if (std::string(c->name) != name || c->index < 0) continue;
    if (used.size() <= static_cast<size_t>(c->index)) used.resize(static_cast<size_t>(c->index) + 1);
    used[static_cast<size_t>(c->index)] = true;
  }
  size_t k = 0;
  while (k < used.size() && used[k]) ++k;
  return static_cast<int>(k);
}

// Many children made one after the other at the free index, with deletes,
// detaches, renames and children of other names in between: every answer
// is the lowest index not in use, as a walk over the children finds it.
TEST_F(ElementTree, FindFreeIndexUnderLargeParents) {
  Element* p = Make("neutral", "big", RootElement());
  for (int i = 0; i < 400; ++i) {
    const int k = FindFreeIndex(p, "x");
    ASSERT_EQ(k, i);
    Make("neutral", "x", p, k);
  }
  Make("neutral", "y", p, 0);
  EXPECT_EQ(FindFreeIndex(p, "y"), 1);
  EXPECT_EQ(FindFreeIndex(p, "z"), 0);
  EXPECT_EQ(FindFreeIndex(p, "x"), 400);
  std::srand(11);
  for (int round = 0; round < 300; ++round) {
    Element* e = GetChildElement(p, "x", std::rand() % 420);
    switch (std::rand() % 5) {
      case 0:
        if (e) {
          ASSERT_EQ(DeleteElement(e), 1);
        }
        break;
      case 1:
        if (e) {
          ElementHashRemoveTree(e);
          ASSERT_EQ(DetachElement(e), 1);
          e->index += 1000;
          Attach(p, e);
          ElementHashPutTree(e);
        }
        break;
      case 2:
        if (e) {
          ASSERT_EQ(RenameElement(e, "w", round, "test"), 1);
        }
        break;
      default:
        Make("neutral", "x", p, FindFreeIndex(p, "x"));
    }
    ASSERT_EQ(FindFreeIndex(p, "x"), LowestUnusedIndex(p, "x")) << round;
    if (round % 50 == 49) ElementReaper();
  }
  ElementReaper();
}

TEST_F(ElementTree, AttachKeepsDifferentIndicesApart) {
  Element* root = RootElement();
  Element* a = Make("neutral", "a", root);
  Element* a1 = Make("neutral", "a", root, 1);
  EXPECT_EQ(GetElement("/a"), a);
  EXPECT_EQ(GetElement("/a[1]"), a1);
  EXPECT_EQ(GetElement("/a[0]"), a);
}

// Parents with many children use a side index for appends and replaces;
// the sibling rules must read the same as for a short child list.
TEST_F(ElementTree, LargeParentsKeepSiblingRules) {
  Element* p = Make("neutral", "big", RootElement());
  const int n = 300;
  for (int i = 0; i < n; ++i) Make("neutral", "x", p, i);
  auto children = [&] {
    std::vector<std::string> names;
    for (Element* c = p->child; c; c = c->next) names.push_back(std::string(c->name) + "[" + std::to_string(c->index) + "]");
    return names;
  };
  Element* old150 = GetElement("/big/x[150]");
  Element* fresh150 = Make("neutral", "x", p, 150);
  EXPECT_NE(fresh150, old150);
  std::vector<std::string> names = children();
  ASSERT_EQ(names.size(), static_cast<size_t>(n));
  EXPECT_EQ(names[150], "x[150]");
  EXPECT_EQ(GetElement("/big/x[149]")->next, fresh150);
  // Replacing the last child keeps appends going to the end.
  Make("neutral", "x", p, n - 1);
  Make("neutral", "x", p, n);
  names = children();
  ASSERT_EQ(names.size(), static_cast<size_t>(n + 1));
  EXPECT_EQ(names.back(), "x[" + std::to_string(n) + "]");
  // A renamed child no longer holds its old name and index.
  Element* x10 = GetElement("/big/x[10]");
  ElementHashRemove(x10);
  Name(x10, "renamed");
  ElementHashPut(x10);
  Make("neutral", "x", p, 10);
  EXPECT_EQ(GetElement("/big/renamed[10]"), x10);
  EXPECT_EQ(children().size(), static_cast<size_t>(n + 2));
  // Detached and deleted children leave the rules intact.
  Element* x20 = GetElement("/big/x[20]");
  ElementHashRemoveTree(x20);
  ASSERT_EQ(DetachElement(x20), 1);
  Make("neutral", "x", p, 20);
  EXPECT_EQ(children().size(), static_cast<size_t>(n + 2));
  Attach(p, x20);  // takes the place of the new x[20]
  EXPECT_EQ(children().size(), static_cast<size_t>(n + 2));
  EXPECT_EQ(GetChildElement(p, "x", 20), x20);
  DeleteElement(GetElement("/big/x[5]"));
  Make("neutral", "x", p, 5);
  EXPECT_EQ(children().back(), "x[5]");
  ElementReaper();
}

TEST_F(ElementTree, QuitReachesChildrenBeforeParents) {
  Element* q = Make("probe", "q", RootElement());
  Make("probe", "r", q);
  Make("probe", "s", GetElement("/q/r"));
  Make("probe", "t", q);
  ProbeLog().clear();
  QuitStage1(q);  // q has no following sibling here: the walk stays in its subtree
  std::vector<std::string> expected = {"QUIT /q/r/s", "QUIT /q/r", "QUIT /q/t", "QUIT /q"};
  EXPECT_EQ(ProbeLog(), expected);
}

TEST_F(ElementTree, RegionTestLaterMasksOverrideEarlier) {
  Element* e = Make("neutral", "pt", RootElement());
  e->x = 1.5f;
  e->y = 1.5f;
  mask_type masks[2] = {{1, 0, 0, 2, 2}, {0, 1, 1, 3, 3}};
  EXPECT_EQ(IsElementWithinRegion(e, masks, 0), 1);
  EXPECT_EQ(IsElementWithinRegion(e, masks, 1), 1);
  EXPECT_EQ(IsElementWithinRegion(e, masks, 2), 0);  // in the overlap: excluded
  e->x = 0.5f;
  e->y = 0.5f;
  EXPECT_EQ(IsElementWithinRegion(e, masks, 2), 1);
  e->x = 5.0f;
  EXPECT_EQ(IsElementWithinRegion(e, masks, 2), 0);  // in no rectangle
}

TEST_F(ElementTree, MarkersAreCountedAndClearedOverTheSubtree) {
  Element* m = Make("neutral", "m", RootElement());
  Element* c1 = Make("neutral", "c1", m);
  Element* c2 = Make("neutral", "c2", c1);
  Block(c1);  // flags 0: blocked elements are walked too
  m->flags |= ELEMENT_MARKER;
  c2->flags |= ELEMENT_MARKER;
  EXPECT_EQ(CountMarkers(m), 2);
  ClearMarkers(m);
  EXPECT_EQ(CountMarkers(m), 0);
}

// Renaming re-enters a subtree in the path table exactly as it was entered
// (an element Create alone made stays out of it, yet is found by the walk),
// and refuses a name and index that a sibling has, also among siblings
// many enough to be looked up through the parent's child index.
TEST_F(ElementTree, RenameKeepsPathTableAndSiblingsApart) {
  Element* p = Make("neutral", "p", RootElement());
  Element* hashed = Make("neutral", "h", p);
  Element* below = Make("neutral", "k", hashed);
  Element* bare = Create("neutral", "b", p, nullptr, 0);  // not in the table
  ASSERT_EQ(GetElement("/p/b"), bare);
  EXPECT_EQ(ElementHashFind("/p/b"), nullptr);
  ASSERT_EQ(RenameElement(hashed, "g", 2, "test"), 1);
  ASSERT_EQ(RenameElement(bare, "c", 0, "test"), 1);
  const std::pair<const char*, Element*> entered[] = {
      {"/p/g[2]", hashed}, {"/p/g[2]/k", below}, {"/p/h", nullptr}, {"/p/h/k", nullptr}, {"/p/c", nullptr}};
  for (const auto& [path, element] : entered) EXPECT_EQ(ElementHashFind(path), element) << path;
  EXPECT_EQ(GetElement("/p/c"), bare);
  const long entries = ElementHashCount();

  for (int i = 0; i < 100; ++i) Make("neutral", "m", p, i);
  struct Case {
    Element* element;
    const char* name;
    int index;
    int result;
  };
  Element* m5 = GetElement("/p/m[5]");
  const Case cases[] = {
      {m5, "m", 6, 0},      // a sibling's name and index
      {m5, "g", 2, 0},      // another sibling's
      {m5, "m", 5, 1},      // its own: nothing changes
      {m5, "", 7, 0},       // no name
      {hashed, "m", 99, 0}, // among the indexed siblings
      {m5, "m", 100, 1},    // free
  };
  for (const Case& c : cases) {
    std::string before = Pathname(c.element);
    EXPECT_EQ(RenameElement(c.element, c.name, c.index, "test"), c.result) << before << " to " << c.name;
  }
  EXPECT_EQ(GetElement("/p/m[100]"), m5);
  EXPECT_EQ(GetElement("/p/m[5]"), nullptr);
  EXPECT_EQ(GetElement("/p/m[6]")->index, 6);
  EXPECT_EQ(ElementHashCount(), entries + 100);
  ResetErrors();
}

// Children deleted or detached one by one from a large parent leave its
// child index right: what is gone is not found, what is left is, a new
// child goes after the real last one, and a child hidden behind an earlier
// one of the same name and index comes to light when that one goes.
TEST_F(ElementTree, LargeParentsKeepTheirIndexThroughDeletes) {
  Element* p = Make("neutral", "big", RootElement());
  const int n = 200;
  for (int i = 0; i < n; ++i) Make("neutral", "x", p, i);
  auto last_child = [&] {
    Element* c = p->child;
    while (c && c->next) c = c->next;
    return c;
  };
  for (int i : {0, 100, n - 1}) ASSERT_EQ(DeleteElement(GetChildElement(p, "x", i)), 1);
  Element* x50 = GetChildElement(p, "x", 50);
  ElementHashRemoveTree(x50);
  ASSERT_EQ(DetachElement(x50), 1);
  for (int i : {0, 50, 100, n - 1}) EXPECT_EQ(GetChildElement(p, "x", i), nullptr) << i;
  for (int i : {1, 49, 51, 99, 101, n - 2}) EXPECT_EQ(GetChildElement(p, "x", i)->index, i) << i;
  Element* fresh = Make("neutral", "x", p, n - 1);
  EXPECT_EQ(last_child(), fresh);
  EXPECT_EQ(GetChildElement(p, "x", n - 1), fresh);
  Attach(p, x50);
  EXPECT_EQ(last_child(), x50);
  EXPECT_EQ(GetChildElement(p, "x", 50), x50);

  // A second x[7], linked without the name check, is hidden by the first.
  Element* twin = Create("neutral", "x", nullptr, nullptr, 7);
  AttachToEnd(p, last_child(), twin);
  Element* first7 = GetChildElement(p, "x", 7);
  ASSERT_NE(first7, twin);
  ASSERT_EQ(DeleteElement(first7), 1);
  EXPECT_EQ(GetChildElement(p, "x", 7), twin);
  ElementReaper();
  EXPECT_EQ(GetChildElement(p, "x", 7), twin);
  EXPECT_EQ(GetChildElement(p, "x", 8)->index, 8);
}

// Random unlinks and links under a large parent (deletes, detaches and
// re-attaches, insertions after any child, appends) against a plain list of
// what the children should be: the child list stays that list, and each
// child is found by its name and index, with the index keeping each child's
// predecessor for the unlinks.
TEST_F(ElementTree, LargeParentsFollowRandomRelinks) {
  Element* p = Make("neutral", "big", RootElement());
  std::vector<Element*> model;
  int next_index = 0;
  for (; next_index < 150; ++next_index) model.push_back(Make("neutral", "x", p, next_index));
  std::srand(7);
  auto pick = [&] { return static_cast<size_t>(std::rand()) % model.size(); };
  for (int round = 0; round < 600; ++round) {
    switch (std::rand() % 4) {
      case 0: {
        size_t i = pick();
        ASSERT_EQ(DeleteElement(model[i]), 1);
        model.erase(model.begin() + static_cast<long>(i));
        break;
      }
      case 1: {
        size_t i = pick();
        Element* e = model[i];
        ElementHashRemoveTree(e);
        ASSERT_EQ(DetachElement(e), 1);
        model.erase(model.begin() + static_cast<long>(i));
        Attach(p, e);
        ElementHashPutTree(e);
        model.push_back(e);
        break;
      }
      case 2: {
        size_t i = pick();
        Element* e = Create("neutral", "x", nullptr, nullptr, next_index++);
        AttachToEnd(p, i == 0 ? nullptr : model[i - 1], e);
        model.insert(model.begin() + static_cast<long>(i), e);
        break;
      }
      default:
        model.push_back(Make("neutral", "x", p, next_index++));
    }
    if (round % 100 == 99) ElementReaper();
  }
  std::vector<Element*> linked;
  for (Element* c = p->child; c; c = c->next) linked.push_back(c);
  EXPECT_EQ(linked, model);
  for (Element* e : model) EXPECT_EQ(GetChildElement(p, "x", e->index), e) << e->index;
  ElementReaper();
}

// A large parent's index of its children grows in steps of a quarter and
// is at most 80% full, and goes when the parent does; every child stays
// found through its growth.
TEST_F(ElementTree, LargeParentIndexStaysBetweenItsLoads) {
  const size_t before = ChildIndexBytes();
  Element* p = Make("neutral", "big", RootElement());
  int made = 0;
  for (int target : {100, 1000, 7000, 30000}) {
    for (; made < target; ++made) Make("neutral", "c", p, made);
    ASSERT_NE(GetChildElement(p, "c", 0), nullptr);  // a look-up indexes the parent
    const double slots = static_cast<double>(ChildIndexBytes() - before) / sizeof(Element*);
    EXPECT_LE(made, 0.8 * slots) << target;
    if (target > 1000) {
      EXPECT_GE(made, 0.8 / 1.25 * slots * 0.99) << target;
    }
    for (int i = 0; i < made; i += 97) ASSERT_EQ(GetChildElement(p, "c", i)->index, i) << i;
    EXPECT_EQ(GetChildElement(p, "c", made), nullptr);
  }
  DeleteElement(p);
  ElementReaper();
  EXPECT_EQ(ChildIndexBytes(), before);
}

// Unlinking children of a large parent whose predecessor is not the array
// neighbour the index finds first: distinct names taken last first, and
// array members whose neighbour before them is gone. The list stays what is
// left, in order, and each remaining child is still found.
TEST_F(ElementTree, LargeParentsUnlinkWithoutArrayNeighbours) {
  Element* p = Make("neutral", "big", RootElement());
  std::vector<Element*> model;
  for (int i = 0; i < 120; ++i) model.push_back(Make("neutral", ("n" + std::to_string(i)).c_str(), p));
  for (int i = 0; i < 120; ++i) model.push_back(Make("neutral", "x", p, i + 1));
  auto check = [&] {
    std::vector<Element*> linked;
    for (Element* c = p->child; c; c = c->next) linked.push_back(c);
    ASSERT_EQ(linked, model);
    for (Element* e : model) ASSERT_EQ(GetChildElement(p, e->name, e->index), e) << Pathname(e);
  };
  // Every second array member from the top, then the members above each gap.
  for (int i = 119; i >= 0; i -= 2) {
    ASSERT_EQ(DeleteElement(model[120 + i]), 1);
    model.erase(model.begin() + 120 + i);
  }
  check();
  for (int k = 0; k < 20; ++k) {
    ASSERT_EQ(DeleteElement(model[120 + 2 * k]), 1);
    model.erase(model.begin() + 120 + 2 * k);
  }
  check();
  for (int i = 119; i >= 60; --i) {
    ASSERT_EQ(DeleteElement(model[static_cast<size_t>(i)]), 1);
    model.erase(model.begin() + i);
  }
  check();
  ElementReaper();
  check();
}

}  // namespace
