// Building a model one element at a time: N copies of a neutral element into
// one parent (copy /src /flat/e[i], the destination looked up before it
// exists) against N creates of the same elements, each a script loop run by
// the program with the shipped start-up file, in CPU seconds with start-up
// subtracted. Both should grow linearly with N. Goal: 100,000 copies within
// 2x the time of 100,000 creates. Beside them, N creates at the first free
// index (create neutral /flat/e -autoindex), which should grow linearly too.
#include <cstdio>
#include <string>

#include "bench/script_bench.h"

namespace {

std::string Loop(int n, const std::string& body) {
  return "create neutral /src\ncreate neutral /flat\nint i\nfor (i = 0; i < " + std::to_string(n) +
         "; i = i + 1)\n  " + body + "\nend\necho made {countelementlist /flat/#[]}\n";
}

}  // namespace

int main() {
  constexpr double kGoal = 2.0;  // copy time over create time
  const double start = sbench::MedianSeconds(5, "bench_copy_start.k", Loop(0, ""), "made 0");
  if (start < 0) return 1;
  std::printf("%10s %12s %12s %8s %14s\n", "elements", "create CPU s", "copy CPU s", "ratio", "autoindex CPU s");
  double ratio = 0.0;
  for (int n : {10000, 100000}) {
    const std::string made = "made " + std::to_string(n);
    const double create = sbench::MedianSeconds(5, "bench_create.k", Loop(n, "create neutral /flat/e[{i}]"), made);
    const double copy = sbench::MedianSeconds(5, "bench_copy.k", Loop(n, "copy /src /flat/e[{i}]"), made);
    const double autoindex =
        sbench::MedianSeconds(5, "bench_autoindex.k", Loop(n, "create neutral /flat/e -autoindex"), made);
    if (create < 0 || copy < 0 || autoindex < 0) return 1;
    ratio = (copy - start) / (create - start);
    std::printf("%10d %12.3f %12.3f %8.2f %14.3f\n", n, create - start, copy - start, ratio, autoindex - start);
  }
  std::printf("100000 copies into one parent: %.2fx the time of 100000 creates (goal: within %.1fx) %s\n", ratio, kGoal,
              ratio <= kGoal ? "met" : "NOT MET");
  return 0;
}
