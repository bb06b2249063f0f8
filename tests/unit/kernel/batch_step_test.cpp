// A direct step with a batch routine: the loop hands it short runs of the
// consecutive elements that share the step, and every element due is
// stepped exactly once, in list order, as one by one; an element of another
// type, one whose clock does not fire and one deleted earlier in the pass
// are each stepped, passed over or skipped as without the batch.
#include <string>
#include <vector>

#include "kernel/schedule.h"
#include "tests/unit/kernel/kernel_fixture.h"

namespace {

struct counter_type : element_type {
  int id;
};

std::vector<int> stepped;  // ids, in the order of their steps
std::vector<int> runs;     // the length of each run the batch routine was handed
Element* to_delete = nullptr;

int CounterHandler(Element* e, Action* action) {
  if (action->type == PROCESS) stepped.push_back(static_cast<counter_type*>(e)->id);
  return 1;
}
int CounterDirect(Element* e) {
  stepped.push_back(static_cast<counter_type*>(e)->id);
  return 1;
}
void CounterBatch(Element* const* elements, int n) {
  runs.push_back(n);
  for (int i = 0; i < n; ++i) stepped.push_back(static_cast<counter_type*>(elements[i])->id);
}

// Without a direct step: deletes to_delete at its turn, as a handler may.
int DeleterHandler(Element*, Action* action) {
  if (action->type == PROCESS && to_delete) to_delete->flags |= ELEMENT_DELETED;
  stepped.push_back(-1);
  return 1;
}

void RegisterTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  ObjectRow counter{"batchcounter", "counter_type", static_cast<int>(sizeof(counter_type)), CounterHandler,
                    "CounterHandler", {}, {{"CREATE"}, {"PROCESS"}}, {}};
  counter.steps[0] = {.action = PROCESS, .step = CounterDirect, .batch = CounterBatch};
  RegisterObjectTable(&counter, 1);
  const ObjectRow deleter{"batchdeleter", "probe_type", static_cast<int>(sizeof(probe_type)), DeleterHandler,
                          "DeleterHandler", {}, {{"CREATE"}, {"PROCESS"}}, {}};
  RegisterObjectTable(&deleter, 1);
}

struct BatchStepTest : testing::Test {
  void SetUp() override {
    EnsureKernel();
    RegisterTypes();
    ClearTree();
    InitSchedule();
    SetClock(0, 1.0);
    SetClock(1, 2.0);  // fires every other step
    SetCurrentStep(0);
    stepped.clear();
    runs.clear();
    to_delete = nullptr;
  }
  void TearDown() override {
    if (to_delete) to_delete->flags &= ~ELEMENT_DELETED;
    InitSchedule();
    ClearTree();
    SetCurrentStep(0);
    simulation_time = 0.0;
  }
};

TEST_F(BatchStepTest, RunsStepEachDueElementOnceInListOrder) {
  // The pass in tree order: 'c' per counter (id), 'D' a deleter, 's' a
  // counter on clock 1, 'x' the counter the deleter deletes.
  const std::string layout = "ccDcxcccsccccccDcsc";
  std::vector<int> due_odd, due_even;  // what one by one steps: at step 0 (clock 1 fires), at step 1
  int id = 0;
  for (size_t k = 0; k < layout.size(); ++k) {
    const char kind = layout[k];
    if (kind == 'D') {
      Make("batchdeleter", "d", RootElement(), static_cast<int>(k));
      due_odd.push_back(-1);
      due_even.push_back(-1);
      continue;
    }
    auto* c = static_cast<counter_type*>(Make("batchcounter", "c", RootElement(), static_cast<int>(k)));
    c->id = id;
    if (kind == 's') AssignElementClock(c, 1);
    if (kind == 'x') to_delete = c;
    if (kind != 'x') {
      due_odd.push_back(id);
      if (kind != 's') due_even.push_back(id);
    }
    ++id;
  }
  AddProcessTask();
  Reschedule();
  for (const std::vector<int>* want : {&due_odd, &due_even}) {
    stepped.clear();
    runs.clear();
    ExecuteTasks();
    ++current_step;
    simulation_time += clock_value[0];
    EXPECT_EQ(stepped, *want) << "step " << current_step;
    // Runs of more than one were made, none longer than the loop's limit,
    // and every counter went through one.
    int longest = 0, counted = 0;
    for (int n : runs) {
      longest = n > longest ? n : longest;
      counted += n;
      EXPECT_GE(n, 1);
    }
    EXPECT_GT(longest, 1);
    EXPECT_LE(longest, kBatchRunMost);
    int counters = 0;
    for (int s : *want) counters += s >= 0;
    EXPECT_EQ(counted, counters);
    to_delete->flags &= ~ELEMENT_DELETED;  // deleted afresh by the next pass
  }
}

// Two types whose elements share one handler, and so one direct step (and
// batch routine): a step sees its own element active and, as the handler
// would, that element's type as the active object, wherever elements of
// the two types lie side by side in the pass.
struct seen_step {
  Element* element;  // the element stepped (a batch: the last of its run)
  bool element_active;
  object_type* object;
};
std::vector<seen_step> seen;

int SharedHandler(Element*, Action*) { return 1; }
int SharedDirect(Element* e) {
  seen.push_back({e, ActiveElement == e, ActiveObject});
  return 1;
}
int SharedBatchHandler(Element*, Action*) { return 1; }
int SharedBatchDirect(Element* e) { return SharedDirect(e); }
void SharedBatch(Element* const* elements, int n) {
  for (int i = 0; i < n; ++i) seen.push_back({elements[i], ActiveElement == elements[n - 1], ActiveObject});
}

void RegisterSharedTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  for (const char* name : {"shareda", "sharedb"}) {
    ObjectRow direct{name, "probe_type", static_cast<int>(sizeof(probe_type)), SharedHandler, "SharedHandler", {},
                     {{"CREATE"}, {"PROCESS"}}, {}};
    direct.steps[0] = {.action = PROCESS, .step = SharedDirect};
    RegisterObjectTable(&direct, 1);
  }
  for (const char* name : {"sharedbatcha", "sharedbatchb"}) {
    ObjectRow batch{name, "probe_type", static_cast<int>(sizeof(probe_type)), SharedBatchHandler,
                    "SharedBatchHandler", {}, {{"CREATE"}, {"PROCESS"}}, {}};
    batch.steps[0] = {.action = PROCESS, .step = SharedBatchDirect, .batch = SharedBatch};
    RegisterObjectTable(&batch, 1);
  }
}

TEST_F(BatchStepTest, EachStepSeesItsElementsTypeActive) {
  RegisterSharedTypes();
  // Per case the types' names and the layout of the pass ('a' or 'b').
  const struct {
    const char *a, *b;
  } forms[] = {{"shareda", "sharedb"}, {"sharedbatcha", "sharedbatchb"}};
  const std::string layout = "aabbbabaaab";
  for (const auto& form : forms) {
    InitSchedule();
    ClearTree();
    std::vector<Element*> made;
    for (size_t k = 0; k < layout.size(); ++k)
      made.push_back(Make(layout[k] == 'a' ? form.a : form.b, "p", RootElement(), static_cast<int>(k)));
    AddProcessTask();
    Reschedule();
    for (int step = 0; step < 2; ++step) {  // the first step makes the step's program, the second runs it
      seen.clear();
      ExecuteTasks();
      ASSERT_EQ(seen.size(), made.size()) << form.a;
      for (size_t k = 0; k < made.size(); ++k) {
        EXPECT_EQ(seen[k].element, made[k]) << form.a << " element " << k;
        EXPECT_TRUE(seen[k].element_active) << form.a << " element " << k;
        // A batch sees the type of the last element of its run.
        EXPECT_EQ(seen[k].object, made[k]->object) << form.a << " step " << step << " element " << k;
      }
    }
  }
}

}  // namespace
