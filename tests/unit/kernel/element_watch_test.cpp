// The deletion count and the list watch built on it: every way an element
// goes down the delete path changes the count, and a watched list stands
// exactly while each of its elements is still at its path.
#include <gtest/gtest.h>

#include "kernel/element_watch.h"
#include "kernel/kernel.h"
#include "kernel/wildcard.h"
#include "tests/unit/kernel/kernel_fixture.h"

namespace {

class ElementWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureKernel();
    ClearTree();
  }
};

TEST_F(ElementWatch, EveryDeletePathChangesTheCount) {
  Element* root = RootElement();
  Element* a = Make("neutral", "a", root);
  unsigned long n = ElementDeletions();
  ASSERT_EQ(DeleteElement(a), 1);
  EXPECT_NE(ElementDeletions(), n);
  n = ElementDeletions();
  // A sibling of the same name and index replaced by a new one.
  Make("neutral", "b", root);
  Make("neutral", "b", root);
  EXPECT_NE(ElementDeletions(), n);
  n = ElementDeletions();
  Make("neutral", "c", root);
  EXPECT_EQ(ElementDeletions(), n);  // creation alone leaves it
  ElementReaper();
  EXPECT_EQ(ElementDeletions(), n);  // freeing what was deleted adds nothing
}

TEST_F(ElementWatch, ListStandsWhileItsElementsStay) {
  Element* root = RootElement();
  Element* w = Make("neutral", "w", root);
  Make("neutral", "x", w);
  Element* y = Make("neutral", "y", w);
  Element* other = Make("neutral", "other", root);
  ElementList* list = WildcardGetElement("/w/#", 0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 2);
  ElementListWatch watch;
  watch.Watch(list);
  EXPECT_TRUE(watch.Holds());
  DeleteElement(other);
  ElementReaper();
  EXPECT_TRUE(watch.Holds());
  EXPECT_FALSE(watch.Lost());
  DeleteElement(y);
  EXPECT_FALSE(watch.Holds());  // already off the tree before the reaper runs
  ElementReaper();
  EXPECT_FALSE(watch.Holds());
  EXPECT_TRUE(watch.Lost());
  FreeElementList(list);
  // Watched again: the one that remains.
  list = WildcardGetElement("/w/#", 0);
  ASSERT_EQ(list->count, 1);
  watch.Watch(list);
  EXPECT_TRUE(watch.Holds());
  FreeElementList(list);
  // The whole tree made anew.
  CleanTree();
  EXPECT_FALSE(watch.Holds());
  ElementListWatch none;
  none.Watch(nullptr);
  Make("neutral", "z", RootElement());
  DeleteElement(GetElement("/z"));
  EXPECT_TRUE(none.Holds());
}

}  // namespace
