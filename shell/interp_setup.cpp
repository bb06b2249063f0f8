// The shell's set-up at program start, the table of its basic commands, the
// library header line and the dynamic-loading entry points (not supported).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/errors.h"
#include "shell/interp.h"
#include "shell/script.h"
#include "shell/shell.h"
#include "shell/shell_commands.h"
#include "shell/terminal.h"
#include "sys/getopt.h"
#include "sys/procstat.h"

// Brings the shell up at program start and holds the entry points for loading libraries. Set-up
// first finds the executable and makes its path absolute, then records the start time, initializes
// the tables, runs the shell's start-up and enters the basic commands. It returns 0 before any of
// that if the executable cannot be found. Libraries are found later by building a function name
// from the library's name and calling the function registered under it. The flag dynamic_enabled
// is shared by set-up and the dynamic-loading functions.
int SetupInterp(const char* argv0) {
  char* path = nullptr;
  FILE* f = SearchForExecutable(argv0, "r", &path);
  if (f == nullptr) return 0;
  // The file was opened only to find its path; nothing is read from it.
  fclose(f);
  if (path[0] != '/') {
    char* cwd = getcwd(nullptr, 0);
    // Without a working directory the relative path is kept and set-up goes on.
    if (cwd == nullptr) {
      printf("Unable to get the working directory.\n");
    } else {
      // With the working directory /home/u, the path bin/shell becomes /home/u/bin/shell. The
      // parts are joined as they stand, so a leading ./ stays in the result.
      std::string abs = std::string(cwd) + "/" + path;
      free(cwd);
      FreeString(path);
      path = CopyString(abs.c_str());
    }
  }
  if (progname) FreeString(progname);
  // progname takes over the string, so path must not be freed after this.
  progname = path;
  if (GetSilent() < 2) printf("%-20s%s\n", "Executable:", progname);
  RecordStartTime();
  HashInit();
  if (dynamic_enabled) {
    printf("Initializing dynamic load module...\n");
    LoadFuncInit(argv0);
  }
  STARTUP_shell();
  SetUpFuncTable();
  DefaultPrompt();
  return 1;
}

namespace {
// Command table only: these functions are not entered in the registry.
const CommandRow interp_commands[] = {
    COMMAND_ROW("debug", do_debug, "int"),
    COMMAND_ROW("debugfunc", do_debug_func, "int"),
    COMMAND_ROW("h", ShowHistory, "void"),
    COMMAND_ROW("cd", do_cd, "int"),
    COMMAND_ROW("mkdir", do_mkdir, "int"),
    COMMAND_ROW("echo", do_echo, "void"),
    COMMAND_ROW("setprompt", do_set_prompt, "void"),
    COMMAND_ROW("where", do_where, "void"),
    COMMAND_ROW("exit", do_exit, "void"),
    COMMAND_ROW("quit", do_exit, "void"),
    COMMAND_ROW("tset", do_tset, "void"),
    COMMAND_ROW("listcommands", ShowFuncNames, "void"),
    COMMAND_ROW("printargs", do_printargs, "void"),
    COMMAND_ROW("silent", do_silent, "int"),
    COMMAND_ROW("setenv", do_setenv, "void"),
    COMMAND_ROW("getenv", do_getenv, "char*"),
    COMMAND_ROW("printenv", do_printenv, "void"),
};
}  // namespace

void SetUpFuncTable() { AddCommandWords(interp_commands); }

void LibraryHeader(const char* name, const char* date) {
  if (IsSilent() < 0) {
    std::string lib = std::string(name ? name : "") + " library";
    printf("Loading.. %-20s : updated %-8s\n", lib.c_str(), date ? date : "");
  }
}

// ---- libraries and dynamic loading ------------------------------------------------------

void do_load_lib(int argc, char** argv) {
  if (argc < 2) {
    printf("usage: %s library_name\n", argv[0]);
    return;
  }
  std::string name = argv[1];
  using LibFunc = void (*)();
  // A LIBRARY_ function stands for the whole library: once it is found and called, the DATA_ and
  // FUNC_ names are not tried.
  if (LibFunc f = GetFuncAddressAs<LibFunc>(("LIBRARY_" + name).c_str())) {
    f();
    return;
  }
  // The data and function halves are looked up independently, so a library with only one of them
  // still loads that one and warns about the other, unless the silent level is above 1.
  if (LibFunc f = GetFuncAddressAs<LibFunc>(("DATA_" + name).c_str())) {
    f();
  } else if (GetSilent() <= 1) {
    ReportWarning("can't find data structure library '%s'\n", name.c_str());
  }
  if (LibFunc f = GetFuncAddressAs<LibFunc>(("FUNC_" + name).c_str())) {
    f();
  } else if (GetSilent() <= 1) {
    ReportWarning("can't find function library '%s'\n", name.c_str());
  }
}

int Dynamic() { return dynamic_enabled; }
// SetupInterp reads this flag once, so it must be set before that call for LoadFuncInit to run at
// start-up.
void EnableDynamicLoad() { dynamic_enabled = 1; }

int LoadFunction() {
  printf("** Dynamic loading is not supported on this machine\n");
  return 0;
}

void do_load_func(int argc, char** argv) {
  if (argc < 2) {
    printf("usage: %s funcname [progname [options]]\n", argv[0]);
    return;
  }
  printf("** Dynamic loading is not supported on this machine\n");
  // The name is still passed on, with a null address, after the message is printed.
  PutAuxFunc(argv[1], nullptr);
}

// Copies the file at path to a fixed temporary file in blocks of up to 8192 bytes, writing just
// the bytes each read returned. If either file cannot be opened, it returns without a message.
void LoadFuncInit(const char* path) {
  // Only reached with dynamic loading on, which nothing turns on.
  if (!dynamic_enabled || path == nullptr) return;
  FILE* in = fopen(path, "rb");
  if (in == nullptr) return;
  FILE* out = fopen("/tmp/tmp.dfl", "wb");
  if (out) {
    char buf[8192];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, in)) > 0) fwrite(buf, 1, n, out);
    fclose(out);
  }
  fclose(in);
}
