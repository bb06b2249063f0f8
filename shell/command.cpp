// The command table and the dispatcher every command statement goes through:
// lookup, the script and system-command fallbacks, output redirection, the
// command trace and the conversion of results to script values.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <new>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "kernel/step_threads.h"
#include "shell/errors.h"
#include "shell/jobs.h"
#include "shell/script.h"
#include "shell/shell.h"
#include "shell/terminal.h"
#include "sys/getopt.h"
#include "sys/process.h"

namespace {
FuncEntry func_table[MAX_FUNCS];
int nfuncs = 0;
int bGCTrace = 0;
short autoshell_flag = 1;
}  // namespace

int IntType() {
  return ScriptValue::INT;
}
int FloatType() {
  return ScriptValue::FLOAT;
}
int StrType() {
  return ScriptValue::STR;
}
int ArgListType() {
  return ScriptValue::ARGLIST;
}

void SetAutoshell(int flag) {
  autoshell_flag = static_cast<short>(flag);
}
int Autoshell() {
  return autoshell_flag;
}

int GetCommandTraceLevel() {
  return bGCTrace;
}
void SetCommandTraceLevel(int level) {
  bGCTrace = level ? 1 : 0;
}

int NumFuncs() {
  return nfuncs;
}

const FuncEntry* FuncTableEntry(int i) {
  return i >= 0 && i < nfuncs ? &func_table[i] : nullptr;
}

int FuncIndex(const char* name) {
  if (!name) return nfuncs;
  for (int i = 0; i < nfuncs; i++)
    if (std::strcmp(func_table[i].name, name) == 0) return i;
  return nfuncs;
}

void BadResultType(const char* name, const char* type) {
  std::fprintf(stderr, "internal error: command '%s' is registered with result type '%s', which its function does not have\n",
               name ? name : "", type ? type : "");
  std::abort();
}

void AddFuncEntry(const char* name, PFI function, const char* type) {
  if (!name) return;
  int i = FuncIndex(name);
  if (i >= MAX_FUNCS) {
    std::printf("AddFunc: exceeded max functions: can not add %s\n", name);
    return;
  }
  char* new_name = CopyString(name);
  char* new_type = CopyString(type ? type : "");
  if (i < nfuncs) {
    FreeString(func_table[i].name);
    FreeString(func_table[i].type);
  } else {
    nfuncs++;
  }
  func_table[i] = FuncEntry{new_name, function, new_type};
}

void AddCommandRows(std::span<const CommandRow> rows) {
  for (const CommandRow& row : rows) {
    AddFuncEntry(row.command, row.function, row.type);
    // A row's text is its function's result type (checked where the row is
    // written).
    HashFuncOfKind(row.name, row.function, row.type, FUNC_COMMAND, ResultTypeCode(row.type));
  }
}

void AddCommandWords(std::span<const CommandRow> rows) {
  for (const CommandRow& row : rows) AddFuncEntry(row.command, row.function, row.type);
}

FuncEntry GetCommand(const char* name) {
  if (!name) return FuncEntry{nullptr, nullptr, nullptr};
  // Names of remote commands ("cmd@node") all go to one handler.
  if (std::strchr(name, '@')) name = "rcommand";
  int i = FuncIndex(name);
  if (i < nfuncs) return func_table[i];
  return FuncEntry{nullptr, nullptr, nullptr};
}

int IsCommand(const char* name) {
  return FuncIndex(name) < nfuncs ? 1 : 0;
}

namespace {

}  // namespace

// Calls a command by its declared result type and converts the result.
ScriptValue CallCommand(PFI f, const char* type, int argc, char** argv) {
  switch (ResultTypeCode(type)) {
    case 1: return MakeIntValue(FromPFI<int (*)(int, char**)>(f)(argc, argv));
    case 2: return MakeFloatValue(static_cast<double>(FromPFI<float (*)(int, char**)>(f)(argc, argv)));
    case 3: return MakeFloatValue(FromPFI<double (*)(int, char**)>(f)(argc, argv));
    case 4: return MakeStrValue(FromPFI<char* (*)(int, char**)>(f)(argc, argv));
    case 5: return MakeArgListValue(FromPFI<char** (*)(int, char**)>(f)(argc, argv));
    default:
      FromPFI<void (*)(int, char**)>(f)(argc, argv);
      return MakeIntValue(0);
  }
}

namespace {
void (*command_start_hook)() = nullptr;
}  // namespace

void SetCommandStartHook(void (*hook)()) { command_start_hook = hook; }

namespace {

// A command that runs out of memory is reported and abandoned: the session
// goes back to the top level instead of ending. Commands that build many
// elements undo their partial work themselves before the report comes here.
ScriptValue call_command(PFI f, const char* type, int argc, char** argv) {
  if (command_start_hook) command_start_hook();
  try {
    CommandRunning running;
    return CallCommand(f, type, argc, argv);
  } catch (std::bad_alloc&) {
  }
  ReportError("%s: out of memory\n", argc > 0 && argv[0] ? argv[0] : "");
  restore_context();
}

void trace_command(int argc, char** argv) {
  std::printf("Command %s(", (argc > 0 && argv[0]) ? argv[0] : "Undefined");
  for (int i = 1; i < argc; i++) std::printf("{%s}%s", argv[i] ? argv[i] : "", i < argc - 1 ? "," : "");
  std::printf(")\n");
}

// Puts standard output, the caller's word vector and SIGPIPE back however
// the redirected command ends, a return to the top level included: output
// must never stay pointed at the target file.
struct Redirection {
  FILE* target = nullptr;
  bool pipe = false;
  int saved_fd = -1;
  char** argv = nullptr;
  int k = 0;
  char* cut_word = nullptr;
  struct sigaction old_pipe_action {};
  bool pipe_action_saved = false;

  ~Redirection() {
    std::fflush(stdout);
    if (saved_fd >= 0) {
      // Close our copy of the target first, so that a pipe's child sees the
      // end of its input before we wait for it.
      close(STDOUT_FILENO);
    }
    if (target) {
      if (pipe)
        Q_pclose(target);
      else
        std::fclose(target);
    }
    if (saved_fd >= 0) {
      dup2(saved_fd, STDOUT_FILENO);
      close(saved_fd);
    }
    if (pipe_action_saved) sigaction(SIGPIPE, &old_pipe_action, nullptr);
    if (argv) argv[k] = cut_word;
    korvale_tty();
  }
};

ScriptValue redirect(const FuncEntry& cmd, int argc, char** argv, int k) {
  const char* op = argv[k];
  normal_tty();
  FILE* target = nullptr;
  bool is_pipe = std::strcmp(op, "|") == 0;
  if (is_pipe) {
    char* line = ArgListToString(argc - k - 1, argv + k + 1);
    target = Q_popen(line, "w");
    FreeString(line);
  } else {
    target = std::fopen(argv[k + 1], std::strcmp(op, ">") == 0 ? "w" : "a");
  }
  if (!target) {
    korvale_tty();
    std::fflush(stdout);
    std::perror(argv[k + 1]);
    return MakeIntValue(0);
  }
  ScriptValue result;
  {
    Redirection r;
    r.target = target;
    r.pipe = is_pipe;
    if (is_pipe) {
      // A reader that quits early must not end the program: the write
      // simply fails.
      struct sigaction ign {};
      ign.sa_handler = SIG_IGN;
      sigemptyset(&ign.sa_mask);
      r.pipe_action_saved = sigaction(SIGPIPE, &ign, &r.old_pipe_action) == 0;
    }
    std::fflush(stdout);
    r.saved_fd = dup(STDOUT_FILENO);
    if (r.saved_fd < 0 || dup2(fileno(target), STDOUT_FILENO) < 0) {
      if (r.saved_fd >= 0) close(r.saved_fd);
      r.saved_fd = -1;
      std::perror(argv[k + 1]);
      return MakeIntValue(0);
    }
    // The command sees only the words before the redirection, and its
    // vector ends there as every vector does.
    r.argv = argv;
    r.k = k;
    r.cut_word = argv[k];
    argv[k] = nullptr;
    result = call_command(cmd.function, cmd.type, k, argv);
  }
  // The result of a redirected command is dropped.
  FreeScriptValue(&result);
  return MakeIntValue(0);
}

}  // namespace

ScriptValue ExecuteCommand(int argc, char** argv) {
  ForbidOnStepThread("ExecuteCommand");
  int redirect_at = -1;
  for (int k = 0; k < argc - 1 && redirect_at < 0; k++) {
    const char* w = argv[k];
    if (w && (std::strcmp(w, "|") == 0 || std::strcmp(w, ">") == 0 || std::strcmp(w, ">>") == 0)) redirect_at = k;
  }
  return ExecuteTypedCommand(argc, argv, redirect_at);
}

ScriptValue ExecuteTypedCommand(int argc, char** argv, int redirect_at) {
  if (bGCTrace) trace_command(argc, argv);
  if (argc <= 0 || !argv || !argv[0]) return MakeIntValue(0);

  FuncEntry cmd = GetCommand(argv[0]);
  if (!cmd.function) {
    // ValidScript closes a file that fails its first-line check.
    if (FILE* f = SearchForScript(argv[0], "r")) {
      if (ValidScript(f)) {
        AddScript(nullptr, f, argc, argv, 0);
        return MakeIntValue(0);
      }
    }
    if (Autoshell()) {
      normal_tty();
      int status = ExecFork(argc, argv);
      korvale_tty();
      if (status != 0) {
        ReportError("executing %s: code %d\n", argv[0], status);
      }
      return MakeIntValue(status);
    }
    std::printf("undefined function \"%s\"\n", argv[0]);
    return MakeIntValue(0);
  }

  if (redirect_at >= 0 && redirect_at < argc - 1) return redirect(cmd, argc, argv, redirect_at);
  return call_command(cmd.function, cmd.type, argc, argv);
}

int Strcmp(const void* a, const void* b) {
  return std::strcmp(*static_cast<char* const*>(a), *static_cast<char* const*>(b));
}

void ShowFuncNames(int argc, char** argv) {
  if (!parse_plain(argc, argv, "")) return;
  std::vector<char*> names;
  for (int i = 0; i < nfuncs; i++) names.push_back(func_table[i].name);
  std::qsort(names.data(), names.size(), sizeof(char*), Strcmp);
  std::printf("\nAvailable commands:");
  for (size_t i = 0; i < names.size(); i++) {
    if (i % 4 == 0) std::printf("\n");
    std::printf("%-20s", names[i]);
  }
  std::printf("\n\n");
}

void do_add_func(int argc, char** argv) {
  initopt(argc, argv, "name function [type]");
  if (Q_getopt(argc, argv) != 0 || optargc > 4) {
    printoptusage(argc, argv);
    return;
  }
  const char* name = optargv[1];
  const char* fname = optargv[2];
  PFI f = GetFuncAddress(fname);
  // Only a function with the command signature may enter the command table.
  if (!f || GetFuncKind(fname) != FUNC_COMMAND) {
    std::printf("could not find function %s\n", fname);
    return;
  }
  const char* type = optargc > 3 ? optargv[3] : GetFuncType(fname);
  // The dispatcher calls the function through the pointer type its text
  // names, so a text naming another result than the function's own is
  // refused (also a registry text that differs). The loader's functions
  // have no known result and are taken as the text says.
  const int result = GetFuncResult(fname);
  if (result >= 0 && ResultTypeCode(type) != result) {
    static const char* const kResultNames[] = {"void", "int", "float", "double", "char*", "char**"};
    std::printf("could not add %s: function %s has result type %s, not '%s'\n", name, fname,
                kResultNames[result], type ? type : "");
    return;
  }
  AddFuncEntry(name, f, type);
}

void do_execute(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: %s func arg1 .. \n", argc > 0 ? argv[0] : "execute");
    return;
  }
  PFI f = GetFuncAddress(argv[1]);
  if (!f || GetFuncKind(argv[1]) != FUNC_COMMAND) {
    std::printf("cant find function '%s'\n", argv[1]);
    return;
  }
  // Called as what it returns, whatever its registered text says; the
  // result is dropped either way.
  ScriptValue v = call_command(f, GetFuncCallType(argv[1]), argc - 1, argv + 1);
  FreeScriptValue(&v);
}

// ---- command callbacks ---------------------------------------------------------------

namespace {
CommandCallback* cmdcallbacklist = nullptr;
}

void InitCommandCallbacks() {
  freeCommandCallbacks();
}

void AddCommandCallback(CommandCallbackFunc function) {
  CommandCallback* node = new CommandCallback{function, nullptr};
  CommandCallback** p = &cmdcallbacklist;
  while (*p) p = &(*p)->next;
  *p = node;
}

void processCommandCallbacks() {
  for (CommandCallback* c = cmdcallbacklist; c; c = c->next)
    if (c->function) c->function();
}

void freeCommandCallbacks() {
  while (cmdcallbacklist) {
    CommandCallback* next = cmdcallbacklist->next;
    delete cmdcallbacklist;
    cmdcallbacklist = next;
  }
}
