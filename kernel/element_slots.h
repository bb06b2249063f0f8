// Slots of the kernel's open-addressed tables of elements: the path hash
// and a large parent's index of its children. A slot is one 64-bit word
// holding the element and 21 bits of its key's hash (an element's address,
// below the 47-bit line and on a 16-byte boundary, leaves 17 bits above it
// and 4 below free), so that a probe compares those bits without reading
// the element, and the table moves its entries without hashing keys again.
//
// Tables are linear-probed over any number of slots, not only powers of
// two: a key's home is its hash scaled to the table's size. A table is at
// most 85% full and grows by a quarter, so that at any moment it holds
// between 1.18 and 1.5 slots an entry (a table that doubles at 75% holds
// up to 2.7), and an entry is moved a bounded number of times on average.
//
// A key's home is the low bits of its hash, as many as the next power of
// two above the table's size takes, scaled down to the size: keys whose
// hashes differ only in their last bits (the paths of c[1] to c[9]) lie
// side by side, as in a table of a power of two, and no more than twice as
// close. The slot keeps 21 of those bits; a table of more than 2^21 slots
// needs more: its homes come from the full hash, which the table's owner
// computes from the element.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "kernel/kernel.h"

namespace element_slots {

constexpr int kHighShift = 47;
constexpr int kLowBits = 4;
constexpr int kKeptBits = kLowBits + (64 - kHighShift);
constexpr uint64_t kLowMask = (uint64_t{1} << kLowBits) - 1;
constexpr uint64_t kAddressMask = ((uint64_t{1} << kHighShift) - 1) & ~kLowMask;
constexpr size_t kKeptSlots = size_t{1} << kKeptBits;  // the largest table whose homes the kept bits give
static_assert(sizeof(Element*) == sizeof(uint64_t), "slots keep a 64-bit address");

inline uint32_t Kept(uint32_t h) { return h & ((uint32_t{1} << kKeptBits) - 1); }

// The home slot of a key of hash h in a table of `size` slots; h may be
// the kept bits alone in a table of at most kKeptSlots.
inline size_t Home(uint32_t h, size_t size) {
  const int bits = std::bit_width(size - 1);
  const uint64_t low = h & ((uint64_t{1} << bits) - 1);
  return static_cast<size_t>((low * size) >> bits);
}
inline size_t Next(size_t i, size_t size) { return i + 1 == size ? 0 : i + 1; }

// Whether an element's address leaves room for the kept bits.
inline bool Taggable(const Element* element) {
  return (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(element)) & ~kAddressMask) == 0;
}
inline uint64_t MakeEntry(uint32_t h, const Element* element) {
  const uint32_t kept = Kept(h);
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(element)) | (kept & kLowMask) |
         (static_cast<uint64_t>(kept >> kLowBits) << kHighShift);
}
inline Element* EntryElement(uint64_t entry) {
  return reinterpret_cast<Element*>(static_cast<uintptr_t>(entry & kAddressMask));
}
inline uint32_t EntryKept(uint64_t entry) {
  return static_cast<uint32_t>((entry & kLowMask) | ((entry >> kHighShift) << kLowBits));
}

// Whether one more entry would fill the table past its load.
inline bool Crowded(size_t count, size_t size) { return (count + 1) * 5 > size * 4; }
// The size a table of `count` entries grows to: a quarter above the size at
// which those entries would fill it, and at least `least`.
inline size_t GrownSize(size_t count, size_t least) {
  const size_t full = count * 5 / 4 + 1;
  const size_t grown = full + full / 4;
  return grown > least ? grown : least;
}

// Empties slot i of a linear-probed table, moving later entries of its run
// back so that every entry stays reachable from its home; moved(from, to)
// tells the owner of each move (for what it keeps beside the slots).
template <class Slots, class HomeOf, class Moved>
void EraseAt(Slots& slots, size_t size, size_t i, HomeOf home_of, Moved moved) {
  slots[i] = 0;
  for (size_t j = Next(i, size); slots[j]; j = Next(j, size)) {
    const size_t home = home_of(slots[j]);
    // The entry at j may move to i unless its home lies cyclically in (i, j].
    const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    if (stays) continue;
    slots[i] = slots[j];
    moved(j, i);
    slots[j] = 0;
    i = j;
  }
}

}  // namespace element_slots
