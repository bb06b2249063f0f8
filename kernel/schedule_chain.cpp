// Passes that go to the step threads as one chain (RunChunkChain).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/integrate.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "kernel/schedule_internal.h"
#include "kernel/step_threads.h"
#include "shell/errors.h"
#include "shell/shell.h"

using namespace schedule_parts;

namespace {

// ---- passes in a chain ----
// Consecutive passes of the working schedule that are each one shared run
// go to the step threads as one chain (RunChunkChain): a chunk of a pass
// waits only for the chunks of the passes before it whose elements it
// reads or writes, or that read or write its elements, or that send events
// to them or get its events. Where each thread's chunks of one pass hold
// the same cells as its chunks of the next, it goes on to them without
// waiting for the others. What a chunk sent back to the main thread is
// stepped at the end of its pass's chunks, in list order, before any chunk
// that waits for it.
struct ChainPass {
  SimulateData* data;
  SharedPiece piece;
  unsigned long runs_made;
};
struct PassChain {
  ChainPass passes[kMaxChainStages];
  ChainStage stages[kMaxChainStages];
  // after[s][c][r]: the chunks of pass r that chunk c of pass s waits for.
  std::vector<std::uint64_t> after[kMaxChainStages];
  int count = 0;
  bool made = false;
};
PassChain pass_chain;

}  // namespace

void schedule_parts::ForgetPassChain() { pass_chain.made = false; }

namespace {

// The pass of a working task when it may go in a chain: its direct steps
// quiet, one shared run holding every element that takes the step, and
// enough threads to share it.
SimulateData* ChainPassOf(const Task* task) {
  if (task->function != Simulate || task->build_kind != SIMULATE_KIND || debug > 0) return nullptr;
  SimulateData* data = static_cast<SimulateData*>(task->build_data);
  if (!data || !data->ndebug_levels || !DirectStepsQuiet(data)) return nullptr;
  KeepPlansTrue(data);
  if (!data->whole_run || ChunksOf(data->shared_runs[0]) < 2) return nullptr;
  return data;
}

// Which chunk of the piece holds list element i.
int ChunkOfIndex(const SharedPiece& piece, int i) {
  int c = static_cast<int>(static_cast<long long>(i - piece.begin) * piece.chunks / (piece.end - piece.begin));
  while (c > 0 && piece.ChunkBegin(c) > i) --c;
  while (c + 1 < piece.chunks && piece.ChunkBegin(c + 1) <= i) ++c;
  return c;
}

// The chunks each chunk of the chain waits for.
void MakeChainWaits(PassChain& chain) {
  struct Span {
    std::uintptr_t first, last;
    int pass, chunk;
  };
  std::vector<Span> spans;
  for (int s = 0; s < chain.count; ++s) {
    const SharedPiece& piece = chain.passes[s].piece;
    const SimulateData* data = piece.data;
    chain.after[s].assign(static_cast<size_t>(piece.chunks) * kMaxChainStages, 0);
    for (int i = piece.begin; i < piece.end; ++i) {
      const Element* e = data->list->elements[i];
      if (!data->entries[i] || (e->flags & ELEMENT_DELETED)) continue;
      const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(e);
      const std::uintptr_t size = e->object && e->object->size > 0 ? static_cast<std::uintptr_t>(e->object->size) : 1;
      spans.push_back({first, first + size - 1, s, ChunkOfIndex(piece, i)});
    }
  }
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.first < b.first; });
  // Chunk c of pass s and chunk d of pass r touch the same record.
  auto note = [&chain](int s, int c, int r, int d) {
    if (r < s)
      chain.after[s][static_cast<size_t>(c * kMaxChainStages + r)] |= std::uint64_t{1} << d;
    else if (r > s)
      chain.after[r][static_cast<size_t>(d * kMaxChainStages + s)] |= std::uint64_t{1} << c;
  };
  auto touches = [&](int s, int c, std::uintptr_t a) {
    auto it =
        std::upper_bound(spans.begin(), spans.end(), a, [](std::uintptr_t x, const Span& sp) { return x < sp.first; });
    if (it == spans.begin() || a > (it - 1)->last) return;
    const std::uintptr_t first = (it - 1)->first;
    for (; it != spans.begin() && (it - 1)->first == first; --it)
      note(s, c, (it - 1)->pass, (it - 1)->chunk);
  };
  std::unordered_map<std::uintptr_t, size_t> starts;  // made at the first event met
  for (int s = 0; s < chain.count; ++s) {
    const SharedPiece& piece = chain.passes[s].piece;
    const SimulateData* data = piece.data;
    for (int i = piece.begin; i < piece.end; ++i) {
      Element* e = data->list->elements[i];
      if (!data->entries[i] || (e->flags & ELEMENT_DELETED)) continue;
      const int c = ChunkOfIndex(piece, i);
      touches(s, c, reinterpret_cast<std::uintptr_t>(e));  // the element itself, in another pass
      // What it reads of others, as found when the pass's runs were made
      // (a pass in a chain is one run, so they were).
      for (unsigned k = data->read_from[static_cast<size_t>(i)]; k < data->read_from[static_cast<size_t>(i) + 1]; ++k)
        touches(s, c, data->read_addresses[k]);
      // A step that sends is sent back, and stepped once every chunk of
      // its pass and of the passes before it is done: only the elements of
      // later passes wait for its events.
      if (s + 1 == chain.count) continue;
      for (const Msg* m : MsgsOut(e)) {
        if (m->type >= 0 || !m->dst) continue;
        if (starts.empty()) starts = RecordStarts(spans);
        ForEachSpanAt(spans, starts, reinterpret_cast<std::uintptr_t>(m->dst), [&](const Span& sp) {
          if (sp.pass > s) note(s, c, sp.pass, sp.chunk);
        });
      }
    }
  }
  for (int s = 0; s < chain.count; ++s) chain.stages[s].after = chain.after[s].data();
}

// On the main thread once the chunks of pass s are done: what they sent
// back, and the sends held for the end of the pass.
void FinishChainPass(void* context, int s) {
  const ChainPass& pass = static_cast<PassChain*>(context)->passes[s];
  ActiveAction = pass.data->action.type;
  StepSentBack(pass.piece);
  // Only the last pass of a chain may hold sends: they go out after it.
  if (sends_held && !pass.data->any_holding) DeliverHeldSends();
}

}  // namespace

int schedule_parts::RunPassChain(int t) {
  if (pass_threads < 2 || t + 1 >= working_tasks) return t;
  SimulateData* found[kMaxChainStages];
  int count = 0;
  while (count < kMaxChainStages && t + count < working_tasks) {
    SimulateData* data = ChainPassOf(working_schedule[t + count]);
    if (!data) break;
    found[count++] = data;
    // Sends held by a pass are let out at its end, handing a piece of their
    // own to the threads: such a pass ends a chain.
    if (data->any_holding) break;
  }
  if (count < 2) return t;
  // Every pass of the chain in as many chunks as the one with the fewest:
  // where the passes hold the same cells in the same order, chunk c of
  // each then holds the same cells, and a thread going from one pass's
  // chunk to the next's finds them still in its cache.
  int chunks = kMaxStepThreads;
  for (int s = 0; s < count; ++s) chunks = std::min(chunks, ChunksOf(found[s]->shared_runs[0]));
  PassChain& chain = pass_chain;
  bool same = chain.made && chain.count == count;
  for (int s = 0; s < count && same; ++s) {
    const SimulateData::SharedRun& run = found[s]->shared_runs[0];
    const SharedPiece& piece = chain.passes[s].piece;
    same = chain.passes[s].data == found[s] && chain.passes[s].runs_made == found[s]->runs_made &&
           piece.begin == run.begin && piece.end == run.end && piece.chunks == chunks;
  }
  if (!same) {
    chain.count = count;
    for (int s = 0; s < count; ++s) {
      const SimulateData::SharedRun& run = found[s]->shared_runs[0];
      chain.passes[s] = {found[s], {found[s], run.begin, run.end, chunks}, found[s]->runs_made};
      chain.stages[s] = {ChainChunkOf(found[s]), &chain.passes[s].piece, chain.passes[s].piece.chunks, nullptr};
    }
    MakeChainWaits(chain);
    chain.made = true;
  }
  for (int s = 0; s < count; ++s)
    if (found[s]->ask_ahead && found[s]->action.type != INIT) KeepAsksTrue(found[s]);
  if (sends_held) DeliverHeldSends();
  // Only the last pass may hold its sends.
  SimulateData* last = found[count - 1];
  if (last->action.type != INIT) BeginThreadHolds(last);
  RunChunkChain(chain.stages, count, FinishChainPass, &chain);
  EndThreadHolds(last);
  if (sends_held) DeliverHeldSends();
  return t + count;
}
