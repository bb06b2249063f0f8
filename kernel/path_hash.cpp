// The path hash: every element entered under its full path, so that a path
// names its element in one look-up.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/kernel.h"

namespace {

// ---- The path hash ----------------------------------------------------------------
//
// Keys are not stored: an entry holds the element and the low 21 bits of
// the 32-bit hash of its path in one 64-bit word (an element's address,
// below the 47-bit line and on a 16-byte boundary, leaves 17 bits above it
// and 4 below free), and a candidate whose bits match is confirmed by
// matching the looked-up text against the element's names and indices from
// the end, without building its path. The table is open-addressed with
// linear probing (8 bytes a slot, at most three quarters full, no node per
// entry) and doubles as it fills, so a lookup stays O(path length) at any
// size. The kept bits give an entry's home slot in a table of up to 2^21
// slots; in a larger one, moving or rehashing an entry takes its path's
// hash from the tree. An element may be entered more than once; each
// removal takes one of its entries. Should an element ever lie where its
// address leaves no room, the table keeps no hash bits from then on and
// takes every home from the tree and confirms every candidate by its path.
struct PathTable {
  std::vector<uint64_t> slots;  // 0: an empty slot
  size_t count = 0;
  bool untagged = false;
};
PathTable path_table;

constexpr size_t PATH_TABLE_FIRST_SLOTS = 1024;
constexpr int kHighShift = 47;
constexpr int kLowBits = 4;
constexpr int kKeptBits = kLowBits + (64 - kHighShift);
constexpr uint64_t kLowMask = (uint64_t{1} << kLowBits) - 1;
constexpr uint64_t kAddressMask = ((uint64_t{1} << kHighShift) - 1) & ~kLowMask;
constexpr uint32_t kKeptMask = (uint32_t{1} << kKeptBits) - 1;
static_assert(sizeof(Element*) == sizeof(uint64_t), "entries keep a 64-bit address");

uint32_t ElementPathHash(Element* element);

// Whether the entry's word can hold this element's address with hash bits.
inline bool Taggable(const Element* element) {
  const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(element));
  return (address & ~kAddressMask) == 0;
}
inline Element* EntryElement(const PathTable& t, uint64_t entry) {
  return reinterpret_cast<Element*>(static_cast<uintptr_t>(t.untagged ? entry : entry & kAddressMask));
}
inline uint32_t EntryBits(uint64_t entry) {
  return static_cast<uint32_t>((entry & kLowMask) | ((entry >> kHighShift) << kLowBits));
}
inline uint64_t MakeEntry(const PathTable& t, uint32_t h, Element* element) {
  const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(element));
  if (t.untagged) return address;
  const uint32_t bits = h & kKeptMask;
  return address | (bits & kLowMask) | (static_cast<uint64_t>(bits >> kLowBits) << kHighShift);
}
// Whether the entry may hold a path of hash h (always, without hash bits).
inline bool TagMatches(const PathTable& t, uint64_t entry, uint32_t h) {
  return t.untagged || EntryBits(entry) == (h & kKeptMask);
}
// The hash bits of the entry's path that a table of mask + 1 slots needs.
inline size_t EntryHome(const PathTable& t, uint64_t entry, size_t mask) {
  if (!t.untagged && mask <= kKeptMask) return EntryBits(entry) & mask;
  return ElementPathHash(EntryElement(t, entry)) & mask;
}

void PathTableInsert(PathTable& t, uint32_t h, Element* element) {
  const size_t mask = t.slots.size() - 1;
  size_t i = h & mask;
  while (t.slots[i]) i = (i + 1) & mask;
  t.slots[i] = MakeEntry(t, h, element);
  ++t.count;
}

// Makes the table `slots` slots large (a power of two), entering every
// element again under the hash of its path.
void PathTableRebuild(PathTable& t, size_t slots, bool untagged) {
  PathTable bigger;
  bigger.untagged = untagged;
  bigger.slots.assign(slots, 0);
  const size_t mask = slots - 1;
  for (uint64_t entry : t.slots)
    if (entry) {
      Element* e = EntryElement(t, entry);
      // The kept bits stand for the hash when the new table needs no more.
      const uint32_t h = !t.untagged && !untagged && mask <= kKeptMask ? EntryBits(entry) : ElementPathHash(e);
      PathTableInsert(bigger, h, e);
    }
  t = std::move(bigger);
}

void PathTableReserve(PathTable& t, size_t count) {
  size_t slots = t.slots.empty() ? PATH_TABLE_FIRST_SLOTS : t.slots.size();
  while (count * 4 > slots * 3) slots *= 2;
  if (slots != t.slots.size()) PathTableRebuild(t, slots, t.untagged);
}

// Empties slot i, moving later entries of its run back so that every entry
// stays reachable from its home slot.
void PathTableErase(PathTable& t, size_t i) {
  const size_t mask = t.slots.size() - 1;
  t.slots[i] = 0;
  --t.count;
  for (size_t j = (i + 1) & mask; t.slots[j]; j = (j + 1) & mask) {
    const size_t home = EntryHome(t, t.slots[j], mask);
    const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    if (stays) continue;
    t.slots[i] = t.slots[j];
    t.slots[j] = 0;
    i = j;
  }
}

inline uint32_t HashStep(uint32_t h, char c) {
  return h * 137u + static_cast<uint32_t>(static_cast<int>(static_cast<signed char>(c)));
}

uint32_t TextHash(const char* text, size_t* length) {
  uint32_t h = 0;
  size_t n = 0;
  for (; text[n]; ++n) h = HashStep(h, text[n]);
  if (length) *length = n;
  return h;
}

// The hash continued over "[index]", the index in decimal as a path
// writes it; without formatting, as moving and rehashing entries take it
// for every element.
uint32_t HashIndex(uint32_t h, int index) {
  char digits[12];
  int n = 0;
  auto magnitude = static_cast<unsigned>(index);
  if (index < 0) magnitude = 0u - magnitude;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  h = HashStep(h, '[');
  if (index < 0) h = HashStep(h, '-');
  while (n) h = HashStep(h, digits[--n]);
  return HashStep(h, ']');
}

// The hash of Pathname(element), computed from the tree.
uint32_t ElementPathHash(Element* element) {
  if (!element->parent) return HashStep(0, '/');
  static std::vector<Element*> chain;
  chain.clear();
  for (Element* e = element; e->parent; e = e->parent) chain.push_back(e);
  uint32_t h = 0;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    Element* e = *it;
    h = HashStep(h, '/');
    for (const char* p = e->name ? e->name : ""; *p; ++p) h = HashStep(h, *p);
    if (e->index != 0) h = HashIndex(h, e->index);
  }
  return h;
}

// Whether text[0, len) is the full path of the element.
bool PathMatches(Element* element, const char* text, size_t len) {
  if (!element->parent) return len == 1 && text[0] == '/';
  size_t pos = len;
  for (Element* e = element; e->parent; e = e->parent) {
    if (e->index != 0) {
      char buf[16];
      size_t n = static_cast<size_t>(std::snprintf(buf, sizeof buf, "[%d]", e->index));
      if (pos < n || std::memcmp(text + pos - n, buf, n) != 0) return false;
      pos -= n;
    }
    const char* name = e->name ? e->name : "";
    size_t nl = std::strlen(name);
    if (pos < nl + 1 || std::memcmp(text + pos - nl, name, nl) != 0) return false;
    pos -= nl;
    if (text[--pos] != '/') return false;
  }
  return pos == 0;
}

}  // namespace

// Takes every entry of `element` out of the path table; how many there were.
int PathTableTakeAll(Element* element) {
  PathTable& t = path_table;
  if (t.slots.empty()) return 0;
  const size_t mask = t.slots.size() - 1;
  int taken = 0;
  for (bool again = true; again;) {
    again = false;
    for (size_t i = ElementPathHash(element) & mask; t.slots[i]; i = (i + 1) & mask) {
      if (EntryElement(t, t.slots[i]) != element) continue;
      PathTableErase(t, i);
      ++taken;
      again = true;
      break;
    }
  }
  return taken;
}

// ---- The path hash ------------------------------------------------------------------------

void ElementHashInit() {
  path_table = PathTable{};
  PathTableReserve(path_table, 0);
}

unsigned int Ehash_function(const char* path) { return TextHash(path ? path : "", nullptr) % 10007u; }

long ElementHashCount() { return static_cast<long>(path_table.count); }

int ElementHashPut(Element* element) {
  if (!element) return 0;
  PathTableReserve(path_table, path_table.count + 1);
  if (!path_table.untagged && !Taggable(element))
    PathTableRebuild(path_table, path_table.slots.size(), true);
  PathTableInsert(path_table, ElementPathHash(element), element);
  return 1;
}

int ElementHashPutTree(Element* element) {
  if (!element) return 0;
  if (!ElementHashPut(element)) return 0;
  for (Element* c = element->child; c; c = c->next)
    if (!ElementHashPutTree(c)) return 0;
  return 1;
}

void ElementHashRemove(Element* element) {
  if (!element) return;
  // By identity, so that removing one element never drops another element's
  // entry that happens to share its path.
  PathTable& t = path_table;
  if (t.slots.empty()) return;
  const size_t mask = t.slots.size() - 1;
  for (size_t i = ElementPathHash(element) & mask; t.slots[i]; i = (i + 1) & mask) {
    if (EntryElement(t, t.slots[i]) == element) {
      PathTableErase(t, i);
      return;
    }
  }
}

void ElementHashRemoveTree(Element* element) {
  if (!element) return;
  ElementHashRemove(element);
  for (Element* c = element->child; c; c = c->next) ElementHashRemoveTree(c);
}

Element* ElementHashFind(const char* path) {
  if (!path) return nullptr;
  size_t len = 0;
  uint32_t h = TextHash(path, &len);
  const PathTable& t = path_table;
  if (t.slots.empty()) return nullptr;
  const size_t mask = t.slots.size() - 1;
  for (size_t i = h & mask; t.slots[i]; i = (i + 1) & mask) {
    if (!TagMatches(t, t.slots[i], h)) continue;
    Element* e = EntryElement(t, t.slots[i]);
    if (PathMatches(e, path, len)) return e;
  }
  return nullptr;
}
