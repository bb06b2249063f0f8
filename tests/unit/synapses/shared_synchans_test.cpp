// Synaptic channels in a shared run: a channel that draws random numbers
// (a RAND_ACTIVATION message) steps on the main thread, wherever the
// message stands among its synapses' SPIKE messages, so that the run is cut
// around it; the others share one run.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kernel/schedule.h"
#include "kernel/schedule_internal.h"
#include "tests/unit/synapses/step_threads_kit.h"

namespace {

class SharedSynchans : public StepThreadsTest {
 protected:
  void SetUp() override {
    StepThreadsTest::SetUp();
    SetSharedRunMinimum(100);
  }
  void TearDown() override {
    SetSharedRunMinimum(0);
    ::Run({"delete", "/ss"});
    ::Run({"deletetasks"});
    StepThreadsTest::TearDown();
  }
};

std::vector<std::pair<int, int>> Runs() {
  std::vector<std::pair<int, int>> runs;
  for (const SimulateData::SharedRun& run : SharedRunsOf(GetWorkingTask(0))) runs.emplace_back(run.begin, run.end);
  return runs;
}

TEST_F(SharedSynchans, AChannelThatDrawsRandomNumbersIsCutOutWhereverItsMessageStands) {
  SetStepThreads(4);
  constexpr int kChannels = 600, kSynapses = 30;
  ::Run({"create", "neutral", "/ss"});
  ::Run({"create", "compartment", "/ss/v"});
  ::Run({"create", "spikegen", "/ss/g"});
  auto channel = [](int k) { return "/ss/c[" + std::to_string(k) + "]"; };
  for (int k = 0; k < kChannels; ++k) {
    ::Run({"create", "synchan", channel(k)});
    ::Run({"setfield", channel(k), "tau1", "1e-3", "tau2", "2e-3", "gmax", "1e-9"});
    ::Run({"addmsg", "/ss/v", channel(k), "VOLTAGE", "Vm"});
    // Channel 100's random activation comes before its synapses, 300's
    // after them.
    if (k == 100) ::Run({"addmsg", "/ss/v", channel(k), "RAND_ACTIVATION", "Cm", "Rm"});
    for (int s = 0; s < kSynapses; ++s) ::Run({"addmsg", "/ss/g", channel(k), "SPIKE"});
    if (k == 300) ::Run({"addmsg", "/ss/v", channel(k), "RAND_ACTIVATION", "Cm", "Rm"});
  }
  ::Run({"setclock", "0", "1e-4"});
  ::Run({"deletetasks"});
  ::Run({"addtask", "Simulate", "/ss/c[]", "-action", "PROCESS"});
  ::Run({"reset"});
  EXPECT_EQ(Runs(), (std::vector<std::pair<int, int>>{{0, 100}, {101, 300}, {301, 600}}));
  // Without the message it shares again.
  ::Run({"deletemsg", channel(300), std::to_string(1 + kSynapses), "-incoming"});
  EXPECT_EQ(Runs(), (std::vector<std::pair<int, int>>{{0, 100}, {101, 600}}));
}

}  // namespace
