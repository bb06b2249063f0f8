// Output files at full rate: 1000 SAVE messages written for 20,000 steps
// by disk_out (closed after every step, then kept open) and by asc_file,
// reported as bytes written per second of wall-clock time (the file system
// is part of what is measured).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/compartment_bench.h"

namespace {

constexpr int kMessages = 1000;
constexpr int kSteps = 20000;

void TimeFile(const char* label, const char* object, const char* file, const char* leave_open) {
  bench::Run(do_create, {"create", object, "/out"});
  bench::Run(do_set, {"setfield", "/out", "filename", file, "leave_open", leave_open});
  for (int i = 0; i < kMessages; ++i)
    bench::Run(do_add_msg, {"addmsg", "/src/c" + std::to_string(i % 100), "/out", "SAVE", "Em"});
  bench::Run(do_reset, {"reset"});
  auto t0 = std::chrono::steady_clock::now();
  bench::Run(do_simulate, {"step", std::to_string(kSteps)});
  bench::Run(do_delete_element, {"delete", "/out"});  // closes the file
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  double bytes = static_cast<double>(std::filesystem::file_size(file));
  std::printf("%-28s %8d steps %8.3f s %10.1f MB %10.3g bytes/s\n", label, kSteps, s, bytes / 1e6,
              s > 0 ? bytes / s : 0.0);
  std::filesystem::remove(file);
  bench::Run(do_reclaim, {"reclaim"});
}

}  // namespace

int main() {
  bench::Start();
  bench::Run(do_create, {"create", "neutral", "/src"});
  for (int i = 0; i < 100; ++i) {
    std::string c = "/src/c" + std::to_string(i);
    bench::Run(do_create, {"create", "compartment", c});
    bench::Run(do_set, {"setfield", c, "Em", std::to_string(-0.07 + 0.0003 * i)});
  }
  bench::Run(do_set_clock, {"setclock", "0", "1e-4"});
  bench::Run(do_add_schedule, {"addtask", "Simulate", "/out", "-action", "PROCESS"});
  TimeFile("disk_out leave_open 0", "disk_out", "bench_out.fmt1", "0");
  TimeFile("disk_out leave_open 1", "disk_out", "bench_out.fmt1", "1");
  TimeFile("asc_file leave_open 0", "asc_file", "bench_out.txt", "0");
  TimeFile("asc_file leave_open 1", "asc_file", "bench_out.txt", "1");
  return 0;
}
