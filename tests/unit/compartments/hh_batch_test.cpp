// The hh_channel's batch step: a run of channels stepped together must leave
// every channel bit for bit as their own direct steps taken one after the
// other do: runs of every length up to past a group, channels of every kind
// mixed in one run (two gates, one gate, forms and powers the rule must
// take), a channel whose voltage is another's field earlier in the run, the
// same channel twice; and through the simulation loop, with a channel
// blocked, one whose clock does not fire and one deleted in the middle.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "compartments/hh/hh.h"
#include "compartments/hh/hh_struct.h"
#include "kernel/fields.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "hh_test_helpers.h"
#include "tests/unit/library_loaded.h"

namespace {

using hh_test::Command;
using hh_test::Create;
using hh_test::Rate;
using hh_test::SameBits;
using hh_test::SetGate;
int AddTask(int argc, char** argv) {
  do_add_schedule(argc, argv);
  return 0;
}

struct Kind {
  const char* what;
  float Xpower, Ypower;
  Rate xa, xb, ya, yb;
  double V;  // of the channel's own compartment
};
const Rate kNaMa{3, -1e5f, -0.01f, -0.04f}, kNaMb{1, 4e3f, -0.018f, -0.065f}, kNaHa{1, 70, -0.02f, -0.065f},
    kNaHb{2, 1e3f, -0.01f, -0.035f}, kKNa{3, -1e4f, -0.01f, -0.055f}, kKNb{1, 125, -0.08f, -0.065f};
const Kind kKinds[] = {
    {"sodium", 3, 1, kNaMa, kNaMb, kNaHa, kNaHb, -0.052},
    {"potassium", 4, 0, kKNa, kKNb, kNaHa, kNaHb, -0.061},
    {"Y alone", 0, 2, kKNa, kKNb, kNaHa, kNaHb, 0.012},
    {"beta without a form", 3, 1, kNaMa, {0, 1, 1, 0}, kNaHa, kNaHb, -0.03},
    {"V at a linoid's V0", 3, 1, kNaMa, kNaMb, kNaHa, kNaHb, -0.04f},
    {"a fractional power", 1.5f, 1, kNaMa, kNaMb, kNaHa, kNaHb, -0.07},
    {"no gate", 0, 0, kNaMa, kNaMb, kNaHa, kNaHb, -0.065},
    {"past the forms' limits", 3, 1, {2, 1e3f, 0.002f, 0.2f}, kNaMb, kNaHa, {3, -1e5f, 0.002f, 0.2f}, 0.5},
    {"sodium, other states", 3, 1, kNaMa, kNaMb, kNaHa, kNaHb, 0.03},
};
constexpr int kCount = sizeof kKinds / sizeof kKinds[0];

// /hhbatch/c[k] feeds /hhbatch/c[k]/ch, a channel of kKinds[k]; and
// /hhbatch/alias, whose voltage is the Ik of channel 0.
struct Rig {
  std::vector<hh_channel_type*> ch;
  hh_channel_type* alias = nullptr;
  Rig() {
    EnsureLibrariesLoaded();
    if (!GetElement("/hhbatch")) {
      Command(Create, {"create", "neutral", "/hhbatch"});
      for (int k = 0; k < kCount; ++k) {
        const std::string c = "/hhbatch/c[" + std::to_string(k) + "]";
        Command(Create, {"create", "compartment", c});
        Command(Create, {"create", "hh_channel", c + "/ch"});
        Command(do_add_msg, {"addmsg", c, c + "/ch", "VOLTAGE", "Vm"});
      }
      Command(Create, {"create", "hh_channel", "/hhbatch/alias"});
      Command(do_add_msg, {"addmsg", "/hhbatch/c[0]/ch", "/hhbatch/alias", "VOLTAGE", "Ik"});
    }
    clock_value[0] = 2.5e-5;
    for (int k = 0; k < kCount; ++k) {
      const std::string c = "/hhbatch/c[" + std::to_string(k) + "]";
      auto* h = static_cast<hh_channel_type*>(GetElement((c + "/ch").c_str()));
      const Kind& kind = kKinds[k];
      h->object->method = 0;
      h->Gbar = 1e-9f * static_cast<float>(k + 1);
      h->Ek = k % 2 ? -0.077f : 0.05f;
      h->Xpower = kind.Xpower;
      h->Ypower = kind.Ypower;
      SetGate(h, false, kind.xa, kind.xb);
      SetGate(h, true, kind.ya, kind.yb);
      int type = 0;
      *reinterpret_cast<double*>(GetFieldAdr(GetElement(c.c_str()), "Vm", &type)) = kind.V;
      ch.push_back(h);
    }
    alias = static_cast<hh_channel_type*>(GetElement("/hhbatch/alias"));
    alias->Gbar = 2.0f;
    alias->Ek = 0.01f;
    alias->Xpower = 3;
    alias->Ypower = 1;
    SetGate(alias, false, kNaMa, kNaMb);
    SetGate(alias, true, kNaHa, kNaHb);
  }
  std::vector<hh_channel_type*> All() const {
    std::vector<hh_channel_type*> all = ch;
    all.push_back(alias);
    return all;
  }
  // The same starting states every time; Ik of channel 0 a voltage in the
  // range of the forms, for the alias to read.
  void Restart() const {
    int k = 0;
    for (hh_channel_type* h : All()) {
      h->X = 0.05 + 0.1 * k;
      h->Y = 0.9 - 0.07 * k;
      h->Gk = 0.0;
      h->Ik = -0.02;
      ++k;
    }
  }
};

struct State {
  double X, Y, Gk, Ik;
};
std::vector<State> States(const Rig& rig) {
  std::vector<State> s;
  for (hh_channel_type* h : rig.All()) s.push_back({h->X, h->Y, h->Gk, h->Ik});
  return s;
}

// One step of each element of run in turn by the direct step, then the
// same from the same start by the batch: every channel alike to the bit.
void ExpectBatchIsSteps(const Rig& rig, BatchStepFunc batch, std::vector<Element*> run, const std::string& what) {
  const DirectStepFunc step = HHChannelStep();
  rig.Restart();
  testing::internal::CaptureStdout();
  for (Element* e : run) step(e);
  const std::string said_by_steps = testing::internal::GetCapturedStdout();
  const std::vector<State> want = States(rig);
  rig.Restart();
  testing::internal::CaptureStdout();
  batch(run.data(), static_cast<int>(run.size()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), said_by_steps) << what;
  const std::vector<State> got = States(rig);
  const std::vector<hh_channel_type*> all = rig.All();
  for (size_t k = 0; k < all.size(); ++k) {
    EXPECT_TRUE(SameBits(got[k].X, want[k].X)) << what << ": channel " << k << " X " << got[k].X << " " << want[k].X;
    EXPECT_TRUE(SameBits(got[k].Y, want[k].Y)) << what << ": channel " << k << " Y";
    EXPECT_TRUE(SameBits(got[k].Gk, want[k].Gk)) << what << ": channel " << k << " Gk";
    EXPECT_TRUE(SameBits(got[k].Ik, want[k].Ik)) << what << ": channel " << k << " Ik";
  }
}

std::vector<std::pair<const char*, BatchStepFunc>> Batches() {
  std::vector<std::pair<const char*, BatchStepFunc>> b = {{"paired", HHChannelBatchPaired}};
  if (HHChannelWideStep()) b.push_back({"wide", HHChannelBatchWide});
  if (HHChannelOctoBatch()) b.push_back({"eight lanes", HHChannelBatchOcto});
  return b;
}

TEST(HHBatch, EveryRunOfMixedChannelsIsTheStepsOneByOne) {
  Rig rig;
  // The channels stepped in a run, starting anywhere, for runs of 1 to
  // past two groups (the longest steps each channel twice); the usual ones
  // (0, 1, 8) meet the rule's kinds before and after them.
  for (const auto& [name, batch] : Batches()) {
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, kCount, 2 * kCount})
      for (int first = 0; first < kCount; ++first) {
        std::vector<Element*> run;
        for (int k = 0; k < n; ++k) run.push_back(rig.ch[(first + k) % kCount]);
        ExpectBatchIsSteps(rig, batch,
                           run, std::string(name) + " run of " + std::to_string(n) + " from " + kKinds[first].what);
      }
    if (testing::Test::HasFailure()) return;
  }
}

TEST(HHBatch, AChannelReadingAnEarlierOneOfItsRunOrMetTwiceSeesItStepped) {
  Rig rig;
  Element* na = rig.ch[0];
  Element* k = rig.ch[1];
  Element* alias = rig.alias;
  const std::vector<std::pair<const char*, std::vector<Element*>>> runs = {
      {"alias after its source", {na, alias}},
      {"alias after its source, among others", {k, na, k, alias, na}},
      {"alias before its source", {alias, na}},
      {"one channel twice", {na, na}},
      {"one channel three times", {k, na, k, k}},
      // Past the first four: the second four of a run of eight.
      {"alias in the second four after its source", {k, rig.ch[8], k, rig.ch[8], k, na, k, alias}},
      {"alias in the second four, source in the first", {na, k, rig.ch[8], k, k, alias, rig.ch[8], k}},
      {"a channel in both fours", {na, k, rig.ch[8], rig.ch[5], rig.ch[3], rig.ch[8], na, k, alias}},
  };
  for (const auto& [name, batch] : Batches())
    for (const auto& [what, run] : runs) ExpectBatchIsSteps(rig, batch, run, std::string(name) + ": " + what);
}

// Through the loop: the pass over /hhbatch's channels, one blocked (left out
// of the lists), one whose clock does not fire and one deleted by the time
// its turn comes; the others step as their direct steps do one by one.
TEST(HHBatch, ThePassStepsTheDueChannelsAsOneByOne) {
  Rig rig;
  rig.Restart();
  hh_channel_type* blocked = rig.ch[2];
  hh_channel_type* idle = rig.ch[4];
  hh_channel_type* deleted = rig.ch[6];
  blocked->flags |= ELEMENT_BLOCKED;
  SetClock(5, 1.0);  // far longer than a step: it fires at the first step only
  InitSchedule();
  Command(AddTask, {"addtask", "Simulate", "/hhbatch/##[TYPE=hh_channel]", "-action", "PROCESS"});
  Reschedule();
  SetCurrentStep(1);
  simulation_time = clock_value[0];
  AssignElementClock(idle, 5);
  deleted->flags |= ELEMENT_DELETED;
  rig.Restart();
  const DirectStepFunc step = HHChannelStep();
  for (hh_channel_type* h : rig.All())
    if (h != blocked && h != idle && h != deleted) step(h);
  const std::vector<State> want = States(rig);
  rig.Restart();
  testing::internal::CaptureStdout();
  ExecuteTasks();
  testing::internal::GetCapturedStdout();
  const std::vector<State> got = States(rig);
  deleted->flags &= ~ELEMENT_DELETED;
  blocked->flags &= ~ELEMENT_BLOCKED;
  AssignElementClock(idle, 0);
  InitSchedule();
  SetCurrentStep(0);
  simulation_time = 0.0;
  const std::vector<hh_channel_type*> all = rig.All();
  for (size_t k = 0; k < all.size(); ++k) {
    EXPECT_TRUE(SameBits(got[k].X, want[k].X)) << "channel " << k << " X " << got[k].X << " " << want[k].X;
    EXPECT_TRUE(SameBits(got[k].Y, want[k].Y)) << "channel " << k << " Y";
    EXPECT_TRUE(SameBits(got[k].Gk, want[k].Gk)) << "channel " << k << " Gk";
    EXPECT_TRUE(SameBits(got[k].Ik, want[k].Ik)) << "channel " << k << " Ik";
  }
  // The three left alone kept their starting states.
  EXPECT_EQ(got[2].Gk, 0.0);
  EXPECT_EQ(got[4].Gk, 0.0);
  EXPECT_EQ(got[6].Gk, 0.0);
}

}  // namespace
