// A direct step that works from a digest of its element's messages must sum
// exactly what a walk of the messages would, as the messages stand at its
// turn: after messages are added or deleted between steps, after a step
// earlier in the same pass adds one, with more inputs than the first room
// the loop offers, and, for an element whose messages cannot be digested,
// through the plain direct step.
#include <map>
#include <string>
#include <vector>

#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "tests/unit/kernel/kernel_fixture.h"

namespace {

struct summer_type : element_type {
  double value;  // what the summer's outgoing messages carry
  double sum;    // of its IN messages' values, in chain order, at its last step
};

constexpr int kIn = 0;  // the message type IN, one slot

std::map<const Element*, int>& DigestsMade() {
  static std::map<const Element*, int> made;
  return made;
}
int planned_steps = 0;
int direct_steps = 0;

// The walk of the messages, which the digest must reproduce.
void SumByWalk(summer_type* s) {
  double sum = 0.0;
  for (Msg* m : MsgsIn(s))
    if (m->type == kIn && m->nslots >= 1) sum += MSGVALUE(m, 0);
  s->sum = sum;
}

int SummerHandler(Element* e, Action* action) {
  if (action->type == PROCESS) SumByWalk(static_cast<summer_type*>(e));
  return 1;
}

int SummerDirect(Element* e) {
  ++direct_steps;
  SumByWalk(static_cast<summer_type*>(e));
  return 1;
}

// Digest: the count of addresses and the addresses of the doubles summed;
// none for a slot that is not a plain double. A call that only learns the
// size (room too small) makes no digest and is not counted.
int SummerPlan(const Element* e, unsigned long* words, int room) {
  std::vector<unsigned long> addresses;
  for (Msg* m : MsgsIn(const_cast<Element*>(e))) {
    if (m->type != kIn || m->nslots < 1) continue;
    if (MSGSLOT(m)[0].func != DoubleMessageData) {
      ++DigestsMade()[e];
      return 0;
    }
    addresses.push_back(reinterpret_cast<unsigned long>(MSGSLOT(m)[0].data));
  }
  const int size = 1 + static_cast<int>(addresses.size());
  if (size > room) return size;
  ++DigestsMade()[e];
  words[0] = addresses.size();
  for (size_t k = 0; k < addresses.size(); ++k) words[1 + k] = addresses[k];
  return size;
}

int SummerPlanned(Element* e, const unsigned long* plan) {
  ++planned_steps;
  double sum = 0.0;
  for (unsigned long k = 0; k < plan[0]; ++k) sum += *reinterpret_cast<const double*>(plan[1 + k]);
  static_cast<summer_type*>(e)->sum = sum;
  return 1;
}

// A linker's PROCESS, on the step it is told, adds an IN message from one
// element to another: a message made during a pass, before the target's turn.
struct Link {
  int step = -1;
  Element* src = nullptr;
  Element* dst = nullptr;
};
Link& PendingLink() {
  static Link link;
  return link;
}

Msg* AddIn(Element* src, Element* dst);

int LinkerHandler(Element*, Action* action) {
  Link& l = PendingLink();
  if (action->type == PROCESS && current_step == l.step) AddIn(l.src, l.dst);
  return 1;
}

void RegisterTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  ObjectRow summer{"summer", "summer_type", static_cast<int>(sizeof(summer_type)), SummerHandler, "SummerHandler",
                   {},       {{"CREATE"}, {"PROCESS"}}, {{"IN", kIn, {"value"}}}};
  summer.steps[0] = {.action = PROCESS, .step = SummerDirect, .plan = SummerPlan, .planned = SummerPlanned};
  RegisterObjectTable(&summer, 1);
  const ObjectRow linker{"linker", "probe_type", static_cast<int>(sizeof(probe_type)), LinkerHandler,
                         "LinkerHandler", {}, {{"CREATE"}, {"PROCESS"}}, {}};
  RegisterObjectTable(&linker, 1);
}

Msg* AddIn(Element* src, Element* dst) {
  Slot slot{&static_cast<summer_type*>(src)->value, DoubleMessageData};
  return AddMsg(src, dst, kIn, 1, &slot);
}

summer_type* MakeSummer(const char* name, int index, double value) {
  auto* s = static_cast<summer_type*>(Make("summer", name, RootElement(), index));
  s->value = value;
  s->sum = -1.0;
  return s;
}


struct PlannedStepTest : testing::Test {
  void SetUp() override {
    EnsureKernel();
    RegisterTypes();
    StartEmptySchedule();
    DigestsMade().clear();
    planned_steps = direct_steps = 0;
    PendingLink() = Link{};
  }
  void TearDown() override {
    InitSchedule();
    ClearTree();
    SetCurrentStep(0);
    simulation_time = 0.0;
  }
};

TEST_F(PlannedStepTest, SumsFollowMessagesAddedAndDeletedBetweenSteps) {
  summer_type* a = MakeSummer("a", 0, 1.0);
  summer_type* b = MakeSummer("b", 0, 2.0);
  summer_type* c = MakeSummer("c", 0, 4.0);
  summer_type* t = MakeSummer("t", 0, 0.0);
  AddIn(a, t);
  Msg* from_b = AddIn(b, t);
  AddProcessTask();
  Reschedule();
  struct Case {
    const char* change;
    double sum;  // 1 + 2, then + 4, then - 2
  } cases[] = {{"as made", 3.0}, {"c added", 7.0}, {"b deleted", 5.0}};
  for (const Case& k : cases) {
    if (std::string(k.change) == "c added") AddIn(c, t);
    if (std::string(k.change) == "b deleted") DeleteMsg(from_b);
    for (int n = 0; n < 2; ++n) {
      StepOnce();
      EXPECT_EQ(t->sum, k.sum) << k.change;
    }
  }
  // A digest per change, not per step; every step from one.
  EXPECT_EQ(DigestsMade()[t], 3);
  EXPECT_EQ(direct_steps, 0);
  EXPECT_EQ(planned_steps, 4 * 6);
}

TEST_F(PlannedStepTest, MessageMadeEarlierInThePassCountsAtOnce) {
  // In tree order: the source, the linker (a handler without a direct
  // step), the target, whose turn comes right after the linker's.
  summer_type* a = MakeSummer("source", 0, 8.0);
  Make("linker", "linker", RootElement());
  summer_type* t = MakeSummer("target", 0, 0.0);
  PendingLink() = Link{1, a, t};
  AddProcessTask();
  Reschedule();
  StepOnce();
  EXPECT_EQ(t->sum, 0.0);
  StepOnce();  // the linker adds the message before the target's turn
  EXPECT_EQ(t->sum, 8.0);
}

TEST_F(PlannedStepTest, ManyInputsAndUndigestibleSlots) {
  // 40 inputs need more words than the first room offered.
  summer_type* t = MakeSummer("t", 0, 0.0);
  double want = 0.0;
  for (int i = 0; i < 40; ++i) {
    summer_type* s = MakeSummer("s", i, 0.25 * (i + 1));
    AddIn(s, t);
    want += 0.25 * (i + 1);
  }
  // A slot with a read function of its own: that element steps by its walk.
  summer_type* u = MakeSummer("u", 0, 0.0);
  AddIn(GetElement("/s[3]"), u);
  Slot constant{MsgConstantNumber(16.0), DoubleMessageData};
  AddMsg(u, u, kIn, 1, &constant);
  Slot text{MsgConstantText("2.5"), StringMessageData};
  AddMsg(u, u, kIn, 1, &text);
  AddProcessTask();
  Reschedule();
  StepOnce();
  EXPECT_EQ(t->sum, want);
  EXPECT_EQ(u->sum, 1.0 + 16.0 + 2.5);
  EXPECT_EQ(direct_steps, 1);
}

}  // namespace
