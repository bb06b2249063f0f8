// Sending a spike to the targets of a spike source: the events to
// synaptic channels queued here are gathered and sent a batch at a time,
// their memory asked for ahead; while a pass steps spike generators on the
// step threads, those events are held and then queued share by share.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/library.h"
#include "kernel/schedule.h"
#include "kernel/step_threads.h"
#include "shell/builtins.h"
#include "shell/shell.h"
#include "synapses/newconn/newconn.h"
#include "synapses/newconn/newconn_struct.h"

// ---- sending a spike ------------------------------------------------------------------------

namespace {

// Whether the compiled EVENT handler of e's type, the one the kernel will
// call (a script type derived from synchan may have its own), passes
// `test`; the answer is kept for the last object type asked about, since a
// network's targets share one (by each thread: the step threads ask too,
// as they sort held spikes).
template <bool (*Test)(const void* handler)>
bool EventHandlerIs(Element* e) {
  thread_local object_type* last_object = nullptr;
  thread_local bool last_answer = false;
  object_type* o = e->object;
  if (o != last_object) {
    ActionList* entry = o ? GetActionListByType(o, EVENT) : nullptr;
    last_answer = entry && !entry->script && Test(entry->function);
    last_object = o;
  }
  return last_answer;
}

bool IsSynchanHandler(const void* handler) { return handler == reinterpret_cast<void*>(ToPFI(Synchan)); }

// True when an EVENT to e is queued by the synchan handler, which changes
// no message chain.
inline bool QueuedHere(Element* e) { return EventHandlerIs<IsSynchanHandler>(e); }

// True when an EVENT to e reads nothing that queueing a spike here changes
// (a log of spikes), so that it need not wait for the events held.
inline bool PassesBy(Element* e) { return EventHandlerIs<IsHeldSendsBystander>(e); }

// The fields of a message that queueing its event reads (its target and
// the index of its synapse there), which may straddle two lines.
[[gnu::always_inline]] inline void AskForMessage(const Msg* m) {
  __builtin_prefetch(&m->dst_index);
  __builtin_prefetch(&m->dst);
}

// What queueing a spike on message m reads of the channel: the flags of
// its header (its clock; telling the channel's type has brought them in
// when the event is sent at once, not when it was held), the synapse
// count, the queue heads and the synapse array's address, which lie
// together near the end of the record.
[[gnu::always_inline]] inline void AskForChannel(const Msg* m) {
  const Synchan_type* c = static_cast<const Synchan_type*>(m->dst);
  __builtin_prefetch(&c->flags);
  __builtin_prefetch(&c->nsynapses);
  __builtin_prefetch(&c->FreeSynapticEvents);
  __builtin_prefetch(reinterpret_cast<const char*>(&c->synapse) + sizeof c->synapse - 1);
}

// ... and then, those at hand: the synapse record, the free node the event
// will take and the pending head the insertion walks from.
//
// Both are forced inline: a routine that only reads and asks is taken by
// the compiler for one without effects, and a call of it that is not
// inlined early is dropped, asking and all.
[[gnu::always_inline]] inline void AskForQueue(const Msg* m) {
  const Synchan_type* c = static_cast<const Synchan_type*>(m->dst);
  int i = m->dst_index;
  if (i >= 0 && i < c->nsynapses && c->synapse)
    __builtin_prefetch(reinterpret_cast<const char*>(c->synapse) + static_cast<size_t>(i) * c->synapse_size);
  if (c->FreeSynapticEvents) __builtin_prefetch(c->FreeSynapticEvents);
  if (c->PendingSynapticEvents) __builtin_prefetch(c->PendingSynapticEvents);
}

constexpr int kSpikeBatch = 64;    // messages gathered before their events are sent
constexpr int kMessageAhead = 32;  // events ahead whose message is asked for
constexpr int kChannelAhead = 16;  // events ahead whose channel fields are asked for
constexpr int kQueueAhead = 8;     // events ahead whose synapse and queue are asked for
constexpr int kTargetsAhead = 8;   // messages ahead whose target's record is asked for

// Queues the events of msgs[0..n), sent at spike_time, in order, each
// event's memory asked for in three stages ahead of its turn, each once
// what the one before asked for has come in: the message (the events held
// in a pass come from many spikes, and their messages lie apart), what it
// leads to in the channel, then the synapse and queue; the first events
// have theirs asked for at the start. On a step thread (shared), it stops
// before an event whose queueing might touch more than the channel's own
// record, queue and free list (a pool to grow, which may fail with a
// message, or a synapse found by a scan): the rest is the main thread's.
// Returns the events queued.
size_t QueueSpikes(Msg* const* msgs, size_t n, double spike_time, bool shared) {
  Action action{};
  action.name = const_cast<char*>("EVENT");
  action.type = EVENT;
  action.argc = 0;
  action.argv = reinterpret_cast<char**>(&spike_time);
  for (size_t k = 0; k < n && k < kMessageAhead; ++k) AskForMessage(msgs[k]);
  for (size_t k = 0; k < n && k < kChannelAhead; ++k) AskForChannel(msgs[k]);
  for (size_t k = 0; k < n && k < kQueueAhead; ++k) AskForQueue(msgs[k]);
  for (size_t k = 0; k < n; ++k) {
    if (k + kMessageAhead < n) AskForMessage(msgs[k + kMessageAhead]);
    if (k + kChannelAhead < n) AskForChannel(msgs[k + kChannelAhead]);
    if (k + kQueueAhead < n) AskForQueue(msgs[k + kQueueAhead]);
    Synchan_type* c = static_cast<Synchan_type*>(msgs[k]->dst);
    if (shared) {
      const int i = msgs[k]->dst_index;
      if (!c->FreeSynapticEvents || i < 0 || i >= c->nsynapses || SynapseAt(c, i)->mi != msgs[k]) return k;
    }
    action.data = msgs[k];
    QueueSpikeEvent(c, &action, true);
  }
  return n;
}

void SendBatch(Element* source, Msg* const* batch, int n) {
  if (n == 0) return;
  if (debug + DEBUG_Synchan > 1) {  // each event's trace line, through the kernel
    for (int k = 0; k < n; ++k) CallEventAction(source, batch[k]);
    return;
  }
  // The kernel's call would find the channel's EVENT entry again for every
  // event and make the channel the active element around a queueing that
  // does not look at it: the events are queued directly, each carrying the
  // time of sending as CallEventAction's do.
  QueueSpikes(batch, static_cast<size_t>(n), simulation_time, false);
}

// ---- events held while a pass steps spike generators ----
//
// The events of a pass's spikes to channels queued here wait, each in the
// share of its channel, until the pass steps something else; the shares
// are then queued on the step threads, one share at a time each. A channel
// is in one share only, and a share keeps its events in the order sent, so
// every channel's queue is left as it would be by sending them one by one.
//
// A spike of a generator that a shared run sent back is held whole, its
// targets being known to be channels and logs of spikes only (the run's
// test of its messages): as they are delivered, the step threads walk the
// outgoing chains of those spikes, a stretch of spikes each, and sort the
// events to channels queued here into the shares, stretch by stretch in
// the order held; the events left over, to logs and to channels under a
// solver, are then sent by the main thread in the order of the spikes and
// of each chain. A log reads nothing the queues hold and a solver's
// channel is in no share, so each still gets its events in the order sent.
//
// Where a run's threads hold the spikes themselves (step_holds_into), a
// generator that fires is not sent back: its thread holds the spike whole
// for its chunk, and once the run is done the chunks' spikes join those
// held whole in the order of the chunks, and so of the list.

constexpr int kHeldSharesPerThread = 4;
// Fewer events than this are queued on the main thread.
constexpr size_t kHeldSharedMinimum = 256;
// The most stretches the held whole spikes are walked in.
constexpr int kWalksMost = 16;

struct HeldSpikes {
  std::vector<Msg*> share[kMaxStepThreads];
  int shares = 0;                  // set as the first event is held
  size_t count = 0;
  double time = 0.0;  // of sending, the same for all of a pass
  // Spikes held whole, and what the walk of each stretch of them sorted:
  // into each share, and the rest, for the main thread.
  std::vector<Element*> sources;
  int walks = 0;
  std::vector<Msg*> walked[kWalksMost][kMaxStepThreads];
  std::vector<Msg*> rest[kWalksMost];
  // The spikes each chunk of a run held whole on its thread.
  std::vector<Element*> chunk_sources[kMaxStepThreads];
  // A share's events in order, the stretches' then its own, when spikes
  // were held whole (queued in one go, so that the asking ahead spans
  // them), and how many of them a step thread queued.
  std::vector<Msg*> merged[kMaxStepThreads];
  size_t queued[kMaxStepThreads];
};
HeldSpikes held;

// The share of a channel: 32 well-mixed bits of its address scaled to the
// count of shares (a product, not a division, for every event held).
inline int ShareOf(const void* channel, int shares) {
  const std::uint64_t a = reinterpret_cast<std::uintptr_t>(channel);
  const std::uint64_t mixed = (a >> 4) * 0x9E3779B97F4A7C15ull >> 32;
  return static_cast<int>(mixed * static_cast<std::uint64_t>(shares) >> 32);
}

void BeginHolding() {
  if (held.count > 0 || !held.sources.empty()) return;
  const int shares = kHeldSharesPerThread * StepThreads();
  held.shares = shares < kMaxStepThreads ? shares : kMaxStepThreads;
  held.time = simulation_time;
}

void HoldSpike(Msg* m) {
  BeginHolding();
  held.share[ShareOf(m->dst, held.shares)].push_back(m);
  held.count += 1;
  sends_held = true;
}

void HoldWholeSpike(Element* source) {
  BeginHolding();
  held.sources.push_back(source);
  sends_held = true;
}

// Calls visit(m) for each event message m of source's outgoing chain, in
// order. Telling a target's type reads its record: the records of the
// targets some messages on are asked for as the walk goes. visit returns
// true when it may have changed the chain after m, and the asking ahead
// then starts again from m.
template <class Visit>
[[gnu::always_inline]] inline void ForEachEventMessage(Element* source, Visit&& visit) {
  const MsgChain chain = MsgsOut(source);
  MsgChainIter ahead = chain.begin();
  for (int k = 0; k < kTargetsAhead && ahead.cur; ++k, ++ahead) __builtin_prefetch(ahead.cur->dst);
  for (MsgChainIter it = chain.begin(); it != chain.end(); ++it) {
    if (ahead.cur) {
      __builtin_prefetch(ahead.cur->dst);
      ++ahead;
    }
    Msg* m = *it;
    if (m->type >= 0) continue;  // not an event message: no event
    if (visit(m)) {
      ahead = it;
      ++ahead;
    }
  }
}

// Sorts the events of the w-th stretch of the spikes held whole.
void WalkHeldStretch(void*, int w) {
  const size_t n = held.sources.size();
  const size_t first = n * static_cast<size_t>(w) / static_cast<size_t>(held.walks);
  const size_t last = n * static_cast<size_t>(w + 1) / static_cast<size_t>(held.walks);
  std::vector<Msg*>* into = held.walked[w];
  std::vector<Msg*>& rest = held.rest[w];
  for (size_t k = first; k < last; ++k) {
    ForEachEventMessage(held.sources[k], [&](Msg* m) {
      Element* d = m->dst;
      if (d && QueuedHere(d) && !IsHsolved(d))
        into[ShareOf(d, held.shares)].push_back(m);
      else
        rest.push_back(m);
      return false;
    });
  }
}

// Share s's events in the order sent.
std::vector<Msg*>& EventsOfShare(int s) {
  if (held.walks == 0) return held.share[s];
  std::vector<Msg*>& v = held.merged[s];
  for (int w = 0; w < held.walks; ++w) {
    v.insert(v.end(), held.walked[w][s].begin(), held.walked[w][s].end());
    held.walked[w][s].clear();
  }
  v.insert(v.end(), held.share[s].begin(), held.share[s].end());
  held.share[s].clear();
  return v;
}

void QueueHeldShare(void*, int s) {
  const std::vector<Msg*>& v = EventsOfShare(s);
  held.queued[s] = QueueSpikes(v.data(), v.size(), held.time, true);
}

}  // namespace

bool ReadyThreadHolds() {
  if (debug + DEBUG_Synchan > 1) return false;  // each event's trace line, from the main thread
  BeginHolding();
  return true;
}

bool TakeThreadHolds() {
  const size_t before = held.sources.size();
  for (std::vector<Element*>& sources : held.chunk_sources) {
    held.sources.insert(held.sources.end(), sources.begin(), sources.end());
    sources.clear();
  }
  return held.sources.size() > before;
}

void DeliverHeldSpikes() {
  if (held.count == 0 && held.sources.empty()) return;
  const bool threads = ActiveStepThreads() > 1;
  held.walks = 0;
  if (!held.sources.empty()) {
    const size_t n = held.sources.size();
    held.walks = static_cast<int>(n < static_cast<size_t>(kWalksMost) ? n : kWalksMost);
    if (threads && held.walks > 1)
      RunChunks(WalkHeldStretch, nullptr, held.walks);
    else
      for (int w = 0; w < held.walks; ++w) WalkHeldStretch(nullptr, w);
    for (int w = 0; w < held.walks; ++w)
      for (int s = 0; s < held.shares; ++s) held.count += held.walked[w][s].size();
  }
  const bool shared = held.count >= kHeldSharedMinimum && threads;
  if (shared) RunChunks(QueueHeldShare, nullptr, held.shares);
  for (int s = 0; s < held.shares; ++s) {
    // The threads have gathered the events of each share already.
    std::vector<Msg*>& v = !shared ? EventsOfShare(s) : held.walks ? held.merged[s] : held.share[s];
    const size_t done = shared ? held.queued[s] : 0;
    QueueSpikes(v.data() + done, v.size() - done, held.time, false);
    v.clear();
  }
  held.count = 0;
  held.sources.clear();
  // The rest, in order, once nothing is held: a target that sends in
  // turn finds nothing waiting.
  static std::vector<Msg*> calls;
  for (int w = 0; w < held.walks; ++w) {
    calls.insert(calls.end(), held.rest[w].begin(), held.rest[w].end());
    held.rest[w].clear();
  }
  held.walks = 0;
  const bool may_wait = sends_may_wait;
  sends_may_wait = false;
  for (Msg* m : calls) {
    if (m->dst && QueuedHere(m->dst))
      QueueSpikes(&m, 1, held.time, false);
    else
      CallEventAction(m->src, m);
  }
  sends_may_wait = may_wait;
  calls.clear();
}

bool HoldsSpikeQueue(Element* e) { return e && QueuedHere(e); }

bool SpikeLeavesReadsAlone(Element* e) { return e && (QueuedHere(e) || PassesBy(e)); }

void SendSpikeEvents(Element* source) {
  // A spike goes to every target in the order of the outgoing chain. The
  // targets of a network's cell lie all over memory: the messages to
  // channels queued here are gathered a batch at a time, and their events
  // are then sent in order while the channels and queues of the next ones
  // are asked for. Any other target gets its
  // event in its place in the chain, as the chain stands after the events
  // before it. While the pass lets sends wait, the events to channels
  // queued here (outside a solver, which would be shared) are held instead.
  if (const int c = step_holds_into; c >= 0) {  // on a step thread, in a run whose threads hold
    held.chunk_sources[c].push_back(source);
    return;
  }
  const bool hold = sends_may_wait && debug + DEBUG_Synchan <= 1;
  if (hold && stepping_sent_back) {
    HoldWholeSpike(source);
    return;
  }
  // Spikes held whole are sorted as they are delivered: those sent since
  // would pass them.
  if (sends_held && (!hold || !held.sources.empty())) DeliverHeldSends();
  Msg* batch[kSpikeBatch];
  int n = 0;
  ForEachEventMessage(source, [&](Msg* m) {
    if (m->dst && QueuedHere(m->dst)) {
      if (hold && !IsHsolved(m->dst)) {
        HoldSpike(m);
        return false;
      }
      batch[n++] = m;
      if (n == kSpikeBatch) {
        SendBatch(source, batch, n);
        n = 0;
      }
      return false;
    }
    SendBatch(source, batch, n);
    n = 0;
    // The target may look at anything: it sees what went before delivered
    // (unless it is known to look at none of it), and what it sends goes
    // at once.
    if (sends_held && !(m->dst && PassesBy(m->dst))) DeliverHeldSends();
    const bool may_wait = sends_may_wait;
    sends_may_wait = false;
    CallEventAction(source, m);
    sends_may_wait = may_wait;
    return true;  // the call may have changed the chain after m
  });
  SendBatch(source, batch, n);
}

