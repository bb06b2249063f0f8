// The chunk allocator. Blocks follow each other inside a chunk; the unused
// tail of a chunk is given up when a request does not fit in it.
#include "kernel/smalloc.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};
using Chunk = std::unique_ptr<char, FreeDeleter>;

std::vector<Chunk> chunks;
size_t offset = 0;        // first free byte of the last chunk
size_t current_size = 0;  // bytes of the last chunk

// Blocks start on this boundary so that any record may be placed in one.
constexpr size_t ALIGNMENT = 8;

bool NewChunk(size_t size) {
  char* memory = static_cast<char*>(std::malloc(size));
  if (!memory) return false;
  chunks.emplace_back(memory);
  offset = 0;
  current_size = size;
  return true;
}

}  // namespace

void init_smalloc() {
  if (chunks.empty()) NewChunk(SMALLOC_CHUNK_SIZE);
}

void* smalloc(size_t n) {
  if (n > SIZE_MAX - ALIGNMENT) return nullptr;
  size_t rounded = (n + ALIGNMENT - 1) & ~(ALIGNMENT - 1);
  if (rounded == 0) rounded = ALIGNMENT;
  if (chunks.empty() || offset + rounded >= current_size) {
    // A block larger than a chunk gets a chunk of its own rather than
    // running past the end of a standard one.
    if (!NewChunk(rounded < SMALLOC_CHUNK_SIZE ? SMALLOC_CHUNK_SIZE : rounded + ALIGNMENT)) return nullptr;
  }
  char* block = chunks.back().get() + offset;
  offset += rounded;
  return block;
}

void* scalloc(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  size_t n = count * size;
  void* block = smalloc(n);
  if (block) std::memset(block, 0, n);
  return block;
}

void sfree(void*) {}

void sfreeall() {
  chunks.clear();
  offset = 0;
  current_size = 0;
  NewChunk(SMALLOC_CHUNK_SIZE);
}

size_t SmallocChunkCount() { return chunks.size(); }
