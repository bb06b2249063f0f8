// The log file: what the user typed and saw (prompts, typed lines, echo
// output), framed by a header and a trailer for every stretch of logging.
#pragma once

// logfile "[file-name] -off": -off closes the log; a file name closes an open
// log (with its trailer) and starts logging to the named file (appending).
void do_logon(int argc, char** argv);  // logfile "void"
// Writes the trailer and closes the log, when one is open.
void do_logoff();

// Formatted output to standard output and, when a log is open, to the log;
// the log's count when one is open, else standard output's.
int lprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same to the log only; 0 when none is open.
int lprint_only(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Opens path for appending; a counted error when it cannot be opened.
void OpenLog(const char* path);
// "logging to ..." on standard output, "logging started at ..." in the log.
void LogHeader(const char* path);
// "logging done at ..." on standard output and in the log.
void LogTrailer();
// Closes the log without a trailer.
void CloseLog();
// The current date and time in the 24-character form with its newline.
const char* Time();
void LogTime();
// 1 while a log is open.
int IsLogging();
