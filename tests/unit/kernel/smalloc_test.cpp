// The chunk allocator: blocks follow each other in a chunk of 256000 bytes,
// a request that does not fit starts a new chunk, sfreeall starts over.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "kernel/smalloc.h"
#include "tests/unit/kernel/kernel_fixture.h"

namespace {

class Smalloc : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureKernel();
    sfreeall();
  }
};

TEST_F(Smalloc, BlocksFillAChunkThenANewOneStarts) {
  ASSERT_EQ(SmallocChunkCount(), 1u);
  auto* a = static_cast<char*>(smalloc(100000));
  auto* b = static_cast<char*>(smalloc(100000));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // 100000 is a multiple of 8: no gap between the two.
  EXPECT_EQ(b, a + 100000);
  EXPECT_EQ(SmallocChunkCount(), 1u);
  // 200000 + 100000 passes 256000.
  auto* c = static_cast<char*>(smalloc(100000));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(SmallocChunkCount(), 2u);
  EXPECT_TRUE(c + 100000 <= a || c >= b + 100000);
  std::memset(a, 1, 100000);
  std::memset(b, 2, 100000);
  std::memset(c, 3, 100000);
  EXPECT_EQ(a[99999], 1);
  EXPECT_EQ(b[0], 2);
}

TEST_F(Smalloc, BlocksAreAlignedAndDoNotOverlap) {
  char* prev = static_cast<char*>(smalloc(3));
  for (size_t n : {1u, 5u, 8u, 13u}) {
    char* p = static_cast<char*>(smalloc(n));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u) << n;
    EXPECT_GE(p, prev + 3);
    prev = p;
  }
  // Zero bytes still gives a distinct block.
  EXPECT_NE(smalloc(0), smalloc(0));
}

TEST_F(Smalloc, ScallocZeroFillsAndRefusesOverflow) {
  auto* dirty = static_cast<unsigned char*>(smalloc(64));
  std::memset(dirty, 0xff, 64);
  sfreeall();  // the fresh chunk may well reuse this dirty memory
  auto* p = static_cast<int*>(scalloc(50, sizeof(int)));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(p[i], 0);
  EXPECT_EQ(scalloc(SIZE_MAX / 2, 4), nullptr);
}

TEST_F(Smalloc, LargeBlockGetsItsOwnChunkAndFreeAllStartsOver) {
  auto* big = static_cast<char*>(smalloc(300000));
  ASSERT_NE(big, nullptr);
  std::memset(big, 7, 300000);
  EXPECT_EQ(SmallocChunkCount(), 2u);
  sfree(big);  // no effect
  sfreeall();
  EXPECT_EQ(SmallocChunkCount(), 1u);
  EXPECT_NE(smalloc(16), nullptr);
}

}  // namespace
