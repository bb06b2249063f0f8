// Stand-ins for functions of other parts of the shell that have not landed
// yet; the real definitions override these.
#include <cstdarg>
#include <cstdio>

#include "shell/input_deps.h"

__attribute__((weak)) void lprintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vprintf(format, ap);
  va_end(ap);
}

__attribute__((weak)) void lprint_only(const char*, ...) {}

// ---- the script language and the script stack --------------------------------
#include "shell/interp.h"
#include "shell/script.h"

__attribute__((weak)) int NestedLevel() { return 0; }
__attribute__((weak)) ScriptStackEntry* CurrentScript() { return nullptr; }
__attribute__((weak)) ScriptStackEntry* NextScript() { return nullptr; }
namespace {
int pending_function_trace = 0;
}
__attribute__((weak)) int GetFunctionTraceLevel() { return pending_function_trace; }
__attribute__((weak)) void SetFunctionTraceLevel(int level) { pending_function_trace = level ? 1 : 0; }

// ---- command callbacks --------------------------------------------------------
__attribute__((weak)) void processCommandCallbacks() {}
__attribute__((weak)) void freeCommandCallbacks() {}
