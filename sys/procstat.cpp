/*
 * Reads CPU times through getrusage and elapsed time through gettimeofday. rtd and rtl each take a
 * fresh reading, as seconds in doubles or as raw integers, and rtd_t and rtime build on them; only
 * the start time is kept between calls.
 */
#include "sys/procstat.h"

#include <sys/resource.h>
#include <sys/time.h>

namespace {
struct timeval start_tmval {};
bool started = false;

// RUSAGE_SELF covers all threads of the process but not its children.
struct rusage Usage() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage;
}
}  // namespace

void RecordStartTime() {
  gettimeofday(&start_tmval, nullptr);
  started = true;
}

double SecondsSinceStart() {
  if (!started) return 0.0;
  struct timeval now {};
  gettimeofday(&now, nullptr);
  // The microsecond part may be negative and the sum still holds: from 10 s 900000 us to 12 s
  // 100000 us is 2 - 0.8 = 1.2 s.
  return static_cast<double>(now.tv_sec - start_tmval.tv_sec) +
         static_cast<double>(now.tv_usec - start_tmval.tv_usec) * 1e-6;
}

double rtd(double* user, double* sys) {
  struct rusage u = Usage();
  double us = static_cast<double>(u.ru_utime.tv_sec) + static_cast<double>(u.ru_utime.tv_usec) / 1e6;
  double ss = static_cast<double>(u.ru_stime.tv_sec) + static_cast<double>(u.ru_stime.tv_usec) / 1e6;
  if (user) *user = us;
  if (sys) *sys = ss;
  return ss;
}

double rtd_t() {
  double user = 0.0, sys = 0.0;
  rtd(&user, &sys);
  return user + sys;
}

void rtl(long* user_sec, long* user_usec, long* sys_sec, long* sys_usec) {
  struct rusage u = Usage();
  if (user_sec) *user_sec = u.ru_utime.tv_sec;
  if (user_usec) *user_usec = u.ru_utime.tv_usec;
  if (sys_sec) *sys_sec = u.ru_stime.tv_sec;
  if (sys_usec) *sys_usec = u.ru_stime.tv_usec;
}

void rtime(FILE* stream) {
  long us = 0, uus = 0, ss = 0, sus = 0;
  rtl(&us, &uus, &ss, &sus);
  std::fprintf(stream, "user time used\t\t= %ld sec  %ld usec\n", us, uus);
  std::fprintf(stream, "system time used\t= %ld sec  %ld usec\n", ss, sus);
}
