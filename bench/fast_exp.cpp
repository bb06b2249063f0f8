// The stepping exponential on its own: nanoseconds per call when the calls
// are independent (throughput, as in a step's several gates) and when each
// waits for the one before (latency, the length of its dependent chain),
// beside the library's exp and expm1. CPU time, best of five runs.
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "kernel/exp_euler.h"

namespace {

double CpuNow() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Arguments spread over the table, within the rate forms' and decay
// factors' ranges (-40..5).
std::vector<double> Arguments() {
  std::vector<double> xs(4096);
  unsigned s = 12345;
  for (double& x : xs) {
    s = s * 1103515245u + 12345u;
    x = -40.0 + 45.0 * static_cast<double>(s >> 8) / 16777216.0;
  }
  return xs;
}

template <class F>
[[gnu::noinline]] double Independent(F f, const std::vector<double>& xs, int rounds) {
  double s0 = 0.0, s1 = 0.0;
  for (int k = 0; k < rounds; ++k)
    for (size_t i = 0; i < xs.size(); i += 2) {
      s0 += f(xs[i]);
      s1 += f(xs[i + 1]);
    }
  return s0 + s1;
}

// x stays near -5: e^x is below 0.01, and the next argument is -5 plus a
// thousandth of it.
template <class F>
[[gnu::noinline]] double Chained(F f, long n) {
  double x = -3.0;
  for (long i = 0; i < n; ++i) x = f(x) * 1e-3 - 5.0;
  return x;
}

template <class F>
void Report(const char* name, F f) {
  const std::vector<double> xs = Arguments();
  const int rounds = 500;
  const long chain = 2000000;
  double independent = 1e9, chained = 1e9, sink = 0.0;
  for (int run = 0; run < 5; ++run) {
    double t0 = CpuNow();
    sink += Independent(f, xs, rounds);
    double t1 = CpuNow();
    sink += Chained(f, chain);
    double t2 = CpuNow();
    independent = std::fmin(independent, (t1 - t0) / (static_cast<double>(xs.size()) * rounds) * 1e9);
    chained = std::fmin(chained, (t2 - t1) / static_cast<double>(chain) * 1e9);
  }
  std::printf("%-24s %7.2f ns/call independent %7.2f ns/call chained   (%g)\n", name, independent, chained,
              sink);
}

}  // namespace

int main() {
  Report("FastExp", [](double x) { return FastExp(x); });
  Report("FastExpInRange", [](double x) { return FastExpInRange(x); });
  Report("std::exp", [](double x) { return std::exp(x); });
  Report("ExpMinusOne", [](double x) { return ExpMinusOne(x); });
  Report("std::expm1", [](double x) { return std::expm1(x); });
  return 0;
}
