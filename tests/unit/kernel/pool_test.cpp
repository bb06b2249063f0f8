// The pools of element records and the shared element names: blocks reused
// by size and aligned, a deleted tree's records taken again, and names that
// stay right through renames, copies and deletes (the sanitizer build, where
// every record and name is an allocation of its own, checks the frees).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "kernel/copy.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/pool.h"
#include "tests/unit/kernel/kernel_fixture.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

bool Aligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t) == 0; }

bool Zeroed(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

// Every record below `e`, `e` included.
void Collect(Element* e, std::set<Element*>& out) {
  out.insert(e);
  for (Element* c = e->child; c; c = c->next) Collect(c, out);
}

class Pools : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureKernel();
    ClearTree();
  }
  void TearDown() override { ClearTree(); }
};

TEST_F(Pools, RecordsAreAlignedZeroedAndReusedBySize) {
  // Sizes round to the alignment; the last two are past the pool.
  for (size_t size : {size_t{1}, size_t{17}, size_t{208}, size_t{304}, kMaxPooledRecord, kMaxPooledRecord + 1}) {
    std::vector<void*> made;
    for (int i = 0; i < 3; ++i) {
      void* p = AllocElementRecord(size);
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(Aligned(p)) << size;
      EXPECT_TRUE(Zeroed(p, size)) << size;
      std::memset(p, 0xAB, size);
      made.push_back(p);
    }
    if (kPooled && size <= kMaxPooledRecord) {
      // Made together, they lie together.
      const size_t step = (size + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                          alignof(std::max_align_t);
      EXPECT_EQ(static_cast<char*>(made[1]) - static_cast<char*>(made[0]), static_cast<ptrdiff_t>(step));
    }
    FreeElementRecord(made[1]);
    void* other = AllocElementRecord(size + alignof(std::max_align_t));  // the next size up
    EXPECT_NE(other, made[1]);
    void* again = AllocElementRecord(size);  // same size: the freed block, zeroed
    if (kPooled && size <= kMaxPooledRecord) {
      EXPECT_EQ(again, made[1]) << size;
    }
    EXPECT_TRUE(Zeroed(again, size));
    for (void* p : {made[0], again, made[2], other}) FreeElementRecord(p);
  }
  FreeElementRecord(nullptr);
}

TEST_F(Pools, RecordsOfADeletedTreeAreTakenAgain) {
  auto build = [] {
    Element* t = Make("neutral", "t", RootElement());
    for (int i = 0; i < 40; ++i) Make("probe", ("p" + std::to_string(i)).c_str(), t);
    return t;
  };
  std::set<Element*> first, second;
  Collect(build(), first);
  DeleteElement(GetElement("/t"));
  ElementReaper();
  Collect(build(), second);
  if (kPooled) {
    EXPECT_EQ(first, second);
  }
  EXPECT_EQ(second.size(), 41u);
  EXPECT_STREQ(GetElement("/t/p39")->name, "p39");
}

TEST_F(Pools, NamesAreSharedAndStayTheirOwnThroughRenameCopyAndDelete) {
  const std::string long_name(300, 'n');  // past any small block
  for (const std::string& name : {std::string("Na"), long_name}) {
    Element* a = Make("neutral", "a", RootElement());
    Element* x = Make("neutral", name.c_str(), a);
    Element* y = Make("neutral", name.c_str(), a, 1);
    EXPECT_EQ(x->name, y->name);  // one text
    const unsigned shares = NameShares(x->name);
    EXPECT_GE(shares, 2u);

    // A copy of the tree shares the names, and owns them: renaming or
    // deleting one side leaves the other as it was.
    Element* b = CopyElementTree(a);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(Name(b, "b"));
    Attach(RootElement(), b);
    ElementHashPutTree(b);
    EXPECT_EQ(NameShares(x->name), shares + 2);
    EXPECT_TRUE(Name(b->child, "K"));
    EXPECT_STREQ(b->child->name, "K");
    EXPECT_EQ(x->name, y->name);
    EXPECT_EQ(NameShares(x->name), shares + 1);
    ASSERT_TRUE(Name(x, x->name));  // renaming to its own text
    EXPECT_EQ(std::string(x->name), name);

    DeleteElement(y);
    ElementReaper();
    EXPECT_EQ(std::string(x->name), name);
    EXPECT_EQ(std::string(b->child->next->name), name);
    EXPECT_EQ(NameShares(x->name), shares);
    EXPECT_EQ(GetElement(("/b/" + name + "[1]").c_str()), b->child->next);

    // A name put in by field, past its protection, renames: the element is
    // found under its new path only.
    EXPECT_FALSE(SetElement(x, "name", "renamed"));
    ASSERT_TRUE(DirectSetElement(x, "name", "renamed"));
    EXPECT_EQ(GetElement("/a/renamed"), x);
    EXPECT_EQ(GetElement(("/a/" + name).c_str()), nullptr);
    DeleteElement(b);
    DeleteElement(a);
    ElementReaper();
  }
  EXPECT_EQ(ShareName(nullptr), nullptr);
  ReleaseName(nullptr);
}

TEST_F(Pools, PrivateCopiesOfNamesAreFreedAsSuch) {
  // A name put in by hand as a heap copy (as older code may) is not a share.
  char* text = ShareName("shared");
  char* copy = CopyString("shared");
  EXPECT_EQ(NameShares(copy), 0u);
  EXPECT_EQ(NameShares(text), 1u);
  ReleaseName(copy);
  EXPECT_EQ(NameShares(text), 1u);
  ReleaseName(text);
}

TEST_F(Pools, ANameSharedPastItsCountStaysForever) {
  const int n = 70000;  // more shares than the count holds
  char* first = ShareName("crowd");
  for (int i = 1; i < n; ++i) EXPECT_EQ(ShareName("crowd"), first);
  EXPECT_EQ(NameShares(first), 65535u);
  for (int i = 0; i < n; ++i) ReleaseName(first);
  EXPECT_STREQ(first, "crowd");  // kept, not freed
  EXPECT_EQ(ShareName("crowd"), first);
}

}  // namespace
