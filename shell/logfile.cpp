// The log file and its writers.
#include "shell/logfile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "shell/errors.h"
#include "sys/getopt.h"

namespace {

// A non-null logfp is what marks a log as open: the writers and do_logoff test it, and CloseLog
// sets it back to null so that a second close does nothing.
FILE* logfp = nullptr;
std::string time_text;

}  // namespace

const char* Time() {
  std::time_t now = std::time(nullptr);
  char buf[64];
  // ctime's form, "Www Mmm dd hh:mm:ss yyyy\n", without its static buffer.
  std::tm tmval{};
  localtime_r(&now, &tmval);
  if (std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y\n", &tmval) == 0) buf[0] = '\0';
  time_text = buf;
  // The pointer stays good only until the next call, which refills time_text; LogHeader and
  // LogTrailer therefore copy the text into a string first.
  return time_text.c_str();
}

void LogTime() {}

int IsLogging() { return logfp != nullptr; }

void OpenLog(const char* path) {
  logfp = std::fopen(path, "a");
  if (!logfp) {
    ReportError("unable to write to logfile '%s'\n", path);
  }
}

void CloseLog() {
  if (logfp) std::fclose(logfp);
  logfp = nullptr;
}

void LogHeader(const char* path) {
  if (!logfp) return;
  std::string date = Time();
  std::printf("\nlogging to '%s' at %s\n", path, date.c_str());
  std::fprintf(logfp, "\nlogging started at %s\n", date.c_str());
  std::fflush(logfp);
}

void LogTrailer() {
  std::string date = Time();
  std::printf("\nlogging done at %s\n", date.c_str());
  if (logfp) std::fprintf(logfp, "\nlogging done at %s\n", date.c_str());
}

void do_logoff() {
  if (!logfp) return;
  LogTrailer();
  CloseLog();
}

void do_logon(int argc, char** argv) {
  initopt(argc, argv, "[file-name] -off");
  bool off = false;
  int status;
  while ((status = Q_getopt(argc, argv)) == 1)
    if (std::strcmp(Q_optopt, "-off") == 0) off = true;
  if (status < 0) {
    printoptusage(argc, argv);
    return;
  }
  if (off) {
    do_logoff();
    // -off wins over a file name given with it.
    return;
  }
  if (optargc < 2) return;
  std::string path = optargv[1];
  // The old log gets its trailer and is closed before OpenLog, which overwrites logfp without
  // looking at it. If the new file cannot be opened, logfp is null and LogHeader prints nothing.
  do_logoff();
  OpenLog(path.c_str());
  LogHeader(path.c_str());
}

int lprintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int count = std::vprintf(format, ap);
  va_end(ap);
  if (logfp) {
    // vprintf has used up the argument list, so it is started afresh for the second pass over the
    // same arguments.
    va_start(ap, format);
    count = std::vfprintf(logfp, format, ap);
    va_end(ap);
    // Flushed at once: a log that the process leaves open at its end (or
    // that a crash ends) still holds everything written so far.
    std::fflush(logfp);
  }
  return count;
}

int lprint_only(const char* format, ...) {
  if (!logfp) return 0;
  va_list ap;
  va_start(ap, format);
  int count = std::vfprintf(logfp, format, ap);
  va_end(ap);
  std::fflush(logfp);
  return count;
}
