// The process's resource figures: CPU times and the time of start-up.
#pragma once
#include <cstdio>

// Stores the local time of start-up (the shell's set-up calls it once).
void RecordStartTime();
// Seconds since RecordStartTime, by wall clock; 0 before it was called.
double SecondsSinceStart();
// User and system CPU time of the process, s; returns the system time.
double rtd(double* user, double* sys);
// User plus system CPU time, s.
double rtd_t();
// The four integer time fields: user s, user us, system s, system us.
void rtl(long* user_sec, long* user_usec, long* sys_sec, long* sys_usec);
// Writes the user and system CPU time lines to the stream.
void rtime(FILE* stream);
