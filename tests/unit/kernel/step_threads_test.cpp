// The step threads: every chunk of a piece is done exactly once, whatever
// the number of chunks and threads, whether the workers are busy, asleep
// or just made, and the threads can be stopped and made again at once
// (a stop that reached a worker before the worker first ran used to be
// missed, and the stop waited for ever). A chain of pieces keeps the
// order its stages' chunks wait in.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "kernel/step_threads.h"

namespace {

struct Piece {
  std::vector<std::atomic<int>> done = std::vector<std::atomic<int>>(kMaxStepThreads);
};

void Count(void* context, int chunk) { static_cast<Piece*>(context)->done[static_cast<size_t>(chunk)]++; }

struct StepThreadsTest : testing::Test {
  int before = 1;
  void SetUp() override { before = StepThreads(); }
  void TearDown() override { SetStepThreads(before); }
};

TEST_F(StepThreadsTest, EveryChunkOnceAcrossThreadCountsAndRestarts) {
  struct Case {
    int threads, chunks;
    bool nap;      // let the workers fall asleep between pieces
    bool restart;  // stop and make the threads again before each piece
  } cases[] = {{1, 5, false, false}, {2, 1, false, false},  {2, 2, false, false}, {4, 3, false, false},
               {4, 16, true, false}, {8, 64, false, false}, {4, 7, false, true},  {3, 64, true, true}};
  for (const Case& k : cases) {
    SetStepThreads(k.threads);
    EXPECT_EQ(StepThreads(), k.threads);
    for (int rep = 0; rep < 40; ++rep) {
      if (k.restart) SetStepThreads(k.threads);
      Piece piece;
      RunChunks(Count, &piece, k.chunks);
      for (int c = 0; c < kMaxStepThreads; ++c)
        ASSERT_EQ(piece.done[static_cast<size_t>(c)].load(), c < k.chunks ? 1 : 0)
            << k.threads << " threads, " << k.chunks << " chunks, chunk " << c;
      if (k.nap && rep % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
  }
}

// A chain of three stages of 16 chunks: stage 1's chunk c waits for stage
// 0's chunk c, stage 2's chunk c for stage 1's chunk c + 1 (mod 16) and
// stage 0's chunk c. Stage 0's chunk 5 and stage 1's chunk 9 leave work to
// the calling thread. Every chunk runs once, after the chunks it waits for
// have ended and after the finish of a stage whose reporting chunk it
// waits for; each finish runs once, in stage order, on the calling thread
// outside any chunk, after every chunk of its stage and the stages before.
struct Chain {
  static constexpr int kChunks = 16, kStages = 3;
  std::atomic<int> clock{0};
  std::atomic<int> start[kStages][kChunks] = {}, end[kStages][kChunks] = {}, runs[kStages][kChunks] = {};
  int finished_at[kStages] = {-1, -1, -1};
  int finishes = 0;
  bool finish_off_step_thread = true;
  std::uint64_t after[kStages][kChunks * kMaxChainStages] = {};
  struct Stage {
    Chain* chain;
    int s;
  } stages[kStages];
};

template <int S>
bool ChainChunk(void* context, int c) {
  Chain::Stage* st = static_cast<Chain::Stage*>(context);
  Chain& k = *st->chain;
  k.start[S][c] = ++k.clock;
  k.runs[S][c]++;
  std::this_thread::yield();
  k.end[S][c] = ++k.clock;
  return (S == 0 && c == 5) || (S == 1 && c == 9);
}

void ChainFinish(void* context, int s) {
  Chain& k = *static_cast<Chain*>(context);
  k.finish_off_step_thread = k.finish_off_step_thread && !OnStepThread();
  k.finished_at[s] = ++k.clock;
  ++k.finishes;
}

TEST_F(StepThreadsTest, AChainRunsEachChunkAfterWhatItWaitsFor) {
  for (int threads : {1, 2, 4, 8}) {
    SetStepThreads(threads);
    for (int rep = 0; rep < 30; ++rep) {
      Chain k;
      auto wait = [&k](int s, int c, int r, int d) { k.after[s][c * kMaxChainStages + r] |= std::uint64_t{1} << d; };
      for (int c = 0; c < Chain::kChunks; ++c) {
        wait(1, c, 0, c);
        wait(2, c, 1, (c + 1) % Chain::kChunks);
        wait(2, c, 0, c);
      }
      ChainStage stages[Chain::kStages] = {{ChainChunk<0>, &k.stages[0], Chain::kChunks, nullptr},
                                           {ChainChunk<1>, &k.stages[1], Chain::kChunks, k.after[1]},
                                           {ChainChunk<2>, &k.stages[2], Chain::kChunks, k.after[2]}};
      for (int s = 0; s < Chain::kStages; ++s) k.stages[s] = {&k, s};
      RunChunkChain(stages, Chain::kStages, ChainFinish, &k);
      ASSERT_EQ(k.finishes, 2) << threads << " threads";
      EXPECT_TRUE(k.finish_off_step_thread);
      EXPECT_LT(k.finished_at[0], k.finished_at[1]);
      EXPECT_EQ(k.finished_at[2], -1);  // no chunk of it reported
      for (int s = 0; s < Chain::kStages; ++s)
        for (int c = 0; c < Chain::kChunks; ++c) {
          ASSERT_EQ(k.runs[s][c].load(), 1) << threads << " threads, stage " << s << " chunk " << c;
          for (int r = 0; r < s; ++r)
            for (int d = 0; d < Chain::kChunks; ++d) {
              if (!(k.after[s][c * kMaxChainStages + r] >> d & 1)) continue;
              EXPECT_GT(k.start[s][c].load(), k.end[r][d].load()) << threads << " threads: " << s << "/" << c;
              if ((r == 0 && d == 5) || (r == 1 && d == 9)) {
                EXPECT_GT(k.start[s][c].load(), k.finished_at[r]) << threads << " threads: " << s << "/" << c;
              }
            }
          for (int f = s; f <= 1; ++f) EXPECT_GT(k.finished_at[f], k.end[s][c].load());
        }
    }
  }
}

// A thread takes the chunks of its own share a stage at a time in turn, so
// that the next stage comes to a chunk's cells while they are still in its
// cache: with stage 1's chunk c waiting for stage 0's chunk c, the calling
// thread steps its share as 0/0, 1/0, 0/1, 1/1, ... The other thread's
// chunks hold back until the caller has done its own share, so that
// neither takes any of the other's before then; the caller then helps with
// the rest, and every chunk still runs once, after what it waits for.
struct Interleave {
  static constexpr int kChunks = 16;
  std::thread::id caller;
  std::atomic<int> own_done{0};
  std::atomic<int> runs[2][kChunks] = {};
  std::atomic<bool> done[2][kChunks] = {};
  std::atomic<bool> late[2][kChunks] = {};
  std::vector<int> caller_order;  // 100 * stage + chunk, the caller's only
  std::uint64_t after[kChunks * kMaxChainStages] = {};
  struct Stage {
    Interleave* k;
    int s;
  } stages[2];
};

bool InterleaveChunk(void* context, int c) {
  auto* st = static_cast<Interleave::Stage*>(context);
  Interleave& k = *st->k;
  if (std::this_thread::get_id() == k.caller) {
    k.caller_order.push_back(100 * st->s + c);
    if (c < Interleave::kChunks / 2) ++k.own_done;
  } else {
    while (k.own_done.load() < Interleave::kChunks) std::this_thread::yield();
  }
  if (st->s == 1 && !k.done[0][c].load()) k.late[1][c] = true;
  k.runs[st->s][c]++;
  k.done[st->s][c] = true;
  return false;
}

void NoFinish(void*, int) {}

TEST_F(StepThreadsTest, AThreadTakesItsOwnChunksAStageAtATimeInTurn) {
  SetStepThreads(2);
  for (int rep = 0; rep < 10; ++rep) {
    Interleave k;
    k.caller = std::this_thread::get_id();
    for (int c = 0; c < Interleave::kChunks; ++c) k.after[c * kMaxChainStages + 0] = std::uint64_t{1} << c;
    for (int s = 0; s < 2; ++s) k.stages[s] = {&k, s};
    ChainStage stages[2] = {{InterleaveChunk, &k.stages[0], Interleave::kChunks, nullptr},
                            {InterleaveChunk, &k.stages[1], Interleave::kChunks, k.after}};
    RunChunkChain(stages, 2, NoFinish, &k);
    ASSERT_GE(k.caller_order.size(), static_cast<size_t>(Interleave::kChunks));
    for (int c = 0; c < Interleave::kChunks / 2; ++c) {
      EXPECT_EQ(k.caller_order[static_cast<size_t>(2 * c)], c) << "rep " << rep;
      EXPECT_EQ(k.caller_order[static_cast<size_t>(2 * c + 1)], 100 + c) << "rep " << rep;
    }
    for (int s = 0; s < 2; ++s)
      for (int c = 0; c < Interleave::kChunks; ++c) {
        EXPECT_EQ(k.runs[s][c].load(), 1) << s << "/" << c;
        EXPECT_FALSE(k.late[s][c].load()) << s << "/" << c;
      }
  }
}

TEST_F(StepThreadsTest, StopRightAfterTheWorkersAreMade) {
  for (int rep = 0; rep < 200; ++rep) {
    SetStepThreads(4);
    Piece piece;
    RunChunks(Count, &piece, 4);  // makes the workers; often done before they first run
    StopStepThreads();
    EXPECT_EQ(piece.done[0] + piece.done[1] + piece.done[2] + piece.done[3], 4);
  }
}

TEST_F(StepThreadsTest, CountsOutsideTheRangeAreClamped) {
  SetStepThreads(0);
  EXPECT_EQ(StepThreads(), 1);
  SetStepThreads(1000);
  EXPECT_EQ(StepThreads(), kMaxStepThreads);
}

}  // namespace

// A signal sent to the program (an interrupt, a child's end) must reach the
// main thread, whose handlers and interrupted reads expect it, never a
// worker; a worker's own faults stay its.
struct Masks {
  std::thread::id main = std::this_thread::get_id();
  std::atomic<int> workers{0}, interrupt_blocked{0}, child_blocked{0}, fault_blocked{0};
};

void RecordMask(void* context, int) {
  Masks* m = static_cast<Masks*>(context);
  if (std::this_thread::get_id() == m->main) {
    // The main thread's chunks wait for a worker's, so that the main thread
    // cannot take every chunk before the workers wake.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (m->workers == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    return;
  }
  sigset_t set;
  pthread_sigmask(SIG_BLOCK, nullptr, &set);
  m->workers++;
  m->interrupt_blocked += sigismember(&set, SIGINT);
  m->child_blocked += sigismember(&set, SIGCHLD);
  m->fault_blocked += sigismember(&set, SIGSEGV);
}

TEST_F(StepThreadsTest, WorkersTakeNoSignalSentToTheProgram) {
  SetStepThreads(4);
  Masks masks;
  for (int rep = 0; rep < 50 && masks.workers == 0; ++rep) RunChunks(RecordMask, &masks, kMaxStepThreads);
  ASSERT_GT(masks.workers.load(), 0);
  EXPECT_EQ(masks.interrupt_blocked.load(), masks.workers.load());
  EXPECT_EQ(masks.child_blocked.load(), masks.workers.load());
  EXPECT_EQ(masks.fault_blocked.load(), 0);
  sigset_t set;
  pthread_sigmask(SIG_BLOCK, nullptr, &set);
  EXPECT_EQ(sigismember(&set, SIGINT), 0);  // the main thread's own mask is as it was
}
