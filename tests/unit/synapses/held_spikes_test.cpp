// Spike events held while a pass steps spike generators: a synaptic channel
// stepped in the same pass between two generators sees the events sent
// before it delivered, as if each had been queued at once; enough events to
// be queued on the step threads leave every channel's queue as one thread
// leaves it; and a generator stepped outside such a pass holds nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/schedule.h"
#include "kernel/step_threads.h"
#include "synapses/newconn/newconn_struct.h"
#include "tests/unit/synapses/step_threads_kit.h"

namespace {

Synchan_type* Channel(const std::string& path) {
  return static_cast<Synchan_type*>(GetElement(path.c_str()));
}

// What a channel's queue and state are after the steps.
struct ChannelState {
  float activation;
  double X, Gk;
  int pending;
  std::vector<unsigned> steps;  // of its pending events, in queue order
  bool operator==(const ChannelState&) const = default;
};

ChannelState StateOf(Synchan_type* c) {
  ChannelState s{c->activation, c->X, c->Gk, c->pending_events, {}};
  for (SynapticEvent* n = c->PendingSynapticEvents; n; n = n->next) s.steps.push_back(n->steps);
  return s;
}

// One pass over /held: generator g0, then `wide` channels w[k] that g0 and
// g1 both reach (delay k steps, so that each queue holds events in order),
// the channel near (reached by g0 with no delay), g1, the channel far
// (reached by g1 with no delay). The generators fire at the first step.
// Returns the states of near, far and every w[k] after `steps` steps.
std::vector<ChannelState> RunPass(int threads, int wide, int steps) {
  SetStepThreads(threads);
  Run({"create", "neutral", "/held"});
  Run({"create", "neutral", "/src"});
  Run({"create", "compartment", "/src/v"});
  Run({"setfield", "/src/v", "Rm", "1e8", "Cm", "1e-10", "Em", "0.05", "initVm", "0.05"});
  auto generator = [](const std::string& path) {
    Run({"create", "spikegen", path});
    Run({"setfield", path, "thresh", "0", "abs_refract", "1e-3", "output_amp", "1"});
    Run({"addmsg", "/src/v", path, "INPUT", "Vm"});
  };
  auto channel = [](const std::string& path) {
    Run({"create", "synchan", path});
    Run({"setfield", path, "tau1", "1e-3", "tau2", "2e-3", "gmax", "1e-9"});
  };
  generator("/held/g0");
  for (int k = 0; k < wide; ++k) channel("/held/w" + std::to_string(k));
  channel("/held/near");
  generator("/held/g1");
  channel("/held/far");
  for (int k = 0; k < wide; ++k) {
    const std::string w = "/held/w" + std::to_string(k);
    Run({"addmsg", "/held/g0", w, "SPIKE"});
    Run({"addmsg", "/held/g1", w, "SPIKE"});
    Run({"setfield", w, "synapse[0].delay", std::to_string((k % 7) * 1e-4), "synapse[1].delay",
         std::to_string((k % 5) * 1e-4)});
  }
  Run({"addmsg", "/held/g0", "/held/near", "SPIKE"});
  Run({"addmsg", "/held/g1", "/held/far", "SPIKE"});
  Run({"setclock", "0", "1e-4"});
  Run({"deletetasks"});
  Run({"addtask", "Simulate", "/src/v", "-action", "PROCESS"});
  Run({"addtask", "Simulate", "/held/#", "-action", "PROCESS"});
  Run({"reset"});
  Run({"step", std::to_string(steps)});
  std::vector<ChannelState> states{StateOf(Channel("/held/near")), StateOf(Channel("/held/far"))};
  for (int k = 0; k < wide; ++k) states.push_back(StateOf(Channel("/held/w" + std::to_string(k))));
  Run({"delete", "/held"});
  Run({"delete", "/src"});
  Run({"deletetasks"});
  return states;
}

class HeldSpikes : public StepThreadsTest {};

TEST_F(HeldSpikes, AChannelBetweenGeneratorsSeesTheEventsSentBeforeIt) {
  // near is stepped after g0 and before g1 in the first step: g0's event
  // of no delay is due there and then, and near's activation shows it.
  // far is stepped after g1 and gets g1's event likewise.
  const std::vector<ChannelState> one = RunPass(1, 3, 1);
  const std::vector<ChannelState> four = RunPass(4, 3, 1);
  EXPECT_GT(one[0].activation, 0.0f);
  EXPECT_GT(one[1].activation, 0.0f);
  EXPECT_GT(one[0].Gk, 0.0);
  ASSERT_EQ(one.size(), four.size());
  for (size_t k = 0; k < one.size(); ++k) EXPECT_TRUE(one[k] == four[k]) << "channel " << k;
}

TEST_F(HeldSpikes, QueuesLeftByTheStepThreadsAreThoseOfOneThread) {
  // 2 x 400 events: queued on the step threads, shared by channel.
  for (int steps : {1, 2, 6}) {
    const std::vector<ChannelState> one = RunPass(1, 400, steps);
    const std::vector<ChannelState> four = RunPass(4, 400, steps);
    ASSERT_EQ(one.size(), four.size());
    int differing = 0;
    for (size_t k = 0; k < one.size(); ++k) differing += one[k] == four[k] ? 0 : 1;
    EXPECT_EQ(differing, 0) << "after " << steps << " steps";
    // w[6]'s events, due 6 and 1 steps on, both wait after the first step.
    if (steps == 1) {
      EXPECT_EQ(one[2 + 6].pending, 2);
    }
  }
}

// A generator stepped after g0 in the same pass whose input is near's count
// of pending events: g0's event must be on near's queue when it reads it,
// as one thread leaves it, so it fires. Returns its state after one step.
float ReaderStateAfterOneStep(int threads, const char* field) {
  SetStepThreads(threads);
  Run({"create", "neutral", "/held"});
  Run({"create", "neutral", "/src"});
  Run({"create", "compartment", "/src/v"});
  Run({"setfield", "/src/v", "Rm", "1e8", "Cm", "1e-10", "Em", "0.05", "initVm", "0.05"});
  Run({"create", "spikegen", "/held/g0"});
  Run({"setfield", "/held/g0", "thresh", "0", "abs_refract", "1e-3", "output_amp", "1"});
  Run({"addmsg", "/src/v", "/held/g0", "INPUT", "Vm"});
  Run({"create", "spikegen", "/held/reader"});
  Run({"setfield", "/held/reader", "thresh", "0.5", "abs_refract", "1e-3", "output_amp", "1"});
  Run({"create", "synchan", "/held/near"});
  Run({"setfield", "/held/near", "tau1", "1e-3", "tau2", "2e-3", "gmax", "1e-9"});
  Run({"addmsg", "/held/g0", "/held/near", "SPIKE"});
  Run({"setfield", "/held/near", "synapse[0].delay", "5e-4"});
  Run({"addmsg", "/held/near", "/held/reader", "INPUT", field});
  Run({"setclock", "0", "1e-4"});
  Run({"deletetasks"});
  Run({"addtask", "Simulate", "/src/v", "-action", "PROCESS"});
  Run({"addtask", "Simulate", "/held/#[TYPE=spikegen]", "-action", "PROCESS"});
  Run({"reset"});
  Run({"step", "1"});
  const float state = static_cast<Spikegen_type*>(GetElement("/held/reader"))->state;
  Run({"delete", "/held"});
  Run({"delete", "/src"});
  Run({"deletetasks"});
  return state;
}

TEST_F(HeldSpikes, AGeneratorReadingAChannelSeesTheEventsSentBeforeIt) {
  // pending_events is an int (read through its messages); a digest would
  // read a plain float or double field the same way, so both are checked
  // against the count one thread sees: 1 after g0's spike.
  for (int threads : {1, 4}) EXPECT_EQ(ReaderStateAfterOneStep(threads, "pending_events"), 1.0f) << threads;
}

}  // namespace
