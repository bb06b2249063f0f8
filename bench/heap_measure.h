// The heap a model holds, for the benchmarks' bytes-per-compartment lines.
//
// HeldBytes counts every block the allocator has handed out and not got
// back, in its heap and in blocks mapped on their own (uordblks + hblkhd),
// except that each kernel pool (messages, element records, names) counts
// the blocks cut from its chunks instead of its chunks. Otherwise a chunk of
// 64 KB taken a few records before the end of a build would be charged whole
// to the model (64 bytes a compartment in a 1000-compartment cable), and
// one taken just after it not at all.
//
// A model's bytes are the difference in HeldBytes across building it, once
// a model of the same shape has been built before: commands leave blocks of
// their transient allocations in the allocator's per-thread caches, which
// it counts as in use; the first build fills those caches, and a further
// build leaves them as full as it found them, so that what the difference
// counts is what the further model holds: its records, names, messages,
// path-table entries and its parent's child index. Its compartments get
// names of their own (names are shared texts, and the first model's would
// cost it nothing); names that every compartment repeats ("Na", "K") are
// shared as in any model. The tables of paths and names double as they
// fill, and a doubling falls inside one build or the next: the bytes are the
// mean over several further models, so that their growth counts about as
// it does on average.
#pragma once

#include <malloc.h>

#include <cstddef>
#include <string>

#include "kernel/pool.h"

namespace bench {

inline double HeldBytes() {
  struct mallinfo2 m = mallinfo2();
  PoolBytes pools = KernelPoolBytes();
  return static_cast<double>(m.uordblks + m.hblkhd) - static_cast<double>(pools.chunks) +
         static_cast<double>(pools.live);
}

// Bytes per compartment of `models` further cables of n compartments each,
// made by build(root, prefix) with names of their own.
template <class Build>
double BytesPerCompartment(int n, int models, Build build) {
  const double before = HeldBytes();
  for (int k = 0; k < models; ++k) build("/heap" + std::to_string(k), std::string(1, static_cast<char>('d' + k)));
  return (HeldBytes() - before) / (static_cast<double>(n) * models);
}

}  // namespace bench
