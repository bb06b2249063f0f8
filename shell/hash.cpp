// The generic string hash of the registries and field tables, and the chunk
// memory their keys and records live in.
//
// Probing is linear and never wraps around: a run of occupied slots that
// reaches the end of the table ends the search. Callers report the failed
// enter as a full table.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "shell/errors.h"
#include "shell/shell.h"

HashTable* hash_create(long size) {
  if (size < 0) size = 0;
  HashTable* t = static_cast<HashTable*>(std::calloc(1, sizeof(HashTable)));
  if (!t) throw std::bad_alloc();  // reported where the command or statement is abandoned
  t->size = size;
  // One slot more than the size: it is never probed, so it is always empty.
  t->slots = static_cast<HashEntry*>(std::calloc(size + 1, sizeof(HashEntry)));
  if (!t->slots) throw std::bad_alloc();  // reported where the command or statement is abandoned
  return t;
}

void hash_destroy(HashTable* t) {
  if (!t) return;
  std::free(t->slots);
  std::free(t);
}

long hash_home(const char* key, long size) {
  if (!key || size <= 0) return 0;
  const unsigned char* k = reinterpret_cast<const unsigned char*>(key);
  uint64_t sum = 0;
  for (size_t i = 0; k[i]; i++) sum += static_cast<uint64_t>(k[i + 1]) * 256 + k[i];
  return static_cast<long>(sum % static_cast<uint64_t>(size));
}

long hash_function(const char* key, HashTable* table) { return table ? hash_home(key, table->size) : 0; }

HashEntry* hash_find(const char* key, HashTable* table) {
  if (!key || !table || table->size <= 0) return nullptr;
  for (long i = hash_function(key, table); i < table->size; i++) {
    HashEntry* e = &table->slots[i];
    if (!e->key) return nullptr;
    if (std::strcmp(e->key, key) == 0) return e;
  }
  return nullptr;
}

HashEntry* hash_enter(const HashEntry* entry, HashTable* table) {
  if (!entry || !entry->key || !table || table->size <= 0) return nullptr;
  for (long i = hash_function(entry->key, table); i < table->size; i++) {
    HashEntry* e = &table->slots[i];
    if (!e->key || std::strcmp(e->key, entry->key) == 0) {
      *e = *entry;
      return e;
    }
  }
  return nullptr;
}

// ---- chunk memory ----------------------------------------------------------

namespace {
struct ChunkPool {
  std::vector<char*> chunks;  // every block ever handed out lives in one of these
  char* current = nullptr;
  long used = 0;
  ~ChunkPool() { release(); }
  void release() {
    for (char* c : chunks) std::free(c);
    chunks.clear();
    current = nullptr;
    used = 0;
  }
};
ChunkPool& pool() {
  static ChunkPool p;
  return p;
}
// Records hold pointers, ints and doubles.
constexpr long kAlign = alignof(std::max_align_t);
}  // namespace

void init_hmalloc() {
  ChunkPool& p = pool();
  if (p.current) return;
  p.current = static_cast<char*>(std::malloc(HMALLOC_CHUNK));
  if (!p.current) throw std::bad_alloc();  // reported where the command or statement is abandoned
  p.chunks.push_back(p.current);
  p.used = 0;
}

void* hmalloc(long size) {
  if (size < 0) return nullptr;
  long n = (size + kAlign - 1) / kAlign * kAlign;
  if (n == 0) n = kAlign;
  ChunkPool& p = pool();
  if (n >= HMALLOC_CHUNK) {
    // A block larger than a chunk gets one of its own; the current chunk
    // stays in use for the small requests that follow.
    char* big = static_cast<char*>(std::malloc(n));
    if (!big) throw std::bad_alloc();  // reported where the command or statement is abandoned
    p.chunks.push_back(big);
    return big;
  }
  if (!p.current || p.used + n >= HMALLOC_CHUNK) {
    p.current = static_cast<char*>(std::malloc(HMALLOC_CHUNK));
    if (!p.current) throw std::bad_alloc();  // reported where the command or statement is abandoned
    p.chunks.push_back(p.current);
    p.used = 0;
  }
  void* r = p.current + p.used;
  p.used += n;
  return r;
}

void hfreeall() {
  pool().release();
  init_hmalloc();
}
