// Tree walks: pre-order in child order, blocked subtrees, components,
// stack limits, and walks that run side by side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "tests/unit/kernel/kernel_fixture.h"

namespace {

class Traverse : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureKernel();
    ClearTree();
    // /t: a(b, c(d)), e   with c blocked and d a component of c
    Element* t = Make("neutral", "t", RootElement());
    Element* a = Make("neutral", "a", t);
    Make("neutral", "b", a);
    Element* c = Make("neutral", "c", a);
    Element* d = Make("neutral", "d", c);
    Make("neutral", "e", t);
    Block(c);
    d->componentof = c;
    top = t;
  }
  std::vector<std::string> Walk(int flags) {
    std::vector<std::string> seen;
    ElementStack* s = NewPutElementStack(top);
    for (Element* e; (e = NewFastNextElement(flags, s));) seen.push_back(Pathname(e));
    NewFreeElementStack(s);
    return seen;
  }
  std::vector<std::string> OldWalk(int flags) {
    std::vector<std::string> seen;
    int s = PutElementStack(top);
    for (Element* e; (e = NextElement(flags, 0, s));) seen.push_back(Pathname(e));
    FreeElementStack(s);
    return seen;
  }
  Element* top = nullptr;
};

TEST_F(Traverse, OrderAndFlags) {
  // Expected pre-order from the tree drawn above, per flag combination.
  struct Case {
    int flags;
    std::vector<std::string> order;
  } cases[] = {
      {0, {"/t/a", "/t/a/b", "/t/a/c", "/t/e"}},                // the component d left out
      {2, {"/t/a", "/t/a/b", "/t/a/c", "/t/a/c/d", "/t/e"}},    // everything
      {1, {"/t/a", "/t/a/b", "/t/e"}},                          // blocked c with its subtree left out
      {3, {"/t/a", "/t/a/b", "/t/e"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Walk(c.flags), c.order) << "flags " << c.flags;
    EXPECT_EQ(OldWalk(c.flags), c.order) << "old, flags " << c.flags;
  }
  EXPECT_EQ(CountChildren(2, top, 0), 5);
}

TEST_F(Traverse, ComponentsOfTheActiveElementAreVisible) {
  Element* c = GetElement("/t/a/c");
  Element* saved = ActiveElement;
  ActiveElement = c;
  std::vector<std::string> order = {"/t/a", "/t/a/b", "/t/a/c", "/t/a/c/d", "/t/e"};
  EXPECT_EQ(Walk(0), order);
  ActiveElement = saved;
}

TEST_F(Traverse, ClassFilterAndHandlerTest) {
  Element* p = Make("probe", "p", GetElement("/t/e"));
  // NewNextElement with flags 1 passes over the handler-less neutral
  // elements but still descends below them.
  ElementStack* s = NewPutElementStack(top);
  std::vector<Element*> seen;
  for (Element* e; (e = NewNextElement(1, 0, s));) seen.push_back(e);
  NewFreeElementStack(s);
  EXPECT_EQ(seen, std::vector<Element*>{p});
  s = NewPutElementStack(top);
  seen.clear();
  for (Element* e; (e = NewNextElement(0, ClassID("segment"), s));) seen.push_back(e);
  NewFreeElementStack(s);
  EXPECT_EQ(seen, std::vector<Element*>{p});
}

TEST_F(Traverse, EmptyWalkAndNullStack) {
  Element* leaf = GetElement("/t/a/b");
  ElementStack* s = NewPutElementStack(leaf);
  EXPECT_EQ(NewFastNextElement(0, s), nullptr);
  NewFreeElementStack(s);
  EXPECT_EQ(NewFastNextElement(0, nullptr), nullptr);
}

TEST_F(Traverse, NewerPoolExhaustionFailsOnlyTheNewWalk) {
  std::vector<ElementStack*> held;
  for (int i = 0; i < 100; ++i) held.push_back(NewPutElementStack(top));
  EXPECT_EQ(NewPutElementStack(top), nullptr);  // reported; no record handed out
  // The running walks are untouched.
  EXPECT_STREQ(Pathname(NewFastNextElement(0, held[0])), "/t/a");
  EXPECT_STREQ(Pathname(NewFastNextElement(0, held[99])), "/t/a");
  for (ElementStack* s : held) NewFreeElementStack(s);
}

TEST_F(Traverse, OlderStacksGrowInsteadOfStealing) {
  // Six walks at once: the sixth gets a stack of its own and the first one
  // goes on where it was.
  std::vector<int> held;
  for (int i = 0; i < 6; ++i) held.push_back(PutElementStack(top));
  for (int i = 0; i < 6; ++i)
    for (int j = i + 1; j < 6; ++j) EXPECT_NE(held[static_cast<size_t>(i)], held[static_cast<size_t>(j)]);
  EXPECT_STREQ(Pathname(NextElement(2, 0, held[0])), "/t/a");
  for (int i = 1; i < 6; ++i) NextElement(2, 0, held[static_cast<size_t>(i)]);
  EXPECT_STREQ(Pathname(NextElement(2, 0, held[0])), "/t/a/b");
  EXPECT_STREQ(Pathname(NextElement(2, 0, held[5])), "/t/a/b");
  for (int s : held) FreeElementStack(s);
}

TEST_F(Traverse, DeepChainUsesOneSlotAndWideSiblingsOverflow) {
  // A chain 2000 deep without siblings never holds more than one entry.
  Element* chain = Make("neutral", "chain", RootElement());
  Element* e = chain;
  for (int i = 0; i < 2000; ++i) e = Create("neutral", "k", e, nullptr, 0);
  top = chain;
  EXPECT_EQ(Walk(0).size(), 2000u);
  // 600 levels where each element has a following sibling: more than 500
  // entries pending at once ends the walk early after a report.
  Element* comb = Make("neutral", "comb", RootElement());
  e = comb;
  for (int i = 0; i < 600; ++i) {
    Element* down = Create("neutral", "d", e, nullptr, 0);
    Create("neutral", "s", e, nullptr, 0);
    e = down;
  }
  top = comb;
  // Each d pops with its sibling s pushed in its slot; the 500th d finds the
  // stack full of s entries when its child is pushed, and the walk ends.
  EXPECT_EQ(Walk(0).size(), 500u);
}

}  // namespace
