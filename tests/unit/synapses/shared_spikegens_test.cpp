// Spike generators stepped on the step threads: a run of generators is
// shared while each reads only plain fields and sends only to spike queues
// and logs of spikes; in it the threads take every step, and a generator
// that fires holds its spike whole for its chunk until the events are
// delivered, the chunks' spikes in list order. The generators, the
// channels' queues and the log are then as one thread leaves them, and
// every event reaches the log from the main thread.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kernel/library.h"
#include "kernel/schedule.h"
#include "kernel/schedule_internal.h"
#include "kernel/step_threads.h"
#include "synapses/newconn/newconn.h"
#include "synapses/newconn/newconn_struct.h"
#include "tests/unit/synapses/step_threads_kit.h"

namespace {

// A log of spikes: the EVENTs it gets, with the thread each came on.
struct Logged {
  const Element* source;
  double time;
  bool operator==(const Logged&) const = default;
};
std::mutex log_mutex;
std::vector<Logged> logged;
int events_off_main = 0;
std::thread::id main_thread;

int Log(Element*, Action* action) {
  if (action->type != EVENT) return 1;
  const Msg* m = static_cast<const Msg*>(action->data);
  std::lock_guard<std::mutex> lock(log_mutex);
  if (std::this_thread::get_id() != main_thread) ++events_off_main;
  logged.push_back({m ? m->src : nullptr, simulation_time});
  return 1;
}
// The same, not known to leave the held sends alone.
int Sink(Element* e, Action* action) { return Log(e, action); }

void RegisterTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  ObjectRow log{"spikelogtest", "element_type", static_cast<int>(sizeof(element_type)), Log, "Log",
                {},             {{"CREATE"}, {"EVENT"}}, {{"SPIKE", -1, {}}}};
  ObjectRow sink{"spikesinktest", "element_type", static_cast<int>(sizeof(element_type)), Sink, "Sink",
                 {},              {{"CREATE"}, {"EVENT"}}, {{"SPIKE", -1, {}}}};
  RegisterObjectTable(&log, 1);
  RegisterObjectTable(&sink, 1);
  RegisterHeldSendsBystander(Log);
}

struct GeneratorState {
  float state, lastevent;
  bool operator==(const GeneratorState&) const = default;
};
struct QueueState {
  std::vector<unsigned> steps, synapses;
  bool operator==(const QueueState&) const = default;
};
struct Result {
  std::vector<GeneratorState> generators;
  std::vector<QueueState> queues;
  std::vector<std::string> log;  // "path time" per logged spike
  std::vector<std::pair<int, int>> runs;
};

constexpr int kGenerators = 600;
constexpr int kChannels = 50;

// kGenerators generators /sg/g[k] in one pass, stepped `steps` steps: a
// third read a potential below their threshold and stay quiet, the others
// fire every 1 to 5 steps (refractory periods of k % 5 + 1 1/4 steps); each
// sends to a channel /sg/c[k % kChannels] (not stepped, so that its queue
// keeps every event in order) and to the log /sg/log. `odd` names a
// generator given a second message: "sink" (a SPIKE to an element not
// known to be a log) or "channel" (an INPUT reading the count of events
// queued on a channel that generators before it reach, over a threshold
// of 1/2: it fires when one of them has). `pass` is the path of the one
// task.
Result RunGenerators(int threads, int steps, const std::string& odd = "", const std::string& pass = "/sg/g[]") {
  SetStepThreads(threads);
  main_thread = std::this_thread::get_id();
  logged.clear();
  events_off_main = 0;
  Run({"create", "neutral", "/sg"});
  Run({"create", "compartment", "/sg/hi"});
  Run({"setfield", "/sg/hi", "initVm", "0.05", "Vm", "0.05"});
  Run({"create", "compartment", "/sg/lo"});
  Run({"setfield", "/sg/lo", "initVm", "-0.05", "Vm", "-0.05"});
  Run({"create", "spikelogtest", "/sg/log"});
  Run({"create", "spikesinktest", "/sg/sink"});
  for (int k = 0; k < kChannels; ++k) {
    const std::string c = "/sg/c[" + std::to_string(k) + "]";
    Run({"create", "synchan", c});
    Run({"setfield", c, "tau1", "1e-3", "tau2", "2e-3", "gmax", "1e-9"});
  }
  for (int k = 0; k < kGenerators; ++k) {
    const std::string g = "/sg/g[" + std::to_string(k) + "]";
    Run({"create", "spikegen", g});
    Run({"setfield", g, "thresh", "0", "abs_refract", std::to_string((k % 5 + 1.25) * 1e-4), "output_amp", "2"});
    Run({"addmsg", k % 3 == 0 ? "/sg/lo" : "/sg/hi", g, "INPUT", "Vm"});
    Run({"addmsg", g, "/sg/c[" + std::to_string(k % kChannels) + "]", "SPIKE"});
    Run({"addmsg", g, "/sg/log", "SPIKE"});
  }
  for (int k = 0; k < kChannels; ++k) {
    // Delays of 0 to 3 steps: the queues hold events of several sends.
    Synchan_type* c = static_cast<Synchan_type*>(GetElement(("/sg/c[" + std::to_string(k) + "]").c_str()));
    for (int s = 0; s < c->nsynapses; ++s) SynapseAt(c, s)->delay = static_cast<float>((s % 4) * 1e-4);
  }
  if (odd == "sink") Run({"addmsg", "/sg/g[301]", "/sg/sink", "SPIKE"});
  if (odd == "channel") {
    Run({"deletemsg", "/sg/g[301]", "0", "-incoming"});
    Run({"addmsg", "/sg/c[7]", "/sg/g[301]", "INPUT", "pending_events"});
    Run({"setfield", "/sg/g[301]", "thresh", "0.5"});
  }
  Run({"setclock", "0", "1e-4"});
  Run({"deletetasks"});
  Run({"addtask", "Simulate", pass, "-action", "PROCESS"});
  Run({"reset"});
  Run({"step", std::to_string(steps)});
  Result r;
  for (const SimulateData::SharedRun& run : SharedRunsOf(GetWorkingTask(0))) r.runs.push_back({run.begin, run.end});
  for (int k = 0; k < kGenerators; ++k) {
    const auto* g = static_cast<Spikegen_type*>(GetElement(("/sg/g[" + std::to_string(k) + "]").c_str()));
    r.generators.push_back({g->state, g->lastevent});
  }
  for (int k = 0; k < kChannels; ++k) {
    const auto* c = static_cast<Synchan_type*>(GetElement(("/sg/c[" + std::to_string(k) + "]").c_str()));
    QueueState q;
    for (const SynapticEvent* n = c->PendingSynapticEvents; n; n = n->next) {
      q.steps.push_back(n->steps);
      q.synapses.push_back(n->synapse_index);
    }
    r.queues.push_back(q);
  }
  for (const Logged& l : logged) r.log.push_back(std::string(Pathname(const_cast<Element*>(l.source))) + " " +
                                                 std::to_string(l.time));
  Run({"delete", "/sg"});
  Run({"deletetasks"});
  return r;
}

class SharedSpikegens : public StepThreadsTest {
 protected:
  void SetUp() override {
    StepThreadsTest::SetUp();
    RegisterTypes();
    SetSharedRunMinimum(100);
  }
  void TearDown() override {
    SetSharedRunMinimum(0);
    StepThreadsTest::TearDown();
  }
};

TEST_F(SharedSpikegens, FiringStepsHeldOnTheThreadsGiveOneThreadsResults) {
  for (int steps : {1, 2, 7}) {
    const Result one = RunGenerators(1, steps);
    const Result four = RunGenerators(4, steps);
    EXPECT_EQ(events_off_main, 0) << "spikes sent from a step thread after " << steps << " steps";
    ASSERT_EQ(four.runs.size(), 1u);
    EXPECT_EQ(four.runs[0], std::make_pair(0, kGenerators));
    // 400 generators fire at the first step, each again after 1 to 5 steps.
    EXPECT_GE(one.log.size(), 400u * steps / 5);
    EXPECT_TRUE(one.log == four.log) << "the log differs after " << steps << " steps";
    EXPECT_TRUE(one.generators == four.generators) << steps;
    EXPECT_TRUE(one.queues == four.queues) << steps;
    EXPECT_EQ(one.generators[0], (GeneratorState{0.0f, -1.25e-4f}));  // reads /sg/lo: never fires
    EXPECT_EQ(one.generators[1].state, steps % 2 == 1 ? 2.0f : 0.0f);  // fires every second step
  }
}

TEST_F(SharedSpikegens, AGeneratorThatCouldSeeAnotherOnesSpikeIsNotShared) {
  // Either message makes g[301]'s step depend on the spikes sent before it
  // in the pass, or what others read on its spikes: it is stepped in its
  // place, between two shared runs, and the results stay those of one
  // thread (the reader of the channel fires at the first step; with the
  // sink, g[301]'s spike, sent event by event, comes after the spikes of
  // the run before it held whole, and its event to the log after theirs).
  for (const char* odd : {"sink", "channel"}) {
    const Result one = RunGenerators(1, 1, odd);
    const Result four = RunGenerators(4, 1, odd);
    if (std::string(odd) == "channel") {
      EXPECT_EQ(one.generators[301].state, 2.0f);
    }
    const std::vector<std::pair<int, int>> runs{{0, 301}, {302, kGenerators}};
    EXPECT_EQ(four.runs, runs) << odd;
    EXPECT_TRUE(one.log == four.log) << odd;
    EXPECT_TRUE(one.generators == four.generators) << odd;
    EXPECT_TRUE(one.queues == four.queues) << odd;
  }
}

TEST_F(SharedSpikegens, ARunEndsBeforeTheChannelsItsGeneratorsReach) {
  // With the channels stepped in the same pass: those after a generator
  // step after its spike on one thread (an event of no delay is delivered
  // in this step), so no run holds both; those before it step first
  // either way and share its run. Channel c[k] takes synapse s's events
  // after s % 4 steps.
  struct Case {
    const char* pass;
    std::vector<std::pair<int, int>> runs;
  } cases[] = {
      {"/sg/c[],/sg/g[]", {{0, kChannels + kGenerators}}},
      // The 50 channels after the generators are fewer than a run's least.
      {"/sg/g[],/sg/c[]", {{0, kGenerators}}},
  };
  for (const Case& k : cases) {
    for (int steps : {1, 3}) {
      const Result one = RunGenerators(1, steps, "", k.pass);
      const Result four = RunGenerators(4, steps, "", k.pass);
      EXPECT_EQ(four.runs, k.runs) << k.pass;
      EXPECT_TRUE(one.log == four.log) << k.pass << " " << steps;
      EXPECT_TRUE(one.generators == four.generators) << k.pass << " " << steps;
      EXPECT_TRUE(one.queues == four.queues) << k.pass << " " << steps;
    }
  }
}

}  // namespace
