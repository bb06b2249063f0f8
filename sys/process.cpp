// Child processes of the shell: pipe streams for output redirection and the
// system command of the autoshell fallback. Both run the shell by absolute
// path so that no program named "sh" earlier on PATH can stand in for it.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "shell/shell.h"
#include "shell/shell_commands.h"
#include "sys/process.h"

namespace {

constexpr const char* kShell = "/bin/sh";

struct PFile {
  FILE* stream;
  pid_t pid;
};
PFile PFiles[MAX_PFILES];

struct ExitRecord {
  int pid;
  int status;
  ExitRecord* next;
};
ExitRecord* ExitList = nullptr;

}  // namespace

FILE* Q_popen(const char* command, const char* mode) {
  if (!mode || (mode[0] != 'r' && mode[0] != 'w')) {
    errno = EINVAL;
    return nullptr;
  }
  int slot = -1;
  for (int i = 0; i < MAX_PFILES; i++)
    if (!PFiles[i].stream) {
      slot = i;
      break;
    }
  if (slot < 0) {
    errno = ENOSPC;
    return nullptr;
  }
  int fds[2];
  if (pipe(fds) < 0) return nullptr;
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) {
    int e = errno;
    close(fds[0]);
    close(fds[1]);
    errno = e;
    return nullptr;
  }
  bool writing = mode[0] == 'w';
  if (pid == 0) {
    if (writing) {
      dup2(fds[0], STDIN_FILENO);
    } else {
      dup2(fds[1], STDOUT_FILENO);
    }
    close(fds[0]);
    close(fds[1]);
    // Streams of earlier pipes must not stay open in this child, or their
    // readers would never see the end of input.
    for (int i = 0; i < MAX_PFILES; i++)
      if (PFiles[i].stream) close(fileno(PFiles[i].stream));
    execl(kShell, "sh", "-c", command ? command : "", static_cast<char*>(nullptr));
    _exit(1);
  }
  int keep = writing ? fds[1] : fds[0];
  close(writing ? fds[0] : fds[1]);
  FILE* f = fdopen(keep, writing ? "w" : "r");
  if (!f) {
    int e = errno;
    close(keep);
    WaitOn(pid, nullptr);
    errno = e;
    return nullptr;
  }
  PFiles[slot].stream = f;
  PFiles[slot].pid = pid;
  return f;
}

void Q_pclose(FILE* stream) {
  if (!stream) return;
  for (int i = 0; i < MAX_PFILES; i++) {
    if (PFiles[i].stream == stream) {
      std::fclose(stream);
      pid_t pid = PFiles[i].pid;
      PFiles[i].stream = nullptr;
      PFiles[i].pid = 0;
      WaitOn(pid, nullptr);
      return;
    }
  }
}

int CollectExitedProcs() {
  int status = 0;
  pid_t pid;
  while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
    ExitRecord* r = static_cast<ExitRecord*>(std::malloc(sizeof(ExitRecord)));
    if (!r) {
      std::perror("CollectExitedProcs");
      return -1;
    }
    r->pid = pid;
    r->status = status;
    r->next = ExitList;
    ExitList = r;
  }
  return 0;
}

int ExitedProc(int pid, int* status) {
  CollectExitedProcs();
  for (ExitRecord* r = ExitList; r; r = r->next)
    if (r->pid == pid) {
      if (status) *status = r->status;
      return 1;
    }
  return 0;
}

void RmExitedProc(int pid) {
  for (ExitRecord** p = &ExitList; *p; p = &(*p)->next)
    if ((*p)->pid == pid) {
      ExitRecord* r = *p;
      *p = r->next;
      std::free(r);
      return;
    }
}

// A child already collected (by an earlier look at the exited children) is
// taken from the list; otherwise this blocks in the system until that child
// alone has ended, so the wait costs no polling delay.
int WaitOn(int pid, int* status) {
  if (pid <= 0) return pid;
  if (ExitedProc(pid, status)) {
    RmExitedProc(pid);
    return pid;
  }
  int st = 0;
  pid_t r;
  while ((r = waitpid(pid, &st, 0)) < 0 && errno == EINTR) {
  }
  if (r == pid && status) *status = st;
  return pid;
}

void ProcInit() {
  while (ExitList) {
    ExitRecord* r = ExitList;
    ExitList = r->next;
    std::free(r);
  }
}

int ExecFork(int argc, char** argv) {
  char* line = ArgListToString(argc, argv);
  std::string command = line;
  FreeString(line);
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid < 0) {
    // Ending the program here would lose the user's session; the failure is
    // reported and the caller sees a nonzero status instead.
    std::printf("run: fork unsuccessful in ExecFork() for %s\n", command.c_str());
    return 127 << 8;
  }
  if (pid == 0) {
    execl(kShell, "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    std::printf("unable to execute '%s'\n", argc > 0 && argv[0] ? argv[0] : "");
    std::fflush(stdout);
    // A shell that cannot be run is a failure, not a success.
    _exit(127);
  }
  int status = 0;
  // Wait for this child only: the status of a pipe child that might end
  // meanwhile must not be taken from the exit list.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (debug) std::printf("child process %d done. Status = %d\n", static_cast<int>(pid), status);
  return status;
}
