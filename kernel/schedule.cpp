// The schedule: tasks in addtask order, and the working schedule of the tasks
// that actually run each step. The standard task Simulate calls one action on
// a list of elements captured at Reschedule, so a step does no path
// expansion, action lookup or handler lookup.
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
#include "kernel/wildcard.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "shell/shell_commands.h"

namespace {

Task schedule[MAXTASKS];
int max_tasks = 0;
Task* working_schedule[MAXTASKS];
int working_tasks = 0;

constexpr int SIMULATE_KIND = 3;

// The step's program (ExecuteTasks) is made again before the next step.
void ForgetStepProgram();

bool HoldsSimulateData(const Task* task) {
  return task->function == Simulate && task->build_kind > 1 && task->build_data;
}

void FreeSimulateData(SimulateData* data) {
  if (!data) return;
  ForgetStepProgram();
  FreeElementList(data->list);
  std::free(data->entries);
  std::free(data->kinds);
  std::free(data->plan_at);
  delete data;
}

// Build data is either a Simulate record or a private copy of the words.
void ReleaseBuildData(Task* task) {
  if (HoldsSimulateData(task)) {
    FreeSimulateData(static_cast<SimulateData*>(task->build_data));
  } else if (task->build_data) {
    FreeArgv(task->build_kind, static_cast<char**>(task->build_data));
  }
  task->build_data = nullptr;
  task->build_kind = 0;
}

void PrintTaskWords(const Task* task) {
  for (int i = 0; i < task->argc; ++i) std::printf("%s\t", task->argv[i]);
  std::printf("\n");
}

}  // namespace

void InitSchedule() {
  for (int i = 0; i < MAXTASKS; ++i) {
    // A schedule made anew lets go of what its entries held.
    ReleaseBuildData(&schedule[i]);
    if (schedule[i].argv) FreeArgv(schedule[i].argc, schedule[i].argv);
    schedule[i] = Task{};
    working_schedule[i] = nullptr;
  }
  max_tasks = 0;
  working_tasks = 0;
  StepThreads();  // KORVALE_THREADS is read as the program starts
  static const bool run_setting_read = (ReadSharedRunSetting(), true);  // and this, once
  (void)run_setting_read;
}

bool schedule_stale = false;
bool schedule_rebuild_due = false;

namespace {

// Simulation passes under way (a handler may start another); the lists they
// walk are not rebuilt under them.
int passes_running = 0;
// The step threads of the step (or Simulate call) under way, taken once.
int pass_threads = 1;
struct PassRunning {
  PassRunning() { ++passes_running; }
  ~PassRunning() { --passes_running; }
  PassRunning(const PassRunning&) = delete;
  PassRunning& operator=(const PassRunning&) = delete;
};

void RescheduleIfDue() {
  if (schedule_rebuild_due) Reschedule();
}

}  // namespace

void ClearWorkingSchedule() {
  ForgetStepProgram();
  working_tasks = 0;
  schedule_rebuild_due = false;
  ClearIntegrateCache();
}

int WorkingTasks() {
  RescheduleIfDue();
  return working_tasks;
}

Task* GetWorkingTask(int i) {
  RescheduleIfDue();
  if (i < 0 || i >= working_tasks) return nullptr;
  return working_schedule[i];
}

Task* GetSchedule() { return schedule; }
int GetMaxTasks() { return max_tasks; }

void MarkScheduleStale() { schedule_stale = true; }

void MarkScheduleForRebuild() { schedule_rebuild_due = true; }

void DropDeletedFromSchedule() {
  schedule_stale = false;
  ForgetStepProgram();
  for (int t = 0; t < working_tasks; ++t) {
    Task* task = working_schedule[t];
    if (task->build_kind != SIMULATE_KIND || !HoldsSimulateData(task)) continue;
    SimulateData* data = static_cast<SimulateData*>(task->build_data);
    int kept = 0;
    for (int i = 0; i < data->list->count; ++i) {
      if (data->list->elements[i]->flags & ELEMENT_DELETED) continue;
      data->list->elements[kept] = data->list->elements[i];
      data->entries[kept] = data->entries[i];
      data->kinds[kept] = data->kinds[i];
      ++kept;
    }
    data->list->count = kept;
    data->plans_made = false;
  }
}

void Reschedule(int, char**) {
  // Called by a handler during a step: the lists of that step stay as they
  // are until it ends, and are built before the next.
  if (passes_running > 0) {
    schedule_rebuild_due = true;
    return;
  }
  ForgetStepProgram();
  schedule_stale = false;
  schedule_rebuild_due = false;
  ClearIntegrateCache();
  working_tasks = 0;
  for (int i = 0; i < max_tasks; ++i) {
    Task* task = &schedule[i];
    if (!task->argv || !task->argv[0]) continue;
    BuildFunc hook = FindBuildHook(task->argv[0]);
    if (hook && hook(task->argc, task->argv, task)) working_schedule[working_tasks++] = task;
  }
}

namespace {

// True while none of the handlers whose direct steps the task holds owes a
// trace line.
inline bool DirectStepsQuiet(const SimulateData* data) {
  for (int i = 0; i < data->ndebug_levels; ++i)
    if (debug + *data->debug_levels[i] > 1) return false;
  return true;
}

// A pass reads the records of its elements in list order, and a network's
// records lie scattered over more memory than the caches hold: each turn
// asks for the record kRecordAhead turns later, so that it is at hand when
// its turn comes instead of one wait for memory per element. Of the header
// a step reads the object type, the flags and the incoming chain, which lie
// together near its start; the rest of it (the outgoing chain, the tree
// links) it leaves alone. Then come the type's own fields, of which the
// first two lines are asked for at once and the others once the header,
// which names the type and so the record's size, is at hand.
constexpr int kRecordAhead = 16;
// An INIT step is a store or two: its records are asked for further ahead.
constexpr int kInitRecordAhead = 32;
constexpr size_t kHeaderReadFirst = offsetof(Element, object);
constexpr size_t kHeaderReadLast = offsetof(Element, msgin) + sizeof(Msg*) - 1;
constexpr size_t kFieldsFirst = sizeof(Element);
constexpr size_t kFieldLinesFirst = 3;  // lines of the type's fields asked for with the header

[[gnu::always_inline]] inline void AskForHeader(const char* r) {
  __builtin_prefetch(r + kHeaderReadFirst);
  __builtin_prefetch(r + kHeaderReadLast);
}

[[gnu::always_inline]] inline void AskForRecord(const Element* e) {
  const char* r = reinterpret_cast<const char*>(e);
  AskForHeader(r);
  for (size_t k = 0; k < kFieldLinesFirst; ++k) __builtin_prefetch(r + kFieldsFirst + 64 * k);
}

// An INIT pass sets a field or two at the head of each type's own fields:
// with the flags, those are all it reads.
[[gnu::always_inline]] inline void AskForInitRecord(const Element* e) {
  const char* r = reinterpret_cast<const char*>(e);
  __builtin_prefetch(r + offsetof(Element, flags));
  __builtin_prefetch(r + kFieldsFirst);
  __builtin_prefetch(r + kFieldsFirst + 31);
}

[[gnu::always_inline]] inline void AskAhead(const SimulateData* data, int i, int n) {
  const bool init = data->action.type == INIT;
  const int j = i + (init ? kInitRecordAhead : kRecordAhead);
  if (j >= n || !data->entries[j]) return;
  if (init)
    AskForInitRecord(data->list->elements[j]);
  else
    AskForRecord(data->list->elements[j]);
}

// The lines of a record's fields beyond the first kFieldLinesFirst.
constexpr int kRecordBytesMost = 512;

[[gnu::always_inline]] inline void AskForRestOfRecord(const Element* e) {
  const object_type* o = e->object;
  if (!o) return;
  const size_t size = static_cast<size_t>(o->size < kRecordBytesMost ? o->size : kRecordBytesMost);
  const char* r = reinterpret_cast<const char*>(e);
  size_t b = kFieldsFirst + 64 * kFieldLinesFirst;
  if (b >= size) return;
  for (; b < size; b += 64) __builtin_prefetch(r + b);
  __builtin_prefetch(r + size - 1);
}

// A step reads its incoming messages and, through their slots, fields of
// other elements: those are asked for in two more stages, each once the
// stage before has brought in what it reads. kChainAhead turns ahead, the
// record being at hand, its first incoming message (and whatever the step's
// own asking routine asks for at its stage 0); kSlotsAhead turns ahead, the
// fields that the slots of its first messages read (and the routine's
// stage 1). The walk stops at the first event message: those carry no
// values to read.
constexpr int kStepRecordAhead = 24;
constexpr int kChainAhead = 16;
constexpr int kSlotsAhead = 8;
constexpr unsigned kMessagesAsked = 4;  // messages of the chain whose slots are asked for
constexpr int kSlotsAsked = 2;          // slots of each

[[gnu::always_inline]] inline void AskForMessage(const Msg* m) {
  const char* r = reinterpret_cast<const char*>(m);
  __builtin_prefetch(r);
  __builtin_prefetch(r + sizeof(Msg) + kSlotsAsked * sizeof(Slot) - 1);
}

[[gnu::always_inline]] inline void AskForSlots(const Element* e) {
  const Msg* m = e->msgin;
  unsigned left = e->nmsgin < kMessagesAsked ? e->nmsgin : kMessagesAsked;
  for (; left && m && m->type >= 0; --left, m = m->next_in) {
    const Slot* s = MSGSLOT(m);
    const int nslots = m->nslots < kSlotsAsked ? m->nslots : kSlotsAsked;
    for (int k = 0; k < nslots; ++k) __builtin_prefetch(s[k].data);
    if (left > 1 && m->next_in) AskForMessage(m->next_in);
  }
}

// An element whose step reads a digest has the fields it names asked for
// in place of its messages: a digest begins with the number of the field
// addresses that follow it.
constexpr unsigned long kPlanAddressesAsked = 8;

[[gnu::always_inline]] inline unsigned PlanAt(const SimulateData* data, int j) {
  return data->step_kinds[data->kinds[j]].planned ? data->plan_at[j] : SimulateData::kNoPlan;
}

[[gnu::always_inline]] inline void AskAheadOfStep(const SimulateData* data, int i, int n) {
  Element* const* elements = data->list->elements;
  ActionList* const* entries = data->entries;
  int j = i + kStepRecordAhead;
  if (j < n && entries[j]) AskForRecord(elements[j]);
  j = i + kChainAhead;
  if (j < n && entries[j]) {
    const Element* e = elements[j];
    AskForRestOfRecord(e);
    const unsigned at = PlanAt(data, j);
    if (at != SimulateData::kNoPlan)
      __builtin_prefetch(data->plan_words.data() + at);
    else if (const Msg* m = e->msgin)
      AskForMessage(m);
    if (const DirectAskFunc ask = data->step_kinds[data->kinds[j]].ask) ask(e, 0);
  }
  j = i + kSlotsAhead;
  if (j < n && entries[j]) {
    const Element* e = elements[j];
    const unsigned at = PlanAt(data, j);
    if (at != SimulateData::kNoPlan) {
      const unsigned long* plan = data->plan_words.data() + at;
      const unsigned long count = plan[0] < kPlanAddressesAsked ? plan[0] : kPlanAddressesAsked;
      for (unsigned long k = 1; k <= count; ++k) __builtin_prefetch(reinterpret_cast<const void*>(plan[k]));
    } else {
      AskForSlots(e);
    }
    if (const DirectAskFunc ask = data->step_kinds[data->kinds[j]].ask) ask(e, 1);
  }
}

// ---- runs shared among the step threads ----

// A shared run shorter than this is stepped in order: handing it out would
// cost more than it saves.
constexpr int kSharedRunDefault = 512;
int shared_run_minimum = kSharedRunDefault;
// The fewest elements of one chunk of a run.
constexpr int kChunkMinimum = 128;
int chunk_minimum = kChunkMinimum;

// The minimum as the program starts: KORVALE_SHARED_RUN_MIN when it is set,
// and then chunks of any size, so that a run that short is shared.
int StartingRunMinimum() { return SharedRunSetting() > 0 ? SharedRunSetting() : kSharedRunDefault; }

// Calls read(address, bytes) for every field the element's step may read
// through its messages or its digest. A digest names the addresses of
// fields, each read as its field: its reads are given one byte each, which
// tells whose bytes they are as the written bytes of a record are whole
// fields (FIELD_BYTES). False when some value its messages
// carry is not read by a plain read from where its slot points (then the
// addresses are not all it reads of other elements), or is routed.
template <class Read>
bool ForEachRead(const SimulateData* data, int i, Read&& read) {
  // A shared INIT step readies the element's own record and reads no other.
  if (data->action.type == INIT) return true;
  const Element* e = data->list->elements[i];
  const Msg* m = e->msgin;
  for (unsigned n = e->nmsgin; n && m; --n, m = m->next_in) {
    if (m->flags & MSG_ROUTED) return false;
    const Slot* slot = MSGSLOT(m);
    for (int k = 0; k < m->nslots; ++k) {
      const SlotFunc f = slot[k].func;
      std::uintptr_t bytes;
      if (f == DoubleMessageData)
        bytes = sizeof(double);
      else if (f == FloatMessageData)
        bytes = sizeof(float);
      else if (f == IntMessageData)
        bytes = sizeof(int);
      else if (f == ShortMessageData)
        bytes = sizeof(short);
      else if (f == VoidMessageData)
        bytes = 1;
      else
        return false;
      read(reinterpret_cast<std::uintptr_t>(slot[k].data), bytes);
    }
  }
  const unsigned at = data->plan_at ? data->plan_at[i] : SimulateData::kNoPlan;
  if (at == SimulateData::kNoPlan || !data->step_kinds[data->kinds[i]].planned) return true;
  const unsigned long* plan = data->plan_words.data() + at;
  for (unsigned long k = 1; k <= plan[0]; ++k) read(static_cast<std::uintptr_t>(plan[k]), 1);
  return true;
}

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
  for (int i = 0; i < n; ++i) {
    const Element* e = elements[i];
    if (!data->entries[i] || (e->flags & ELEMENT_DELETED)) continue;  // no step: nothing written or read
    const SimulateData::StepKind& kind = data->step_kinds[data->kinds[i]];
    fits[i] = kind.shared && (!kind.fits_messages || kind.fits_messages(e));
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(e);
    const std::uintptr_t size = e->object && e->object->size > 0 ? static_cast<std::uintptr_t>(e->object->size) : 1;
    spans.push_back({first, first + size - 1, i});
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
  for (int i = 0; i < n; ++i) {
    if (!fits[i] || !data->entries[i]) continue;
    // An element found not to fit half way through has kept apart from
    // what it read so far: it is in no run, so that cuts nothing more.
    fits[i] = ForEachRead(data, i, [&](std::uintptr_t a, std::uintptr_t bytes) {
      holders(a, [&](int j) {
        if (j != i && MayWrite(data, j, a, bytes)) apart(i, j);
      });
    });
    if (!fits[i]) continue;
    for (const Msg* m : MsgsOut(const_cast<Element*>(elements[i]))) {
      if (m->type >= 0 || !m->dst) continue;  // events only
      holders(reinterpret_cast<std::uintptr_t>(m->dst), [&](int j) {
        if (j > i) apart(i, j);
      });
    }
  }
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
    int end = i + 1;
    while (end < n && data->entries[end] && data->kinds[end] == kind && WayOf(data, end) == way) ++end;
    // One element alone takes its step, as the batch routine would have it.
    if (way == SimulateData::kBatch && end - i == 1) way = SimulateData::kDirect;
    data->stretches.push_back({i, end, kind, way, &data->step_kinds[kind]});
    i = end;
  }
}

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

// Made once a pass is built or its entries change, and, where the pass has
// digests or may share runs, again whenever a message has changed.
[[gnu::always_inline]] inline void KeepPlansTrue(SimulateData* data) {
  if (!data->plans_made || (data->plan_changes != message_changes && (data->any_planned || data->any_shared)))
      [[unlikely]]
    MakePlans(data);
}

}  // namespace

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

namespace {
DirectStepFunc held_sends_step = nullptr;
HeldSendsFunc held_sends_deliver = nullptr;
}  // namespace

bool sends_may_wait = false;
bool sends_held = false;
bool stepping_sent_back = false;

void RegisterHeldSends(DirectStepFunc step, HeldSendsFunc deliver) {
  held_sends_step = step;
  held_sends_deliver = deliver;
}

namespace {
std::vector<const void*> held_sends_bystanders;
}  // namespace

void RegisterHeldSendsBystander(ActionFunc handler) {
  held_sends_bystanders.push_back(reinterpret_cast<const void*>(handler));
}

bool IsHeldSendsBystander(const void* handler) {
  for (const void* h : held_sends_bystanders)
    if (h == handler) return true;
  return false;
}

void DeliverHeldSends() {
  if (sends_held && held_sends_deliver) held_sends_deliver();
  sends_held = false;
}

namespace {

// A pass whose records and messages come to more than this is asked for
// ahead; below it they stay in the caches from one step to the next.
constexpr size_t kAskAheadBytes = size_t{2} << 20;

// The elements of a pass from the i-th on, each through its handler.
[[gnu::always_inline]] inline void CallHandlers(const SimulateData* data, int i) {
  Element** elements = data->list->elements;
  ActionList** entries = data->entries;
  Action* action = const_cast<Action*>(&data->action);
  const int n = data->list->count;
  for (; i < n; ++i) {
    AskAhead(data, i, n);
    // An element whose type has no handler for the action is passed over
    // without its record being read: the INIT pass over every element then
    // touches only the records that take it.
    ActionList* entry = entries[i];
    if (!entry) continue;
    Element* e = elements[i];
    const short flags = e->flags;
    if (clock_active[flags & ELEMENT_CLOCK_MASK] && !(flags & ELEMENT_DELETED)) CallActionEntry(entry, e, action);
  }
}

// The direct step of the i-th element of a pass, which is due and reads no
// digest. Where the step has a batch routine (RegisterBatchStep), the
// elements that follow it of the same kind go with it, up to kBatchRun
// of them, in one call; those not due are passed over as the loop passes
// them. Each is asked for ahead as the loop asks for it (Init: as an INIT
// pass does); a run this short keeps every stage of the asking a turn or
// more ahead of the step. Returns the index of the last element taken.
constexpr int kBatchRun = kBatchRunMost;

// Shared: the call is a step thread's, in a chunk ending at n: it leaves the
// active element alone and sends back (into back, counted by *nback) the
// elements that do not fit the shared step now.
template <bool Init, bool Ask, bool Shared = false>
[[gnu::always_inline]] inline int CallDirectStepRun(const SimulateData* data, int i, int n, DirectStepFunc step,
                                                    int* back = nullptr, int* nback = nullptr) {
  Element* const* elements = data->list->elements;
  const unsigned short* kinds = data->kinds;
  const unsigned short kind = kinds[i];  // the same kind, the same step
  const BatchStepFunc batch = data->step_kinds[kind].batch;
  if (!batch || i + 1 >= n || kinds[i + 1] != kind) {
    step(elements[i]);
    return i;
  }
  Element* run[kBatchRun];
  int count = 0, last = i, j = i;
  run[count++] = elements[i];
  while (count < kBatchRun && j + 1 < n && kinds[j + 1] == kind && PlanAt(data, j + 1) == SimulateData::kNoPlan) {
    ++j;
    if constexpr (Ask && Init)
      AskAhead(data, j, n);
    else if constexpr (Ask)
      AskAheadOfStep(data, j, n);
    Element* e = elements[j];
    const short flags = e->flags;
    if (!clock_active[flags & ELEMENT_CLOCK_MASK] || (flags & ELEMENT_DELETED)) continue;
    if constexpr (Shared) {
      const auto fits_now = data->step_kinds[kind].fits_now;
      if (fits_now && !fits_now(e)) {
        back[(*nback)++] = j;
        continue;
      }
    }
    run[count++] = e;
    last = j;
  }
  if (!Shared && last != i) {
    ActiveElement = elements[last];
    ActiveObject = data->entries[last]->object;
  }
  batch(run, count);
  return j;
}

// One chunk of a shared run, on whichever thread takes it.
struct SharedPiece {
  SimulateData* data;
  int begin, end, chunks;
  int ChunkBegin(int c) const {
    return begin + static_cast<int>(static_cast<long long>(end - begin) * c / chunks);
  }
};

template <bool Init, bool Ask>
void StepSharedChunk(void* context, int c) {
  const SharedPiece* piece = static_cast<const SharedPiece*>(context);
  SimulateData* data = piece->data;
  const int first = piece->ChunkBegin(c), n = piece->ChunkBegin(c + 1);
  Element* const* elements = data->list->elements;
  ActionList* const* entries = data->entries;
  const unsigned short* kinds = data->kinds;
  int* back = data->sent_back.data() + first;
  int nback = 0;
  for (int i = first; i < n; ++i) {
    if constexpr (Ask && Init)
      AskAhead(data, i, n);
    else if constexpr (Ask)
      AskAheadOfStep(data, i, n);
    if (!entries[i]) continue;
    Element* e = elements[i];
    const short flags = e->flags;
    if (!clock_active[flags & ELEMENT_CLOCK_MASK] || (flags & ELEMENT_DELETED)) continue;
    const SimulateData::StepKind& kind = data->step_kinds[kinds[i]];
    if (kind.fits_now && !kind.fits_now(e)) [[unlikely]] {
      back[nback++] = i;
      continue;
    }
    const unsigned at = kind.planned ? data->plan_at[i] : SimulateData::kNoPlan;
    if (at != SimulateData::kNoPlan)
      kind.planned(e, data->plan_words.data() + at);
    else
      i = CallDirectStepRun<Init, Ask, true>(data, i, n, kind.step, back, &nback);
  }
  data->sent_back_count[c] = nback;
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

// What the threads sent back from the chunks of a piece, in list order, as
// the pass would have stepped it, the sends of a step that may hold them
// held as the pass holds them.
void StepSentBack(const SharedPiece& piece) {
  SimulateData* data = piece.data;
  for (int c = 0; c < piece.chunks; ++c) {
    const int* back = data->sent_back.data() + piece.ChunkBegin(c);
    for (int k = 0; k < data->sent_back_count[c]; ++k) {
      const int i = back[k];
      Element* e = data->list->elements[i];
      const SimulateData::StepKind& kind = data->step_kinds[data->kinds[i]];
      ActiveElement = e;
      ActiveObject = data->entries[i]->object;
      const bool holds = kind.step == held_sends_step;
      if (sends_held && !holds) DeliverHeldSends();
      sends_may_wait = holds;
      stepping_sent_back = true;
      const unsigned at = kind.planned ? data->plan_at[i] : SimulateData::kNoPlan;
      if (at != SimulateData::kNoPlan)
        kind.planned(e, data->plan_words.data() + at);
      else
        kind.step(e);
      stepping_sent_back = false;
      sends_may_wait = false;
    }
  }
}

// Steps the shared run from list element i on, when there is one there
// and enough threads to share it, and returns the index of its last
// element; otherwise returns -1 and steps nothing.
template <bool Init, bool Ask>
int StepSharedRun(SimulateData* data, const SimulateData::SharedRun& run) {
  const int chunks = ChunksOf(run);
  if (chunks < 2) return -1;
  const SharedPiece piece{data, run.begin, run.end, chunks};
  RunChunks(StepSharedChunk<Init, Ask>, const_cast<SharedPiece*>(&piece), chunks);
  StepSentBack(piece);
  return run.end - 1;
}

// The same with the direct steps where there are any; the handlers' debug
// levels have been found quiet. An INIT pass asks ahead only for what INIT
// reads (AskAhead), a step's pass for the record, its messages and the
// fields they lead to (AskAheadOfStep).
//
// The pass runs from list element `from` on (0, or where StepStretches
// handed it over).
template <bool Init, bool Ask>
void CallDirectSteps(SimulateData* data, int from) {
  Element** elements = data->list->elements;
  ActionList** entries = data->entries;
  const unsigned short* kinds = data->kinds;
  Action* action = const_cast<Action*>(&data->action);
  const int n = data->list->count;
  // Every call of the pass has this action, and a call made inside one puts
  // the active level back as it found it, so it is set once.
  ActiveAction = action->type;
  // The next shared run, found again whenever the runs are made anew (and
  // at once, from the first element of the pass on).
  size_t next_run = 0;
  unsigned long runs_made = data->runs_made - 1;
  int next_shared = n;
  // The step whose sends may wait until the pass steps something else.
  const bool share = pass_threads > 1;
  const DirectStepFunc holder = share ? held_sends_step : nullptr;
  for (int i = from; i < n; ++i) {
    if (runs_made != data->runs_made) [[unlikely]] {
      runs_made = data->runs_made;
      next_run = 0;
      while (next_run < data->shared_runs.size() && data->shared_runs[next_run].begin < i) ++next_run;
      next_shared = next_run < data->shared_runs.size() ? data->shared_runs[next_run].begin : n;
    }
    if (i == next_shared) {
      if (sends_held) DeliverHeldSends();
      const int last = share ? StepSharedRun<Init, Ask>(data, data->shared_runs[next_run]) : -1;
      ++next_run;
      next_shared = next_run < data->shared_runs.size() ? data->shared_runs[next_run].begin : n;
      if (last >= 0) {
        i = last;
        KeepPlansTrue(data);
        continue;
      }
    }
    if constexpr (Ask && Init)
      AskAhead(data, i, n);
    else if constexpr (Ask)
      AskAheadOfStep(data, i, n);
    ActionList* entry = entries[i];
    if (!entry) continue;  // nothing to call: the record is not read
    Element* e = elements[i];
    // An element deleted by a handler earlier in the step has had its
    // DELETE: it is passed over until the lists are next built.
    const short flags = e->flags;
    if (!clock_active[flags & ELEMENT_CLOCK_MASK] || (flags & ELEMENT_DELETED)) continue;
    const SimulateData::StepKind kind = data->step_kinds[kinds[i]];
    if (const DirectStepFunc step = kind.step) [[likely]] {  // only where there is an entry
      ActiveElement = e;
      ActiveObject = entry->object;
      const bool holds = step == holder;
      if (sends_held && !holds) DeliverHeldSends();
      sends_may_wait = holds;
      const unsigned at = kind.planned ? data->plan_at[i] : SimulateData::kNoPlan;
      if (at != SimulateData::kNoPlan)
        kind.planned(e, data->plan_words.data() + at);
      else
        i = CallDirectStepRun<Init, Ask>(data, i, n, step);
      sends_may_wait = false;
      // A step that changed a message leaves the digests of the rest of
      // the pass to be made anew.
      KeepPlansTrue(data);
      continue;
    }
    if (sends_held) DeliverHeldSends();
    CallActionEntry(entry, e, action);
    KeepPlansTrue(data);
    // The handler may have run script code that turned a trace on: the
    // rest of the pass goes through the handlers.
    if (!DirectStepsQuiet(data)) [[unlikely]] {
      CallHandlers(data, i + 1);
      return;
    }
  }
  if (sends_held) DeliverHeldSends();
}

// What a pass by stretches reads of its record, taken once for the pass: a
// call that changes any of it hands the pass over first. Its digests are
// true (the stretches were made with them), so an element's digest is
// where plan_at says; the asking ahead is that of AskAhead and
// AskAheadOfStep.
struct PassView {
  Element* const* elements;
  ActionList* const* entries;
  const unsigned short* kinds;
  const unsigned* plan_at;
  const unsigned long* words;
  const DirectAskFunc* asks;  // per kind
  int n;
  int action;
  explicit PassView(const SimulateData* data)
      : elements(data->list->elements), entries(data->entries), kinds(data->kinds),
        plan_at(data->plan_at), words(data->plan_words.data()),
        asks(data->kind_asks.data()), n(data->list->count), action(data->action.type) {}

  void AskInit(int i) const {
    const int j = i + kInitRecordAhead;
    if (j < n && entries[j]) AskForInitRecord(elements[j]);
  }

  void AskStep(int i) const {
    // Asking for a record reads nothing of it: whether the element takes the
    // step need not be looked at.
    int j = i + kStepRecordAhead;
    if (j < n) AskForRecord(elements[j]);
    j = i + kChainAhead;
    if (j < n && entries[j]) {
      const Element* e = elements[j];
      AskForRestOfRecord(e);
      const unsigned at = plan_at[j];
      if (at != SimulateData::kNoPlan)
        __builtin_prefetch(words + at);
      else if (const Msg* m = e->msgin)
        AskForMessage(m);
      if (const DirectAskFunc ask = asks[kinds[j]]) ask(e, 0);
    }
    j = i + kSlotsAhead;
    if (j < n && entries[j]) {
      const Element* e = elements[j];
      const unsigned at = plan_at[j];
      if (at != SimulateData::kNoPlan) {
        const unsigned long* plan = words + at;
        const unsigned long count = plan[0] < kPlanAddressesAsked ? plan[0] : kPlanAddressesAsked;
        for (unsigned long k = 1; k <= count; ++k) __builtin_prefetch(reinterpret_cast<const void*>(plan[k]));
      } else {
        AskForSlots(e);
      }
      if (const DirectAskFunc ask = asks[kinds[j]]) ask(e, 1);
    }
  }
};

// A pass with no shared run whose sends are never held (one thread, or no
// step of the pass holds its sends) goes stretch by stretch: what the pass
// does to each element is that of CallDirectSteps, decided once for each
// stretch. A call that changes a message (from `changes`) or the pass's
// entries, or turns a trace on, hands the rest of the pass over to the loop
// that looks at each element; the stretch then returns false.
//
// InProgram: the stretch is one of the step's program (RunStepProgram),
// which after a handler must still stand (StepProgramStands).
bool StepProgramStands();

template <bool Init, bool Ask, bool InProgram = false>
[[gnu::always_inline]] inline bool StepStretch(SimulateData* data, const PassView& view,
                                                  const SimulateData::Stretch& s, unsigned long changes) {
  Element* const* elements = view.elements;
  ActionList* const* entries = view.entries;
  auto ask = [&view](int i) {
    if constexpr (Ask && Init)
      view.AskInit(i);
    else if constexpr (Ask)
      view.AskStep(i);
    else
      (void)i;
  };
  auto due = [](const Element* e) {
    const short flags = e->flags;
    return clock_active[flags & ELEMENT_CLOCK_MASK] && !(flags & ELEMENT_DELETED);
  };
  // After a call that may have changed what the stretches were made from.
  auto moved = [data, changes] { return message_changes != changes || !data->plans_made; };
  const SimulateData::StepKind& kind = *s.step;
  // Each due element of the stretch through step(element, index), one at a time.
  auto each_due = [&](auto&& step) {
    for (int i = s.begin; i < s.end; ++i) {
      ask(i);
      Element* e = elements[i];
      if (!due(e)) continue;
      ActiveElement = e;
      ActiveObject = entries[i]->object;
      step(e, i);
      if (moved()) [[unlikely]] {
        KeepPlansTrue(data);
        CallDirectSteps<Init, Ask>(data, i + 1);
        return false;
      }
    }
    return true;
  };
  switch (s.way) {
    case SimulateData::kBatch: {
      // Runs of the stretch's due elements, kBatchRun at most; a batch
      // routine changes no message.
      Element* run[kBatchRun];
      int count = 0, last = s.begin;
      for (int i = s.begin; i < s.end; ++i) {
        ask(i);
        Element* e = elements[i];
        if (!due(e)) continue;
        run[count++] = e;
        last = i;
        if (count == kBatchRun) {
          ActiveElement = e;
          ActiveObject = entries[i]->object;
          kind.batch(run, count);
          count = 0;
        }
      }
      if (count) {
        ActiveElement = elements[last];
        ActiveObject = entries[last]->object;
        kind.batch(run, count);
      }
      return true;
    }
    case SimulateData::kDirect:
      return each_due([&kind](Element* e, int) { kind.step(e); });
    case SimulateData::kPlanned:
      return each_due([&kind, &view](Element* e, int i) { kind.planned(e, view.words + view.plan_at[i]); });
    case SimulateData::kHandlers:
      for (int i = s.begin; i < s.end; ++i) {
        ask(i);
        Element* e = elements[i];
        if (!due(e)) continue;
        CallActionEntry(entries[i], e, &data->action);
        if (InProgram ? !StepProgramStands() || moved() : !DirectStepsQuiet(data) || moved()) [[unlikely]] {
          KeepPlansTrue(data);
          if (DirectStepsQuiet(data))
            CallDirectSteps<Init, Ask>(data, i + 1);
          else
            CallHandlers(data, i + 1);
          return false;
        }
      }
      return true;
  }
  return true;
}

template <bool Init, bool Ask>
void StepStretches(SimulateData* data) {
  const unsigned long changes = message_changes;
  const PassView view(data);
  ActiveAction = view.action;
  for (const SimulateData::Stretch& s : data->stretches)
    if (!StepStretch<Init, Ask>(data, view, s, changes)) return;
}

// Whether the pass goes by its stretches under pass_threads.
inline bool ByStretches(const SimulateData* data) {
  return data->shared_runs.empty() && (pass_threads == 1 || !data->any_holding);
}

// One Simulate task's pass over its elements: per element one clock test and
// one handler call, or the handler's direct step when it has one and no trace
// is due. The caller keeps the active level around it.
[[gnu::always_inline]] inline int SimulatePass(Task* task) {
  if (debug > 0) [[unlikely]]
    PrintTaskWords(task);
  SimulateData* data = static_cast<SimulateData*>(task->build_data);
  if (!data || task->build_kind != SIMULATE_KIND) return 0;
  if (sends_held) [[unlikely]]  // left by a pass that did not end
    DeliverHeldSends();
  if (data->ndebug_levels && DirectStepsQuiet(data)) {
    KeepPlansTrue(data);
    const bool init = data->action.type == INIT;
    if (ByStretches(data)) [[likely]] {
      if (data->ask_ahead)
        init ? StepStretches<true, true>(data) : StepStretches<false, true>(data);
      else
        init ? StepStretches<true, false>(data) : StepStretches<false, false>(data);
    } else if (data->ask_ahead) {
      init ? CallDirectSteps<true, true>(data, 0) : CallDirectSteps<false, true>(data, 0);
    } else {
      init ? CallDirectSteps<true, false>(data, 0) : CallDirectSteps<false, false>(data, 0);
    }
  } else {
    CallHandlers(data, 0);
  }
  return 1;
}

}  // namespace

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

void ForgetPassChain() { pass_chain.made = false; }

template <bool Init, bool Ask>
bool StepChainChunk(void* context, int c) {
  StepSharedChunk<Init, Ask>(context, c);
  return static_cast<const SharedPiece*>(context)->data->sent_back_count[c] > 0;
}

ChainChunkFunc ChainChunkOf(const SimulateData* data) {
  const bool init = data->action.type == INIT;
  if (data->ask_ahead) return init ? StepChainChunk<true, true> : StepChainChunk<false, true>;
  return init ? StepChainChunk<true, false> : StepChainChunk<false, false>;
}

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
  // later_only: only the records of the passes after s count.
  auto touches = [&](int s, int c, std::uintptr_t a, bool later_only = false) {
    auto it =
        std::upper_bound(spans.begin(), spans.end(), a, [](std::uintptr_t x, const Span& sp) { return x < sp.first; });
    if (it == spans.begin() || a > (it - 1)->last) return;
    const std::uintptr_t first = (it - 1)->first;
    for (; it != spans.begin() && (it - 1)->first == first; --it)
      if (!later_only || (it - 1)->pass > s) note(s, c, (it - 1)->pass, (it - 1)->chunk);
  };
  for (int s = 0; s < chain.count; ++s) {
    const SharedPiece& piece = chain.passes[s].piece;
    const SimulateData* data = piece.data;
    for (int i = piece.begin; i < piece.end; ++i) {
      Element* e = data->list->elements[i];
      if (!data->entries[i] || (e->flags & ELEMENT_DELETED)) continue;
      const int c = ChunkOfIndex(piece, i);
      touches(s, c, reinterpret_cast<std::uintptr_t>(e));  // the element itself, in another pass
      ForEachRead(data, i, [&](std::uintptr_t a, std::uintptr_t) { touches(s, c, a); });
      // A step that sends is sent back, and stepped once every chunk of
      // its pass and of the passes before it is done: only the elements of
      // later passes wait for its events.
      for (const Msg* m : MsgsOut(e))
        if (m->type < 0 && m->dst) touches(s, c, reinterpret_cast<std::uintptr_t>(m->dst), true);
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

// Runs the working tasks from t on as a chain when two or more of them
// form one; returns the task after the chain, or t when there is none.
int RunPassChain(int t) {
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
  PassChain& chain = pass_chain;
  bool same = chain.made && chain.count == count;
  for (int s = 0; s < count && same; ++s) {
    const SimulateData::SharedRun& run = found[s]->shared_runs[0];
    const SharedPiece& piece = chain.passes[s].piece;
    same = chain.passes[s].data == found[s] && chain.passes[s].runs_made == found[s]->runs_made &&
           piece.begin == run.begin && piece.end == run.end && piece.chunks == ChunksOf(run);
  }
  if (!same) {
    chain.count = count;
    for (int s = 0; s < count; ++s) {
      const SimulateData::SharedRun& run = found[s]->shared_runs[0];
      chain.passes[s] = {found[s], {found[s], run.begin, run.end, ChunksOf(run)}, found[s]->runs_made};
      chain.stages[s] = {ChainChunkOf(found[s]), &chain.passes[s].piece, chain.passes[s].piece.chunks, nullptr};
    }
    MakeChainWaits(chain);
    chain.made = true;
  }
  if (sends_held) DeliverHeldSends();
  RunChunkChain(chain.stages, count, FinishChainPass, &chain);
  if (sends_held) DeliverHeldSends();
  return t + count;
}

}  // namespace

namespace {

// ---- the step as one program ----
// While nothing its passes were made from changes, a step walks the same
// stretches in the same order: those of every pass that goes by its
// stretches (its records small enough to stay in the caches), and the other
// tasks whole, in schedule order. The list is made once and walked without
// asking each pass again what it holds; anything that may change what it
// was made from (a handler, another task, a message changed) is checked
// after it, and the rest of the step then goes the usual way.
struct StepOp {
  SimulateData* data;  // null: working task `task` runs as ExecuteTasks runs it
  int task;
  SimulateData::Stretch stretch;
  const PassView* view;  // of the pass, in the program's views
};
struct StepProgram {
  std::vector<StepOp> ops;
  std::vector<PassView> views;
  std::vector<const int*> levels;  // the debug levels of the passes by stretches
  unsigned long changes = 0;       // message_changes when made
  bool watch_changes = false;      // some of those passes has digests or may share runs
  int threads = 0;
  bool made = false;
};
StepProgram step_program;

void ForgetStepProgram() {
  step_program.made = false;
  ForgetPassChain();
}

void MakeStepProgram() {
  StepProgram& p = step_program;
  p.ops.clear();
  p.views.clear();
  p.views.reserve(static_cast<size_t>(working_tasks));  // the ops point into it
  p.levels.clear();
  p.watch_changes = false;
  for (int t = 0; t < working_tasks; ++t) {
    Task* task = working_schedule[t];
    SimulateData* data = task->function == Simulate && task->build_kind == SIMULATE_KIND
                             ? static_cast<SimulateData*>(task->build_data)
                             : nullptr;
    if (data && data->ndebug_levels) KeepPlansTrue(data);
    if (!data || !data->ndebug_levels || data->ask_ahead || !ByStretches(data)) {
      p.ops.push_back({nullptr, t, {}, nullptr});
      continue;
    }
    p.views.emplace_back(data);
    for (const SimulateData::Stretch& s : data->stretches)
      p.ops.push_back({data, t, s, &p.views.back()});
    // The program runs with debug at 0 or below, where a handler without a
    // flag of its own owes no trace.
    for (int k = 0; k < data->ndebug_levels; ++k)
      if (data->debug_levels[k] != &kNoDebugFlag &&
          std::find(p.levels.begin(), p.levels.end(), data->debug_levels[k]) == p.levels.end())
        p.levels.push_back(data->debug_levels[k]);
    p.watch_changes = p.watch_changes || data->any_planned || data->any_shared;
  }
  p.changes = message_changes;
  p.threads = pass_threads;
  p.made = true;
}

// No trace due in any pass of the program, nor the task words printed.
bool StepProgramQuiet() {
  if (debug > 0) return false;
  for (const int* level : step_program.levels)
    if (debug + *level > 1) return false;
  return true;
}

// Still what the program was made from, as the step's previous op left it.
inline bool StepProgramTrue() {
  return step_program.made && message_changes == step_program.changes;
}

// After a handler of a stretch of the program: the schedule it was made
// from has not changed (deletetasks, a rebuild of a pass) and no trace is due.
bool StepProgramStands() { return step_program.made && StepProgramQuiet(); }

inline void RunTask(Task* task, const ActiveLevel& saved) {
  if (task->function == Simulate) [[likely]] {
    SimulatePass(task);
  } else {
    saved.Put();
    task->function(task);
  }
}

// Working task t, or the chain of passes from it on; returns the task
// after those run.
inline int RunTasks(int t, const ActiveLevel& saved) {
  const int next = RunPassChain(t);
  if (next > t) return next;
  RunTask(working_schedule[t], saved);
  return t + 1;
}

// The step by the program; returns the working task from which the rest of
// the step goes the usual way (working_tasks: none).
int RunStepProgram(const ActiveLevel& saved) {
  const StepProgram& p = step_program;
  const unsigned long changes = p.changes;
  for (size_t k = 0; k < p.ops.size(); ++k) {
    const StepOp& op = p.ops[k];
    if (op.data) [[likely]] {
      ActiveAction = op.view->action;
      if (!StepStretch<false, false, true>(op.data, *op.view, op.stretch, changes)) [[unlikely]]
        return op.task + 1;
      continue;
    }
    const int next = RunTasks(op.task, saved);
    if (sends_held) [[unlikely]]
      DeliverHeldSends();
    if (!StepProgramTrue() || !StepProgramQuiet()) [[unlikely]]
      return next;
    // A chain ran the tasks after this one too: their ops are passed over.
    while (k + 1 < p.ops.size() && p.ops[k + 1].task < next) ++k;
  }
  return working_tasks;
}

}  // namespace

int ExecuteTasks(int, char**) {
  if (schedule_rebuild_due)
    Reschedule();
  else if (schedule_stale)
    DropDeletedFromSchedule();
  CheckClocks();
  pass_threads = ActiveStepThreads();
  ElementWalk walk;
  PassRunning pass;
  // Simulate tasks run here without a call each; the active level is saved
  // once for the step and put back before any other task function runs, as
  // every task saw it before.
  ActiveLevel saved;
  if (!step_program.made || step_program.threads != pass_threads) MakeStepProgram();
  int from = 0;
  if (!sends_held && (!step_program.watch_changes || step_program.changes == message_changes) &&
      StepProgramQuiet()) [[likely]]
    from = RunStepProgram(saved);
  for (int i = from; i < working_tasks;) i = RunTasks(i, saved);
  return 1;
}

int Simulate(Task* task) {
  ActiveLevel saved;  // each call sets it; restored once after the run
  ElementWalk walk;
  PassRunning pass;
  pass_threads = ActiveStepThreads();
  return SimulatePass(task);
}

namespace {

// The action-list entry and direct step of the i-th element of a pass, from
// the element's object type as it is now.
void CaptureEntry(SimulateData* data, int i) {
  const int type = data->action.type;
  ActionList* entry = GetActionListByType(data->list->elements[i]->object, type);
  data->entries[i] = entry;
  data->kinds[i] = 0;
  data->plans_made = false;
  ForgetStepProgram();
  if (!entry || entry->script) return;
  const int* level = nullptr;
  DirectAskFunc ask = nullptr;
  DirectStepFunc step = FindDirectStep(entry->function, type, &level, &ask);
  if (!step) return;
  int k = 0;
  while (k < data->ndebug_levels && data->debug_levels[k] != level) ++k;
  if (k == data->ndebug_levels) {
    if (k == SimulateData::kMaxDebugLevels) return;  // called the usual way
    data->debug_levels[data->ndebug_levels++] = level;
  }
  StepPlanFunc plan = nullptr;
  const PlannedStepFunc planned = FindPlannedStep(step, &plan);
  ParallelFitFunc fits_messages = nullptr, fits_now = nullptr;
  const RecordBytes* writes = nullptr;
  const bool shared = FindWorkerRule(entry->function, type, &fits_messages, &fits_now, &writes);
  const SimulateData::StepKind kind{step,   ask,           planned,  planned ? plan : nullptr, FindBatchStep(step),
                                    shared, fits_messages, fits_now, writes};
  std::vector<SimulateData::StepKind>& kinds = data->step_kinds;
  size_t at = 1;
  while (at < kinds.size() && !(kinds[at].step == kind.step && kinds[at].ask == kind.ask &&
                                kinds[at].planned == kind.planned && kinds[at].plan == kind.plan &&
                                kinds[at].shared == kind.shared && kinds[at].fits_messages == kind.fits_messages &&
                                kinds[at].fits_now == kind.fits_now && kinds[at].writes == kind.writes))
    ++at;
  if (at == kinds.size()) {
    if (at > 0xffff) return;  // more kinds than an index holds: called the usual way
    kinds.push_back(kind);
  }
  data->kinds[i] = static_cast<unsigned short>(at);
  if (planned) data->any_planned = true;
  if (shared) data->any_shared = true;
  if (step == held_sends_step) data->any_holding = true;
}

}  // namespace

namespace {
// True from a reset's reschedule until the tasks change: only then can an
// action change wait for a reset that the model has had already.
bool schedule_from_reset = false;
}  // namespace

void NoteRescheduleAtReset() { schedule_from_reset = true; }

int RescheduleElementActions(Element* element, int action_type) {
  // Lists due to be built again take the element in before the next step;
  // until then they may hold freed elements, whose place a new element
  // (this one) may have taken.
  if (schedule_rebuild_due) return 0;
  int waiting = 0;
  for (int t = 0; t < max_tasks; ++t) {
    Task* task = &schedule[t];
    if (!task->argv || !task->argv[0] || task->function != Simulate) continue;
    // A pass not built since its task was added waits for a reset anyway.
    if (task->build_kind != SIMULATE_KIND || !HoldsSimulateData(task)) continue;
    SimulateData* data = static_cast<SimulateData*>(task->build_data);
    // Only the passes that run keep their lists true to the tree (deleteall
    // empties the working schedule and leaves the others' lists behind).
    bool working = false;
    for (int w = 0; w < working_tasks && !working; ++w) working = working_schedule[w] == task;
    bool held = false;
    for (int i = 0; working && i < data->list->count; ++i) {
      if (data->list->elements[i] != element) continue;
      CaptureEntry(data, i);
      held = true;
    }
    if (held || !schedule_from_reset || task->argc < 2) continue;
    const char* action_name = nullptr;
    for (int i = 2; i < task->argc; ++i)
      if (std::strcmp(task->argv[i], "-action") == 0) action_name = i + 1 < task->argc ? task->argv[i + 1] : nullptr;
    Action* action = action_name ? GetAction(action_name) : nullptr;
    if (!action || action->type != action_type) continue;
    if (!element->object || (element->flags & (ELEMENT_HSOLVED | ELEMENT_BLOCKED))) continue;
    if (!GetActionFunc(element->object, action_type, nullptr, nullptr)) continue;
    // Newly answering the pass's action: the pass takes it in at the next
    // reschedule when its path names it.
    ElementList* found = WildcardGetElement(task->argv[1], TRAVERSE_SKIP_BLOCKED | TRAVERSE_COMPONENTS);
    for (int i = 0; found && i < found->count; ++i)
      if (found->elements[i] == element) {
        ++waiting;
        break;
      }
    FreeElementList(found);
  }
  return waiting;
}

int BUILD_Simulate(int argc, char** argv, Task* task) {
  if (HoldsSimulateData(task)) {
    FreeSimulateData(static_cast<SimulateData*>(task->build_data));
    task->build_data = nullptr;
    task->build_kind = 0;
  }
  const char* action_name = nullptr;
  for (int i = 2; i < argc; ++i)
    if (std::strcmp(argv[i], "-action") == 0) action_name = i + 1 < argc ? argv[i + 1] : nullptr;
  Action* action = action_name ? GetAction(action_name) : nullptr;
  if (!action || argc < 2) {
    ReportError("no action specified\n");
    return 0;
  }
  ElementList* found = WildcardGetElement(argv[1], TRAVERSE_SKIP_BLOCKED | TRAVERSE_COMPONENTS);
  ElementList* list = CreateElementList(10);
  for (int i = 0; i < found->count; ++i) {
    Element* e = found->elements[i];
    if (!e->object || (e->flags & (ELEMENT_HSOLVED | ELEMENT_BLOCKED))) continue;
    if (!GetActionFunc(e->object, action->type, nullptr, nullptr)) continue;
    AddElementToList(e, list);
  }
  FreeElementList(found);

  auto* data = new SimulateData{};
  data->list = list;
  data->action = *action;
  data->action.argc = 0;
  data->action.argv = nullptr;
  data->entries = static_cast<ActionList**>(std::calloc(static_cast<size_t>(list->count > 0 ? list->count : 1),
                                                        sizeof(ActionList*)));
  const size_t room = static_cast<size_t>(list->count > 0 ? list->count : 1);
  data->kinds = static_cast<unsigned short*>(std::calloc(room, sizeof(unsigned short)));
  data->step_kinds.assign(1, SimulateData::StepKind{});
  data->plan_at = static_cast<unsigned*>(std::calloc(room, sizeof(unsigned)));
  data->ndebug_levels = 0;
  size_t bytes = 0;
  for (int i = 0; i < list->count; ++i) {
    CaptureEntry(data, i);
    const Element* e = list->elements[i];
    bytes += static_cast<size_t>(e->object->size) + static_cast<size_t>(e->nmsgin) * sizeof(Msg);
  }
  data->ask_ahead = bytes > kAskAheadBytes;
  task->build_data = data;
  task->build_kind = SIMULATE_KIND;
  return list->count >= 1 ? 1 : 0;
}

int CHECK_Simulate() {
  RescheduleIfDue();
  std::vector<std::string> actions;
  for (int i = 0; i < working_tasks; ++i) {
    Task* task = working_schedule[i];
    if (!HoldsSimulateData(task)) continue;
    const char* name = static_cast<SimulateData*>(task->build_data)->action.name;
    if (!name) continue;
    bool seen = false;
    for (const auto& a : actions) seen = seen || a == name;
    if (!seen) actions.emplace_back(name);
  }
  auto for_each_listed = [](auto&& fn) {
    for (int i = 0; i < working_tasks; ++i) {
      Task* task = working_schedule[i];
      if (!HoldsSimulateData(task)) continue;
      SimulateData* data = static_cast<SimulateData*>(task->build_data);
      for (int j = 0; j < data->list->count; ++j) fn(i, data, data->list->elements[j]);
    }
  };
  for (const auto& name : actions) {
    for_each_listed([](int, SimulateData*, Element* e) { e->flags &= ~ELEMENT_MARKER; });
    for_each_listed([&name](int i, SimulateData* data, Element* e) {
      if (name != data->action.name) return;
      if (debug > 0) std::printf("%-50s %20s\n", Pathname(e), name.c_str());
      if (e->flags & ELEMENT_MARKER) {
        ReportError("'%s' multiply invoked with action '%s'. Check task [%d]\n", Pathname(e), name.c_str(), i + 1);
      }
      e->flags |= ELEMENT_MARKER;
    });
  }

  ElementList* all = WildcardGetElement("/##[]", TRAVERSE_SKIP_BLOCKED | TRAVERSE_COMPONENTS);
  for (int i = 0; i < all->count; ++i) all->elements[i]->flags &= ~ELEMENT_MARKER;
  for_each_listed([](int, SimulateData*, Element* e) { e->flags |= ELEMENT_MARKER; });
  for (int i = 0; i < all->count; ++i) {
    Element* e = all->elements[i];
    if ((e->flags & ELEMENT_MARKER) || !e->object) continue;
    bool answers = false;
    for (const auto& name : actions) answers = answers || CheckActionName(e->object, name.c_str()) >= 0;
    if (answers) {
      ReportWarning("'%s' is not scheduled for simulation.\n", Pathname(e));
    }
  }
  FreeElementList(all);
  return 1;
}

void do_add_schedule(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: %s task_function [args ...]\n", argv[0]);
    return;
  }
  // The table is fixed; an entry past it would be written out of bounds.
  if (max_tasks >= MAXTASKS) {
    ReportError("%s: the schedule is full (%d tasks)\n", argv[0], MAXTASKS);
    return;
  }
  Task* task = &schedule[max_tasks];
  schedule_from_reset = false;
  int nwords = argc - 1;
  char** words = argv + 1;
  ReleaseBuildData(task);
  // A reused slot may still name the function of its former task, which
  // would make the words stored below pass for that task's build record.
  task->function = nullptr;
  BuildFunc hook = FindBuildHook(words[0]);
  if (hook) {
    // Set the function first so that the hook recognises and later releases its own record.
    task->function = TaskOfBuildHook(hook);
    hook(nwords, words, task);
  } else {
    task->build_data = CopyArgv(nwords, words);
    task->build_kind = nwords;
  }
  TaskFunc function = FindTaskFunction(words[0]);
  if (!function) {
    std::printf("could not find task function '%s'\n", words[0]);
    return;
  }
  task->function = function;
  if (task->argv) FreeArgv(task->argc, task->argv);
  task->argv = CopyArgv(nwords, words);
  task->argc = nwords;
  ++max_tasks;
}

void do_clear_schedule(int, char**) {
  ForgetStepProgram();
  // The entries keep their memory until their slots are reused.
  max_tasks = 0;
  working_tasks = 0;
}

void do_list_tasks(int, char**) {
  RescheduleIfDue();
  std::printf("\nWORKING SIMULATION SCHEDULE\n\n");
  for (int i = 0; i < working_tasks; ++i) {
    std::printf("[%d] ", i + 1);
    PrintTaskWords(working_schedule[i]);
  }
  std::printf("\n");
}
