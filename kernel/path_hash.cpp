// The path hash: every element entered under its full path, so that a path
// names its element in one look-up.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/element_slots.h"
#include "kernel/kernel.h"

namespace {

using namespace element_slots;

// ---- The path hash ----------------------------------------------------------------
//
// Keys are not stored: an entry is the element with the kept bits of its
// path's hash (element_slots.h), and a candidate whose bits match is
// confirmed by matching the looked-up text against the element's names and
// indices from the end, without building its path. The table is
// open-addressed (one word a slot, no node per entry) and grows as it
// fills, so a lookup stays O(path length) at any size. In a table larger
// than the kept bits can address, moving or rehashing an entry takes its
// path's hash from the tree. An element may be entered more than once; each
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

uint32_t ElementPathHash(Element* element);

inline Element* EntryOf(const PathTable& t, uint64_t entry) {
  return t.untagged ? reinterpret_cast<Element*>(static_cast<uintptr_t>(entry)) : EntryElement(entry);
}
inline uint64_t MakePathEntry(const PathTable& t, uint32_t h, Element* element) {
  return t.untagged ? static_cast<uint64_t>(reinterpret_cast<uintptr_t>(element)) : MakeEntry(h, element);
}
// Whether the entry may hold a path of hash h (always, without hash bits).
inline bool TagMatches(const PathTable& t, uint64_t entry, uint32_t h) {
  return t.untagged || EntryKept(entry) == Kept(h);
}
// The entry's home in a table of `size` slots.
inline size_t EntryHome(const PathTable& t, uint64_t entry, size_t size) {
  if (!t.untagged && size <= kKeptSlots) return Home(EntryKept(entry), size);
  return Home(ElementPathHash(EntryOf(t, entry)), size);
}

void PathTableInsert(PathTable& t, uint64_t entry, size_t home) {
  const size_t size = t.slots.size();
  size_t i = home;
  while (t.slots[i]) i = Next(i, size);
  t.slots[i] = entry;
  ++t.count;
}

// Makes the table `slots` slots large, entering every element again.
void PathTableRebuild(PathTable& t, size_t slots, bool untagged) {
  PathTable bigger;
  bigger.untagged = untagged;
  bigger.slots.assign(slots, 0);
  for (uint64_t entry : t.slots)
    if (entry) {
      Element* e = EntryOf(t, entry);
      // The kept bits stand for the hash while both tables can do with them.
      if (!t.untagged && !untagged && slots <= kKeptSlots) {
        PathTableInsert(bigger, entry, Home(EntryKept(entry), slots));
      } else {
        const uint32_t h = ElementPathHash(e);
        PathTableInsert(bigger, MakePathEntry(bigger, h, e), Home(h, slots));
      }
    }
  t = std::move(bigger);
}

void PathTableReserve(PathTable& t, size_t count) {
  if (t.slots.empty()) {
    t.slots.assign(GrownSize(count, PATH_TABLE_FIRST_SLOTS), 0);
  } else if (Crowded(count - 1, t.slots.size())) {
    PathTableRebuild(t, GrownSize(count, t.slots.size() + 1), t.untagged);
  }
}

void PathTableErase(PathTable& t, size_t i) {
  const size_t size = t.slots.size();
  --t.count;
  EraseAt(
      t.slots, size, i, [&](uint64_t entry) { return EntryHome(t, entry, size); }, [](size_t, size_t) {});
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

// "[index]" as a path writes it ("[%d]"), into buf; its length. Without
// formatting, as hashing and matching paths take it for every element.
size_t IndexText(int index, char* buf) {
  char digits[12];
  int n = 0;
  auto magnitude = static_cast<unsigned>(index);
  if (index < 0) magnitude = 0u - magnitude;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  size_t len = 0;
  buf[len++] = '[';
  if (index < 0) buf[len++] = '-';
  while (n) buf[len++] = digits[--n];
  buf[len++] = ']';
  return len;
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
    if (e->index != 0) {
      char buf[16];
      const size_t n = IndexText(e->index, buf);
      for (size_t k = 0; k < n; ++k) h = HashStep(h, buf[k]);
    }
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
      const size_t n = IndexText(e->index, buf);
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

// The slot of an entry of `element`, or the table's size when it has none.
size_t SlotOfElement(const PathTable& t, Element* element) {
  const size_t size = t.slots.size();
  for (size_t i = Home(ElementPathHash(element), size); t.slots[i]; i = Next(i, size))
    if (EntryOf(t, t.slots[i]) == element) return i;
  return size;
}

}  // namespace

// Takes every entry of `element` out of the path table; how many there were.
int PathTableTakeAll(Element* element) {
  PathTable& t = path_table;
  if (t.slots.empty()) return 0;
  int taken = 0;
  for (size_t i; (i = SlotOfElement(t, element)) < t.slots.size(); ++taken) PathTableErase(t, i);
  return taken;
}

// ---- The path hash ------------------------------------------------------------------------

void ElementHashInit() {
  path_table = PathTable{};
  PathTableReserve(path_table, 0);
}

unsigned int Ehash_function(const char* path) { return TextHash(path ? path : "", nullptr) % 10007u; }

long ElementHashCount() { return static_cast<long>(path_table.count); }

size_t ElementHashBytes() { return path_table.slots.capacity() * sizeof(uint64_t); }

int ElementHashPut(Element* element) {
  if (!element) return 0;
  PathTable& t = path_table;
  PathTableReserve(t, t.count + 1);
  if (!t.untagged && !Taggable(element)) PathTableRebuild(t, t.slots.size(), true);
  const uint32_t h = ElementPathHash(element);
  PathTableInsert(t, MakePathEntry(t, h, element), Home(h, t.slots.size()));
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
  const size_t i = SlotOfElement(t, element);
  if (i < t.slots.size()) PathTableErase(t, i);
}

void ElementHashRemoveTree(Element* element) {
  if (!element) return;
  ElementHashRemove(element);
  for (Element* c = element->child; c; c = c->next) ElementHashRemoveTree(c);
}

Element* ElementHashFind(const char* path) {
  if (!path) return nullptr;
  const PathTable& t = path_table;
  if (t.slots.empty()) return nullptr;
  size_t len = 0;
  const uint32_t h = TextHash(path, &len);
  const size_t size = t.slots.size();
  for (size_t i = Home(h, size); t.slots[i]; i = Next(i, size)) {
    if (!TagMatches(t, t.slots[i], h)) continue;
    Element* e = EntryOf(t, t.slots[i]);
    if (PathMatches(e, path, len)) return e;
  }
  return nullptr;
}
