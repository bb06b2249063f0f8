// The fast message table. It is kept in blocks that never move, so that the
// runs elements point into stay valid while the table grows; a run always
// lies within one block.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "kinetics/kin/kin.h"
#include "kernel/random.h"
#include "shell/errors.h"

// Bounds for the stochastic modes: a count below the first, or an expected number of events per
// step below the second, makes a step move whole molecules.
double KIN_STOCH_MOL_LIMIT = 100.0;
double KIN_STOCH_PROB_LIMIT = 0.1;
// Recognised by its address as "no pool behind this entry"; it must stay 0, since some tests read
// only the value.
int kin_non_pool_zero = 0;

namespace {

constexpr long kBlockEntries = 20000;

struct TableBlock {
  std::unique_ptr<double*[]> entries;
  long capacity = 0;
  long used = 0;
};

struct Table {
  std::vector<TableBlock> blocks;
  size_t current = 0;  // the block being filled
  long used = 0;       // entries in use over all blocks
};

// Built at first use, so it does not depend on the order in which static objects are set up.
Table& FastTable() {
  static Table table;
  return table;
}

// When the vector grows it moves the owning pointers, not the arrays, so runs already handed out
// stay valid.
void AddBlock(Table& t, long at_least) {
  TableBlock b;
  b.capacity = at_least > kBlockEntries ? at_least : kBlockEntries;
  b.entries = std::make_unique<double*[]>(static_cast<size_t>(b.capacity));
  t.blocks.push_back(std::move(b));
}

}  // namespace

// Rewinds the blocks without freeing them. Runs handed out earlier will be overwritten by new
// ones, so their owners must build theirs again.
void RestartFastMsgTable() {
  Table& t = FastTable();
  if (t.blocks.empty()) AddBlock(t, kBlockEntries);
  for (TableBlock& b : t.blocks) b.used = 0;
  t.current = 0;
  t.used = 0;
}

double** alloc_msgdata(int count, double** entries) {
  Table& t = FastTable();
  if (t.blocks.empty()) AddBlock(t, kBlockEntries);
  if (count < 0) count = 0;
  // The table is never filled to its last entry.
  while (t.blocks[t.current].used + count >= t.blocks[t.current].capacity) {
    // One more than count, because a block must keep an entry spare: 10 entries do not fit a block
    // of 20000 with 19990 used.
    if (t.current + 1 >= t.blocks.size()) AddBlock(t, count + 1L);
    ++t.current;
    t.blocks[t.current].used = 0;
  }
  TableBlock& b = t.blocks[t.current];
  double** run = b.entries.get() + b.used;
  if (count) std::memcpy(run, entries, sizeof(double*) * static_cast<size_t>(count));
  b.used += count;
  t.used += count;
  return run;
}

long FastMsgUsed() { return FastTable().used; }

long FastMsgCapacity() {
  long n = 0;
  for (const TableBlock& b : FastTable().blocks) n += b.capacity;
  return n;
}

void do_reset_alloc_msgdata(int, char**) {
  // The restart comes first, so that the runs built during the reset start from an empty table.
  RestartFastMsgTable();
  SimReset();
}

void copyleft_kin(int, char**) {
  std::printf("kinetics library: free software, distributed with KORVALE under its licence.\n\n");
}

namespace {
double kin_non_double_zero = 0;
}

bool KinEntryIsDouble(Msg* m, int slot) {
  return m && slot >= 0 && m->nslots > slot && MSGSLOT(m)[slot].func == DoubleMessageData;
}

double* KinRunEntry(Msg* m, int slot) {
  if (!KinEntryIsDouble(m, slot)) {
    // The cell is shared and handed out as writable, so it is zeroed again each time.
    kin_non_double_zero = 0;
    return &kin_non_double_zero;
  }
  return static_cast<double*>(MSGSLOT(m)[slot].data);
}

double KinStochRound(double x) {
  double f = std::floor(x);
  return Q_RNG() < x - f ? f + 1 : f;
}

// Whole events the scarcest writable pool allows, at most limit.
double KinSpeciesCap(double** e, int* const* se, int first, int count, const int* readonly, double limit) {
  double cap = limit;
  for (int i = first; i < first + count; ++i) {
    if (se[i] == readonly || *se[i] != 0) continue;
    bool seen = false;
    for (int j = first; j < i && !seen; ++j) seen = e[j] == e[i];
    if (seen) continue;
    int s = 0;
    for (int j = first; j < first + count; ++j) s += e[j] == e[i];
    // A pool with s entries loses s molecules per event: 7 molecules with two entries allow 3.
    double c = std::floor(*e[i] / s);
    if (c < cap) cap = c;
  }
  return std::floor(cap);
}
