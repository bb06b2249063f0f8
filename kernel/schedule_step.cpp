// One simulation step: the passes of the working schedule, each over its
// element list by stretches of one way of stepping, runs shared among the
// step threads, or one handler call per element, and the whole step as one
// program of stretches while nothing it was made from changes.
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

// The lines a pass by stretches asks for ahead of each element, those that
// AskForRecord, AskForRestOfRecord, AskForMessage, AskForSlots and the
// digest's addresses would ask for: found once, they are asked for in one
// stage, with no read of the record, its messages or its digest on the way
// (which is what made the asking cost more than the step of a small
// element). A line is asked for once per element, and not again for the
// element just after one that asked for it (a cell's channels read the one
// potential).
void MakeAsks(SimulateData* data) {
  constexpr std::uintptr_t kLine = 64;
  std::vector<const void*>& lines = data->ask_lines;
  lines.clear();
  const int n = data->list->count;
  data->ask_from.assign(static_cast<size_t>(n) + 1 + kStepRecordAhead, 0);
  data->ask_own.assign(static_cast<size_t>(n) + kChainAhead, 0);
  size_t previous = 0;  // where the element before's lines begin
  for (int i = 0; i < n; ++i) {
    const size_t first = lines.size();
    data->ask_from[static_cast<size_t>(i)] = static_cast<unsigned>(first);
    data->ask_own[static_cast<size_t>(i)] = data->entries[i] && data->kind_asks[data->kinds[i]] ? 1 : 0;
    auto ask = [&](const void* p) {
      const std::uintptr_t line = reinterpret_cast<std::uintptr_t>(p) & ~(kLine - 1);
      for (size_t k = previous; k < lines.size(); ++k)
        if (reinterpret_cast<std::uintptr_t>(lines[k]) == line) return;
      lines.push_back(reinterpret_cast<const void*>(line));
    };
    auto ask_range = [&](const void* p, size_t bytes) {
      const char* r = static_cast<const char*>(p);
      for (size_t b = 0; b < bytes; b += kLine) ask(r + b);
      if (bytes) ask(r + bytes - 1);
    };
    const Element* e = data->list->elements[i];
    if (data->entries[i] && e->object && !(e->flags & ELEMENT_DELETED)) {
      const char* r = reinterpret_cast<const char*>(e);
      ask(r + kHeaderReadFirst);
      ask(r + kHeaderReadLast);
      const size_t size = static_cast<size_t>(e->object->size < kRecordBytesMost ? e->object->size : kRecordBytesMost);
      if (size > kFieldsFirst) ask_range(r + kFieldsFirst, size - kFieldsFirst);
      const unsigned at = PlanAt(data, i);
      if (at != SimulateData::kNoPlan) {
        const unsigned long* plan = data->plan_words.data() + at;
        ask(plan);
        const unsigned long count = plan[0] < kPlanAddressesAsked ? plan[0] : kPlanAddressesAsked;
        for (unsigned long k = 1; k <= count; ++k) ask(reinterpret_cast<const void*>(plan[k]));
      } else {
        const Msg* m = e->msgin;
        unsigned left = e->nmsgin < kMessagesAsked ? e->nmsgin : kMessagesAsked;
        for (; left && m && m->type >= 0; --left, m = m->next_in) {
          ask_range(m, sizeof(Msg) + kSlotsAsked * sizeof(Slot));
          const Slot* s = MSGSLOT(m);
          const int nslots = m->nslots < kSlotsAsked ? m->nslots : kSlotsAsked;
          for (int k = 0; k < nslots; ++k) ask(s[k].data);
        }
      }
    }
    previous = first;
  }
  for (size_t j = static_cast<size_t>(n); j < data->ask_from.size(); ++j)
    data->ask_from[j] = static_cast<unsigned>(lines.size());
  data->ask_changes = message_changes;
  data->asks_made = true;
}

// What a pass by stretches, or a chunk of a shared run, reads of its
// record, taken once: a call that changes any of it hands the pass over
// first. Its digests are true (the stretches were made with them), so an
// element's digest is where plan_at says.
struct PassView {
  Element* const* elements;
  ActionList* const* entries;
  const unsigned short* kinds;
  const unsigned* plan_at;
  const unsigned long* words;
  const DirectAskFunc* asks;  // per kind
  const void* const* lines;  // MakeAsks' lines, where they are made
  const unsigned* lines_from;
  const unsigned char* own;
  int n;
  int action;
  explicit PassView(const SimulateData* data)
      : elements(data->list->elements), entries(data->entries), kinds(data->kinds),
        plan_at(data->plan_at), words(data->plan_words.data()),
        asks(data->kind_asks.data()), lines(data->ask_lines.data()), lines_from(data->ask_from.data()),
        own(data->ask_own.data()),
        n(data->list->count), action(data->action.type) {}

  // What the first turns of a chunk [first, end) read, asked for as it
  // starts: the loop asks only for elements some turns ahead, which leaves
  // the first of a chunk unasked (those of a pass by stretches are few, a
  // chunk's start is one in every few dozen elements).
  template <bool Init>
  [[gnu::always_inline]] void AskStart(int first, int end) const {
    const int ahead = Init ? kInitRecordAhead : kStepRecordAhead;
    const int last = first + ahead < end ? first + ahead : end;
    for (int j = first; j < last; ++j) {
      if constexpr (Init) {
        if (entries[j]) AskForInitRecord(elements[j]);
      } else {
        AskLines(j);
      }
    }
  }

  // The lines MakeAsks found for element j.
  [[gnu::always_inline]] void AskLines(int j) const {
    const void* const* last = lines + lines_from[j + 1];
    for (const void* const* p = lines + lines_from[j]; p != last; ++p) __builtin_prefetch(*p);
  }

  // What an INIT step reads, kInitRecordAhead turns ahead, of the elements
  // before `end`.
  [[gnu::always_inline]] void AskInit(int i, int end) const {
    const int j = i + kInitRecordAhead;
    if (j < end && entries[j]) AskForInitRecord(elements[j]);
  }
  void AskInit(int i) const { AskInit(i, n); }

  // The lines MakeAsks found, kStepRecordAhead turns ahead; then the step's
  // own asking routine, whose stages read the record. The arrays run on
  // past the list's end, so that a pass asks without testing for it.
  [[gnu::always_inline]] void AskStep(int i) const { AskStep<false>(i, 0); }

  // The same for the elements before `end`: in a chunk of a shared run the
  // elements after it are another thread's, and asking for them would only
  // bring into this thread's cache lines that the other is about to write.
  template <bool Bounded = true>
  [[gnu::always_inline]] void AskStep(int i, int end) const {
    int j = i + kStepRecordAhead;
    if (!Bounded || j < end) AskLines(j);
    j = i + kChainAhead;
    if ((!Bounded || j < end) && own[j]) [[unlikely]]
      asks[kinds[j]](elements[j], 0);
    j = i + kSlotsAhead;
    if ((!Bounded || j < end) && own[j]) [[unlikely]]
      asks[kinds[j]](elements[j], 1);
  }
};

}  // namespace

// The lines a pass asks for ahead, found anew where a message has changed
// since they were found (the stretches being made anew forgets them).
void schedule_parts::KeepAsksTrue(SimulateData* data) {
  if (!data->asks_made || data->ask_changes != message_changes) [[unlikely]]
    MakeAsks(data);
}

namespace {

// An element of a pass through its handler, where it has one for the
// action and is due. An element without one is passed over without its
// record being read: the INIT pass over every element then touches only
// the records that take it.
[[gnu::always_inline]] inline void CallHandlerOf(ActionList* entry, Element* e, Action* action) {
  if (!entry) return;
  const short flags = e->flags;
  if (clock_active[flags & ELEMENT_CLOCK_MASK] && !(flags & ELEMENT_DELETED)) CallActionEntry(entry, e, action);
}

// The elements of a pass from the i-th on, before the n-th, each through
// its handler.
[[gnu::always_inline]] inline void CallEachHandler(const SimulateData* data, int i, int n) {
  Element** elements = data->list->elements;
  ActionList** entries = data->entries;
  Action* action = const_cast<Action*>(&data->action);
  for (; i < n; ++i) CallHandlerOf(entries[i], elements[i], action);
}

// The same from e to end (entry: e's entry), each turn asking for the
// record `ahead` turns on, which is in the list (end being `ahead` before
// the list's end). A step's pass asks for it without looking at it first:
// a record asked for that then takes no call costs a line of memory, and
// asking never faults. An INIT pass passes over many records, and asks
// only for those that take the call. The loop has the registers to itself:
// the pass's last elements go on after it.
template <bool Init>
[[gnu::noinline]] void CallEachHandlerAsking(Element* const* e, Element* const* end, ActionList* const* entry,
                                             Action* action) {
  constexpr int ahead = Init ? kInitRecordAhead : kRecordAhead;
  for (; e != end; ++e, ++entry) {
    if constexpr (Init) {
      if (entry[ahead]) AskForInitRecord(e[ahead]);
    } else {
      AskForRecord(e[ahead]);
    }
    CallHandlerOf(*entry, *e, action);
  }
}

// The same from the i-th element on, for a pass that asks for its records
// ahead (data->ask_ahead).
template <bool Init>
void CallEachHandlerAsking(const SimulateData* data, int i) {
  constexpr int ahead = Init ? kInitRecordAhead : kRecordAhead;
  const int n = data->list->count;
  if (n - i > ahead) {
    Element* const* e = data->list->elements + i;
    CallEachHandlerAsking<Init>(e, e + (n - i - ahead), data->entries + i, const_cast<Action*>(&data->action));
    i = n - ahead;
  }
  CallEachHandler(data, i, n);
}

// The same for a pass that does not ask ahead, as a call: the loop has the
// registers to itself wherever the pass is taken inline.
[[gnu::noinline]] void CallEachHandlerFrom(const SimulateData* data, int i) {
  CallEachHandler(data, i, data->list->count);
}

inline void CallHandlers(const SimulateData* data, int i) {
  if (!data->ask_ahead)
    CallEachHandlerFrom(data, i);
  else if (data->action.type == INIT)
    CallEachHandlerAsking<true>(data, i);
  else
    CallEachHandlerAsking<false>(data, i);
}

// The direct step of the i-th element of a pass, which is due and reads no
// digest. Where the step has a batch routine (its step record's batch), the
// elements that follow it of the same kind go with it, up to kBatchRun
// of them, in one call; those not due are passed over as the loop passes
// them. Each is asked for ahead as the loop asks for it (Init: as an INIT
// pass does); a run this short keeps every stage of the asking a turn or
// more ahead of the step. Returns the index of the last element taken.
constexpr int kBatchRun = kBatchRunMost;

template <bool Init, bool Ask>
[[gnu::always_inline]] inline int CallDirectStepRun(const SimulateData* data, int i, int n, DirectStepFunc step) {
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
    run[count++] = e;
    last = j;
  }
  if (last != i) {
    ActiveElement = elements[last];
    ActiveObject = data->entries[last]->object;
  }
  batch(run, count);
  return j;
}

// One chunk of a shared run, on a step thread. No element of a run reads
// what another's step writes, so the elements may step in any order and
// give the same results: those whose kind has a batch routine are gathered
// across the others (a cell's two channels lie between its synapses and
// its compartment) and go kBatchRun at a time. Those that do not fit the
// shared step now are sent back (data->sent_back) and stepped in list
// order by the calling thread after the run.
template <bool Init, bool Ask>
void StepSharedChunk(void* context, int c) {
  const SharedPiece* piece = static_cast<const SharedPiece*>(context);
  SimulateData* data = piece->data;
  const int first = piece->ChunkBegin(c), n = piece->ChunkBegin(c + 1);
  Element* const* elements = data->list->elements;
  ActionList* const* entries = data->entries;
  const unsigned short* kinds = data->kinds;
  const SimulateData::StepKind* step_kinds = data->step_kinds.data();
  const unsigned* plan_at = data->plan_at;
  const unsigned long* words = data->plan_words.data();
  int* back = data->sent_back.data() + first;
  int nback = 0;
  // What the chunk's steps hold is held for the chunk.
  const bool threads_hold = data->threads_hold;
  if (threads_hold) step_holds_into = c;
  const PassView view(data);
  Element* run[kBatchRun];
  int count = 0;
  BatchStepFunc gathering = nullptr;
  if constexpr (Ask) view.AskStart<Init>(first, n);
  for (int i = first; i < n; ++i) {
    if constexpr (Ask && Init)
      view.AskInit(i, n);
    else if constexpr (Ask)
      view.AskStep(i, n);
    if (!entries[i]) continue;
    Element* e = elements[i];
    const short flags = e->flags;
    if (!clock_active[flags & ELEMENT_CLOCK_MASK] || (flags & ELEMENT_DELETED)) continue;
    const SimulateData::StepKind& kind = step_kinds[kinds[i]];
    // In a run whose threads hold sends, a step that holds its own steps
    // here whether it sends or not.
    if (kind.fits_now && !(threads_hold && kind.step == held_sends_step) && !kind.fits_now(e)) [[unlikely]] {
      back[nback++] = i;
      continue;
    }
    const unsigned at = kind.planned ? plan_at[i] : SimulateData::kNoPlan;
    if (at != SimulateData::kNoPlan) {
      kind.planned(e, words + at);
    } else if (const BatchStepFunc batch = kind.batch) {
      if (batch != gathering) {
        if (count) gathering(run, count);
        gathering = batch;
        count = 0;
      }
      run[count++] = e;
      if (count == kBatchRun) {
        batch(run, count);
        count = 0;
      }
    } else {
      kind.step(e);
    }
  }
  if (count) gathering(run, count);
  step_holds_into = -1;
  data->sent_back_count[c] = nback;
}

// Steps the shared run from list element i on, when there is one there
// and enough threads to share it, and returns the index of its last
// element; otherwise returns -1 and steps nothing.
template <bool Init, bool Ask>
int StepSharedRun(SimulateData* data, const SimulateData::SharedRun& run) {
  const int chunks = ChunksOf(run);
  if (chunks < 2) return -1;
  if constexpr (Ask && !Init) KeepAsksTrue(data);
  const SharedPiece piece{data, run.begin, run.end, chunks};
  if constexpr (!Init) BeginThreadHolds(data);
  RunChunks(StepSharedChunk<Init, Ask>, const_cast<SharedPiece*>(&piece), chunks);
  if constexpr (!Init) EndThreadHolds(data);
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
  auto ask = [&view](int i) [[gnu::always_inline]] {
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
  // After a call that may have changed what the stretches were made from:
  // a message, or the pass's lists (which move message_changes too).
  auto moved = [changes] { return message_changes != changes; };
  const SimulateData::StepKind& kind = *s.step;
  // Each due element of the stretch through step(element, index), one at a
  // time. The stretch's elements share their entries' object type, and a
  // step puts the active level back as it found it: the object is set once.
  auto each_due = [&](auto&& step) {
    ActiveObject = s.object;
    for (int i = s.begin; i < s.end; ++i) {
      ask(i);
      Element* e = elements[i];
      if (!due(e)) continue;
      ActiveElement = e;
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
      const BatchStepFunc batch = kind.batch;
      ActiveObject = s.object;
      for (int i = s.begin; i < s.end; ++i) {
        ask(i);
        Element* e = elements[i];
        if (!due(e)) continue;
        run[count++] = e;
        last = i;
        if (count == kBatchRun) {
          ActiveElement = e;
          batch(run, count);
          count = 0;
        }
      }
      if (count) {
        ActiveElement = elements[last];
        batch(run, count);
      }
      return true;
    }
    // The step and the digests taken once: a call may store anywhere.
    case SimulateData::kDirect: {
      const DirectStepFunc step = kind.step;
      return each_due([step](Element* e, int) { step(e); });
    }
    case SimulateData::kPlanned: {
      const PlannedStepFunc planned = kind.planned;
      const unsigned long* const words = view.words;
      const unsigned* const plan_at = view.plan_at;
      return each_due([=](Element* e, int i) { planned(e, words + plan_at[i]); });
    }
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
  if constexpr (Ask && !Init) KeepAsksTrue(data);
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

template <bool Init, bool Ask>
bool StepChainChunk(void* context, int c) {
  StepSharedChunk<Init, Ask>(context, c);
  return static_cast<const SharedPiece*>(context)->data->sent_back_count[c] > 0;
}

}  // namespace

namespace schedule_parts {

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

ChainChunkFunc ChainChunkOf(const SimulateData* data) {
  const bool init = data->action.type == INIT;
  if (data->ask_ahead) return init ? StepChainChunk<true, true> : StepChainChunk<false, true>;
  return init ? StepChainChunk<true, false> : StepChainChunk<false, false>;
}

}  // namespace schedule_parts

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
  bool runs = false;  // it has ops
};
StepProgram step_program;

}  // namespace

int schedule_parts::step_ready = 0;

void schedule_parts::ForgetStepProgram() {
  step_program.made = false;
  step_ready = 0;
  ForgetPassChain();
}

namespace {

[[gnu::noinline]] void MakeStepProgram() {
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
  // Tasks after the last stretch go the usual way, with no check after each
  // that the program still stands: a program of no stretch is no program.
  while (!p.ops.empty() && !p.ops.back().data) p.ops.pop_back();
  p.runs = !p.ops.empty();
  p.changes = message_changes;
  p.threads = pass_threads;
  p.made = true;
  step_ready = pass_threads;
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

[[gnu::always_inline]] inline void RunTask(Task* task, const ActiveLevel& saved) {
  if (task->function == Simulate) [[likely]] {
    SimulatePass(task);
  } else {
    saved.Put();
    task->function(task);
  }
}

// Working task t, or the chain of passes from it on; returns the task
// after those run.
[[gnu::always_inline]] inline int RunTasks(int t, const ActiveLevel& saved) {
  // A chain needs threads to share: on one the step asks nothing of it.
  if (pass_threads > 1) {
    const int next = RunPassChain(t);
    if (next > t) return next;
  }
  RunTask(working_schedule[t], saved);
  return t + 1;
}

// The step by the program; returns the working task from which the rest of
// the step goes the usual way (the one after the program's last).
[[gnu::noinline]] int RunStepProgram(const ActiveLevel& saved) {
  const StepProgram& p = step_program;
  const unsigned long changes = p.changes;
  // The ops' bounds taken once, as a range loop takes them.
  const StepOp* const end = p.ops.data() + p.ops.size();
  int after = 0;  // the task after the last one run
  for (const StepOp* at = p.ops.data(); at != end; ++at) {
    const StepOp& op = *at;
    if (op.data) [[likely]] {
      ActiveAction = op.view->action;
      after = op.task + 1;
      if (!StepStretch<false, false, true>(op.data, *op.view, op.stretch, changes)) [[unlikely]]
        return after;
      continue;
    }
    after = RunTasks(op.task, saved);
    if (sends_held) [[unlikely]]
      DeliverHeldSends();
    if (!StepProgramTrue() || !StepProgramQuiet()) [[unlikely]]
      return after;
    // A chain ran the tasks after this one too: their ops are passed over.
    while (at + 1 != end && at[1].task < after) ++at;
  }
  return after;
}

// What a step needs done to the schedule first: the lists built again, or
// the deleted elements dropped from them, and the step's program made for
// the thread count.
[[gnu::noinline]] void PrepareStep() {
  if (schedule_rebuild_due)
    Reschedule();
  else if (schedule_stale)
    DropDeletedFromSchedule();
  if (!step_program.made || step_program.threads != pass_threads)
    MakeStepProgram();
  else
    step_ready = pass_threads;
}

}  // namespace

void StepTasks() {
  const int threads = ActiveStepThreads();
  pass_threads = threads;
  if (step_ready != threads) [[unlikely]]
    PrepareStep();
  CheckClocks();
  ElementWalk walk;
  PassRunning pass;
  // Simulate tasks run here without a call each; the active level is saved
  // once for the step and put back before any other task function runs, as
  // every task saw it before.
  ActiveLevel saved;
  int from = 0;
  if (step_program.runs && !sends_held &&
      (!step_program.watch_changes || step_program.changes == message_changes) && StepProgramQuiet()) [[likely]]
    from = RunStepProgram(saved);
  // On one thread no task starts a chain: the loop does not ask.
  if (threads > 1)
    for (int i = from; i < working_tasks;) i = RunTasks(i, saved);
  else
    for (int i = from; i < working_tasks; ++i) RunTask(working_schedule[i], saved);
}

int ExecuteTasks(int, char**) {
  StepTasks();
  return 1;
}

int Simulate(Task* task) {
  ActiveLevel saved;  // each call sets it; restored once after the run
  ElementWalk walk;
  PassRunning pass;
  pass_threads = ActiveStepThreads();
  return SimulatePass(task);
}
