// Development driver: runs one script through the interpreter.
//   korvale [-nosimrc] [-batch] [-notty] [-silent n] script args...
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/kernel.h"
#include "shell/errors.h"
#include "shell/interp.h"
#include "shell/script.h"
#include "shell/shell_commands.h"
#include "shell/terminal.h"

int main(int argc, char** argv) {
  int i = 1;
  for (; i < argc; i++) {
    if (!strcmp(argv[i], "-nosimrc")) continue;
    if (!strcmp(argv[i], "-batch")) {
      SetBatchMode(1);
      setvbuf(stdout, nullptr, _IOLBF, 0);
      continue;
    }
    if (!strcmp(argv[i], "-notty")) {
      SetTtyMode(0);
      continue;
    }
    if (!strcmp(argv[i], "-silent") && i + 1 < argc) {
      SetSilent(atoi(argv[++i]));
      continue;
    }
    break;
  }
  // The "Executable:" line names a machine-specific path, which would make
  // every script's output differ between machines: this driver keeps quiet.
  int level = GetSilent();
  SetSilent(level < 2 ? 2 : level);
  int found = SetupInterp(argv[0]);
  SetSilent(level);
  if (!found) {
    printf("Unable to find the simulator. \n");
    printf("Check your PATH environment variable\n");
    return 0;
  }
  set_float_format("%0.10g");
  SimStartup();
  if (i >= argc) return 0;
  FILE* f = SearchForScript(argv[i], "r");
  if (f == nullptr) {
    printf("can't open parameter file %s\n", argv[i]);
    return 0;
  }
  ParseInit();
  SetScript(nullptr, f, argc - i, argv + i, 0);
  for (;;) {
    try {
      Interpreter();
      break;
    } catch (TopLevelReturn&) {
      ClearScriptStack();
      ParseInit();
    }
  }
  return 0;
}
