// The job table: slot choice, the high-water mark, the busy flag and the
// (priority + 1) pass rule.
#include "shell/jobs.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> runs_a, runs_b;
int pass_no = 0;
void job_a() { runs_a.push_back(pass_no); }
void job_b() { runs_b.push_back(pass_no); }
void job_c() {}

int self_slot = -1;
int self_runs = 0;
void self_removing() {
  self_runs++;
  RemoveJob(self_slot);
}

struct JobsTest : ::testing::Test {
  void SetUp() override {
    InitJobs();
    runs_a.clear();
    runs_b.clear();
    pass_no = 0;
  }
  void TearDown() override { InitJobs(); }
  void passes(int n) {
    for (int i = 0; i < n; i++) {
      pass_no++;
      ExecuteJobsPass();
    }
  }
};

TEST_F(JobsTest, PriorityRunsEveryPPlusOnePass) {
  // Priority 2: passes 1, 4, 7, 10 counted from its addition; priority 0 every pass.
  AddJob(job_a, 2);
  AddJob(job_b, 0);
  passes(10);
  EXPECT_EQ(runs_a, (std::vector<int>{1, 4, 7, 10}));
  EXPECT_EQ(runs_b.size(), 10u);
}

TEST_F(JobsTest, ChangingPriorityKeepsTheCount) {
  int j = AddJob(job_a, 2);
  passes(2);  // count is now 2
  EXPECT_EQ(SetJobPriority(j, 1), 2);
  passes(4);  // counts 2,3,4,5 seen: runs at even counts -> passes 3 and 5
  EXPECT_EQ(runs_a, (std::vector<int>{1, 3, 5}));
}

TEST_F(JobsTest, SlotChoiceAndHighWaterMark) {
  EXPECT_EQ(AddJob(nullptr, 1), -1);
  EXPECT_EQ(AddJob(job_a, 1), 0);
  EXPECT_EQ(AddJob(job_b, 1), 1);
  EXPECT_EQ(AddJob(job_c, 1), 2);
  EXPECT_EQ(MaxJobs(), 3);
  RemoveJob(0);
  RemoveJob(1);
  EXPECT_EQ(MaxJobs(), 3);  // only removing the highest slot lowers the mark
  RemoveJob(2);
  EXPECT_EQ(MaxJobs(), 2);  // by one, although slots 0 and 1 are empty too
  EXPECT_EQ(AddJob(job_c, 1), 0);
  EXPECT_EQ(AddJob(job_c, 1), 1);
  EXPECT_EQ(AddJob(job_c, 1), 2);
  RemoveJob(57);  // outside the table: nothing changes
  EXPECT_EQ(MaxJobs(), 3);
}

TEST_F(JobsTest, FullTableRefuses) {
  for (int i = 0; i < MAX_JOBS; i++) ASSERT_EQ(AddJob(job_c, 3), i);
  EXPECT_EQ(AddJob(job_c, 3), -1);
  EXPECT_EQ(MaxJobs(), MAX_JOBS);
}

TEST_F(JobsTest, BusyFlag) {
  EXPECT_EQ(GrabCpu(), 0);
  int j = AddJob(job_a, -5);  // negative priority is stored as 0
  EXPECT_EQ(JobSlot(j)->priority, 0);
  EXPECT_EQ(GrabCpu(), 1);
  int k = AddJob(job_b, 1);
  RemoveJob(j);
  EXPECT_EQ(GrabCpu(), 0);  // the only priority-0 job is gone
  SetJobPriority(k, 0);
  EXPECT_EQ(GrabCpu(), 1);
  SetJobPriority(k, 4);
  EXPECT_EQ(GrabCpu(), 0);
  EXPECT_EQ(SetJobPriority(5, 1), -1);
  EXPECT_EQ(SetJobPriority(-1, 1), -1);
}

TEST_F(JobsTest, JobRemovingItselfTakesEffectInTheSamePass) {
  self_slot = AddJob(self_removing, 0);
  AddJob(job_a, 0);
  self_runs = 0;
  passes(3);
  EXPECT_EQ(self_runs, 1);
  EXPECT_EQ(runs_a.size(), 3u);
  EXPECT_EQ(GrabCpu(), 1);
}

TEST_F(JobsTest, RunJobsUntilStopsWhenTheJobEnds) {
  static int steps;
  static int slot;
  steps = 0;
  slot = AddJob(+[] {
    if (++steps == 25) RemoveJob(slot);
  }, 0);
  RunJobsUntil(+[] { return JobSlot(slot)->function == nullptr; });
  EXPECT_EQ(steps, 25);
}

int cleaned = 0;
void cleanup_fn() { cleaned++; }

TEST_F(JobsTest, CleanupsRunInSlotOrder) {
  EXPECT_EQ(AddCleanup(nullptr), -1);
  EXPECT_EQ(AddCleanup(cleanup_fn), 0);
  EXPECT_EQ(AddCleanup(cleanup_fn), 1);
  cleaned = 0;
  ExecuteCleanups();
  EXPECT_EQ(cleaned, 2);
  RemoveCleanup(1);
  EXPECT_EQ(MaxCleanups(), 1);
  for (int i = 1; i < MAX_CLEANUPS; i++) ASSERT_EQ(AddCleanup(cleanup_fn), i);
  EXPECT_EQ(AddCleanup(cleanup_fn), -1);
}

TEST_F(JobsTest, OnlyRegisteredFunctionsAreJobs) {
  EXPECT_FALSE(IsJobFunction(job_c));
  RegisterJobFunction(job_c);
  EXPECT_TRUE(IsJobFunction(job_c));
  EXPECT_FALSE(IsJobFunction(nullptr));
}

}  // namespace
