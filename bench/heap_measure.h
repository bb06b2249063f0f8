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
// it counts as in use; the first build fills those caches, and the second
// build leaves them as full as it found them, so that what the difference
// counts is what the second model holds: its records, names, messages,
// path-table entries and its parent's child index. Its compartments get
// names of their own (names are shared texts, and the first model's would
// cost the second nothing); names that every compartment repeats ("Na",
// "K") are shared as in any model. Tables sized in advance (the path
// table's buckets) count only when they grow.
#pragma once

#include <malloc.h>

#include <cstddef>

#include "kernel/pool.h"

namespace bench {

inline double HeldBytes() {
  struct mallinfo2 m = mallinfo2();
  PoolBytes pools = KernelPoolBytes();
  return static_cast<double>(m.uordblks + m.hblkhd) - static_cast<double>(pools.chunks) +
         static_cast<double>(pools.live);
}

}  // namespace bench
