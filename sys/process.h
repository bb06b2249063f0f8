// Child processes: pipe streams for output redirection and the system
// command of the autoshell fallback. Both run /bin/sh by absolute path.
#pragma once

#include <cstdio>

constexpr int MAX_PFILES = 10;  // pipe streams open at once

// mode "r..." reads the child's output, "w..." writes its input; NULL with
// errno set on failure (EINVAL bad mode, ENOSPC table full).
FILE* Q_popen(const char* command, const char* mode);
// Closes a stream of Q_popen and waits for its child; others are left alone.
void Q_pclose(FILE* stream);
// Runs the words (each followed by a blank) through /bin/sh -c and waits;
// returns the wait status (0 success, 256 * exit code for a normal exit).
int ExecFork(int argc, char** argv);

int CollectExitedProcs();
int ExitedProc(int pid, int* status);
void RmExitedProc(int pid);
int WaitOn(int pid, int* status);
void ProcInit();
