// Which clocks fire on which step. A clock of period p fires every
// n = floor(p/dt + 0.5) steps, on steps 0, n, 2n, ...; a period no larger than
// about half a step fires every step; clock 0 fires every step.
#include <gtest/gtest.h>

#include <string>

#include "kernel/schedule.h"

namespace {

TEST(CheckClocks, FiringTable) {
  for (int i = 0; i < NCLOCKS; ++i) SetClock(i, 0.0);
  SetClock(0, 0.25);
  SetClock(1, 0.625);  // 2.5 steps rounds to 3
  SetClock(2, 0.75);   // 3 steps
  SetClock(3, 0.1);    // shorter than dt: every step
  SetClock(4, 0.5);    // 2 steps
  // clock 5 unset: never
  const char* expected[] = {
      // steps 0..9, one character per step
      "1111111111",  // clock 0
      "1001001001",  // clock 1
      "1001001001",  // clock 2
      "1111111111",  // clock 3
      "1010101010",  // clock 4
      "0000000000",  // clock 5
  };
  for (int c = 0; c < 6; ++c) {
    std::string fired;
    for (int step = 0; step < 10; ++step) {
      SetCurrentStep(step);
      CheckClocks();
      fired += clock_active[c] ? '1' : '0';
    }
    EXPECT_EQ(fired, expected[c]) << "clock " << c;
  }
  SetCurrentStep(0);
  for (int i = 1; i < NCLOCKS; ++i) SetClock(i, 0.0);
  SetClock(0, 1.0);
}

TEST(CheckClocks, BadClockNumberChangesNothing) {
  SetClock(0, 1.0);
  SetClock(100, 5.0);
  SetClock(-1, 5.0);
  EXPECT_EQ(GetClock(0), 1.0);
  EXPECT_EQ(GetClock(100), 0.0);
}

}  // namespace

// ---- clocks driving the Simulate task over real elements ------------------------

#include <map>

#include "tests/unit/kernel/kernel_fixture.h"

namespace {

// Steps on which each element's PROCESS ran, by path.
std::map<std::string, std::string>& Ticks() {
  static std::map<std::string, std::string> ticks;
  return ticks;
}

int TickerHandler(Element* e, Action* action) {
  if (action->type == PROCESS) Ticks()[Pathname(e)] += std::to_string(current_step) + " ";
  return 1;
}

void RegisterTicker() {
  static bool done = false;
  if (done) return;
  done = true;
  const ObjectRow row{"ticker", "probe_type", static_cast<int>(sizeof(probe_type)), TickerHandler, "TickerHandler",
                      {},       {{"CREATE"}, {"PROCESS"}}, {}};
  RegisterObjectTable(&row, 1);
}

void AddTask(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  do_add_schedule(static_cast<int>(words.size()), argv.data());
}

void RunSteps(int n) {
  for (int i = 0; i < n; ++i) {
    ExecuteTasks();
    ++current_step;
    simulation_time += clock_value[0];
  }
}

TEST(Simulate, ClocksChooseTheStepsEachElementRuns) {
  EnsureKernel();
  RegisterTicker();
  ClearTree();
  InitSchedule();
  Ticks().clear();
  for (int i = 1; i < NCLOCKS; ++i) SetClock(i, 0.0);
  SetClock(0, 0.25);
  SetClock(1, 0.625);
  SetClock(2, 0.75);
  SetClock(3, 0.1);
  Element* root = RootElement();
  const std::pair<const char*, int> on_clock[] = {{"t0", 0}, {"t1", 1}, {"t2", 2}, {"t3", 3}, {"t5", 5},
                                                  {"blocked", 0}, {"solved", 0}};
  for (auto [name, clock] : on_clock) AssignElementClock(Make("ticker", name, root), clock);
  Block(GetElement("/blocked"));
  HsolveBlock(GetElement("/solved"));
  AddTask({"addtask", "Simulate", "/#", "-action", "PROCESS"});
  Reschedule();
  ASSERT_EQ(WorkingTasks(), 1);
  // Created after the rebuild: not in the captured list.
  Make("ticker", "late", root);
  SetCurrentStep(0);
  RunSteps(10);
  EXPECT_EQ(Ticks()["/t0"], "0 1 2 3 4 5 6 7 8 9 ");
  EXPECT_EQ(Ticks()["/t1"], "0 3 6 9 ");
  EXPECT_EQ(Ticks()["/t2"], "0 3 6 9 ");
  EXPECT_EQ(Ticks()["/t3"], "0 1 2 3 4 5 6 7 8 9 ");
  EXPECT_EQ(Ticks().count("/t5"), 0u);
  EXPECT_EQ(Ticks().count("/blocked"), 0u);
  EXPECT_EQ(Ticks().count("/solved"), 0u);
  EXPECT_EQ(Ticks().count("/late"), 0u);
  Reschedule();
  Ticks().clear();
  SetCurrentStep(0);
  RunSteps(1);
  EXPECT_EQ(Ticks()["/late"], "0 ");

  InitSchedule();
  ClearTree();
  for (int i = 1; i < NCLOCKS; ++i) SetClock(i, 0.0);
  SetClock(0, 1.0);
  SetCurrentStep(0);
  simulation_time = 0.0;
}

// A deleted element waits in the captured list for the reaper; the next step
// must leave it out, while an element created since still waits for a rebuild.
TEST(Simulate, DeletedElementIsNotProcessedBeforeTheReaper) {
  EnsureKernel();
  RegisterTicker();
  ClearTree();
  InitSchedule();
  Ticks().clear();
  SetClock(0, 1.0);
  Element* root = RootElement();
  Make("ticker", "keep", root);
  Make("ticker", "gone", root);
  AddTask({"addtask", "Simulate", "/#", "-action", "PROCESS"});
  Reschedule();
  ASSERT_TRUE(DeleteElement(GetElement("/gone")));
  Make("ticker", "late", root);
  SetCurrentStep(0);
  RunSteps(2);
  EXPECT_EQ(Ticks()["/keep"], "0 1 ");
  EXPECT_EQ(Ticks().count("/gone"), 0u);
  EXPECT_EQ(Ticks().count("/late"), 0u);
  ElementReaper();
  InitSchedule();
  ClearTree();
  SetCurrentStep(0);
  simulation_time = 0.0;
}

TEST(Simulate, AddtaskRefusesTheEntryPastTheTable) {
  EnsureKernel();
  InitSchedule();
  for (int i = 0; i < MAXTASKS; ++i) AddTask({"addtask", "Simulate", "/nothing", "-action", "PROCESS"});
  EXPECT_EQ(GetMaxTasks(), MAXTASKS);
  ResetErrors();
  AddTask({"addtask", "Simulate", "/nothing", "-action", "PROCESS"});
  EXPECT_EQ(GetMaxTasks(), MAXTASKS);
  ResetErrors();
  InitSchedule();
}

}  // namespace

namespace {

// The firing of each step follows the periods and the step as they stand at
// that step, however they were changed since the last one: through SetClock,
// or written directly (dt and a period), from every step to every third and
// back, and to a period of 0 (never).
TEST(CheckClocks, ChangesBetweenStepsTakeEffectAtTheNextStep) {
  for (int i = 0; i < NCLOCKS; ++i) SetClock(i, 0.0);
  SetClock(0, 1.0);
  SetClock(1, 1.0);
  SetClock(2, 0.5);
  std::string fired1, fired2;
  auto step = [&](int s) {
    SetCurrentStep(s);
    CheckClocks();
    fired1 += clock_active[1] ? '1' : '0';
    fired2 += clock_active[2] ? '1' : '0';
  };
  for (int s = 0; s < 3; ++s) step(s);   // all every step
  SetClock(1, 3.0);                        // every third step
  for (int s = 3; s < 7; ++s) step(s);
  clock_value[1] = 1.0;                    // back to every step, written directly
  for (int s = 7; s < 9; ++s) step(s);
  clock_value[0] = 0.25;                   // dt written directly: clock 2 now every other step
  for (int s = 9; s < 13; ++s) step(s);
  clock_value[2] = 0.0;                    // never
  for (int s = 13; s < 15; ++s) step(s);
  EXPECT_EQ(fired1, "111" "1001" "11" "0001" "00");
  EXPECT_EQ(fired2, "111" "1111" "11" "0101" "00");
  SetCurrentStep(0);
  for (int i = 1; i < NCLOCKS; ++i) SetClock(i, 0.0);
  SetClock(0, 1.0);
}

}  // namespace
