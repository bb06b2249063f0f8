// The shell's own commands: environment, working directory, system commands,
// leaving the program, debugging switches and the job commands.
#include "shell/shell_commands.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/input_deps.h"
#include "shell/interp.h"
#include "shell/jobs.h"
#include "shell/terminal.h"
#include "sys/getopt.h"
#include "sys/leak_check.h"
#include "sys/process.h"

extern char** environ;

int debug = 0;

namespace {

int batch_mode = 0;

bool silent() { return IsSilent() > 0; }

// Expands a leading "~": "~" and "~/..." by $HOME, "~user..." by that user's
// home directory. Returns false after printing the reason when it cannot.
enum class Tilde { ok, no_home, no_user };
Tilde expand_tilde(const char* word, std::string& out) {
  out = word;
  if (word[0] != '~') return Tilde::ok;
  const char* rest = word + 1;
  size_t name_len = strcspn(rest, "/");
  if (name_len == 0) {
    const char* home = getenv("HOME");
    if (home == nullptr) return Tilde::no_home;
    out = std::string(home) + rest;
    return Tilde::ok;
  }
  std::string user(rest, name_len);
  passwd* pw = getpwnam(user.c_str());
  if (pw == nullptr || pw->pw_dir == nullptr) return Tilde::no_user;
  out = std::string(pw->pw_dir) + (rest + name_len);
  return Tilde::ok;
}

}  // namespace

// ---- flags -----------------------------------------------------------------

void SetBatchMode(int flag) { batch_mode = flag; }
int IsBatchMode() { return batch_mode; }

// ---- environment -------------------------------------------------------------

void do_printenv(int argc, char** argv) {
  if (!parse_plain(argc, argv, "environment-variable")) return;
  const char* value = getenv(optargv[1]);
  if (value)
    printf("%s=%s\n", optargv[1], value);
  else
    printf("could not find %s\n", optargv[1]);
}

char* do_getenv(int argc, char** argv) {
  if (!parse_plain(argc, argv, "environment-variable")) return nullptr;
  return CopyString(getenv(optargv[1]));
}

void do_setenv(int argc, char** argv) {
  if (!parse_plain(argc, argv, "environment-variable [new-value...]")) return;
  const char* name = optargv[1];
  std::string value;
  int rc;
  if (optargc > 2) {
    for (int i = 2; i < optargc; i++) {
      if (i > 2) value += ' ';
      value += optargv[i];
    }
    rc = setenv(name, value.c_str(), 1);
  } else {
    rc = unsetenv(name);
  }
  if (rc != 0) {
    if (!silent()) printf("could not change %s\n", name);
    return;
  }
  if (!silent()) printf("%s=%s\n", name, value.c_str());
}

void show_environ() {
  for (char** e = environ; e && *e; e++) printf("%s\n", *e);
}

// ---- directories ---------------------------------------------------------------

namespace {

// The one path word of cd or mkdir, ~ expanded, given to `apply` (0 for
// success); `what` names the deed in the report of a path it fails on.
template <class Apply>
int on_path(int argc, char** argv, const char* what, Apply apply) {
  if (!parse_plain(argc, argv, "path")) return 0;
  std::string path;
  switch (expand_tilde(optargv[1], path)) {
    case Tilde::no_home:
      printf("cant find home directory\n");
      return 0;
    case Tilde::no_user:
      printf("could not %s '%s'\n", what, optargv[1]);
      return 0;
    case Tilde::ok:
      break;
  }
  if (apply(path.c_str()) != 0) {
    printf("could not %s '%s'\n", what, optargv[1]);
    return 0;
  }
  return 1;
}

}  // namespace

int do_cd(int argc, char** argv) {
  return on_path(argc, argv, "change to", [](const char* path) { return chdir(path); });
}

int do_mkdir(int argc, char** argv) {
  return on_path(argc, argv, "create", [](const char* path) { return mkdir(path, 0777); });
}

// ---- system commands and leaving ------------------------------------------------

void do_shell(int argc, char** argv) {
  if (!parse_plain(argc, argv, "[external-command]")) return;
  if (optargc < 2) return;
  fflush(stdout);
  // The status of the command is dropped; a failing command is not reported.
  ExecFork(optargc - 1, optargv + 1);
}

void do_exit(int argc, char** argv) {
  if (!parse_plain(argc, argv, "")) return;
  processCommandCallbacks();
  freeCommandCallbacks();
  if (!IsBatchMode()) restore_tty();
  fflush(stdout);
  CheckLeaksNow();
  std::exit(0);
}

// ---- debugging -------------------------------------------------------------------

// Handlers test the global level plus their own flag (debug + DEBUG_x > 1):
// each is kept within half the int range so that the sum never overflows.
static int debug_level_of(const char* text) {
  constexpr long kLimit = INT_MAX / 2;
  long v = std::strtol(text, nullptr, 10);
  if (v > kLimit) v = kLimit;
  if (v < -kLimit) v = -kLimit;
  return static_cast<int>(v);
}

int do_debug(int argc, char** argv) {
  if (!parse_plain(argc, argv, "[level]")) return 0;
  if (optargc > 2) {
    printoptusage(argc, argv);
    return 0;
  }
  if (optargc == 2) debug = debug_level_of(optargv[1]);
  if (!silent()) printf("debug level %d\n", debug);
  return debug;
}

int do_debug_func(int argc, char** argv) {
  if (!parse_plain(argc, argv, "function [level]")) return 0;
  if (optargc > 3) {
    printoptusage(argc, argv);
    return 0;
  }
  std::string name = std::string("DEBUG_") + optargv[1];
  int* flag = FindDebugFlag(name.c_str());
  if (flag == nullptr) {
    printf("unable to selectively debug function '%s'\n", optargv[1]);
    return 0;
  }
  if (optargc == 3) *flag = debug_level_of(optargv[2]);
  int level = *flag + debug;
  if (!silent()) printf("debug level %d\n", level);
  return level;
}

int do_gftrace(int argc, char** argv) {
  int old = GetFunctionTraceLevel();
  if (!parse_plain(argc, argv, "level")) return old;
  SetFunctionTraceLevel(atoi(optargv[1]) != 0 ? 1 : 0);
  return old;
}

int do_gctrace(int argc, char** argv) {
  int old = GetCommandTraceLevel();
  if (!parse_plain(argc, argv, "level")) return old;
  SetCommandTraceLevel(atoi(optargv[1]) != 0 ? 1 : 0);
  return old;
}

void do_autoshell(int argc, char** argv) {
  if (!parse_plain(argc, argv, "[new-autoshell-state]")) return;
  if (optargc > 1) SetAutoshell(atoi(optargv[1]));
  if (!silent()) printf("autoshell %s\n", Autoshell() ? "TRUE" : "FALSE");
}

int do_getinfo(int argc, char** argv) {
  if (argc < 2) {
    printf("usage: getinfo symbol\n");
    return 0;
  }
  FieldInfo info;
  return GetInfo(argv[1], &info) ? 1 : 0;
}

// ---- jobs ------------------------------------------------------------------------

void do_add_job(int argc, char** argv) {
  if (!parse_plain(argc, argv, "function [priority]")) return;
  if (optargc > 3) {
    printoptusage(argc, argv);
    return;
  }
  const char* word = optargv[1];
  int priority = optargc > 2 ? atoi(optargv[2]) : 0;
  // A job is called with no arguments, so only what can be called so is
  // accepted: the functions known to run as jobs, and commands, which run
  // with their name as their only word. Object handlers and other functions
  // would be called with a wrong signature.
  PFI f = GetFuncAddress(word);
  int slot = -1;
  if (f && GetFuncKind(word) == FUNC_COMMAND) {
    FuncEntry* entry = FuncNameHashFind(word);
    slot = AddCommandJob(f, entry ? entry->name : GetFuncName(f), GetFuncCallType(word), priority);
  } else if (IsJobFunction(FromPFI<JobFunc>(f))) {
    slot = AddJob(FromPFI<JobFunc>(f), priority);
  }
  if (slot < 0) printf("%s unable to add job %s\n", argv[0], word);
}

void do_remove_job(int argc, char** argv) {
  if (!parse_plain(argc, argv, "job-number")) return;
  RemoveJob(atoi(optargv[1]));
}

void do_change_priority(int argc, char** argv) {
  if (!parse_plain(argc, argv, "job-number priority")) return;
  int number = atoi(optargv[1]);
  int priority = atoi(optargv[2]);
  const JobEntry* slot = JobSlot(number);
  if (number < 0 || number >= MaxJobs() || slot == nullptr) {
    printf("no such job [%d]\n", number);
    return;
  }
  printf("old priority = %d. new priority = %d\n", slot->priority, priority);
  SetJobPriority(number, priority);
}

void do_list_jobs(int, char**) {
  printf("\nSimulator Jobs\n\n");
  bool any = false;
  for (int i = 0; i < MaxJobs(); i++) {
    const JobEntry* j = JobSlot(i);
    if (j->function == nullptr) continue;
    any = true;
    const char* name = GetFuncName(ToPFI(j->function));
    printf("[%d] %-20s priority %d\n", i, name ? name : "???", j->priority);
  }
  if (!any) printf("----- none ----\n");
  printf("\n%s\n\n", GrabCpu() ? "cpu ACTIVE" : "cpu SLEEPING");
}

// ---- editing a text with an editor -------------------------------------------------

// Writes text to a fresh temporary file, runs the editor on it and reads it
// back. When text has room for the new content it is updated in place and
// nullptr returned; otherwise the new content is returned as a new string.
char* EditString(char* text, const char* editor) {
  char name[] = "/tmp/korXXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) {
    printf("cannot make temporary file\n");
    return nullptr;
  }
  if (text) {
    size_t len = strlen(text);
    if (write(fd, text, len) != static_cast<ssize_t>(len)) {
    }
  }
  close(fd);
  std::string command = std::string(editor && *editor ? editor : "vi") + " " + name;
  normal_tty();
  if (system(command.c_str()) < 0) {
  }
  korvale_tty();
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    printf("temporary file has vanished. No changes made\n");
    return nullptr;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  in.close();
  unlink(name);
  std::string content = ss.str();
  if (text && strlen(text) >= content.size()) {
    memcpy(text, content.c_str(), content.size() + 1);
    return nullptr;
  }
  return CopyString(content.c_str());
}
