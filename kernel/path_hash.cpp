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
// Keys are not stored: an entry holds the full 32-bit hash of the element's
// path and the element, and a candidate is confirmed by matching the looked-up
// text against the element's names and indices from the end, without
// building its path. The table is open-addressed with linear probing (12
// bytes a slot, at most three quarters full, no node per entry) and doubles
// as it fills, so a lookup stays O(path length) at any size. An element may
// be entered more than once; each removal takes one of its entries.
struct PathTable {
  std::vector<uint32_t> hashes;
  std::vector<Element*> elements;  // null: an empty slot
  size_t count = 0;
};
PathTable path_table;

constexpr size_t PATH_TABLE_FIRST_SLOTS = 1024;

void PathTableInsert(PathTable& t, uint32_t h, Element* element) {
  const size_t mask = t.elements.size() - 1;
  size_t i = h & mask;
  while (t.elements[i]) i = (i + 1) & mask;
  t.hashes[i] = h;
  t.elements[i] = element;
  ++t.count;
}

void PathTableReserve(PathTable& t, size_t count) {
  size_t slots = t.elements.empty() ? PATH_TABLE_FIRST_SLOTS : t.elements.size();
  while (count * 4 > slots * 3) slots *= 2;
  if (slots == t.elements.size()) return;
  PathTable bigger;
  bigger.hashes.assign(slots, 0);
  bigger.elements.assign(slots, nullptr);
  for (size_t i = 0; i < t.elements.size(); ++i)
    if (t.elements[i]) PathTableInsert(bigger, t.hashes[i], t.elements[i]);
  t = std::move(bigger);
}

// Empties slot i, moving later entries of its run back so that every entry
// stays reachable from its home slot.
void PathTableErase(PathTable& t, size_t i) {
  const size_t mask = t.elements.size() - 1;
  t.elements[i] = nullptr;
  --t.count;
  for (size_t j = (i + 1) & mask; t.elements[j]; j = (j + 1) & mask) {
    const size_t home = t.hashes[j] & mask;
    const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    if (stays) continue;
    t.hashes[i] = t.hashes[j];
    t.elements[i] = t.elements[j];
    t.elements[j] = nullptr;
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

uint32_t HashIndex(uint32_t h, int index) {
  char buf[16];
  int n = std::snprintf(buf, sizeof buf, "[%d]", index);
  for (int i = 0; i < n; ++i) h = HashStep(h, buf[i]);
  return h;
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
  if (t.elements.empty()) return 0;
  const size_t mask = t.elements.size() - 1;
  int taken = 0;
  for (bool again = true; again;) {
    again = false;
    for (size_t i = ElementPathHash(element) & mask; t.elements[i]; i = (i + 1) & mask) {
      if (t.elements[i] != element) continue;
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
  if (t.elements.empty()) return;
  const size_t mask = t.elements.size() - 1;
  for (size_t i = ElementPathHash(element) & mask; t.elements[i]; i = (i + 1) & mask) {
    if (t.elements[i] == element) {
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
  if (t.elements.empty()) return nullptr;
  const size_t mask = t.elements.size() - 1;
  for (size_t i = h & mask; t.elements[i]; i = (i + 1) & mask)
    if (t.hashes[i] == h && PathMatches(t.elements[i], path, len)) return t.elements[i];
  return nullptr;
}
