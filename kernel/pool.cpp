// The kernel's pools of small blocks: element records cut from chunks of one
// size each, and element names shared through a table of their texts.
#include "kernel/pool.h"

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "kernel/msg.h"
#include "shell/shell.h"

#if defined(__SANITIZE_ADDRESS__)
#define KORVALE_POOLS_OFF 1
#else
#define KORVALE_POOLS_OFF 0
#endif

namespace {

// ---- Large blocks ----------------------------------------------------------------
//
// The allocator gives a block of 128 KB or more pages of its own, returned
// to the system when the block is freed; but by default it raises that
// threshold to the size of every such block freed, up to 32 MB. A model
// being built frees many large blocks (a table or a list outgrown, a list
// of a wildcard's matches), so the threshold climbs and the next large
// blocks are cut from the heap instead, where each one freed leaves a hole
// that stays resident: a 100,000-compartment cable held 7.5 MB of such
// holes at its peak, about 75 bytes a compartment. Fixing the threshold at
// its first value keeps every large block mapped on its own.
#if defined(__GLIBC__) && !KORVALE_POOLS_OFF
constexpr int kLargeBlockBytes = 128 * 1024;
[[maybe_unused]] const bool large_blocks_mapped = mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes) == 1;
#endif

struct FreeBlock {
  FreeBlock* next;
};

// ---- Element records ---------------------------------------------------------------

constexpr size_t kRecordAlign = alignof(std::max_align_t);
static_assert((kRecordAlign & (kRecordAlign - 1)) == 0 && kRecordAlign >= sizeof(FreeBlock));
static_assert(kMaxPooledRecord % kRecordAlign == 0);

// A size's first chunk holds a few records, and each further one twice as
// many as the one before, up to this many bytes: a type made once (most
// prototypes) takes little, and a type made in thousands takes few chunks.
constexpr size_t kFirstChunkRecords = 4;
constexpr size_t kMaxChunkBytes = 64 * 1024;

struct RecordSize {
  FreeBlock* free = nullptr;  // freed records of this size
  char* next = nullptr;       // first uncut byte of the newest chunk
  char* end = nullptr;        // end of the newest chunk
  size_t chunk_records = kFirstChunkRecords;
};
RecordSize record_sizes[kMaxPooledRecord / kRecordAlign + 1];

// The chunks by their first byte, with the size of their records: a freed
// record's size is read from its address, never from its object type.
struct RecordChunk {
  size_t bytes;
  size_t record;
};
std::map<uintptr_t, RecordChunk>& RecordChunks() {
  // Never destroyed: records may be freed while statics are torn down.
  static auto* chunks = new std::map<uintptr_t, RecordChunk>;
  return *chunks;
}
size_t record_chunk_bytes = 0;
size_t record_live_bytes = 0;

bool NewRecordChunk(RecordSize& s, size_t record) {
  size_t n = s.chunk_records;
  if (n * record > kMaxChunkBytes) n = kMaxChunkBytes / record;
  if (n == 0) n = 1;
  const size_t bytes = n * record;
  // malloc's blocks are aligned for any type, and records are a multiple
  // of that alignment, so every record in the chunk is aligned too.
  char* chunk = static_cast<char*>(std::malloc(bytes));
  if (!chunk) return false;
  RecordChunks().emplace(reinterpret_cast<uintptr_t>(chunk), RecordChunk{bytes, record});
  s.next = chunk;
  s.end = chunk + bytes;
  s.chunk_records = n * 2;
  record_chunk_bytes += bytes;
  return true;
}

// The chunk holding `p`, or null.
const RecordChunk* ChunkOf(const void* p, uintptr_t* first) {
  auto& chunks = RecordChunks();
  const auto a = reinterpret_cast<uintptr_t>(p);
  auto it = chunks.upper_bound(a);
  if (it == chunks.begin()) return nullptr;
  --it;
  if (a >= it->first + it->second.bytes) return nullptr;
  *first = it->first;
  return &it->second;
}

// ---- Element names -------------------------------------------------------------------
//
// A shared name is a block holding a count of its shares (16 bits) and the
// text right after it; the name pointer points at the text. Blocks of up to
// kMaxPooledName bytes are cut from chunks by multiples of 8 bytes, with a
// free list per size (a name of up to 5 characters takes 8 bytes, where a
// block of its own would take 32); the block's size follows from the text,
// which never changes. A name held more than 65534 times at once keeps its
// count at the top and is never freed: one block per such name, not a leak
// that grows.
//
// The table of shared texts is open-addressed (linear probing), one pointer
// a slot, at most three quarters full.

using ShareCount = uint16_t;
constexpr ShareCount kForever = 0xFFFF;
constexpr size_t kNameHeader = sizeof(ShareCount);
constexpr size_t kNameGrain = 8;
constexpr size_t kMaxPooledName = 64;
constexpr size_t kNameChunkBytes = 16 * 1024;
static_assert(kNameGrain >= sizeof(FreeBlock));

FreeBlock* free_names[kMaxPooledName / kNameGrain + 1] = {};
char* name_chunk_next = nullptr;
size_t name_chunk_left = 0;
size_t name_chunk_bytes = 0;
size_t name_live_bytes = 0;

std::vector<char*>& NameTable() {
  static auto* table = new std::vector<char*>;
  return *table;
}
size_t name_count = 0;

size_t NameBlockBytes(size_t length) {
  return (kNameHeader + length + 1 + kNameGrain - 1) & ~(kNameGrain - 1);
}

ShareCount& Shares(char* name) { return *reinterpret_cast<ShareCount*>(name - kNameHeader); }

char* NewNameBlock(const char* text, size_t length) {
  const size_t bytes = NameBlockBytes(length);
  char* block = nullptr;
  if (!KORVALE_POOLS_OFF && bytes <= kMaxPooledName) {
    FreeBlock*& list = free_names[bytes / kNameGrain];
    if (list) {
      block = reinterpret_cast<char*>(list);
      list = list->next;
    } else {
      if (name_chunk_left < bytes) {
        char* chunk = static_cast<char*>(std::malloc(kNameChunkBytes));
        if (!chunk) return nullptr;
        name_chunk_next = chunk;
        name_chunk_left = kNameChunkBytes;
        name_chunk_bytes += kNameChunkBytes;
      }
      block = name_chunk_next;
      name_chunk_next += bytes;
      name_chunk_left -= bytes;
    }
    name_live_bytes += bytes;
  } else {
    block = static_cast<char*>(std::malloc(bytes));
    if (!block) return nullptr;
  }
  char* name = block + kNameHeader;
  Shares(name) = 1;
  std::memcpy(name, text, length + 1);
  return name;
}

void FreeNameBlock(char* name) {
  const size_t bytes = NameBlockBytes(std::strlen(name));
  char* block = name - kNameHeader;
  if (!KORVALE_POOLS_OFF && bytes <= kMaxPooledName) {
    auto* b = reinterpret_cast<FreeBlock*>(block);
    FreeBlock*& list = free_names[bytes / kNameGrain];
    b->next = list;
    list = b;
    name_live_bytes -= bytes;
  } else {
    std::free(block);
  }
}

size_t TextHash(const char* text) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) h = (h ^ *p) * 16777619u;
  return h;
}

// The slot holding `text`, or the empty slot where it would go.
size_t FindSlot(const std::vector<char*>& table, const char* text) {
  const size_t mask = table.size() - 1;
  for (size_t i = TextHash(text) & mask;; i = (i + 1) & mask) {
    const char* t = table[i];
    if (!t || (t[0] == text[0] && std::strcmp(t, text) == 0)) return i;
  }
}

bool GrowNameTable() {
  std::vector<char*>& table = NameTable();
  std::vector<char*> bigger;
  try {
    bigger.assign(table.empty() ? 256 : table.size() * 2, nullptr);
  } catch (...) {
    return false;
  }
  for (char* t : table)
    if (t) bigger[FindSlot(bigger, t)] = t;
  table.swap(bigger);
  return true;
}

// Empties slot i, moving later entries of its run back so that every
// entry stays reachable from its home slot.
void EraseSlot(std::vector<char*>& table, size_t i) {
  const size_t mask = table.size() - 1;
  table[i] = nullptr;
  for (size_t j = (i + 1) & mask; table[j]; j = (j + 1) & mask) {
    const size_t home = TextHash(table[j]) & mask;
    // table[j] may move to i unless its home lies cyclically in (i, j].
    const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    if (stays) continue;
    table[i] = table[j];
    table[j] = nullptr;
    i = j;
  }
}

}  // namespace

// ---- Element records ---------------------------------------------------------------

void* AllocElementRecord(size_t size) {
  if (size == 0) size = 1;
  if (KORVALE_POOLS_OFF || size > kMaxPooledRecord) return std::calloc(1, size);
  const size_t record = (size + kRecordAlign - 1) & ~(kRecordAlign - 1);
  RecordSize& s = record_sizes[record / kRecordAlign];
  void* block;
  if (s.free) {
    block = s.free;
    s.free = s.free->next;
  } else {
    if (s.next == s.end && !NewRecordChunk(s, record)) return nullptr;
    block = s.next;
    s.next += record;
  }
  record_live_bytes += record;
  std::memset(block, 0, record);
  return block;
}

void FreeElementRecord(void* record) {
  if (!record) return;
  uintptr_t first = 0;
  const RecordChunk* chunk = KORVALE_POOLS_OFF ? nullptr : ChunkOf(record, &first);
  if (!chunk) {
    std::free(record);
    return;
  }
  if ((reinterpret_cast<uintptr_t>(record) - first) % chunk->record != 0) std::abort();  // not a record's start
  auto* b = static_cast<FreeBlock*>(record);
  RecordSize& s = record_sizes[chunk->record / kRecordAlign];
  b->next = s.free;
  s.free = b;
  record_live_bytes -= chunk->record;
}

// ---- Element names -------------------------------------------------------------------

char* ShareName(const char* text) {
  if (!text) return nullptr;
  std::vector<char*>& table = NameTable();
  if (!table.empty()) {
    char* shared = table[FindSlot(table, text)];
    if (shared) {
      if (Shares(shared) != kForever) ++Shares(shared);
      return shared;
    }
  }
  if ((name_count + 1) * 4 > table.size() * 3 && !GrowNameTable()) return nullptr;
  char* name = NewNameBlock(text, std::strlen(text));
  if (!name) return nullptr;
  table[FindSlot(table, name)] = name;
  ++name_count;
  return name;
}

void ReleaseName(char* name) {
  if (!name) return;
  std::vector<char*>& table = NameTable();
  size_t slot = table.empty() ? 0 : FindSlot(table, name);
  if (table.empty() || table[slot] != name) {
    FreeString(name);  // a private copy, not a share
    return;
  }
  ShareCount& n = Shares(name);
  if (n == kForever || --n > 0) return;
  EraseSlot(table, slot);
  --name_count;
  FreeNameBlock(name);
}

unsigned NameShares(const char* name) {
  if (!name) return 0;
  std::vector<char*>& table = NameTable();
  if (table.empty()) return 0;
  char* shared = table[FindSlot(table, name)];
  return shared == name ? Shares(shared) : 0;
}

// ---- Memory reports ------------------------------------------------------------------

PoolBytes KernelPoolBytes() {
  PoolBytes total;
  MsgPoolBytes(&total.chunks, &total.live);
  total.chunks += record_chunk_bytes + name_chunk_bytes;
  total.live += record_live_bytes + name_live_bytes;
  return total;
}
