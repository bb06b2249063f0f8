// Counted error and warning reports, the silence level, and the commands
// that set them.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "kernel/step_threads.h"
#include "shell/errors.h"
#include "shell/interp.h"
#include "sys/getopt.h"

namespace {
int silent = 0;
int error_cnt = 0;
int warning_cnt = 0;
int max_errors = 10;
int max_warnings = 20;

int hold_depth = 0;
bool return_pending = false;
// The pending return was thrown once and caught: its newline is printed.
bool return_announced = false;

// The end of a report past its limit: the return to the top level, now or
// when the outermost hold ends.
void ExceededLimit() {
  if (hold_depth > 0) {
    return_pending = true;
    return;
  }
  restore_context();
}
}  // namespace

int Error() {
  ForbidOnStepThread("Error");
  TraceScript();
  std::printf("** Error - ");
  error_cnt++;
  if (error_cnt > max_errors) {
    std::printf("Exceeded the maximum number of errors (%d)\n", max_errors);
    error_cnt = 0;
    ExceededLimit();
  }
  return error_cnt;
}

int Warning() {
  ForbidOnStepThread("Warning");
  if (silent <= 0) {
    TraceScript();
    std::printf("* Warning - ");
  }
  warning_cnt++;
  if (warning_cnt > max_warnings) {
    std::printf("Exceeded the maximum number of warnings (%d)\n", max_warnings);
    warning_cnt = 0;
    ExceededLimit();
  }
  return warning_cnt;
}

int ReportError(const char* format, ...) {
  int n = Error();
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  return n;
}

int ReportErrorOnStderr(const char* format, ...) {
  int n = Error();
  std::fflush(stdout);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  return n;
}

int ReportWarning(const char* format, ...) {
  int n = Warning();
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  return n;
}

void ResetErrors() {
  error_cnt = 0;
  warning_cnt = 0;
}

void DisplayErrors() {
  std::printf("\n%d Warnings\n%d Errors\n\n", warning_cnt, error_cnt);
}

int ErrorCount() {
  return error_cnt;
}
int WarningCount() {
  return warning_cnt;
}
void MaxErrors(int n) {
  max_errors = n;
}
void MaxWarnings(int n) {
  max_warnings = n;
}
int GetMaxErrors() {
  return max_errors;
}
int GetMaxWarnings() {
  return max_warnings;
}

void yyerror(const char* message) {
  ReportError("%s\n", message ? message : "");
  restore_context();
}

void SetSilent(int level) {
  silent = level;
}
int GetSilent() {
  return silent;
}
int IsSilent() {
  if (silent != 0) return silent;
  return InControlStructure() ? 1 : 0;
}

void restore_context() {
  // This is the return a hold may have kept waiting.
  bool announced = return_pending && return_announced;
  return_pending = false;
  return_announced = false;
  if (!announced) std::printf("\n");
  std::fflush(stdout);
  throw TopLevelReturn{};
}

ReturnHold::ReturnHold() : unwinding_(std::uncaught_exceptions()) { ++hold_depth; }

ReturnHold::~ReturnHold() noexcept(false) {
  if (--hold_depth > 0 || !return_pending) return;
  if (std::uncaught_exceptions() == unwinding_) restore_context();
  // Something else is already unwinding to the top level (out of memory,
  // say): it abandons the work as the return would have.
  return_pending = false;
  return_announced = false;
}

bool ReturnHeld() { return hold_depth > 0; }
void KeepReturnPending() {
  return_pending = true;
  return_announced = true;
}
bool ReturnPending() { return return_pending; }

int do_silent(int argc, char** argv) {
  initopt(argc, argv, "[level]");
  if (Q_getopt(argc, argv) != 0 || optargc > 2) {
    printoptusage(argc, argv);
    return -1;
  }
  if (optargc == 2) silent = std::atoi(optargv[1]);
  return silent;
}

namespace {
void set_maximum(int argc, char** argv, int* maximum, const char* text) {
  initopt(argc, argv, "[#]");
  if (Q_getopt(argc, argv) != 0 || optargc > 2) {
    printoptusage(argc, argv);
    return;
  }
  if (optargc == 2) *maximum = std::atoi(optargv[1]);
  if (silent == 0) std::printf(text, *maximum);
}
}  // namespace

void do_set_maxerrors(int argc, char** argv) {
  set_maximum(argc, argv, &max_errors, "max errors = %d\n");
}
void do_set_maxwarnings(int argc, char** argv) {
  set_maximum(argc, argv, &max_warnings, "max warnings = %d\n");
}

void do_clearerrors(int, char**) {
  ResetErrors();
}
void do_error(int, char**) {
  Error();
}
void do_warning(int, char**) {
  Warning();
}
void do_abort(int, char**) {
  restore_context();
}
