// The chunk allocator: many small blocks (connections, message data of the
// cell-building commands) handed out from large chunks that are released
// only all at once, by sfreeall.
#pragma once

#include <cstddef>

// Bytes in every chunk.
inline constexpr size_t SMALLOC_CHUNK_SIZE = 256000;

// Start-up: makes the first chunk.
void init_smalloc();
// n bytes from the current chunk, starting a new chunk when they do not fit
// in the rest of it. Each block starts on an 8-byte boundary. A request
// larger than a chunk gets a chunk of its own size. Null only on no memory.
void* smalloc(size_t n);
// count x size bytes, zero-filled. Null on no memory or when the product
// overflows.
void* scalloc(size_t count, size_t size);
// Blocks are never released one by one.
void sfree(void* block);
// Releases every chunk and starts again with one fresh chunk; every block
// handed out before is invalid afterwards (deleteall -force).
void sfreeall();
// Chunks currently held (for tests and memory reports).
size_t SmallocChunkCount();
