// The step records of the object rows, as the schedule finds them: rows of
// one handler that agree (or where one names no record) share one; rows
// that disagree in any part are reported and their handler is called the
// usual way, without a direct step or a thread rule; a record without its
// direct step, or with half a digest form, is reported and ignored; and a
// batch form belongs to its direct step, whichever handler's row names it,
// two that clash being reported.
#include <string>
#include <utility>

#include "kernel/schedule_internal.h"
#include "tests/unit/kernel/kernel_fixture.h"

namespace {

// Distinct routines for each case (their bodies differ, so that no two
// share an address).
template <int N>
int Handler(Element*, Action*) {
  return N;
}
template <int N>
int Step(Element*) {
  return N + 1000;
}
template <int N>
void Batch(Element* const* elements, int n) {
  if (n > 0) elements[0]->flags = N;
}
template <int N>
bool Fits(const Element* e) {
  return e->flags != N;
}
int Plan(const Element*, unsigned long*, int) { return 0; }

ObjectRow Row(const char* name, ActionFunc handler, StepRow step) {
  ObjectRow row{name, "probe_type", static_cast<int>(sizeof(probe_type)), handler, name, {}, {{"PROCESS"}}, {}};
  row.steps[0] = step;
  return row;
}
StepRow Process(DirectStepFunc step, BatchStepFunc batch = nullptr, WorkerRow worker = {}) {
  return {.action = PROCESS, .step = step, .batch = batch, .worker = worker};
}

// What registering rows first and second (of one handler unless the case
// gives the second its own) leaves for the first handler's PROCESS.
struct Case {
  const char* what;
  ActionFunc handler;
  StepRow first, second;
  ActionFunc second_handler;  // null: the first's
  int reported;               // the row reported: 0 none, 1 the first, 2 the second
  DirectStepFunc step;        // FindDirectStep(handler)
  BatchStepFunc batch;        // FindBatchStep(step)
  bool shared;                // FindWorkerRule(handler)
  DirectStepFunc second_step = nullptr;  // FindDirectStep(second_handler), when it has one
};

TEST(StepRecordTest, RowsOfOneHandlerShareOneRecordOrAreReported) {
  EnsureKernel();
  const WorkerRow rule{true, Fits<1>, nullptr};
  StepRow asking = Process(Step<7>);
  asking.ask = [](const Element*, int) {};
  StepRow half_digest = Process(Step<9>);
  half_digest.plan = Plan;
  const Case cases[] = {
      {"the same record in both rows", Handler<1>, Process(Step<1>, Batch<1>, rule),
       Process(Step<1>, Batch<1>, rule), nullptr, 0, Step<1>, Batch<1>, true},
      {"the second row names none", Handler<2>, Process(Step<2>, Batch<2>, kAnyWorker), {}, nullptr, 0, Step<2>,
       Batch<2>, true},
      {"thread tests differ", Handler<3>, Process(Step<3>, nullptr, rule),
       Process(Step<3>, nullptr, {true, Fits<1>, Fits<3>}), nullptr, 2, nullptr, nullptr, false},
      {"one shares, one does not", Handler<4>, Process(Step<4>, nullptr, kAnyWorker), Process(Step<4>), nullptr, 2,
       nullptr, nullptr, false},
      {"batch forms differ", Handler<5>, Process(Step<5>, Batch<5>), Process(Step<5>, Batch<50>), nullptr, 2,
       nullptr, nullptr, false},
      {"direct steps differ", Handler<6>, Process(Step<6>), Process(Step<60>), nullptr, 2, nullptr, nullptr, false},
      {"asking routines differ", Handler<7>, Process(Step<7>), asking, nullptr, 2, nullptr, nullptr, false},
      {"no direct step", Handler<8>, Process(nullptr, Batch<8>), {}, nullptr, 1, nullptr, nullptr, false},
      {"half a digest form", Handler<9>, half_digest, {}, nullptr, 1, nullptr, nullptr, false},
      // Two handlers of one step: the form one row names is the other's too.
      {"a form named by one handler's row", Handler<10>, Process(Step<10>), Process(Step<10>, Batch<10>),
       Handler<11>, 0, Step<10>, Batch<10>, false, Step<10>},
      {"forms that clash between handlers", Handler<12>, Process(Step<12>, Batch<12>),
       Process(Step<12>, Batch<120>), Handler<13>, 2, Step<12>, Batch<12>, false, nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string a = "steprecord" + std::to_string(n++), b = a + "b";
    const ObjectRow rows[] = {Row(a.c_str(), c.handler, c.first),
                              Row(b.c_str(), c.second_handler ? c.second_handler : c.handler, c.second)};
    testing::internal::CaptureStdout();
    RegisterObjectTable(rows);
    const std::string out = testing::internal::GetCapturedStdout();
    ResetErrors();
    EXPECT_EQ(out.find("** Error") != std::string::npos, c.reported != 0) << out;
    if (c.reported) {
      EXPECT_NE(out.find("'" + (c.reported == 1 ? a : b) + "'"), std::string::npos) << out;
    }
    EXPECT_EQ(FindDirectStep(reinterpret_cast<const void*>(c.handler), PROCESS, nullptr), c.step);
    EXPECT_EQ(FindBatchStep(c.step), c.batch);
    ParallelFitFunc fits_messages = nullptr, fits_now = nullptr;
    EXPECT_EQ(FindWorkerRule(reinterpret_cast<const void*>(c.handler), PROCESS, &fits_messages, &fits_now), c.shared);
    if (c.second_handler) {
      EXPECT_EQ(FindDirectStep(reinterpret_cast<const void*>(c.second_handler), PROCESS, nullptr), c.second_step);
    }
  }
  // Lookups for what no row names find nothing.
  EXPECT_EQ(FindBatchStep(nullptr), nullptr);
  EXPECT_EQ(FindBatchStep(Step<99>), nullptr);
  StepPlanFunc plan = Plan;
  EXPECT_EQ(FindPlannedStep(Step<1>, &plan), nullptr);
  EXPECT_EQ(plan, nullptr);
}

// A row's record carries the handler's own debug flag, and one without a
// flag traces by the global level alone.
TEST(StepRecordTest, StepTracesByTheHandlersFlag) {
  EnsureKernel();
  static int DEBUG_Flagged = 0;
  ObjectRow flagged = Row("steprecordflagged", Handler<20>, Process(Step<20>));
  flagged.debug = &DEBUG_Flagged;
  const ObjectRow rows[] = {flagged, Row("steprecordplain", Handler<21>, Process(Step<21>))};
  RegisterObjectTable(rows);
  for (auto [handler, want] : {std::pair<ActionFunc, const int*>{Handler<20>, &DEBUG_Flagged},
                               std::pair<ActionFunc, const int*>{Handler<21>, &kNoDebugFlag}}) {
    const int* level = nullptr;
    EXPECT_NE(FindDirectStep(reinterpret_cast<const void*>(handler), PROCESS, &level), nullptr);
    EXPECT_EQ(level, want);
  }
}

}  // namespace
