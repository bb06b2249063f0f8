// A compartment stepped by the simulation loop works from a digest of its
// messages; the same compartment stepped through its handler walks the
// messages. Both must give the same bits of Vm, Im and inject for every mix
// of message kinds, in any chain order, with float and double fields in
// every slot, since the digest groups consecutive inputs of one kind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compartments/segment/segment.h"
#include "compartments/segment/segment_struct.h"
#include "hh_test_helpers.h"
#include "kernel/fields.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "tests/unit/library_loaded.h"

namespace {

using hh_test::Command;
using hh_test::Create;
using hh_test::SameBits;

int AddMsgCommand(int argc, char** argv) {
  do_add_msg(argc, argv);
  return 0;
}
int SetCommand(int argc, char** argv) {
  do_set(argc, argv);
  return 0;
}
int AddTask(int argc, char** argv) {
  do_add_schedule(argc, argv);
  return 0;
}

// One message into the compartment under test: its type and the fields of
// the source that its slots read. The sources are never stepped, so every
// step sees the same values: /cd/s holds conductance-sized numbers in Vm
// (double) and Em (float), and a potential in previous_state (double) and
// initVm (float); /cd/r holds resistances in Ra (float) and Vm (double).
struct In {
  const char* type;
  const char* src;
  std::vector<std::string> fields;
};

void Build(const char* dst, const std::vector<In>& ins) {
  Command(Create, {"create", "compartment", dst});
  Command(SetCommand, {"setfield", dst, "Rm", "1e9", "Cm", "1e-11", "Em", "-0.07", "Ra", "2e7", "inject", "1e-11",
                       "initVm", "-0.06"});
  for (const In& in : ins) {
    std::vector<std::string> words{"addmsg", in.src, dst, in.type};
    words.insert(words.end(), in.fields.begin(), in.fields.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    AddMsgCommand(static_cast<int>(words.size()), argv.data());
  }
  compartment_type* c = static_cast<compartment_type*>(GetElement(dst));
  c->Vm = c->initVm;
}

struct DigestRig {
  DigestRig() {
    EnsureLibrariesLoaded();
    if (Element* old = GetElement("/cd")) DeleteElement(old);
    Command(Create, {"create", "neutral", "/cd"});
    Command(Create, {"create", "compartment", "/cd/s"});
    Command(Create, {"create", "compartment", "/cd/r"});
    Command(SetCommand, {"setfield", "/cd/s", "Vm", "3e-9", "Em", "1.5e-9", "initVm", "0.02"});
    Command(SetCommand, {"setfield", "/cd/r", "Ra", "4e7", "Vm", "6e7"});
    static_cast<compartment_type*>(GetElement("/cd/s"))->previous_state = -0.03;
  }
  ~DigestRig() {
    InitSchedule();
    SetCurrentStep(0);
    simulation_time = 0.0;
    if (Element* old = GetElement("/cd")) DeleteElement(old);
  }
};

TEST(CompartmentDigest, LoopStepsAsTheHandlerWalksTheMessages) {
  const In chan_dd{"CHANNEL", "/cd/s", {"Vm", "previous_state"}};  // double Gk, double Ek
  const In chan_df{"CHANNEL", "/cd/s", {"Vm", "initVm"}};          // double Gk, float Ek: the usual
  const In chan_fd{"CHANNEL", "/cd/s", {"Em", "previous_state"}};  // float Gk, double Ek
  const In chan_ff{"CHANNEL", "/cd/s", {"Em", "initVm"}};
  const In axial_d{"AXIAL", "/cd/s", {"previous_state"}};
  const In axial_f{"AXIAL", "/cd/s", {"initVm"}};
  const In raxial_sd{"RAXIAL", "/cd/s", {"Vm", "previous_state"}};
  const In inject_f{"INJECT", "/cd/s", {"Em"}};
  const In inject_d{"INJECT", "/cd/s", {"Vm"}};
  const In raxial_rr{"RAXIAL", "/cd/r", {"Ra", "Ra"}};  // float resistance, float "potential"
  struct Case {
    const char* what;
    std::vector<In> ins;
  } cases[] = {
      {"four channels of the usual kind", {chan_df, chan_df, chan_df, chan_df}},
      {"channels whose slot kinds change within the chain", {chan_df, chan_fd, chan_df, chan_ff, chan_dd}},
      {"neighbours between channels", {axial_d, chan_df, chan_df, raxial_sd, chan_df, axial_f, axial_f}},
      {"injections in runs and alone", {inject_f, inject_f, chan_df, inject_d, raxial_rr, raxial_sd, inject_f}},
      {"no inputs", {}},
  };
  for (const Case& k : cases) {
    DigestRig rig;
    Build("/cd/loop", k.ins);
    Build("/cd/walk", k.ins);
    auto* loop = static_cast<compartment_type*>(GetElement("/cd/loop"));
    auto* walk = static_cast<compartment_type*>(GetElement("/cd/walk"));
    // The loop's compartment has a digest: its messages are all plain fields.
    unsigned long words[64];
    ASSERT_GT(CompartmentPlan(loop, words, 64), 0) << k.what;
    InitSchedule();
    Command(AddTask, {"addtask", "Simulate", "/cd/loop", "-action", "PROCESS"});
    Reschedule();
    Action process{const_cast<char*>("PROCESS"), PROCESS, nullptr, 0, nullptr, nullptr};
    for (int step = 0; step < 5; ++step) {
      ExecuteTasks();
      CallActionFunc(walk, &process);
      ASSERT_TRUE(SameBits(loop->Vm, walk->Vm)) << k.what << ", step " << step << ": " << loop->Vm << " " << walk->Vm;
      ASSERT_EQ(loop->Im, walk->Im) << k.what << ", step " << step;
      ASSERT_EQ(loop->inject, walk->inject) << k.what << ", step " << step;
    }
    // Something moved the potential, so the sums were not all lost.
    EXPECT_NE(loop->Vm, -0.06) << k.what;
  }
}

}  // namespace
