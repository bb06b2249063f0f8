// Names shared by the schedule's own files only.
#pragma once

#include "kernel/library.h"
#include "kernel/schedule.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

using BuildFunc = int (*)(int, char**, Task*);

// Task functions and build hooks are called with a Task* rather than the
// (argc, argv) of commands, so only functions known to have that form are
// accepted: a name must be in the function registry and its address must be
// one of these. Simulate is the standard one.
void RegisterTaskFunction(TaskFunc function, BuildFunc build);
TaskFunc FindTaskFunction(const char* name);
BuildFunc FindBuildHook(const char* task_name);
// The task function that a build hook belongs to.
TaskFunc TaskOfBuildHook(BuildFunc build);

// The shared runs of a Simulate task's pass as [begin, end) of its list,
// made anew first when the messages have changed, as a step would.
std::vector<SimulateData::SharedRun> SharedRunsOf(Task* task);
// The fewest elements of a shared run (the starting one when elements < 1:
// KORVALE_SHARED_RUN_MIN, or the default).
void SetSharedRunMinimum(int elements);
// Takes the minimum and the chunk size from KORVALE_SHARED_RUN_MIN (start-up).
void ReadSharedRunSetting();

// What the step records of the registered rows say (kernel/library.cpp),
// looked up as the schedule's lists are built.
// The direct step for handler and action, with its debug level and its
// asking routine (null when it has none); null when there is none.
DirectStepFunc FindDirectStep(const void* handler, int action, const int** debug_level,
                              DirectAskFunc* ask = nullptr);
// The digest form of a direct step (with its plan in *plan), or null.
PlannedStepFunc FindPlannedStep(DirectStepFunc step, StepPlanFunc* plan);
// The batch form of a direct step, or null.
BatchStepFunc FindBatchStep(DirectStepFunc step);
// Whether the step records say that handler's direct step for action may
// run on a step thread, with the rule's two tests (null: every element fits)
// and, where writes is given, the bytes the step writes (null: the whole record).
bool FindWorkerRule(const void* handler, int action, ParallelFitFunc* fits_messages, ParallelFitFunc* fits_now,
                    const RecordBytes** writes = nullptr);

// ---- what the schedule's files share ----
// schedule.cpp: the task table and the working schedule; schedule_plans.cpp:
// how a pass is laid out (digests, shared runs, stretches);
// schedule_step.cpp: the step and the stepping of a pass;
// schedule_chain.cpp: passes that go to the step threads as one chain.
// The step whose sends may wait, with what delivers them (a step record
// naming its deliver routine; one such step at most), and what readies
// the step threads to hold them and takes what they held (none: they never
// do).
void RegisterHeldSends(DirectStepFunc step, HeldSendsFunc deliver, ThreadHoldsFunc thread_holds,
                       ThreadHoldsFunc threads_held);

namespace schedule_parts {

extern Task schedule[MAXTASKS];
extern int max_tasks;
extern Task* working_schedule[MAXTASKS];
extern int working_tasks;

inline constexpr int SIMULATE_KIND = 3;

bool HoldsSimulateData(const Task* task);
void PrintTaskWords(const Task* task);

// Simulation passes under way (a handler may start another); the lists they
// walk are not rebuilt under them.
extern int passes_running;
// The step threads of the step (or Simulate call) under way, taken once.
extern int pass_threads;
struct PassRunning {
  PassRunning() { ++passes_running; }
  ~PassRunning() { --passes_running; }
  PassRunning(const PassRunning&) = delete;
  PassRunning& operator=(const PassRunning&) = delete;
};

// The step whose sends may wait.
extern DirectStepFunc held_sends_step;
// Before a shared run of data's pass: whether its threads hold the sends
// of the steps that may hold theirs (data->threads_hold); after it, what
// they held joins the sends held, to be delivered.
void BeginThreadHolds(SimulateData* data);
void EndThreadHolds(SimulateData* data);

// A pass whose records and messages come to more than this is asked for
// ahead; below it they stay in the caches from one step to the next.
constexpr size_t kAskAheadBytes = size_t{2} << 20;

// The step's program (ExecuteTasks) and its chain of passes are made again
// before the next step.
void ForgetStepProgram();
// The thread count the step's program was made for, while nothing needs
// doing to the schedule before a step (no rebuild due, nothing stale, the
// program made): a step compares it with its thread count and goes on.
// 0 otherwise.
extern int step_ready;
void ForgetPassChain();

// True while none of the handlers whose direct steps the task holds owes a
// trace line.
inline bool DirectStepsQuiet(const SimulateData* data) {
  for (int i = 0; i < data->ndebug_levels; ++i)
    if (debug + *data->debug_levels[i] > 1) return false;
  return true;
}

// The digests of the pass's elements whose steps read one, made from the
// messages as they are now, the shared runs they allow and the stretches.
void MakePlans(SimulateData* data);

// Made once a pass is built or its entries change, and, where the pass has
// digests or may share runs, again whenever a message has changed.
[[gnu::always_inline]] inline void KeepPlansTrue(SimulateData* data) {
  if (!data->plans_made || (data->plan_changes != message_changes && (data->any_planned || data->any_shared)))
      [[unlikely]]
    MakePlans(data);
}

// Whether the i-th element steps by its digest, whose addresses are then
// all it reads of others through its messages (see StepPlanFunc).
inline bool StepsByDigest(const SimulateData* data, int i) {
  const unsigned at = data->plan_at ? data->plan_at[i] : SimulateData::kNoPlan;
  return at != SimulateData::kNoPlan && data->step_kinds[data->kinds[i]].planned;
}

// Calls read(address, bytes) for every field the element's step may read
// through its messages or its digest. A digest names the addresses of
// fields, each read as its field: its reads are given one byte each, which
// tells whose bytes they are as the written bytes of a record are whole
// fields (FIELD_BYTES). An element that steps by its digest reads what the
// digest names, and its messages are not walked (a network's channel has a
// hundred SPIKE messages, which its digest leaves out). False when some
// value its messages carry is not read by a plain read from where its slot
// points (then the addresses are not all it reads of other elements), or
// is routed.
template <class Read>
bool ForEachRead(const SimulateData* data, int i, Read&& read) {
  // A shared INIT step readies the element's own record and reads no other.
  if (data->action.type == INIT) return true;
  if (StepsByDigest(data, i)) {
    const unsigned long* plan = data->plan_words.data() + data->plan_at[i];
    for (unsigned long k = 1; k <= plan[0]; ++k) read(static_cast<std::uintptr_t>(plan[k]), 1);
    return true;
  }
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
  return true;
}

// Where each record begins among spans sorted by their first byte: one past
// the last span that begins there. An event goes to an element, so to the
// first byte of its record, which is then found without a search (a spike
// generator of a network sends to a hundred synapses).
template <class Span>
std::unordered_map<std::uintptr_t, size_t> RecordStarts(const std::vector<Span>& spans) {
  std::unordered_map<std::uintptr_t, size_t> starts;
  starts.reserve(spans.size());
  for (size_t k = 0; k < spans.size(); ++k) starts[spans[k].first] = k + 1;
  return starts;
}

// Calls found(span) for each span that begins at address a.
template <class Span, class Found>
void ForEachSpanAt(const std::vector<Span>& spans, const std::unordered_map<std::uintptr_t, size_t>& starts,
                   std::uintptr_t a, Found&& found) {
  const auto it = starts.find(a);
  if (it == starts.end()) return;
  for (size_t k = it->second; k > 0 && spans[k - 1].first == a; --k) found(spans[k - 1]);
}

// The chunks a shared run is cut into; below 2 it is not shared.
int ChunksOf(const SimulateData::SharedRun& run);

// One chunk of a shared run, on whichever thread takes it.
struct SharedPiece {
  SimulateData* data;
  int begin, end, chunks;
  int ChunkBegin(int c) const {
    return begin + static_cast<int>(static_cast<long long>(end - begin) * c / chunks);
  }
};

// What the threads sent back from the chunks of a piece, stepped in list
// order on the calling thread (schedule_step.cpp).
void StepSentBack(const SharedPiece& piece);
// Before a pass that asks ahead shares its runs: the lines its threads ask
// for, found anew where messages have changed.
void KeepAsksTrue(SimulateData* data);
// The chunk routine of a pass in a chain.
ChainChunkFunc ChainChunkOf(const SimulateData* data);
// Runs the working tasks from t on as a chain when two or more of them
// form one; returns the task after the chain, or t when there is none.
int RunPassChain(int t);

}  // namespace schedule_parts
