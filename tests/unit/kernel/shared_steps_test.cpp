// Runs of a pass shared among the step threads: only elements whose type's
// row says their step may run on a thread go into one (a type whose row
// names the same step routine without that rule does not), a run is cut where an element
// reads the record of another element of it through a message (either way
// round), runs follow the messages as they change between steps, and what
// a thread sends back is stepped by the main thread after the run, in list
// order, so that each element is stepped exactly once with the result of
// one thread. Passes that are each one shared run go as a chain, each
// chunk waiting only for the chunks it reads or writes across the passes,
// with the result of one thread.
#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kernel/copy.h"
#include "kernel/msg.h"
#include "kernel/random.h"
#include "kernel/schedule.h"
#include "kernel/schedule_internal.h"
#include "kernel/step_threads.h"
#include "shell/interp.h"
#include "tests/unit/kernel/kernel_fixture.h"

namespace {

struct cell_type : element_type {
  double value;  // what its IN messages carry
  double sum;    // of its IN messages' values at its last step, plus 1
  int steps;
  int odd;       // nonzero: the step does not fit a shared run now
  std::thread::id stepped_by;
  double fixed;  // never written by a step
};

constexpr int kIn = 0;
std::atomic<int> sent_back_order_errors{0};
std::vector<int> main_thread_steps;  // ids of odd cells in the order the main thread stepped them
std::thread::id main_thread;

int CellStep(Element* e) {
  cell_type* c = static_cast<cell_type*>(e);
  double sum = 1.0;
  for (Msg* m : MsgsIn(c))
    if (m->type == kIn) sum += MSGVALUE(m, 0);
  c->sum = sum;
  c->value += sum;  // written in the step: a reader in the same run would race
  ++c->steps;
  c->stepped_by = std::this_thread::get_id();
  if (c->odd) {
    if (std::this_thread::get_id() != main_thread) ++sent_back_order_errors;
    main_thread_steps.push_back(c->odd);
  }
  return 1;
}
int CellHandler(Element* e, Action* action) {
  if (action->type == PROCESS) CellStep(e);
  return 1;
}
// A cell named "lonely" never goes in a shared run (fits_messages).
bool CellFitsMessages(const Element* e) { return std::string(e->name) != "lonely"; }
bool CellFitsNow(const Element* e) { return static_cast<const cell_type*>(e)->odd == 0; }

// The same step under a rule that names the bytes it writes.
int KeepStep(Element* e) { return CellStep(e); }
int KeepHandler(Element* e, Action* action) { return CellHandler(e, action); }
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr RecordBytes kCellWrites[kWrittenBytesMost] = {FIELD_BYTES(cell_type, value), FIELD_BYTES(cell_type, sum),
                                                        FIELD_BYTES(cell_type, steps),
                                                        FIELD_BYTES(cell_type, stepped_by)};

// The same step, not declared shareable.
int PlainStep(Element* e) { return CellStep(e); }
int PlainHandler(Element* e, Action* action) { return CellHandler(e, action); }
// A type of its own handler whose direct step is the shared type's very
// routine, with no thread rule in its row.
int BorrowHandler(Element* e, Action* action) { return CellHandler(e, action); }

// A type declared shareable whose step calls, on its first step, one of
// the routines a step thread must never call.
using RudeCall = void (*)(Element*);
RudeCall rude_call = nullptr;
int RudeStep(Element* e) {
  if (rude_call) rude_call(e);
  return 1;
}
int RudeHandler(Element* e, Action* action) {
  if (action->type == PROCESS) RudeStep(e);
  return 1;
}

// A type whose step has a batch routine: the largest batch it was given.
std::atomic<int> batch_most{0};
int BatchStep(Element* e) { return CellStep(e); }
int BatchHandler(Element* e, Action* action) { return CellHandler(e, action); }
void CellBatch(Element* const* elements, int n) {
  for (int i = 0; i < n; ++i) CellStep(elements[i]);
  for (int most = batch_most.load(); n > most && !batch_most.compare_exchange_weak(most, n);) {
  }
}

void RegisterTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  ObjectRow cell{"sharedcell", "cell_type", static_cast<int>(sizeof(cell_type)), CellHandler, "CellHandler",
                 {},           {{"CREATE"}, {"PROCESS"}}, {{"IN", kIn, {"value"}}}};
  cell.steps[0] = {.action = PROCESS, .step = CellStep, .worker = {true, CellFitsMessages, CellFitsNow}};
  RegisterObjectTable(&cell, 1);
  ObjectRow plain{"plaincell", "cell_type", static_cast<int>(sizeof(cell_type)), PlainHandler, "PlainHandler",
                  {},          {{"CREATE"}, {"PROCESS"}}, {{"IN", kIn, {"value"}}}};
  plain.steps[0] = {.action = PROCESS, .step = PlainStep};
  RegisterObjectTable(&plain, 1);
  // A row like plain's under another name, handler and step, with a rule.
  auto like = [&plain](const char* name, ActionFunc handler, const char* handler_name, DirectStepFunc step,
                       WorkerRow rule) {
    ObjectRow row = plain;
    row.name = name;
    row.handler = handler;
    row.handler_name = handler_name;
    row.steps[0] = {.action = PROCESS, .step = step, .worker = rule};
    RegisterObjectTable(&row, 1);
  };
  like("borrowedcell", BorrowHandler, "BorrowHandler", CellStep, {});
  like("rudecell", RudeHandler, "RudeHandler", RudeStep, kAnyWorker);
  WorkerRow keep{true, CellFitsMessages, CellFitsNow};
  for (int k = 0; k < kWrittenBytesMost; ++k) keep.writes[k] = kCellWrites[k];
  like("keepcell", KeepHandler, "KeepHandler", KeepStep, keep);
  ObjectRow batch = plain;
  batch.name = "batchcell";
  batch.handler = BatchHandler;
  batch.handler_name = "BatchHandler";
  batch.steps[0] = {.action = PROCESS, .step = BatchStep, .batch = CellBatch, .worker = {true, CellFitsMessages, CellFitsNow}};
  RegisterObjectTable(&batch, 1);
}

Msg* AddIn(Element* src, Element* dst) {
  Slot slot{&static_cast<cell_type*>(src)->value, DoubleMessageData};
  return AddMsg(src, dst, kIn, 1, &slot);
}
// An IN message that carries the source's fixed field.
Msg* AddFixedIn(Element* src, Element* dst) {
  Slot slot{&static_cast<cell_type*>(src)->fixed, DoubleMessageData};
  return AddMsg(src, dst, kIn, 1, &slot);
}

// Adds the task "Simulate path -action PROCESS" as addtask does.
void AddProcessTaskOn(const std::string& path) {
  std::vector<std::string> words{"addtask", "Simulate", path, "-action", "PROCESS"};
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  do_add_schedule(static_cast<int>(words.size()), argv.data());
}

using Runs = std::vector<std::pair<int, int>>;

Runs RunsNow() {
  Runs runs;
  for (const SimulateData::SharedRun& r : SharedRunsOf(GetWorkingTask(0))) runs.emplace_back(r.begin, r.end);
  return runs;
}

struct SharedStepsTest : testing::Test {
  std::vector<cell_type*> cells;
  int threads_before = 1;
  void SetUp() override {
    threads_before = StepThreads();
    EnsureKernel();
    RegisterTypes();
    StartEmptySchedule();
    SetStepThreads(4);
    SetSharedRunMinimum(8);
    main_thread = std::this_thread::get_id();
    main_thread_steps.clear();
    sent_back_order_errors = 0;
  }
  void TearDown() override {
    InitSchedule();
    ClearTree();
    SetCurrentStep(0);
    simulation_time = 0.0;
    SetSharedRunMinimum(0);
    SetStepThreads(threads_before);
  }
  // n cells in list order; kinds[i] 'p' makes a plain cell, 'b' a borrowed
  // one, 'l' a lonely one, 'k' one whose rule names the bytes it writes,
  // 'B' one whose step has a batch routine.
  void MakeCells(int n, const std::string& kinds = "") {
    for (int i = 0; i < n; ++i) {
      const char k = i < static_cast<int>(kinds.size()) ? kinds[static_cast<size_t>(i)] : 's';
      const char* object = k == 'p'   ? "plaincell"
                           : k == 'b' ? "borrowedcell"
                           : k == 'k' ? "keepcell"
                           : k == 'B' ? "batchcell"
                                      : "sharedcell";
      auto* c = static_cast<cell_type*>(Make(object, k == 'l' ? "lonely" : "c", RootElement(), i));
      c->value = i;
      cells.push_back(c);
    }
    AddProcessTask();
    Reschedule();
  }
};

TEST_F(SharedStepsTest, RunsAreCutByUnshareableStepsAndSameRunReads) {
  struct Case {
    const char* what;
    std::string kinds;               // per cell, see MakeCells
    std::vector<std::pair<int, int>> reads;  // (reader, read): reader's IN message from read
    Runs runs;
    bool fixed = false;  // the messages carry the read cell's fixed field
  } cases[] = {
      {"all shareable", "", {}, {{0, 40}}},
      {"a plain step at 20", std::string(20, 's') + "p", {}, {{0, 20}, {21, 40}}},
      {"the shared routine without the rule at 20", std::string(20, 's') + "b", {}, {{0, 20}, {21, 40}}},
      {"a lonely cell at 5", "sssssl", {}, {{6, 40}}},
      {"a reader of an earlier cell", "", {{30, 10}}, {{0, 30}, {30, 40}}},
      {"a reader of a later cell", "", {{10, 30}}, {{0, 30}, {30, 40}}},
      // 35 reads 31, after the cut at 30: cut again, and both pieces left
      // are shorter than the minimum.
      {"reads across a cut already made", "", {{30, 10}, {35, 31}}, {{0, 30}}},
      {"a reader of itself", "", {{12, 12}}, {{0, 40}}},
      {"a reader of a plain cell", std::string(20, 's') + "p", {{25, 20}}, {{0, 20}, {21, 40}}},
      {"two short pieces", std::string(6, 's') + "p" + std::string(6, 's') + "p", {}, {{14, 40}}},
      // A field the read cell's step never writes is read as it stood
      // before the pass, whatever the order: no cut. Its value is.
      {"a reader of a field never written", std::string(40, 'k'), {{30, 10}, {10, 31}}, {{0, 40}}, true},
      {"a reader of a written field", std::string(40, 'k'), {{30, 10}}, {{0, 30}, {30, 40}}},
      {"a field of a step without written bytes", "", {{30, 10}}, {{0, 30}, {30, 40}}, true},
  };
  for (const Case& k : cases) {
    ClearTree();
    InitSchedule();
    cells.clear();
    MakeCells(40, k.kinds);
    for (auto [reader, read] : k.reads)
      (k.fixed ? AddFixedIn : AddIn)(cells[static_cast<size_t>(read)], cells[static_cast<size_t>(reader)]);
    EXPECT_EQ(RunsNow(), k.runs) << k.what;
  }
}

TEST_F(SharedStepsTest, AnElementListedTwiceKeepsEachPlaceApart) {
  // The pass lists the 40 cells, then c[10] and c[20] again (40, 41) and
  // c[10] a third time (42); cell 30 reads c[10]. Each place of c[10] is
  // kept apart from the reader and from its other places, and so is each
  // of c[20]'s from its other.
  MakeCells(40);
  AddIn(cells[10], cells[30]);
  InitSchedule();
  AddProcessTaskOn("/##[],/c[10],/c[20],/c[10]");
  Reschedule();
  SetSharedRunMinimum(1);
  EXPECT_EQ(RunsNow(), (Runs{{0, 30}, {30, 40}, {40, 42}, {42, 43}}));
}

TEST_F(SharedStepsTest, RunsFollowMessagesChangedBetweenSteps) {
  MakeCells(40);
  EXPECT_EQ(RunsNow(), (Runs{{0, 40}}));
  ExecuteTasks();
  Msg* m = AddIn(cells[3], cells[20]);
  EXPECT_EQ(RunsNow(), (Runs{{0, 20}, {20, 40}}));
  ExecuteTasks();
  DeleteMsg(m);
  EXPECT_EQ(RunsNow(), (Runs{{0, 40}}));
  // On one thread nothing is shared.
  SetStepThreads(1);
  AddIn(cells[1], cells[2]);
  EXPECT_EQ(RunsNow(), Runs{});
}

TEST_F(SharedStepsTest, SharedStepsEqualOneThreadsAndSentBackStepsKeepOrder) {
  // 1000 cells, five readers (0, 100, ..., 400) of the cell 500 places on,
  // which cut the pass into two runs, and every 97th cell odd (sent back).
  // The values of one thread come from stepping the same model in list
  // order, nothing shared.
  auto run = [this](int threads) {
    ClearTree();
    InitSchedule();
    cells.clear();
    SetStepThreads(threads);
    SetSharedRunMinimum(300);
    MakeCells(1000);
    for (int i = 0; i < 500; i += 100) AddIn(cells[static_cast<size_t>(i + 500)], cells[static_cast<size_t>(i)]);
    EXPECT_EQ(RunsNow(), threads > 1 ? (Runs{{0, 500}, {500, 1000}}) : Runs{});
    for (int i = 0; i < 1000; i += 97) cells[static_cast<size_t>(i)]->odd = i + 1;
    main_thread_steps.clear();
    for (int s = 0; s < 3; ++s) {
      ExecuteTasks();
      ++current_step;
    }
    std::vector<double> values;
    bool others_helped = false;
    for (cell_type* c : cells) {
      values.push_back(c->value);
      EXPECT_EQ(c->steps, 3);
      others_helped = others_helped || c->stepped_by != main_thread;
    }
    return std::make_pair(values, others_helped);
  };
  const auto one = run(1);
  EXPECT_FALSE(one.second);
  const std::vector<int> one_order = main_thread_steps;
  const auto four = run(4);
  EXPECT_EQ(four.first, one.first);
  EXPECT_EQ(main_thread_steps, one_order);
  EXPECT_EQ(sent_back_order_errors.load(), 0);
}

TEST_F(SharedStepsTest, BatchStepsOfARunGoTogetherAcrossTheOtherKinds) {
  // 1024 cells, every other one of the batch type, in one run: on a step
  // thread the batch cells of a chunk go to their routine kBatchRunMost at a
  // time, though none of them follows another in the list; on one thread
  // each goes alone. Each cell steps once a step either way, to the same
  // values (every 101st is sent back).
  auto run = [this](int threads) {
    ClearTree();
    InitSchedule();
    cells.clear();
    SetStepThreads(threads);
    std::string kinds;
    for (int i = 0; i < 1024; ++i) kinds += i % 2 ? 's' : 'B';
    MakeCells(1024, kinds);
    for (int i = 0; i < 1024; i += 101) cells[static_cast<size_t>(i)]->odd = i + 1;
    EXPECT_EQ(RunsNow(), threads > 1 ? (Runs{{0, 1024}}) : Runs{});
    batch_most = 0;
    for (int s = 0; s < 2; ++s) {
      ExecuteTasks();
      ++current_step;
    }
    std::vector<double> values;
    for (cell_type* c : cells) {
      EXPECT_EQ(c->steps, 2);
      values.push_back(c->value);
    }
    return values;
  };
  const std::vector<double> one = run(1);
  EXPECT_LE(batch_most.load(), 1);
  EXPECT_EQ(run(4), one);
  EXPECT_EQ(batch_most.load(), kBatchRunMost);
}

TEST_F(SharedStepsTest, PassesInAChainEqualOneThread) {
  // Three PROCESS passes of 600 cells each (a, b, c): b[i] reads a[7i mod
  // 600], c[i] reads b[i] and a[i], and a[i] reads c[599 - i] (stepped
  // after it in the step before), so that chunks wait for chunks of other
  // threads both ways round; every 53rd a and every 71st b is sent back.
  // The same model in list order on one thread gives the values to match,
  // and on one thread a hand count: with no messages a cell gains 1 a step.
  constexpr int n = 600;
  auto run = [this](int threads, bool wired) {
    ClearTree();
    InitSchedule();
    cells.clear();
    SetStepThreads(threads);
    SetSharedRunMinimum(64);
    std::vector<cell_type*> group[3];
    const char* names[3] = {"a", "b", "c"};
    for (int g = 0; g < 3; ++g)
      for (int i = 0; i < n; ++i) {
        auto* c = static_cast<cell_type*>(Make("sharedcell", names[g], RootElement(), i));
        c->value = g * 1000 + i;
        group[g].push_back(c);
      }
    if (wired)
      for (int i = 0; i < n; ++i) {
        AddIn(group[0][static_cast<size_t>(7 * i % n)], group[1][static_cast<size_t>(i)]);
        AddIn(group[1][static_cast<size_t>(i)], group[2][static_cast<size_t>(i)]);
        AddIn(group[0][static_cast<size_t>(i)], group[2][static_cast<size_t>(i)]);
        AddIn(group[2][static_cast<size_t>(n - 1 - i)], group[0][static_cast<size_t>(i)]);
      }
    for (int i = 0; i < n; i += 53) group[0][static_cast<size_t>(i)]->odd = i + 1;
    for (int i = 0; i < n; i += 71) group[1][static_cast<size_t>(i)]->odd = 10000 + i;
    for (const char* g : names) AddProcessTaskOn(std::string("/") + g + "[]");
    Reschedule();
    main_thread_steps.clear();
    for (int s = 0; s < 4; ++s) {
      ExecuteTasks();
      ++current_step;
    }
    std::vector<double> values;
    for (auto& g : group)
      for (cell_type* c : g) {
        values.push_back(c->value);
        EXPECT_EQ(c->steps, 4);
      }
    return values;
  };
  const std::vector<double> alone = run(1, false);
  for (int g = 0; g < 3; ++g) EXPECT_EQ(alone[static_cast<size_t>(g * n + 5)], g * 1000 + 5 + 4.0);
  const std::vector<double> one = run(1, true);
  const std::vector<int> one_order = main_thread_steps;
  for (int threads : {2, 4, 8}) {
    EXPECT_EQ(run(threads, true), one) << threads << " threads";
    EXPECT_EQ(main_thread_steps, one_order) << threads << " threads";
  }
  EXPECT_EQ(sent_back_order_errors.load(), 0);
}

TEST_F(SharedStepsTest, AChainOfOneStepMatchesAHandCount) {
  // a[i] reads b[i]; b[i] reads a[i]: after one step a[i] = i + 1 + (1000 +
  // i), then b[i] = 1000 + i + 1 + a[i] (a steps first), on any threads.
  constexpr int n = 300;
  for (int threads : {1, 2, 4, 8}) {
    ClearTree();
    InitSchedule();
    SetStepThreads(threads);
    SetSharedRunMinimum(16);
    std::vector<cell_type*> a, b;
    for (int i = 0; i < n; ++i) {
      a.push_back(static_cast<cell_type*>(Make("sharedcell", "a", RootElement(), i)));
      b.push_back(static_cast<cell_type*>(Make("sharedcell", "b", RootElement(), i)));
      a.back()->value = i;
      b.back()->value = 1000 + i;
    }
    for (int i = 0; i < n; ++i) {
      AddIn(b[static_cast<size_t>(i)], a[static_cast<size_t>(i)]);
      AddIn(a[static_cast<size_t>(i)], b[static_cast<size_t>(i)]);
    }
    for (const char* g : {"/a[]", "/b[]"}) AddProcessTaskOn(g);
    Reschedule();
    ExecuteTasks();
    for (int i = 0; i < n; i += 37) {
      const double ai = i + 1.0 + (1000.0 + i);
      EXPECT_EQ(a[static_cast<size_t>(i)]->value, ai) << threads << " threads, cell " << i;
      EXPECT_EQ(b[static_cast<size_t>(i)]->value, 1000.0 + i + 1.0 + ai) << threads << " threads, cell " << i;
    }
  }
}

void MarkOfChunk(void* marks, int chunk) { static_cast<std::atomic<int>*>(marks)[chunk] = OnStepThread() ? 1 : 2; }

TEST_F(SharedStepsTest, AStepThreadThatCallsAForbiddenRoutineStopsNamingIt) {
  // Every chunk is taken on a marked thread, the caller's included; the
  // caller is unmarked again after the piece.
  std::atomic<int> marks[16] = {};
  RunChunks(MarkOfChunk, marks, 16);
  for (const auto& m : marks) EXPECT_EQ(m.load(), 1);
  EXPECT_FALSE(OnStepThread());
#ifndef KORVALE_STEP_THREAD_CHECKS
  GTEST_SKIP() << "the routines check for step threads in debug and sanitizer builds only";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static char function_name[] = "nosuchfunction";
  static char* function_words[] = {function_name, nullptr};
  const struct {
    const char* routine;
    RudeCall call;
  } cases[] = {
      {"ErrorMessage", [](Element* e) { ErrorMessage("RudeCell", "loud", e); }},
      {"Warning", [](Element*) { ReportWarning("loud\n"); }},
      {"Create", [](Element*) { Create("probe", "child", RootElement(), nullptr, 0); }},
      {"CopyElement", [](Element* e) { CopyElement(e); }},
      {"DeleteElement", [](Element* e) { DeleteElement(e); }},
      {"AddMsg", [](Element* e) { AddMsg(e, e, kIn, 0, nullptr); }},
      {"DeleteMsg", [](Element* e) { DeleteMsg(e->msgin); }},
      {"Q_RNG", [](Element*) { Q_RNG(); }},
      {"ExecuteFunction", [](Element*) { ExecuteFunction(1, function_words); }},
  };
  for (const auto& c : cases) {
    ClearTree();
    InitSchedule();
    std::vector<Element*> rude;
    // Long enough for chunks on several threads.
    for (int i = 0; i < 600; ++i) rude.push_back(Make("rudecell", "r", RootElement(), i));
    AddProcessTask();
    Reschedule();
    ASSERT_EQ(RunsNow(), (Runs{{0, 600}}));
    for (Element* e : rude) AddIn(e, e);  // a message of its own for DeleteMsg, read by none other
    rude_call = c.call;
    EXPECT_DEATH(ExecuteTasks(), std::string(c.routine) + " called on a step thread") << c.routine;
    rude_call = nullptr;
  }
#endif
}

}  // namespace
