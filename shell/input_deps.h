// What the input loop and the shell commands use of the error report and the
// log file.
#pragma once
#include "shell/errors.h"
#include "shell/shell.h"

// The log file writers (standard output and the log; the log only).
void lprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void lprint_only(const char* format, ...) __attribute__((format(printf, 1, 2)));
