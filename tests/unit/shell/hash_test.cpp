// The generic string hash: home slot and probing that never wraps around.
#include <gtest/gtest.h>

#include "shell/shell.h"

namespace {

// Home slot by hand: sum over the key's bytes of (next byte * 256 + byte),
// the byte after the last being 0, modulo the table size.
TEST(Hash, HomeSlotByHand) {
  HashTable* t = hash_create(10009);
  // "ab": ('b'*256 + 'a') + (0*256 + 'b') = 98*256 + 97 + 98 = 25283; mod 10009 = 5265
  EXPECT_EQ(hash_function("ab", t), 5265);
  // "a": 97
  EXPECT_EQ(hash_function("a", t), 97);
  EXPECT_EQ(hash_function("", t), 0);
  // Bytes count as unsigned: "\xff" = 255.
  EXPECT_EQ(hash_function("\xff", t), 255);
  hash_destroy(t);
}

TEST(Hash, EnterFindReplace) {
  HashTable* t = hash_create(11);
  char k1[] = "x", k2[] = "x";
  int a = 1, b = 2;
  HashEntry e1{k1, &a};
  ASSERT_NE(hash_enter(&e1, t), nullptr);
  HashEntry e2{k2, &b};
  HashEntry* slot = hash_enter(&e2, t);
  ASSERT_NE(slot, nullptr);
  HashEntry* found = hash_find("x", t);
  ASSERT_EQ(found, slot);
  EXPECT_EQ(found->value, &b);
  EXPECT_EQ(hash_find("y", t), nullptr);
  EXPECT_EQ(hash_find(nullptr, t), nullptr);
  EXPECT_EQ(hash_find("x", nullptr), nullptr);
  HashTable* empty = hash_create(0);
  EXPECT_EQ(hash_find("x", empty), nullptr);
  EXPECT_EQ(hash_enter(&e1, empty), nullptr);
  hash_destroy(t);
  hash_destroy(empty);
}

// In a table of 10 slots "\x09" (9) hashes to the last slot; once that is
// taken a second key of home 9 ("\x13": 19 mod 10) finds no slot, although
// slots 0..8 are free, and is not found either.
TEST(Hash, ProbingNeverWraps) {
  HashTable* t = hash_create(10);
  char k1[] = "\x09", k2[] = "\x13";
  ASSERT_EQ(hash_function(k1, t), 9);
  ASSERT_EQ(hash_function(k2, t), 9);
  HashEntry e1{k1, nullptr}, e2{k2, nullptr};
  EXPECT_EQ(hash_enter(&e1, t), &t->slots[9]);
  EXPECT_EQ(hash_enter(&e2, t), nullptr);
  EXPECT_EQ(hash_find(k2, t), nullptr);
  // A key whose home is 8 probes into 9 and then stops at the end.
  char k3[] = "\x08", k4[] = "\x12";  // 8 and 18 mod 10 = 8
  HashEntry e3{k3, nullptr}, e4{k4, nullptr};
  EXPECT_EQ(hash_enter(&e3, t), &t->slots[8]);
  EXPECT_EQ(hash_enter(&e4, t), nullptr);
  hash_destroy(t);
}

TEST(Hash, ChunkMemoryIsAlignedAndBigRequestsServed) {
  init_hmalloc();
  for (long n : {1L, 3L, 17L, 1000L}) {
    void* p = hmalloc(n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
  }
  char* big = static_cast<char*>(hmalloc(HMALLOC_CHUNK + 10));
  ASSERT_NE(big, nullptr);
  big[HMALLOC_CHUNK + 9] = 'x';  // the whole block is usable
  // Requests that together pass a chunk keep coming from fresh chunks.
  for (int i = 0; i < 300; i++) ASSERT_NE(hmalloc(1000), nullptr);
}

}  // namespace
