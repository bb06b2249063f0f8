// The pending spike-event queue of a synaptic channel: due counts and
// delivery steps, ordering with ties newest first, pool and block sizes,
// removal of a deleted synapse's events, RESETBUFFER resizing, and the
// queue's part of the SAVE2/RESTORE2 record. Expected values follow from the
// rules of the queue worked by hand (noted per case).
#include <gtest/gtest.h>
#include "tests/unit/library_loaded.h"

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "synapses/newconn/newconn.h"
#include "synapses/newconn/newconn_struct.h"

namespace {

constexpr double kDt = 1e-3;  // s

int counter = 0;

struct Net {
  Synchan_type* chan;
  std::vector<Element*> sources;
  std::vector<Msg*> msgs;
};

// A synchan with n SPIKE messages, one from each of n spikegens.
Net MakeNet(int n, float nodes_per_synapse = 1.0f) {
  EnsureLibrariesLoaded();
  SetClock(0, kDt);
  Net net;
  std::string name = "q" + std::to_string(counter++);
  net.chan = static_cast<Synchan_type*>(Create("synchan", name.c_str(), RootElement(), nullptr, 0));
  net.chan->nodes_per_synapse = nodes_per_synapse;
  net.chan->tau1 = net.chan->tau2 = 1e-3f;
  // The refused records below report errors; keep them under the maximum.
  ResetErrors();
  for (int i = 0; i < n; ++i) {
    Element* g = Create("spikegen", (name + "g").c_str(), RootElement(), nullptr, i + 1);
    net.sources.push_back(g);
    net.msgs.push_back(AddMsg(g, net.chan, SPIKE, 0, nullptr));
  }
  return net;
}

int Act(Element* e, int type, const char* name, void* data = nullptr) {
  Action a{const_cast<char*>(name), type, data, 0, nullptr, nullptr};
  return CallActionFunc(e, &a);
}

int Spike(Net& net, int synapse) {
  double when = simulation_time;
  Action a{const_cast<char*>("EVENT"), EVENT, net.msgs[static_cast<size_t>(synapse)], 0,
           reinterpret_cast<char**>(&when), nullptr};
  return CallActionFunc(net.chan, &a);
}

// The pending list as (steps, synapse index) pairs, head first.
std::vector<std::pair<unsigned, int>> Pending(const Synchan_type* c) {
  std::vector<std::pair<unsigned, int>> v;
  for (SynapticEvent* n = c->PendingSynapticEvents; n; n = n->next) v.push_back({n->steps, static_cast<int>(n->synapse_index)});
  return v;
}

int FreeCount(const Synchan_type* c) {
  int n = 0;
  for (SynapticEvent* e = c->FreeSynapticEvents; e; e = e->next) ++n;
  return n;
}

using List = std::vector<std::pair<unsigned, int>>;

}  // namespace

TEST(SynapticQueue, DueCountsGiveTheDeliveringProcess) {
  // d = (int)(delay/dt + 0.9); the event is delivered by the (d+1)-th PROCESS.
  struct Case {
    double delay_steps;
    int process;
  } cases[] = {{0.0, 1}, {0.05, 1}, {0.2, 2}, {1.0, 2}, {2.05, 3}, {4.5, 6}};
  for (const Case& k : cases) {
    Net net = MakeNet(1);
    net.chan->synapse[0].delay = static_cast<float>(k.delay_steps * kDt);
    net.chan->synapse[0].weight = 2.0f;
    ASSERT_EQ(Spike(net, 0), 1);
    int delivered_at = 0;
    for (int p = 1; p <= 10 && !delivered_at; ++p) {
      Act(net.chan, INIT, "INIT");
      Act(net.chan, PROCESS, "PROCESS");
      if (net.chan->activation != 0.0f) {
        delivered_at = p;
        EXPECT_FLOAT_EQ(net.chan->activation, static_cast<float>(2.0 / kDt));
      }
    }
    EXPECT_EQ(delivered_at, k.process) << "delay " << k.delay_steps << " dt";
    EXPECT_EQ(net.chan->pending_events, 0);
  }
}

TEST(SynapticQueue, InsertionKeepsDifferencesAndPutsTiesNewestFirst) {
  Net net = MakeNet(4);
  Synchan_type* c = net.chan;
  auto at = [&](int s, double steps) { c->synapse[s].delay = static_cast<float>(steps * kDt); };
  at(0, 3);
  at(1, 7);
  at(2, 5);
  at(3, 5);
  Spike(net, 0);
  Spike(net, 1);
  EXPECT_EQ(Pending(c), (List{{3, 0}, {4, 1}}));
  // d = 5 goes between the events due at 3 and 7: steps 2, and the one
  // behind keeps its step 7 with 7 - 5 = 2.
  Spike(net, 2);
  EXPECT_EQ(Pending(c), (List{{3, 0}, {2, 2}, {2, 1}}));
  // A second event due at 5 goes in front of the first, with steps 0 behind it.
  Spike(net, 3);
  EXPECT_EQ(Pending(c), (List{{3, 0}, {2, 3}, {0, 2}, {2, 1}}));
  EXPECT_EQ(c->pending_events, 4);
  // Delivery order follows the list: synapse 3 before 2 at the sixth PROCESS.
  std::vector<int> order;
  for (int p = 1; p <= 9; ++p) {
    int pending = c->pending_events;
    List list = Pending(c);
    Act(c, PROCESS, "PROCESS");
    for (int k = 0; k < pending - c->pending_events; ++k) order.push_back(list[static_cast<size_t>(k)].second);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 3, 2, 1}));
}

TEST(SynapticQueue, PoolAndBlockSizes) {
  struct Case {
    int synapses;
    float nodes_per_synapse;
    int full_pool;     // (int)(n nps)
    int demand_block;  // (int)(n nps / 2) + 1
  } cases[] = {{3, 1.0f, 3, 2}, {1, 1.0f, 1, 1}, {1, 0.5f, 0, 1}, {10, 2.5f, 25, 13}};
  for (const Case& k : cases) {
    Net net = MakeNet(k.synapses, k.nodes_per_synapse);
    Synchan_type* c = net.chan;
    EXPECT_EQ(FullPoolSize(c), k.full_pool);
    EXPECT_EQ(DemandBlockSize(c), k.demand_block);
    // A spike before any RESET finds the free list empty: one block on demand.
    Spike(net, 0);
    EXPECT_EQ(c->event_buffer_size, k.demand_block);
    EXPECT_EQ(c->allocednodes, 1);
    EXPECT_EQ(c->list_alloced, 0);
    // RESET drops the pending event and adds the full pool in front; with a
    // full pool of 0 it leaves the lists as they are.
    ASSERT_EQ(Act(c, RESET, "RESET"), 1);
    int kept = k.full_pool > 0 ? 0 : 1;
    EXPECT_EQ(c->pending_events, kept);
    EXPECT_EQ(c->event_buffer_size, k.demand_block + k.full_pool);
    EXPECT_EQ(c->list_alloced, k.full_pool > 0 ? 1 : 0);
    EXPECT_EQ(FreeCount(c) + kept, c->event_buffer_size);
    // A pool of 0 still queues through blocks on demand.
    Spike(net, 0);
    EXPECT_EQ(c->pending_events, kept + 1);
  }
}

TEST(SynapticQueue, DeletedSynapseLosesItsEventsOthersKeepTheirSteps) {
  Net net = MakeNet(3);
  Synchan_type* c = net.chan;
  for (int s = 0; s < 3; ++s) {
    c->synapse[s].delay = static_cast<float>((2 + 2 * s) * kDt);  // due at 2, 4, 6
    c->synapse[s].weight = static_cast<float>(s + 1);
  }
  for (int s = 0; s < 3; ++s) Spike(net, s);
  Spike(net, 1);  // a second event of synapse 1, also due at 4, in front
  EXPECT_EQ(Pending(c), (List{{2, 0}, {2, 1}, {0, 1}, {2, 2}}));
  DeleteMsg(net.msgs[1]);
  ASSERT_EQ(c->nsynapses, 2);
  // Synapse 2's record and its event move to index 1; the event stays due at 6.
  EXPECT_FLOAT_EQ(c->synapse[1].weight, 3.0f);
  EXPECT_FLOAT_EQ(c->synapse[1].delay, static_cast<float>(6 * kDt));
  EXPECT_EQ(Pending(c), (List{{2, 0}, {4, 1}}));
  EXPECT_EQ(c->pending_events, 2);
  EXPECT_EQ(FreeCount(c) + c->pending_events, c->event_buffer_size);
  // A spike on the old third source now lands on synapse 1.
  simulation_time = 0.0;
  Spike(net, 2);
  EXPECT_EQ(Pending(c), (List{{2, 0}, {4, 1}, {0, 1}}));
  // Deleting the remaining messages frees the whole queue.
  DeleteMsg(net.msgs[0]);
  DeleteMsg(net.msgs[2]);
  EXPECT_EQ(c->nsynapses, 0);
  EXPECT_EQ(c->event_buffer_size, 0);
  EXPECT_EQ(c->PendingSynapticEvents, nullptr);
  EXPECT_EQ(c->FreeSynapticEvents, nullptr);
}

TEST(SynapticQueue, ResetBufferResizesToTheFullPool) {
  Net net = MakeNet(4);
  Synchan_type* c = net.chan;
  // Without a pool from RESET, RESETBUFFER touches nothing.
  Spike(net, 0);
  ASSERT_EQ(Act(c, RESETBUFFER, "RESETBUFFER"), 1);
  EXPECT_EQ(c->pending_events, 1);
  ASSERT_EQ(Act(c, RESET, "RESET"), 1);
  EXPECT_EQ(c->event_buffer_size, 3 + 4);  // the demand block of 4/2+1, then the pool of 4
  // Shrinking: everything is released and exactly the pool of 4 made anew.
  Spike(net, 1);
  ASSERT_EQ(Act(c, RESETBUFFER, "RESETBUFFER"), 1);
  EXPECT_EQ(c->pending_events, 0);
  EXPECT_EQ(c->event_buffer_size, 4);
  EXPECT_EQ(c->allocednodes, 1);
  // Equal: only the pending events go.
  Spike(net, 2);
  ASSERT_EQ(Act(c, RESETBUFFER, "RESETBUFFER"), 1);
  EXPECT_EQ(c->pending_events, 0);
  EXPECT_EQ(c->event_buffer_size, 4);
  // Growing: one block of the difference in front.
  c->nodes_per_synapse = 2.0f;
  ASSERT_EQ(Act(c, RESETBUFFER, "RESETBUFFER"), 1);
  EXPECT_EQ(c->event_buffer_size, 8);
  EXPECT_EQ(c->allocednodes, 2);
  EXPECT_EQ(FreeCount(c), 8);
  // Shrinking to no pool at all leaves the channel without one.
  c->nodes_per_synapse = 0.1f;
  ASSERT_EQ(Act(c, RESETBUFFER, "RESETBUFFER"), 1);
  EXPECT_EQ(c->event_buffer_size, 0);
  EXPECT_EQ(c->list_alloced, 0);
  // Freeing a channel that has no pool changes nothing.
  FreeSynapticEventLists(c);
  EXPECT_EQ(c->allocednodes, 0);
}

TEST(SynapticQueue, SaveRecordRoundTripsAndDamagedRecordsAreRefused) {
  Net net = MakeNet(3);
  Synchan_type* c = net.chan;
  Act(c, RESET, "RESET");
  for (int s = 0; s < 3; ++s) c->synapse[s].delay = static_cast<float>((1 + 3 * s) * kDt);
  Spike(net, 2);
  Spike(net, 0);
  Spike(net, 1);
  c->Gk = 1.5e-9;
  c->X = 0.25;
  c->Y = 0.125;
  List saved = Pending(c);
  ASSERT_EQ(saved, (List{{1, 0}, {3, 1}, {3, 2}}));
  EXPECT_EQ(SaveSizeSynapticEvents(c), 7);

  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  Act(c, SAVE2, "SAVE2", f);
  // The record: int 2*3+4 = 10, Gk, X, Y, 3.5, then (steps + 0.5, index + 0.5).
  std::rewind(f);
  int32_t n = 0;
  ASSERT_EQ(std::fread(&n, sizeof n, 1, f), 1u);
  EXPECT_EQ(n, 10);
  double v[10];
  ASSERT_EQ(std::fread(v, sizeof(double), 10, f), 10u);
  const double want[10] = {1.5e-9, 0.25, 0.125, 3.5, 1.5, 0.5, 3.5, 1.5, 3.5, 2.5};
  for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(v[i], want[i]) << i;

  Net other = MakeNet(3);
  std::rewind(f);
  EXPECT_EQ(Act(other.chan, RESTORE2, "RESTORE2", f), 0);
  EXPECT_EQ(Pending(other.chan), saved);
  EXPECT_EQ(other.chan->pending_events, 3);
  EXPECT_EQ(other.chan->list_alloced, 1);
  EXPECT_DOUBLE_EQ(other.chan->Gk, 1.5e-9);
  EXPECT_DOUBLE_EQ(other.chan->Y, 0.125);
  std::fclose(f);

  // Counts that agree on 2 events, but the file ends after the first pair:
  // one event restored, and the 2 doubles never read are left to skip.
  f = std::tmpfile();
  int32_t eight = 8;
  double cut[6] = {0, 0, 0, 2.5, 4.5, 1.5};
  std::fwrite(&eight, sizeof eight, 1, f);
  std::fwrite(cut, sizeof(double), 6, f);
  std::rewind(f);
  Net third = MakeNet(3);
  EXPECT_EQ(Act(third.chan, RESTORE2, "RESTORE2", f), 2);
  EXPECT_EQ(third.chan->pending_events, 1);
  EXPECT_EQ(Pending(third.chan), (List{{4, 1}}));
  std::fclose(f);

  // An int count that is not twice the pending count plus 4: refused
  // before the queue is touched, the rest of the record left to skip.
  f = std::tmpfile();
  int32_t nine = 9;
  double bad[4] = {0, 0, 0, 2.5};
  std::fwrite(&nine, sizeof nine, 1, f);
  std::fwrite(bad, sizeof(double), 4, f);
  std::rewind(f);
  Spike(third, 0);
  EXPECT_EQ(Act(third.chan, RESTORE2, "RESTORE2", f), 5);
  EXPECT_EQ(third.chan->pending_events, 2);
  std::fclose(f);

  // A synapse index outside the channel, and a count of 3: both refused.
  f = std::tmpfile();
  int32_t six = 6;
  double far[6] = {0, 0, 0, 1.5, 0.5, 7.5};
  std::fwrite(&six, sizeof six, 1, f);
  std::fwrite(far, sizeof(double), 6, f);
  int32_t three = 3;
  std::fwrite(&three, sizeof three, 1, f);
  std::rewind(f);
  EXPECT_EQ(Act(third.chan, RESTORE2, "RESTORE2", f), 0);
  EXPECT_EQ(third.chan->pending_events, 0);
  EXPECT_EQ(Act(third.chan, RESTORE2, "RESTORE2", f), 3);
  std::fclose(f);
}

TEST(SynapticQueue, MendedLimits) {
  // A delay so negative that the due count would wrap round is delivered
  // by the next PROCESS.
  Net net = MakeNet(1);
  net.chan->synapse[0].delay = static_cast<float>(-5 * kDt);
  Spike(net, 0);
  EXPECT_EQ(Pending(net.chan), (List{{0, 0}}));
  // A negative nodes_per_synapse (a prototype default, say) gives no pool
  // at RESET and blocks of one node on demand.
  Net neg = MakeNet(2, -3.0f);
  EXPECT_EQ(FullPoolSize(neg.chan), 0);
  EXPECT_EQ(DemandBlockSize(neg.chan), 1);
  EXPECT_EQ(Act(neg.chan, RESET, "RESET"), 1);
  EXPECT_EQ(Spike(neg, 1), 1);
  EXPECT_EQ(neg.chan->event_buffer_size, 1);
}

TEST(SynapticQueue, TheSynapseCountStopsAt32767) {
  Net net = MakeNet(1);
  Element* g = net.sources[0];
  for (int i = 1; i < MAX_SYNAPSES; ++i) AddMsg(g, net.chan, SPIKE, 0, nullptr);
  ASSERT_EQ(net.chan->nsynapses, MAX_SYNAPSES);
  Msg* extra = AddMsg(g, net.chan, SPIKE, 0, nullptr);
  ASSERT_NE(extra, nullptr);  // the kernel keeps the message
  EXPECT_EQ(net.chan->nsynapses, MAX_SYNAPSES);
  // A spike on it queues nothing; the last real synapse still works.
  simulation_time = 0.0;
  double when = 0.0;
  Action a{const_cast<char*>("EVENT"), EVENT, extra, 0, reinterpret_cast<char**>(&when), nullptr};
  EXPECT_EQ(CallActionFunc(net.chan, &a), 1);
  EXPECT_EQ(net.chan->pending_events, 0);
  a.data = net.chan->synapse[MAX_SYNAPSES - 1].mi;
  EXPECT_EQ(CallActionFunc(net.chan, &a), 1);
  EXPECT_EQ(Pending(net.chan), (List{{0, MAX_SYNAPSES - 1}}));
}

namespace {

struct HsEventSeen {
  Element* channel = nullptr;
  int index = -1;
  int due = -1;
  int calls = 0;
} hsevent_seen;

int FakeSolver(Element*, Action* action) {
  if (action->type == HSEVENT) {
    hsevent_seen.channel = static_cast<Element*>(action->data);
    hsevent_seen.index = action->argc;
    hsevent_seen.due = *reinterpret_cast<int*>(action->argv);
    ++hsevent_seen.calls;
  }
  return 1;
}

}  // namespace

TEST(SynapticQueue, SolverProtocol) {
  // A stand-in for the Hines solver that records HSEVENT.
  static const ObjectRow solver_row[] = {
      {OBJECT_ROW("test_solver", element_type, FakeSolver), {}, {{"HSEVENT"}}, {}, {}, nullptr, ""}};
  Net net = MakeNet(2);
  RegisterObjectTable(solver_row);
  Element* solver = Create("test_solver", "solver", RootElement(), nullptr, 0);
  ASSERT_NE(solver, nullptr);
  Synchan_type* c = net.chan;
  c->flags |= ELEMENT_HSOLVED;
  c->hsolve = solver;
  c->solve_index = 3;
  c->synapse[0].delay = static_cast<float>(5 * kDt);
  c->synapse[1].delay = static_cast<float>(8 * kDt);
  c->synapse[0].weight = 2.0f;
  simulation_time = 0.0;
  // A new head is announced with its due count.
  Spike(net, 0);
  EXPECT_EQ(hsevent_seen.calls, 1);
  EXPECT_EQ(hsevent_seen.channel, c);
  EXPECT_EQ(hsevent_seen.index, 3);
  EXPECT_EQ(hsevent_seen.due, 5);
  // Three steps later the solver has counted the head down to 2: a spike
  // due at 8 goes behind it with 8 - 2 = 6, and is not announced.
  simulation_time = 3 * kDt;
  Spike(net, 1);
  EXPECT_EQ(Pending(c), (List{{2, 0}, {6, 1}}));
  EXPECT_EQ(hsevent_seen.calls, 1);
  // When the count-down runs out the solver sends HPROCESS: the head is
  // delivered, the next one stays with its difference count.
  simulation_time = 5 * kDt;
  c->activation = 7.0f;
  ASSERT_EQ(Act(c, HPROCESS, "HPROCESS"), 1);
  EXPECT_FLOAT_EQ(c->activation, static_cast<float>(2.0 / kDt));
  EXPECT_EQ(Pending(c), (List{{6, 1}}));
  EXPECT_DOUBLE_EQ(c->time_last_event, 5 * kDt);
  c->flags &= ~ELEMENT_HSOLVED;
}

TEST(Spikegen, SaveKeepsTheTimeSinceTheLastSpike) {
  EnsureLibrariesLoaded();
  auto* g = static_cast<Spikegen_type*>(Create("spikegen", "saved", RootElement(), nullptr, 0));
  g->lastevent = 0.25f;
  simulation_time = 0.5;
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Act(g, SAVE2, "SAVE2", f), 0);
  std::rewind(f);
  simulation_time = 2.0;
  EXPECT_EQ(Act(g, RESTORE2, "RESTORE2", f), 0);
  // 0.25 s before the save's time, so 0.25 s before the restore's.
  EXPECT_FLOAT_EQ(g->lastevent, 1.75f);
  std::fclose(f);
  // A record of two values is refused and reported; lastevent stays.
  f = std::tmpfile();
  int32_t two = 2;
  double values[2] = {1, 2};
  std::fwrite(&two, sizeof two, 1, f);
  std::fwrite(values, sizeof(double), 2, f);
  std::rewind(f);
  ResetErrors();
  EXPECT_EQ(Act(g, RESTORE2, "RESTORE2", f), 2);
  EXPECT_FLOAT_EQ(g->lastevent, 1.75f);
  std::fclose(f);
  simulation_time = 0.0;
}
