// Error and warning reports with their counts, the silence level, and the
// return to the interactive top level.
#pragma once

// The one way back to the interactive top level. Thrown by restore_context
// (errors past the maximum, abort, syntax errors, fatal signals at a safe
// point); caught only by the program's top-level loops. Nothing else may
// unwind through handlers or commands.
struct TopLevelReturn {};

// Prints the interpreter's location and "** Error - " (no newline); the
// caller prints its text right after. Past the maximum it prints the
// "Exceeded" line and throws TopLevelReturn (or, while a ReturnHold is
// open, restarts the count and leaves the return to the hold).
int Error();
int Warning();  // prints at a stored silence level of 0 or below; always counts
// Error() or Warning() followed by the formatted text, in one call; the text
// is printed as the caller gives it (add the newline yourself).
[[gnu::format(printf, 1, 2)]] int ReportError(const char* format, ...);
[[gnu::format(printf, 1, 2)]] int ReportWarning(const char* format, ...);
// ReportError with the text on the standard error stream; the prefix, on the
// standard output, is flushed first so that the two read as one line.
[[gnu::format(printf, 1, 2)]] int ReportErrorOnStderr(const char* format, ...);
void ResetErrors();
inline void ClearErrors() {
  ResetErrors();
}
void DisplayErrors();
int ErrorCount();
int WarningCount();
void MaxErrors(int n);
void MaxWarnings(int n);
int GetMaxErrors();
int GetMaxWarnings();

// Error, the message on a line of its own, then the return to the top level.
[[noreturn]] void yyerror(const char* message);

void SetSilent(int level);
int GetSilent();  // the stored level
int IsSilent();   // the stored level, or 1 at level 0 inside a loop or function

// Prints a newline and throws TopLevelReturn.
[[noreturn]] void restore_context();

// Held by the operations that change the tree or its messages (create,
// copy, move, delete, deleteall, adding and removing messages) for as long
// as their change is under way. A report past its limit inside one prints
// its "Exceeded" line and restarts its count as always, but the return to
// the top level waits until the outermost hold ends: the change is then
// whole (or undone), never left half made. A keyboard interrupt waits for
// the next poll after the hold. Holds nest and cost one counter.
class ReturnHold {
 public:
  ReturnHold();
  // The outermost hold takes a return that came due while held, unless it
  // ends because something is already unwinding through it, which then
  // stands for the return.
  ~ReturnHold() noexcept(false);
  ReturnHold(const ReturnHold&) = delete;
  ReturnHold& operator=(const ReturnHold&) = delete;

 private:
  int unwinding_;
};
// True while a ReturnHold is open.
bool ReturnHeld();
// A return to the top level that a holder caught (it came out of script
// code that a held change runs, a script action, say) is taken when the
// outermost hold ends, as one past a limit is.
void KeepReturnPending();
// True when a report past its limit has asked for the return to the top
// level and a hold keeps it waiting.
bool ReturnPending();
// Fatal-signal report: location, the signal's message, the core and exit
// questions, then the return to the top level. Signal 0 with an errno code
// reports exhausted memory.
[[noreturn]] void sig_msg_restore_context(int sig, int code);
void sig_msg(int sig, int code);

// Installs the handlers: SIGINT sets the interrupt flag; SIGSEGV, SIGILL,
// SIGFPE, SIGBUS and SIGTRAP report and ask; SIGQUIT and SIGPIPE ignored.
void SetSignals();
void ClearSignals();
void SetSIGQUIT();

// Keyboard interrupt: the SIGINT handler only sets the flag; the interpreter
// and the simulation loop poll it at safe points. CheckInterrupt clears a
// raised flag and returns to the top level (via restore_context).
int InterruptPending();
void ClearInterrupt();
void CheckInterrupt();

// Batch mode makes the fatal-signal report end the process without asking;
// the error module reads the shell's batch flag through this hook.
int IsBatchMode();

// ---- commands -------------------------------------------------------------------
int do_silent(int argc, char** argv);            // silent "int"
void do_set_maxerrors(int argc, char** argv);    // maxerrors "void"
void do_set_maxwarnings(int argc, char** argv);  // maxwarnings "void"
// Command forms of ResetErrors, Error, Warning and restore_context: the
// command table calls every function with (argc, argv). Register them under
// the function names "ResetErrors", "Error", "Warning", "restore_context".
void do_clearerrors(int argc, char** argv);  // clearerrors "void"
void do_error(int argc, char** argv);        // error "void"
void do_warning(int argc, char** argv);      // warning "void"
void do_abort(int argc, char** argv);        // abort "SIGTYPE"
