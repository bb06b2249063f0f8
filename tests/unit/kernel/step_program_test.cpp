// A step runs its passes as the schedule says whatever a handler does in
// the middle of it: a handler of an earlier pass that turns a later pass's
// trace on makes that pass call its handlers in the same step; one that
// empties the schedule ends the step after its own task; one that asks for
// the lists to be built again (an element created meanwhile) has them built
// before the next step; and an element put on a clock that does not fire is
// passed over from the next step on.
#include <string>
#include <vector>

#include "kernel/schedule.h"
#include "tests/unit/kernel/kernel_fixture.h"

namespace {

int DEBUG_Counter = 0;  // the counter's trace level
int handler_calls = 0;
int direct_calls = 0;

int CounterHandler(Element*, Action* action) {
  if (action->type == PROCESS) ++handler_calls;
  return 1;
}

int CounterDirect(Element*) {
  ++direct_calls;
  return 1;
}

// What the switch's PROCESS does on the step it is told.
enum class Deed { kNone, kTrace, kClearSchedule, kAddCounter };
struct Order {
  int step = -1;
  Deed deed = Deed::kNone;
};
Order& Pending() {
  static Order order;
  return order;
}

int SwitchHandler(Element*, Action* action) {
  if (action->type != PROCESS || current_step != Pending().step) return 1;
  if (Pending().deed == Deed::kTrace) DEBUG_Counter = 2;
  if (Pending().deed == Deed::kClearSchedule) do_clear_schedule(0, nullptr);
  if (Pending().deed == Deed::kAddCounter) {
    Make("counter", "c", RootElement(), 3);
    Reschedule();  // during a pass: done before the next step
  }
  return 1;
}

void RegisterTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  ObjectRow counter{"counter", "probe_type", static_cast<int>(sizeof(probe_type)), CounterHandler,
                    "CounterHandler", {}, {{"CREATE"}, {"PROCESS"}}, {}};
  counter.debug = &DEBUG_Counter;
  counter.steps[0] = {.action = PROCESS, .step = CounterDirect};
  RegisterObjectTable(&counter, 1);
  const ObjectRow sw{"switch", "probe_type", static_cast<int>(sizeof(probe_type)), SwitchHandler,
                     "SwitchHandler", {}, {{"CREATE"}, {"PROCESS"}}, {}};
  RegisterObjectTable(&sw, 1);
}

void AddTask(const std::string& path) {
  std::vector<std::string> words{"addtask", "Simulate", path, "-action", "PROCESS"};
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  do_add_schedule(static_cast<int>(words.size()), argv.data());
}


struct StepProgramTest : testing::Test {
  void SetUp() override {
    EnsureKernel();
    RegisterTypes();
    StartEmptySchedule();
    DEBUG_Counter = 0;
    handler_calls = direct_calls = 0;
    Pending() = Order{};
    // The switch's pass, which steps a counter after it, then a pass of
    // three counters.
    Element* g = Make("neutral", "g", RootElement());
    Make("switch", "sw", g);
    Make("counter", "a", g);
    for (int i = 0; i < 3; ++i) Make("counter", "c", RootElement(), i);
    AddTask("/g/#");
    AddTask("/c[]");
    Reschedule();
  }
  void TearDown() override {
    DEBUG_Counter = 0;
    InitSchedule();
    ClearTree();
    SetCurrentStep(0);
    simulation_time = 0.0;
  }
};

TEST_F(StepProgramTest, ATraceTurnedOnEarlierInTheStepReachesTheLaterPass) {
  Pending() = {2, Deed::kTrace};
  for (int n = 0; n < 4; ++n) StepOnce();
  // Four counters: steps 0 and 1 by the direct step, 2 and 3 through the
  // handler (in step 2 the switch's own pass as well, after the switch).
  EXPECT_EQ(direct_calls, 2 * 4);
  EXPECT_EQ(handler_calls, 2 * 4);
}

TEST_F(StepProgramTest, EmptyingTheScheduleEndsTheStepAfterItsTask) {
  Pending() = {1, Deed::kClearSchedule};
  for (int n = 0; n < 3; ++n) StepOnce();
  // Step 0 reached the four counters; step 1 ended with the switch's pass,
  // which went on to its counter.
  EXPECT_EQ(direct_calls, 4 + 1);
  EXPECT_EQ(handler_calls, 0);
  EXPECT_EQ(WorkingTasks(), 0);
}

TEST_F(StepProgramTest, ListsRebuiltForTheNextStepTakeTheNewElement) {
  Pending() = {1, Deed::kAddCounter};
  for (int n = 0; n < 3; ++n) StepOnce();
  // Steps 0 and 1 reach the four counters; step 2 the fifth, /c[3], too.
  EXPECT_EQ(direct_calls, 4 + 4 + 5);
  EXPECT_EQ(handler_calls, 0);
}

TEST_F(StepProgramTest, AnElementOnAClockThatDoesNotFireIsPassedOver) {
  StepOnce();
  EXPECT_EQ(direct_calls, 4);
  // Clock 5 is unset: it never fires. The lists are not rebuilt.
  Element* c1 = GetElement("/c[1]");
  ASSERT_NE(c1, nullptr);
  c1->flags = static_cast<short>((c1->flags & ~ELEMENT_CLOCK_MASK) | 5);
  StepOnce();
  EXPECT_EQ(direct_calls, 4 + 3);
  c1->flags = static_cast<short>(c1->flags & ~ELEMENT_CLOCK_MASK);
  StepOnce();
  EXPECT_EQ(direct_calls, 4 + 3 + 4);
}

}  // namespace
