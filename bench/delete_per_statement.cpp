// Deleting a model one element at a time, one delete per statement, with the
// shipped start-up file (its ten-task schedule built by reset): each
// statement's end frees what it deleted, and the schedule must not be built
// again each time. 10,000 compartments of a map, then one step; the time of
// the deletes is that of the whole run less that of the same run without
// them. Goal: under 0.5 s. Then the same with a create after each delete
// under the same parent (replacing a model piece by piece), which should
// cost about the deletes and the creates apart.
#include <cstdio>
#include <string>

#include "bench/script_bench.h"

int main() {
  constexpr int kElements = 10000;
  constexpr double kGoal = 0.5;  // s
  const std::string setup = "create neutral /flat\ncreatemap compartment /flat 100 100 -object\nreset\n";
  const std::string end = "step\necho left {countelementlist /flat/#[]}\n";
  std::string deletes;
  for (int i = 0; i < kElements; ++i) deletes += "delete /flat/compartment[" + std::to_string(i) + "]\n";

  const double kept = sbench::MedianSeconds(5, "bench_delete_kept.k", setup + end, "left 10000");
  const double deleted = sbench::MedianSeconds(5, "bench_delete_each.k", setup + deletes + end, "left 0");
  if (kept < 0 || deleted < 0) return 1;
  const double s = deleted - kept;
  std::printf("%d deletes, one per statement, shipped start-up file: %.3f CPU s (goal: under %.1f s) %s\n",
              kElements, s, kGoal, s < kGoal ? "met" : "NOT MET");

  std::string creates, both;
  for (int i = 0; i < kElements; ++i) {
    std::string create = "create compartment /flat/fresh[" + std::to_string(i) + "]\n";
    creates += create;
    both += "delete /flat/compartment[" + std::to_string(i) + "]\n" + create;
  }
  const double created = sbench::MedianSeconds(5, "bench_delete_creates.k", setup + creates + end, "left 20000");
  const double swapped = sbench::MedianSeconds(5, "bench_delete_swap.k", setup + both + end, "left 10000");
  if (created < 0 || swapped < 0) return 1;
  std::printf("%d deletes each followed by a create: %.3f CPU s (deletes %.3f s and creates %.3f s apart)\n", kElements,
              swapped - kept, s, created - kept);
  return 0;
}
