// How a pass is laid out for its step: the digests of its elements' messages,
// the runs of it shared among the step threads and its stretches of one way
// of stepping, made again whenever the messages change.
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

// ---- runs shared among the step threads ----

// A shared run shorter than this is stepped in order: handing it out would
// cost more than it saves.
constexpr int kSharedRunDefault = 512;
int shared_run_minimum = kSharedRunDefault;
// The fewest elements of one chunk of a run.
constexpr int kChunkMinimum = 64;
int chunk_minimum = kChunkMinimum;

// The minimum as the program starts: KORVALE_SHARED_RUN_MIN when it is set,
// and then chunks of any size, so that a run that short is shared.
int StartingRunMinimum() { return SharedRunSetting() > 0 ? SharedRunSetting() : kSharedRunDefault; }

// Whether the step of the j-th element of a pass may write any of the
// bytes [a, a + bytes), which lie in its record.
bool MayWrite(const SimulateData* data, int j, std::uintptr_t a, std::uintptr_t bytes) {
  const RecordBytes* writes = data->step_kinds[data->kinds[j]].writes;
  if (!writes) return true;
  const std::uintptr_t first = a - reinterpret_cast<std::uintptr_t>(data->list->elements[j]);
  for (int k = 0; k < kWrittenBytesMost && writes[k].end > 0; ++k)
    if (first < writes[k].end && first + bytes > writes[k].first) return true;
  return false;
}

// The shared runs of a pass: the longest stretches of elements whose steps
// may be shared, cut wherever an element reads (or is read through the
// messages of) an element before it in the stretch, in bytes that the
// other's step may write (WorkerRow::writes), or is the same element,
// and wherever an element sends events to one after it in the stretch. A
// step that sends (a spike generator that fires) is sent back to the main
// thread and taken after the run, when the elements after it in the run
// have stepped already: on one thread they step after it, and an event of
// no delay reaches them in this step.
void MakeSharedRuns(SimulateData* data) {
  ++data->runs_made;
  data->shared_runs.clear();
  data->read_addresses.clear();
  data->read_from.clear();
  data->whole_run = false;
  const int n = data->list->count;
  if (!data->any_shared || StepThreads() < 2 || n < shared_run_minimum) return;
  Element* const* elements = data->list->elements;
  std::vector<char> fits(static_cast<size_t>(n), 1);
  struct Span {
    std::uintptr_t first, last;  // bytes of the record
    int index;
  };
  std::vector<Span> spans;
  // Whether any element of the pass takes events: where none does, none
  // is sent any by another, and the sends of the pass cut nothing.
  bool takes_events = false;
  const object_type* last_object = nullptr;
  for (int i = 0; i < n; ++i) {
    const Element* e = elements[i];
    if (!data->entries[i] || (e->flags & ELEMENT_DELETED)) continue;  // no step: nothing written or read
    const SimulateData::StepKind& kind = data->step_kinds[data->kinds[i]];
    fits[i] = kind.shared && (!kind.fits_messages || kind.fits_messages(e));
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(e);
    const std::uintptr_t size = e->object && e->object->size > 0 ? static_cast<std::uintptr_t>(e->object->size) : 1;
    spans.push_back({first, first + size - 1, i});
    if (e->object != last_object) {
      last_object = e->object;
      takes_events = takes_events || (e->object && GetActionListByType(e->object, EVENT));
    }
  }
  // The places of an element listed more than once follow each other in
  // list order, each kept apart from the one before.
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.first < b.first || (a.first == b.first && a.index < b.index); });
  // after[i]: the last element before i that may not share a run with i.
  std::vector<int> after(static_cast<size_t>(n), -1);
  auto apart = [&after](int a, int b) {
    const int lo = a < b ? a : b, hi = a < b ? b : a;
    if (after[hi] < lo) after[hi] = lo;
  };
  for (size_t k = 1; k < spans.size(); ++k)
    if (spans[k].first <= spans[k - 1].last) apart(spans[k].index, spans[k - 1].index);
  // Calls found(j) for each place j in the pass of the element whose
  // record holds address a: records do not overlap, but an element may be
  // listed more than once.
  auto holders = [&spans](std::uintptr_t a, auto&& found) {
    auto it =
        std::upper_bound(spans.begin(), spans.end(), a, [](std::uintptr_t x, const Span& s) { return x < s.first; });
    if (it == spans.begin() || a > (it - 1)->last) return;
    const std::uintptr_t first = (it - 1)->first;
    while (it != spans.begin() && (it - 1)->first == first) found((--it)->index);
  };
  std::unordered_map<std::uintptr_t, size_t> starts;  // made at the first event met
  data->read_from.assign(static_cast<size_t>(n) + 1, 0);
  for (int i = 0; i < n; ++i) {
    data->read_from[static_cast<size_t>(i)] = static_cast<unsigned>(data->read_addresses.size());
    if (!fits[i] || !data->entries[i]) continue;
    // An element found not to fit half way through has kept apart from
    // what it read so far: it is in no run, so that cuts nothing more.
    fits[i] = ForEachRead(data, i, [&](std::uintptr_t a, std::uintptr_t bytes) {
      data->read_addresses.push_back(a);
      holders(a, [&](int j) {
        if (j != i && MayWrite(data, j, a, bytes)) apart(i, j);
      });
    });
    if (!fits[i] || !takes_events) continue;
    for (const Msg* m : MsgsOut(const_cast<Element*>(elements[i]))) {
      if (m->type >= 0 || !m->dst) continue;  // events only
      if (starts.empty()) starts = RecordStarts(spans);
      ForEachSpanAt(spans, starts, reinterpret_cast<std::uintptr_t>(m->dst), [&](const Span& sp) {
        if (sp.index > i) apart(i, sp.index);
      });
    }
  }
  data->read_from[static_cast<size_t>(n)] = static_cast<unsigned>(data->read_addresses.size());
  int begin = -1;
  auto close = [&](int end) {
    if (begin >= 0 && end - begin >= shared_run_minimum) data->shared_runs.push_back({begin, end});
    begin = -1;
  };
  for (int i = 0; i < n; ++i) {
    if (!fits[i]) {
      close(i);
      continue;
    }
    if (begin >= 0 && after[i] >= begin) close(i);
    if (begin < 0) begin = i;
  }
  close(n);
  data->sent_back.assign(static_cast<size_t>(n), 0);
  data->whole_run = data->shared_runs.size() == 1;
  for (int i = 0; data->whole_run && i < n; ++i)
    if (data->entries[i] && (i < data->shared_runs[0].begin || i >= data->shared_runs[0].end)) data->whole_run = false;
}

// How the i-th element of a pass steps, its digests made.
SimulateData::StretchWay WayOf(const SimulateData* data, int i) {
  const SimulateData::StepKind& kind = data->step_kinds[data->kinds[i]];
  if (!kind.step) return SimulateData::kHandlers;
  if (kind.planned && data->plan_at[i] != SimulateData::kNoPlan) return SimulateData::kPlanned;
  return kind.batch ? SimulateData::kBatch : SimulateData::kDirect;
}

void MakeStretches(SimulateData* data) {
  data->asks_made = false;
  data->kind_asks.clear();
  for (const SimulateData::StepKind& kind : data->step_kinds) data->kind_asks.push_back(kind.ask);
  data->stretches.clear();
  const int n = data->list->count;
  for (int i = 0; i < n;) {
    if (!data->entries[i]) {
      ++i;
      continue;
    }
    const unsigned short kind = data->kinds[i];
    SimulateData::StretchWay way = WayOf(data, i);
    // The active object is set once for a stretch: its elements share it.
    object_type* object = data->entries[i]->object;
    int end = i + 1;
    while (end < n && data->entries[end] && data->kinds[end] == kind && data->entries[end]->object == object &&
           WayOf(data, end) == way)
      ++end;
    // One element alone takes its step, as the batch routine would have it.
    if (way == SimulateData::kBatch && end - i == 1) way = SimulateData::kDirect;
    data->stretches.push_back({i, end, kind, way, &data->step_kinds[kind], object});
    i = end;
  }
}

}  // namespace

namespace schedule_parts {

// The digests of the pass's elements whose steps read one, made from the
// messages as they are now, the shared runs they allow and the stretches.
void MakePlans(SimulateData* data) {
  ForgetStepProgram();
  // Each element's plan is first asked only for its size (no room), and
  // the digests are then written in place into one array of exactly their
  // sum: an array grown as they came would keep up to twice the room they
  // take and hold three times it at its last growth, which for a large
  // network is the run's peak of memory.
  Element** elements = data->list->elements;
  const int count = data->list->count;
  auto plan_of = [&](int i) -> StepPlanFunc {
    const StepPlanFunc plan = data->step_kinds[data->kinds[i]].plan;
    return plan && !(elements[i]->flags & ELEMENT_DELETED) ? plan : nullptr;
  };
  std::vector<unsigned long>& words = data->plan_words;
  std::vector<unsigned long>().swap(words);
  size_t total = 0;
  for (int i = 0; i < count; ++i) {
    data->plan_at[i] = SimulateData::kNoPlan;
    const StepPlanFunc plan = plan_of(i);
    if (!plan) continue;
    unsigned long none = 0;
    const int n = plan(elements[i], &none, 0);
    if (n <= 0) continue;
    data->plan_at[i] = static_cast<unsigned>(total);
    total += static_cast<size_t>(n);
  }
  words.resize(total);
  for (int i = 0; i < count; ++i) {
    const unsigned at = data->plan_at[i];
    if (at == SimulateData::kNoPlan) continue;
    const size_t end = [&] {
      for (int j = i + 1; j < count; ++j)
        if (data->plan_at[j] != SimulateData::kNoPlan) return static_cast<size_t>(data->plan_at[j]);
      return total;
    }();
    const int room = static_cast<int>(end - at);
    // The messages are those the size was taken from, so the digest fits;
    // one that now asks for more, or makes none, leaves the element to its
    // direct step.
    const int n = plan_of(i)(elements[i], words.data() + at, room);
    if (n <= 0 || n > room) data->plan_at[i] = SimulateData::kNoPlan;
  }
  MakeSharedRuns(data);
  MakeStretches(data);
  data->plan_changes = message_changes;
  data->plans_made = true;
}

// The chunks a shared run is cut into; below 2 it is not shared.
int ChunksOf(const SimulateData::SharedRun& run) {
  // A few chunks a thread, so that one done early can help another.
  const int threads = StepThreads();
  int chunks = (run.end - run.begin) / chunk_minimum;
  if (chunks > kChunksPerThread * threads) chunks = kChunksPerThread * threads;
  if (chunks > kMaxStepThreads) chunks = kMaxStepThreads;
  // Each thread's share the same fraction of the run: that of the same
  // elements in the other passes and in a solver's shared rows.
  if (chunks > threads) chunks -= chunks % threads;
  return threads < 2 ? 0 : chunks;
}

}  // namespace schedule_parts

std::vector<SimulateData::SharedRun> SharedRunsOf(Task* task) {
  if (!HoldsSimulateData(task)) return {};
  SimulateData* data = static_cast<SimulateData*>(task->build_data);
  KeepPlansTrue(data);
  return data->shared_runs;
}

void SetSharedRunMinimum(int elements) { shared_run_minimum = elements < 1 ? StartingRunMinimum() : elements; }

void ReadSharedRunSetting() {
  shared_run_minimum = StartingRunMinimum();
  chunk_minimum = SharedRunSetting() > 0 ? 1 : kChunkMinimum;
}
