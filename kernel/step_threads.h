// The threads that share the long passes of a simulation step.
//
// The calling thread and StepThreads()-1 workers each take chunks of a
// piece of work until none is left; the call returns when every chunk is
// done. Workers wait for the next piece spinning for a moment, then asleep,
// so that an idle program uses no processor time. Handing out a piece costs
// no allocation and, while the workers are awake, no system call.
#pragma once

#include <cstdint>

// The most threads (and chunks of one piece) there can be.
inline constexpr int kMaxStepThreads = 64;
// Chunks a long pass is cut into per thread, so that one done early can
// help another, and so that a chunk's cells stay in the thread's cache from
// one pass of a chain to the next. Every pass cut in the same multiple of
// the threads gives each thread the same fraction of its elements.
inline constexpr int kChunksPerThread = 16;

// Threads that share a pass, the main one included: KORVALE_THREADS when
// set to a number of 1 or more (at most kMaxStepThreads), else the default,
// the processors less one and at most 4. A KORVALE_THREADS that is no
// count, above the cap or above the processors is reported on standard
// error with the count used. Once chosen it is read from
// step_threads_chosen, without a call, as each step asks.
extern int step_threads_chosen;  // 0 until chosen
int ChooseStepThreads();
inline int StepThreads() { return step_threads_chosen > 0 ? step_threads_chosen : ChooseStepThreads(); }
// Sets the count (clamped to 1..kMaxStepThreads), stopping the workers of
// the old one; for tests and start-up only, never during a pass.
void SetStepThreads(int threads);

// The threads that take the chunks of a piece now (at most StepThreads()):
// the default count takes fewer while the machine's processors are busy
// with other work, looked at the first time this is asked, at a reset
// (ReviewStepThreads) and every fraction of a second of a run, never more
// often (a script may reset a thousand times a second). A pass asks
// it whether to share its work at all (1: it steps as on one thread); the
// chunks of a piece, and so every result, do not depend on it.
// A count that no review can change (an explicit KORVALE_THREADS, a count
// set by SetStepThreads, or one processor) is read from
// step_threads_settled, without a call.
extern int step_threads_settled;  // 0: not chosen yet, or reviewed as the run goes
int ReviewedActiveStepThreads();
inline int ActiveStepThreads() {
  const int settled = step_threads_settled;
  return settled > 0 ? settled : ReviewedActiveStepThreads();
}
void ReviewStepThreads();

// Calls work(context, c) once for every chunk c in [0, chunks) (at most
// kMaxStepThreads), each on some thread; each thread (the caller being
// thread 0) starts on its own share of the chunks, so that the same thread
// tends to take the same elements step after step, and goes on with the
// others' left. Returns once all chunks are done, with
// all they wrote visible. A chunk routine must not call RunChunks.
using ChunkFunc = void (*)(void* context, int chunk);
void RunChunks(ChunkFunc work, void* context, int chunks);

// A chain of pieces that would each wait for the one before: stage s's
// chunk c starts once the chunks of each earlier stage r named in
// after[c][r] (a set of chunk numbers) are done, so that a thread goes on
// to the next stage's chunks of its own elements without waiting for every
// thread at the end of each stage. A chunk returns true when it has left
// work to the calling thread (elements sent back); then, once every chunk
// of its stage and of the stages before it is done and their finishes
// have run, finish(finish_context, s) runs on the calling thread, outside
// any chunk, and the chunks that wait for one of that stage's chunks that
// returned true start only after it. The chunks, and so every result, are
// those of the stages run one after the other with finish after each.
inline constexpr int kMaxChainStages = 4;
using ChainChunkFunc = bool (*)(void* context, int chunk);
struct ChainStage {
  ChainChunkFunc work;
  void* context;
  int chunks;                                      // 1 .. kMaxStepThreads
  // after[c * kMaxChainStages + r], for r < s; null: waits for nothing.
  const std::uint64_t* after;
};
using ChainFinishFunc = void (*)(void* context, int stage);
void RunChunkChain(const ChainStage* stages, int nstages, ChainFinishFunc finish, void* finish_context);

// With KORVALE_THREAD_FIGURES set, the clock time of the foreground runs
// (the `step` commands, from the first step to the last) is added up and
// printed as the program ends, beside the threads' figures and on one
// thread too: the time of the steps alone, without building the model or
// ending the program. Unset, it reads no clock.
struct StepClock {
  StepClock();
  ~StepClock();
  StepClock(const StepClock&) = delete;
  StepClock& operator=(const StepClock&) = delete;
  long long t0;
};

// Stops and joins the workers (they start again at the next RunChunks).
void StopStepThreads();

// True on a thread while it takes chunks of a piece: always on a worker,
// and on the calling thread inside RunChunks. A chunk must not report an
// error or a warning, create, copy or delete an element, change a message,
// draw from the shared random generator or call the interpreter; in debug
// and sanitizer builds (KORVALE_STEP_THREAD_CHECKS) each of those routines
// stops the program, naming itself, when it is called on such a thread.
bool OnStepThread();
[[noreturn]] void StepThreadFault(const char* routine);
inline void ForbidOnStepThread([[maybe_unused]] const char* routine) {
#ifdef KORVALE_STEP_THREAD_CHECKS
  if (OnStepThread()) [[unlikely]]
    StepThreadFault(routine);
#endif
}

// KORVALE_SHARED_RUN_MIN, read once as the program starts: a whole number of
// 1 or more is the fewest elements (or solver rows) a pass hands to the
// step threads, with chunks as small as that needs; 0 when it is not set
// (or set to something else, which is reported and ignored). A setting for
// tests: with 1, every shareable run of a small model goes to the workers.
int SharedRunSetting();
