// The kernel's pools of small blocks: element records and element names
// (messages have their own pool in msg.cpp).
#pragma once

#include <cstddef>

// ---- Element records ---------------------------------------------------------------
//
// Every element record the kernel makes or frees (creation, copies,
// prototypes) goes through this pair. A record of up to kMaxPooledRecord
// bytes is cut from a chunk that holds records of its size only, so it takes
// its size rounded up to alignof(std::max_align_t) and no allocator header,
// and the records of one type lie together in the order they were made (the
// order the schedule walks them). Freed records wait on a free list of their
// size for the next record of that size. Larger records, and every record
// under the address sanitizer (so that a use after free is still caught),
// are allocations of their own.
inline constexpr size_t kMaxPooledRecord = 2048;

// `size` bytes, zero-filled, aligned for any type; null on no memory.
void* AllocElementRecord(size_t size);
// Gives back a record of AllocElementRecord; a record the allocator made
// directly (calloc) is handed back to it. Null is ignored.
void FreeElementRecord(void* record);

// ---- Element names -------------------------------------------------------------------
//
// An element's name is a shared, reference-counted copy: all elements named
// "Na" hold the one text. The copies are immutable: change a name only by
// Name(), which takes a new share and releases the old one.

// A share of the text (null for null, or on no memory). The result may be
// the very pointer given, when that is itself a share.
char* ShareName(const char* text);
// Releases a share of ShareName; the text is freed with its last share. A
// text that is not a share (a CopyString copy) is freed as such. Null is
// ignored.
void ReleaseName(char* name);
// Shares held of the name's text (0 when the text is not a share); for tests.
unsigned NameShares(const char* name);

// ---- Memory reports ------------------------------------------------------------------

// Bytes the kernel's pools (messages, element records, element names) hold
// in chunks from the allocator, and bytes of blocks in use cut from them.
// A memory report that counts allocator blocks counts the chunks whole;
// `live` is what the elements and messages made so far really take.
struct PoolBytes {
  size_t chunks = 0;
  size_t live = 0;
};
PoolBytes KernelPoolBytes();
