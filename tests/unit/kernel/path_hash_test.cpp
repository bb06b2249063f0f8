// The path hash: lookups by full path text, removal by identity, components,
// relative keys, and many siblings.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "kernel/kernel.h"
#include "tests/unit/kernel/kernel_fixture.h"

namespace {

class PathHash : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureKernel();
    ClearTree();
  }
};

TEST_F(PathHash, FindsByFullPathOnly) {
  Element* a = Make("neutral", "a", RootElement(), 3);
  Element* b = Make("neutral", "b", a);
  EXPECT_EQ(ElementHashFind("/a[3]"), a);
  EXPECT_EQ(ElementHashFind("/a[3]/b"), b);
  // Texts that differ only in spelling of the index or in position.
  for (const char* miss : {"/a", "/a[03]", "/a[3]/", "a[3]/b", "/b", "/a[3]/bb", "//a[3]/b", ""})
    EXPECT_EQ(ElementHashFind(miss), nullptr) << miss;
}

TEST_F(PathHash, RemoveTakesTheElementNotItsNamesake) {
  Element* a = Make("neutral", "dup", RootElement());
  // A second element with the same path in the table (entered by hand): each
  // removal takes the entry of the element it is given.
  Element* other = Create("neutral", "dup", nullptr, nullptr, 0);
  other->parent = RootElement();
  ElementHashPut(other);
  ElementHashRemove(other);
  EXPECT_EQ(ElementHashFind("/dup"), a);
  other->parent = nullptr;
  FreeElement(other);
}

TEST_F(PathHash, ManySiblingsAreEachFound) {
  Element* p = Make("neutral", "many", RootElement());
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    Element* e = Create("neutral", "e", p, nullptr, i);
    ElementHashPut(e);
  }
  long before = ElementHashCount();
  for (int i = 0; i < n; i += 997) {
    std::string path = "/many/e";
    if (i) path += "[" + std::to_string(i) + "]";
    Element* e = ElementHashFind(path.c_str());
    ASSERT_NE(e, nullptr) << path;
    EXPECT_EQ(e->index, i);
  }
  DeleteElement(p);
  EXPECT_EQ(ElementHashCount(), before - n - 1);
  ElementReaper();
}

// Entries removed from the middle of probe runs leave every other entry
// findable, through the table's growth from its first size.
TEST_F(PathHash, RemovalsKeepTheRestFindable) {
  Element* p = Make("neutral", "r", RootElement());
  const int n = 3000;
  std::vector<Element*> made;
  for (int i = 0; i < n; ++i) made.push_back(Make("neutral", ("e" + std::to_string(i % 7)).c_str(), p, i));
  for (int i = 0; i < n; i += 3) ElementHashRemove(made[static_cast<size_t>(i)]);
  for (int i = 0; i < n; ++i) {
    std::string path = "/r/e" + std::to_string(i % 7) + (i ? "[" + std::to_string(i) + "]" : "");
    EXPECT_EQ(ElementHashFind(path.c_str()), i % 3 ? made[static_cast<size_t>(i)] : nullptr) << path;
  }
  for (int i = 0; i < n; i += 3) ElementHashPut(made[static_cast<size_t>(i)]);
  DeleteElement(p);
  ElementReaper();
}

// The hash of an element's path taken from the tree agrees with that of the
// text for indices of every length and sign, also after the table has moved
// the entries by growing.
TEST_F(PathHash, IndicesHashAsTheirText) {
  Element* p = Make("neutral", "ix", RootElement());
  const int indices[] = {1, 9, 10, 99, 100, 12345, 2147483647, -1, -40, -2147483647 - 1};
  std::vector<std::pair<Element*, std::string>> made;
  for (int index : indices) made.emplace_back(Make("neutral", "k", p, index), "/ix/k[" + std::to_string(index) + "]");
  for (int i = 0; i < 5000; ++i) Make("neutral", "fill", p, i + 1);
  for (const auto& [e, path] : made) {
    EXPECT_EQ(ElementHashFind(path.c_str()), e) << path;
    ElementHashRemove(e);
    EXPECT_EQ(ElementHashFind(path.c_str()), nullptr) << path;
  }
  DeleteElement(p);
  ElementReaper();
}

// The table grows in steps of a quarter and is at most 80% full: at every
// size it holds between 1.25 and 1.57 slots an entry (a table that doubled
// would hold up to 2.7 at some sizes), and it gives its room back as a
// whole when emptied again.
TEST_F(PathHash, TableStaysBetweenItsLoads) {
  Element* p = Make("neutral", "load", RootElement());
  const double first = static_cast<double>(ElementHashBytes()) / sizeof(uint64_t);
  int made = 0;
  for (int target : {500, 1500, 4000, 9000, 20000, 47000}) {
    for (; made < target; ++made) Make("neutral", "e", p, made + 1);
    const double count = static_cast<double>(ElementHashCount());
    const double slots = static_cast<double>(ElementHashBytes()) / sizeof(uint64_t);
    EXPECT_LE(count, 0.8 * slots) << target;
    if (slots > first) {
      EXPECT_GE(count, 0.8 / 1.25 * slots * 0.99) << target;
    }
  }
  DeleteElement(p);
  ElementReaper();
}

// Random entries and removals, an element entered once or twice, against a
// plain count of each element's entries, through many sizes of the table:
// every element is found exactly while it has an entry, and the count of
// entries agrees.
TEST_F(PathHash, AgreesWithACountThroughGrowthAndRemoval) {
  Element* p = Make("neutral", "ref", RootElement());
  const long outside = ElementHashCount() - 1;
  std::vector<std::pair<Element*, std::string>> elements;
  std::vector<int> entries;
  const char* names[] = {"a", "bb", "soma", "x"};
  for (int i = 0; i < 6000; ++i) {
    const char* name = names[i % 4];
    const int index = i / 4 * 3 + 1;
    Element* e = Create("neutral", name, p, nullptr, index);
    elements.emplace_back(e, "/ref/" + std::string(name) + "[" + std::to_string(index) + "]");
    entries.push_back(0);
  }
  std::srand(11);
  long total = 1;  // /ref itself
  for (int round = 0; round < 60000; ++round) {
    const size_t i = static_cast<size_t>(std::rand()) % elements.size();
    // Mostly entries while the table fills, mostly removals later.
    const bool put = round < 40000 ? std::rand() % 3 != 0 : std::rand() % 3 == 0;
    if (put && entries[i] < 2) {
      ElementHashPut(elements[i].first);
      ++entries[i];
      ++total;
    } else if (entries[i] > 0) {
      ElementHashRemove(elements[i].first);
      --entries[i];
      --total;
    }
    if (round % 5000 == 4999) {
      ASSERT_EQ(ElementHashCount(), outside + total) << round;
      for (size_t k = 0; k < elements.size(); ++k)
        ASSERT_EQ(ElementHashFind(elements[k].second.c_str()), entries[k] ? elements[k].first : nullptr)
            << elements[k].second << " after " << round;
    }
  }
  for (size_t k = 0; k < elements.size(); ++k)
    while (entries[k]-- > 0) ElementHashRemove(elements[k].first);
  ElementHashRemove(p);
  EXPECT_EQ(ElementHashCount(), outside);
  ElementHashPut(p);
  DeleteElement(p);
  ElementReaper();
}

TEST_F(PathHash, HashFunctionOfThePathText) {
  // h = h * 137 + c over the bytes, modulo 10007: "/a" is 47 * 137 + 97.
  EXPECT_EQ(Ehash_function("/a"), (47u * 137u + 97u) % 10007u);
  EXPECT_EQ(Ehash_function(""), 0u);
}

}  // namespace
