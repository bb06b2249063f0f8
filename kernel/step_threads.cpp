// The step's worker threads. One piece of work is out at a time; it is
// published by raising a generation number, and each of its chunks is
// opened for that generation, so that a worker which wakes late for an
// older piece finds nothing to claim and touches nothing of the new one.
#include "kernel/step_threads.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

thread_local bool on_step_thread = false;

// Marks the calling thread while it takes chunks, as a worker is marked.
struct StepThreadMark {
  bool was = on_step_thread;
  StepThreadMark() { on_step_thread = true; }
  ~StepThreadMark() { on_step_thread = was; }
};

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

// How long an idle worker keeps looking for the next piece before it
// sleeps: longer than the sequential part of a step between two passes, so
// that a running simulation never has to wake it.
constexpr auto kSpinTime = std::chrono::microseconds(2000);
// Turns of pausing (some microseconds) after which a waiting thread offers
// its processor to others at each turn: on a machine with more threads
// ready than processors, the thread it waits for may be one of them.
constexpr int kPausesBeforeYield = 1 << 12;

inline void Wait(int turn) {
  if (turn < kPausesBeforeYield)
    Pause();
  else
    std::this_thread::yield();
}

// KORVALE_THREAD_FIGURES set: the time each thread spends in chunks and the
// main thread in pieces, printed on standard error as the program ends, so
// that the waits of a run can be told from its work whatever the machine's
// load. Unset, the only cost is a test of one flag per chunk.
struct Figures {
  bool on = false;
  std::atomic<long long> work_ns[kMaxStepThreads] = {};
  std::atomic<long long> chunks[kMaxStepThreads] = {};
  long long piece_ns = 0;  // the main thread's only
  long long pieces = 0;
  long long run_ns = 0;  // the foreground runs', by the clock
  long long runs = 0;
  int threads = 0;
};
Figures& TheFigures();

inline long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Calls work(context, c) on thread `self`, timed when the figures are on.
template <class Work>
inline auto TimedChunk(int self, Work&& work) {
  Figures& f = TheFigures();
  if (!f.on) [[likely]]
    return work();
  const long long t0 = NowNs();
  auto result = work();
  f.work_ns[self].fetch_add(NowNs() - t0, std::memory_order_relaxed);
  f.chunks[self].fetch_add(1, std::memory_order_relaxed);
  return result;
}

// A thread's share of the chunks of one piece, with the next of them not
// yet claimed, in one word so that a claim is one exchange: the generation
// above, then the share's end and its next chunk. Each share lies on a
// cache line of its own, which only its owner touches while nobody helps.
constexpr int kShareBits = 8;
static_assert(kMaxStepThreads < (1 << kShareBits), "a chunk number fits in a share's field");
constexpr std::uint64_t kShareMask = (1u << kShareBits) - 1;

inline std::uint64_t ShareWord(unsigned long g, int end, int next) {
  return (static_cast<std::uint64_t>(g) << (2 * kShareBits)) | (static_cast<std::uint64_t>(end) << kShareBits) |
         static_cast<std::uint64_t>(next);
}

struct alignas(64) Share {
  std::atomic<std::uint64_t> word{0};
};

// A count on a cache line of its own.
struct alignas(64) Count {
  std::atomic<int> value{0};
};

// A set of chunk numbers on a cache line of its own.
struct alignas(64) ChunkSet {
  std::atomic<std::uint64_t> bits{0};
};

inline std::uint64_t AllChunks(int chunks) {
  return chunks >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << chunks) - 1;
}

struct Pool {
  std::vector<std::thread> workers;
  int threads = 0;  // 0: not yet chosen
  // The threads that take chunks now, the caller included: all of them,
  // unless the count is the default (busy), which takes fewer while the
  // machine's processors are busy with other work (ReviewActive). The
  // chunks of a piece do not depend on it, so neither does any result.
  int active = 0;
  bool busy = false;
  // The other runnable threads of the machine, smoothed over the reviews.
  double others = 0;
  bool others_known = false;
  unsigned long pieces = 0;  // handed out since the last review
  std::chrono::steady_clock::time_point reviewed{};

  // The piece of work of the current generation.
  // Atomic only so that a worker late for an older piece may read them
  // while they change; it claims nothing of the new piece.
  std::atomic<ChunkFunc> work{nullptr};
  std::atomic<void*> context{nullptr};
  Share shares[kMaxStepThreads];
  Count done;  // chunks of the current piece done

  // The chain of the current generation, when the piece is one: its
  // stages' shares, the chunks of each stage done and those that left
  // work to the calling thread, and the stages whose finish has run.
  std::atomic<bool> chained{false};
  std::atomic<const ChainStage*> chain_stages{nullptr};
  std::atomic<int> chain_count{0};
  ChainFinishFunc chain_finish = nullptr;  // the calling thread's only
  void* chain_finish_context = nullptr;
  Share chain_shares[kMaxChainStages][kMaxStepThreads];
  ChunkSet chain_done[kMaxChainStages];
  ChunkSet chain_back[kMaxChainStages];
  alignas(64) std::atomic<int> chain_finished{0};
  // The threads in TakeChain, and whether the chain of the current
  // generation is still open. A thread looks at a chunk's stages before it
  // claims the chunk (to see whether it may start), so one that looked at
  // a share just before another thread claimed its last chunk may still be
  // reading them when the chain is done: the caller closes the chain and
  // waits for every thread to leave before the stages may change.
  alignas(64) std::atomic<int> chain_takers{0};
  std::atomic<bool> chain_open{false};
  alignas(64) std::atomic<unsigned long> generation{0};
  alignas(64) std::atomic<int> sleepers{0};
  std::atomic<bool> stopping{false};

  std::mutex sleep_mutex;
  std::condition_variable wake;

  ~Pool() { Stop(); }

  void WakeSleepers() {
    std::lock_guard<std::mutex> lock(sleep_mutex);
    wake.notify_all();
  }

  // Claims the next chunk of share t (of `of`) for generation g where
  // ready(chunk) holds for it: -1 when none is left, -2 when it may not
  // start yet (it is left unclaimed).
  template <class Ready>
  static int ClaimReady(Share* of, unsigned long g, int t, Ready&& ready) {
    std::uint64_t w = of[t].word.load(std::memory_order_relaxed);
    for (;;) {
      const int next = static_cast<int>(w & kShareMask);
      const int end = static_cast<int>((w >> kShareBits) & kShareMask);
      if ((w >> (2 * kShareBits)) != (static_cast<std::uint64_t>(g) & (~std::uint64_t{0} >> (2 * kShareBits))) ||
          next >= end)
        return -1;
      if (!ready(next)) return -2;
      if (of[t].word.compare_exchange_weak(w, w + 1, std::memory_order_acq_rel, std::memory_order_relaxed))
        return next;
    }
  }
  // The next chunk of share t of a piece; -1 when none is left.
  int Claim(unsigned long g, int t) {
    return ClaimReady(shares, g, t, [](int) { return true; });
  }

  // Cuts n chunks into the active threads' shares for generation g.
  void ShareOut(Share* of, unsigned long g, int n) {
    for (int t = 0; t < active; ++t) {
      const int first = static_cast<int>(static_cast<long long>(n) * t / active);
      const int end = static_cast<int>(static_cast<long long>(n) * (t + 1) / active);
      of[t].word.store(ShareWord(g, end, first), std::memory_order_relaxed);
    }
  }

  // Whether chunk c of stage s of the chain may start.
  bool ChainReady(const ChainStage* stages, int s, int c) {
    const auto* after = stages[s].after;
    if (!after) return true;
    for (int r = 0; r < s; ++r) {
      const std::uint64_t m = after[c * kMaxChainStages + r];
      if (!m) continue;
      if ((chain_done[r].bits.load(std::memory_order_acquire) & m) != m) return false;
      if ((chain_back[r].bits.load(std::memory_order_relaxed) & m) &&
          chain_finished.load(std::memory_order_acquire) <= r)
        return false;
    }
    return true;
  }

  // On the calling thread: the finishes of the stages done, in order. The
  // finish steps elements on this thread as a step outside a chunk.
  void ServiceChain(int count) {
    int f = chain_finished.load(std::memory_order_relaxed);
    const ChainStage* stages = chain_stages.load(std::memory_order_relaxed);
    while (f < count && chain_done[f].bits.load(std::memory_order_acquire) == AllChunks(stages[f].chunks)) {
      if (chain_back[f].bits.load(std::memory_order_relaxed)) {
        const bool was = on_step_thread;
        on_step_thread = false;
        chain_finish(chain_finish_context, f);
        on_step_thread = was;
      }
      chain_finished.store(++f, std::memory_order_release);
    }
  }

  // Takes the chunks of the chain of generation g, each only once it may
  // start, so that no chunk claimed ever waits (and none is left unclaimed
  // behind a wait). Thread `self`'s own share comes first, a chunk of each
  // stage in turn: the next stage then finds the cells of the chunk it
  // follows still in this thread's cache, where going stage by stage would
  // have brought in the whole share in between. Where none of its own is
  // ready it helps with the others' shares, then looks at its own again.
  void TakeChain(unsigned long g, int self) {
    chain_takers.fetch_add(1, std::memory_order_seq_cst);
    if (chain_open.load(std::memory_order_seq_cst) && generation.load(std::memory_order_seq_cst) == g)
      TakeOpenChain(g, self);
    chain_takers.fetch_sub(1, std::memory_order_release);
  }

  void TakeOpenChain(unsigned long g, int self) {
    const int count = chain_count.load(std::memory_order_relaxed);
    const ChainStage* stages = chain_stages.load(std::memory_order_relaxed);
    const int n = active;
    for (int turn = 0;;) {
      bool took = false, held = false;
      for (int k = 0; k < n && !took; ++k) {
        const int t = (self + k) % n;
        for (int s = 0; s < count; ++s) {
          const int c = ClaimReady(chain_shares[s], g, t, [&](int d) { return ChainReady(stages, s, d); });
          if (c == -2) held = true;
          if (c < 0) continue;
          const std::uint64_t bit = std::uint64_t{1} << c;
          if (TimedChunk(self, [&] { return stages[s].work(stages[s].context, c); }))
            chain_back[s].bits.fetch_or(bit, std::memory_order_relaxed);
          chain_done[s].bits.fetch_or(bit, std::memory_order_release);
          took = true;
        }
      }
      if (took) {
        turn = 0;
        continue;
      }
      if (!held) return;
      if (self == 0) ServiceChain(count);
      Wait(turn++);
    }
  }

  // Takes the chunks of generation g still open, from thread `self`'s
  // share on: each thread takes the same chunks step after step, while one
  // that is done early helps the others with the rest of theirs. The count
  // of those done is added once, at the end.
  void TakeChunks(unsigned long g, int self) {
    int taken = 0;
    const int n = active;
    for (int k = 0; k < n; ++k) {
      const int t = (self + k) % n;
      for (int c; (c = Claim(g, t)) >= 0; ++taken)
        TimedChunk(self, [&] {
          work.load(std::memory_order_relaxed)(context.load(std::memory_order_relaxed), c);
          return 0;
        });
    }
    if (taken) done.value.fetch_add(taken, std::memory_order_release);
  }

  // seen: the generation when the worker was made, so that a piece (or a
  // stop) published before the thread first runs is not missed.
  void WorkerLoop(int self, unsigned long seen) {
    on_step_thread = true;
    for (;;) {
      unsigned long g = generation.load(std::memory_order_acquire);
      if (g == seen) {
        const auto until = std::chrono::steady_clock::now() + kSpinTime;
        for (int spins = 0; g == seen; ++spins) {
          Wait(spins);
          g = generation.load(std::memory_order_acquire);
          if ((spins & 255) == 255 && std::chrono::steady_clock::now() > until) break;
        }
        if (g == seen) {
          // Counted as asleep before the last look, so that a caller that
          // publishes after it sees the count and wakes it.
          std::unique_lock<std::mutex> lock(sleep_mutex);
          sleepers.fetch_add(1, std::memory_order_seq_cst);
          wake.wait(lock, [&] { return generation.load(std::memory_order_seq_cst) != seen; });
          sleepers.fetch_sub(1, std::memory_order_relaxed);
          continue;
        }
      }
      seen = g;
      if (stopping.load(std::memory_order_acquire)) return;
      // The piece's fields are read only after a chunk of generation g has
      // been claimed: the caller waits for every chunk before it publishes
      // another piece.
      if (chained.load(std::memory_order_relaxed))
        TakeChain(g, self);
      else
        TakeChunks(g, self);
    }
  }

  void Start() {
    stopping.store(false);
    const unsigned long now = generation.load(std::memory_order_relaxed);
    // The workers take no signal sent to the program (an interrupt, a
    // child's end, a timer): those go to the main thread, whose handlers and
    // interrupted waits expect them. A fault of a worker's own is still its.
    sigset_t all, old;
    sigfillset(&all);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT}) sigdelset(&all, sig);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    for (int t = 1; t < active; ++t) workers.emplace_back([this, t, now] { WorkerLoop(t, now); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }

  void Stop() {
    if (workers.empty()) return;
    stopping.store(true, std::memory_order_release);
    generation.fetch_add(1, std::memory_order_seq_cst);
    WakeSleepers();
    for (std::thread& w : workers) w.join();
    workers.clear();
    stopping.store(false);
  }

  void Run(ChunkFunc f, void* ctx, int n) {
    if (active > 1 && workers.empty()) Start();
    const unsigned long g = generation.load(std::memory_order_relaxed) + 1;
    work.store(f, std::memory_order_relaxed);
    context.store(ctx, std::memory_order_relaxed);
    done.value.store(0, std::memory_order_relaxed);
    chained.store(false, std::memory_order_relaxed);
    ShareOut(shares, g, n);
    generation.store(g, std::memory_order_seq_cst);
    // Only a worker asleep needs the system's help to see the new piece.
    if (sleepers.load(std::memory_order_seq_cst) > 0) WakeSleepers();
    const long long t0 = TheFigures().on ? NowNs() : 0;
    StepThreadMark mark;
    TakeChunks(g, 0);
    for (int turn = 0; done.value.load(std::memory_order_acquire) < n; ++turn) Wait(turn);
    if (t0) CountPiece(t0);
  }

  void CountPiece(long long t0) {
    Figures& f = TheFigures();
    f.piece_ns += NowNs() - t0;
    ++f.pieces;
    if (active > f.threads) f.threads = active;
  }

  void RunChain(const ChainStage* stages, int count, ChainFinishFunc finish, void* finish_context) {
    if (active > 1 && workers.empty()) Start();
    const unsigned long g = generation.load(std::memory_order_relaxed) + 1;
    chain_stages.store(stages, std::memory_order_relaxed);
    chain_count.store(count, std::memory_order_relaxed);
    chain_finish = finish;
    chain_finish_context = finish_context;
    for (int s = 0; s < count; ++s) {
      chain_done[s].bits.store(0, std::memory_order_relaxed);
      chain_back[s].bits.store(0, std::memory_order_relaxed);
      ShareOut(chain_shares[s], g, stages[s].chunks);
    }
    chain_finished.store(0, std::memory_order_relaxed);
    chained.store(true, std::memory_order_relaxed);
    chain_open.store(true, std::memory_order_relaxed);
    generation.store(g, std::memory_order_seq_cst);
    if (sleepers.load(std::memory_order_seq_cst) > 0) WakeSleepers();
    const long long t0 = TheFigures().on ? NowNs() : 0;
    {
      StepThreadMark mark;
      TakeChain(g, 0);
      for (int turn = 0; chain_finished.load(std::memory_order_relaxed) < count; ++turn) {
        ServiceChain(count);
        if (chain_finished.load(std::memory_order_relaxed) < count) Wait(turn);
      }
      chain_open.store(false, std::memory_order_seq_cst);
      for (int turn = 0; chain_takers.load(std::memory_order_seq_cst) > 0; ++turn) Wait(turn);
    }
    if (t0) CountPiece(t0);
  }
};

void PrintFigures() {
  Figures& f = TheFigures();
  if (f.runs > 0)
    std::fprintf(stderr, "steps: %.3f s by the clock in %lld runs\n", f.run_ns * 1e-9, f.runs);
  if (f.pieces == 0 || f.threads < 1) return;
  const double piece_s = f.piece_ns * 1e-9;
  double work_s = 0;
  for (int t = 0; t < f.threads; ++t) work_s += f.work_ns[t].load() * 1e-9;
  std::fprintf(stderr, "step threads: %lld pieces on %d threads, %.3f s in them; waits %.1f%% of the threads' time in them\n",
               f.pieces, f.threads, piece_s, piece_s > 0 ? 100.0 * (1.0 - work_s / (f.threads * piece_s)) : 0.0);
  std::fprintf(stderr, "step threads: work per thread (s, chunks):");
  for (int t = 0; t < f.threads; ++t)
    std::fprintf(stderr, " %.3f/%lld", f.work_ns[t].load() * 1e-9, f.chunks[t].load());
  std::fprintf(stderr, "\n");
}

Figures& TheFigures() {
  static Figures* figures = [] {
    auto* f = new Figures;  // lives to the end, for the report at exit
    const char* env = std::getenv("KORVALE_THREAD_FIGURES");
    f->on = env && *env && std::strcmp(env, "0") != 0;
    if (f->on) std::atexit(PrintFigures);
    return f;
  }();
  return *figures;
}

Pool& ThePool() {
  static Pool pool;
  return pool;
}

int Processors() {
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? static_cast<int>(hardware) : 1;
}

// The default: the processors less one, at most 4.
int DefaultThreads() {
  const int spare = Processors() > 1 ? Processors() - 1 : 1;
  return spare < 4 ? spare : 4;
}

// KORVALE_THREADS as the program starts; 0 when it is not set or is no
// count, which takes the default. Its reports go to standard error, out of
// the user's results.
int ThreadsAsked() {
  const char* env = std::getenv("KORVALE_THREADS");
  if (!env || !*env) return 0;
  char* end = nullptr;
  errno = 0;
  const long long n = std::strtoll(env, &end, 10);
  const bool digits = end != env && *end == '\0';
  if (!digits || (n < 1 && errno != ERANGE) || (errno == ERANGE && n < 0)) {
    std::fprintf(stderr, "KORVALE_THREADS: '%s' is not a number of threads (1 or more); %d are used\n", env,
                 DefaultThreads());
    return 0;
  }
  if (errno == ERANGE || n > kMaxStepThreads) {
    std::fprintf(stderr, "KORVALE_THREADS: '%s' is more than the %d threads a step can use; %d are used\n", env,
                 kMaxStepThreads, kMaxStepThreads);
    return kMaxStepThreads;
  }
  if (n > Processors())
    std::fprintf(stderr, "KORVALE_THREADS: %lld threads for %d processors; %lld are used, taking turns\n", n,
                 Processors(), n);
  return static_cast<int>(n);
}

// How many runnable threads the machine has now, all programs together
// (the fourth figure of /proc/loadavg, "runnable/total"); -1 when unknown.
int RunnableThreads() {
  std::ifstream f("/proc/loadavg");
  double one, five, fifteen;
  long runnable = -1;
  char slash;
  if (!(f >> one >> five >> fifteen >> runnable >> slash)) return -1;
  return static_cast<int>(runnable);
}

// Every so many questions of the threads active, and at least this long
// after the last review, the default takes another look at the machine.
constexpr unsigned long kPiecesBetweenLooks = 256;
constexpr auto kReviewInterval = std::chrono::milliseconds(200);

}  // namespace

int step_threads_chosen = 0;
int step_threads_settled = 0;

int ChooseStepThreads() {
  Pool& pool = ThePool();
  if (pool.threads == 0) {
    const int asked = ThreadsAsked();
    pool.threads = asked > 0 ? asked : DefaultThreads();
    pool.active = pool.threads;
    pool.busy = asked == 0 && pool.threads > 1;
  }
  step_threads_chosen = pool.threads;
  step_threads_settled = pool.busy ? 0 : pool.active;
  return pool.threads;
}

void SetStepThreads(int threads) {
  Pool& pool = ThePool();
  pool.Stop();
  pool.threads = threads < 1 ? 1 : threads > kMaxStepThreads ? kMaxStepThreads : threads;
  step_threads_chosen = pool.threads;
  pool.active = pool.threads;
  pool.busy = false;
  step_threads_settled = pool.active;
}

int ReviewedActiveStepThreads() {
  StepThreads();
  Pool& pool = ThePool();
  if (pool.busy && (++pool.pieces >= kPiecesBetweenLooks || !pool.others_known)) [[unlikely]] {
    pool.pieces = 0;
    ReviewStepThreads();  // which looks no more often than kReviewInterval
  }
  return pool.active;
}

// Several runs at once (a parameter sweep) can make more threads runnable
// than there are processors; then a pass waits at its end for a thread
// that waits for a processor, and the runs together take longer than on
// one thread each. So the default takes its fair part of the processors:
// as many threads as the processors shared out among this program and the
// other runnable threads, at least one. An explicit KORVALE_THREADS is kept.
void ReviewStepThreads() {
  StepThreads();
  Pool& pool = ThePool();
  if (!pool.busy) return;
  const auto now = std::chrono::steady_clock::now();
  if (pool.others_known && now - pool.reviewed < kReviewInterval) return;
  pool.pieces = 0;
  pool.reviewed = now;
  const int runnable = RunnableThreads();
  if (runnable < 0) return;
  // This thread and the workers not asleep are among the runnable ones.
  const int awake = static_cast<int>(pool.workers.size()) - pool.sleepers.load(std::memory_order_relaxed);
  const double others = std::max(0, runnable - 1 - std::max(0, awake));
  pool.others = pool.others_known ? 0.5 * (pool.others + others) : others;
  pool.others_known = true;
  int want = static_cast<int>(Processors() / (pool.others + 1.0));
  want = std::clamp(want, 1, pool.threads);
  if (want == pool.active) return;
  pool.Stop();
  pool.active = want;
}

StepClock::StepClock() : t0(TheFigures().on ? NowNs() : 0) {}

StepClock::~StepClock() {
  if (!t0) return;
  Figures& f = TheFigures();
  f.run_ns += NowNs() - t0;
  f.runs += 1;
}

void RunChunks(ChunkFunc work, void* context, int chunks) {
  if (chunks <= 0) return;
  if (chunks > kMaxStepThreads) chunks = kMaxStepThreads;
  Pool& pool = ThePool();
  if (pool.threads == 1 || pool.active == 1 || chunks == 1) {
    StepThreadMark mark;
    for (int c = 0; c < chunks; ++c) work(context, c);
    return;
  }
  pool.Run(work, context, chunks);
}

void RunChunkChain(const ChainStage* stages, int nstages, ChainFinishFunc finish, void* finish_context) {
  if (nstages <= 0) return;
  Pool& pool = ThePool();
  bool fits = nstages <= kMaxChainStages;
  for (int s = 0; s < nstages && fits; ++s) fits = stages[s].chunks >= 1 && stages[s].chunks <= kMaxStepThreads;
  if (!fits || pool.threads == 1 || pool.active == 1) {
    // In order, as the chain's answer is defined.
    for (int s = 0; s < nstages; ++s) {
      bool back = false;
      {
        StepThreadMark mark;
        for (int c = 0; c < stages[s].chunks; ++c) back = stages[s].work(stages[s].context, c) || back;
      }
      if (back) finish(finish_context, s);
    }
    return;
  }
  pool.RunChain(stages, nstages, finish, finish_context);
}

void StopStepThreads() { ThePool().Stop(); }

bool OnStepThread() { return on_step_thread; }

void StepThreadFault(const char* routine) {
  std::fprintf(stderr,
               "korvale: fatal: %s called on a step thread; a step shared among threads must not call it\n",
               routine);
  std::fflush(stderr);
  std::abort();
}

int SharedRunSetting() {
  static const int setting = [] {
    const char* env = std::getenv("KORVALE_SHARED_RUN_MIN");
    if (!env || !*env) return 0;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(env, &end, 10);
    if (end && *end == '\0' && errno == 0 && n >= 1 && n <= 1000000000L) return static_cast<int>(n);
    std::fprintf(stderr, "KORVALE_SHARED_RUN_MIN: '%s' is not a number of elements (1 or more); ignored\n", env);
    return 0;
  }();
  return setting;
}
