// Signal handling: the keyboard interrupt flag, and the report of fatal
// signals with its two questions.
//
// The SIGINT handler only raises a flag; the interpreter and the simulation
// loop poll it and return to the top level from a safe point. A fatal
// signal leaves the process in an unknown state, so its handler reports,
// asks, and then (when the user goes on) unwinds from the handler itself.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <unistd.h>

#include "shell/errors.h"
#include "shell/interp.h"
#include "shell/terminal.h"

namespace {

volatile std::sig_atomic_t interrupt_flag = 0;

void on_interrupt(int) {
  interrupt_flag = 1;
}

void on_fatal(int sig, siginfo_t* info, void*) {
  // The handler is left by unwinding, not by returning, so the signal
  // would stay blocked: unblock it first.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  sig_msg_restore_context(sig, info ? info->si_code : 0);
}

void install_fatal(int sig) {
  struct sigaction sa {};
  sa.sa_sigaction = on_fatal;
  sa.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

void install_simple(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

int read_answer() {
  std::fflush(stdout);
  normal_tty();
  char c = 0;
  if (read(STDIN_FILENO, &c, 1) != 1) c = 0;
  return c;
}

void CoreRequest() {
  if (IsBatchMode()) std::abort();
  std::printf("Dump core (y/n)[n]? ");
  if (read_answer() == 'y') {
    std::signal(SIGQUIT, SIG_DFL);
    kill(getpid(), SIGQUIT);
  }
  tset();
}

}  // namespace

void sig_msg(int sig, int code) {
  switch (sig) {
    case SIGILL:
      std::printf("Illegal instruction; code = %d\n", code);
      install_fatal(SIGILL);
      CoreRequest();
      break;
    case SIGTRAP:
      std::printf("Trace trap.\n");
      CoreRequest();
      install_fatal(SIGTRAP);
      break;
    case SIGBUS:
      std::printf("Bus error.\n");
      CoreRequest();
      break;
    case SIGFPE:
      std::printf("Floating point exception; code = %d\n", code);
      CoreRequest();
      break;
    case SIGSEGV:
      std::printf("Segmentation violation.\n");
      CoreRequest();
      break;
    default:
      std::printf("Fatal error *** signal: %d; code %d.\n", sig, code);
      CoreRequest();
      break;
  }
  std::printf("Exit program (y/n)[n]? ");
  if (read_answer() == 'y') std::exit(0);
  tset();
}

void sig_msg_restore_context(int sig, int code) {
  TraceScript();
  sig_msg(sig, code);
  restore_context();
}

void SetSignals() {
  install_simple(SIGINT, on_interrupt);
  for (int s : {SIGSEGV, SIGILL, SIGFPE, SIGBUS, SIGTRAP}) install_fatal(s);
  install_simple(SIGQUIT, SIG_IGN);
  install_simple(SIGPIPE, SIG_IGN);
}

void ClearSignals() {
  for (int s : {SIGINT, SIGSEGV, SIGILL, SIGFPE, SIGBUS, SIGTRAP, SIGQUIT, SIGPIPE})
    install_simple(s, SIG_DFL);
}

void SetSIGQUIT() {
  install_fatal(SIGQUIT);
}

int InterruptPending() {
  return interrupt_flag ? 1 : 0;
}
void ClearInterrupt() {
  interrupt_flag = 0;
}
void CheckInterrupt() {
  // A change under way is finished first; the flag stays for the next poll.
  if (interrupt_flag && !ReturnHeld()) {
    interrupt_flag = 0;
    restore_context();
  }
}
