// The hines library's loader: field tables, the class hsolver, the solver's
// action names and the object type hsolve.
#include "hsolve/hines/hines.h"
#include "hsolve/hines/hines_struct.h"
#include "hines_info.h"
#include "kernel/library.h"
#include "kernel/startup.h"
#include "shell/script.h"
#include "shell/shell.h"

int DEBUG_HinesSolver = 0;

namespace {

const ObjectRow kHinesObjects[] = {
    {OBJECT_ROW("hsolve", hsolve_type, HinesSolver),
     {"hsolver"},
     {{"RESET"},
      {"DELETE"},
      {"PROCESS"},
      {"CREATE"},
      {"SETUP"},
      {"DUPLICATE"},
      {"HPUT"},
      {"HGET"},
      {"HRESTORE"},
      {"HSAVE"},
      {"HCHANGE"},
      {"HSEVENT"},
      {"SAVE2"},
      {"RESTORE2"},
      // A copy of a solver starts not set up: it must not share the arrays.
      {"COPY"}},
     {},
     {},
     "uses Hines' method to solve cells\n",
     "KORVALE Hines solver, 2026",
     &DEBUG_HinesSolver},
};

struct ActionName {
  const char* name;
  int number;
};
const ActionName kActions[] = {
    {"DUPLICATE", DUPLICATE}, {"HPUT", HPUT},         {"HGET", HGET},       {"HRESTORE", HRESTORE},
    {"HSAVE", HSAVE},         {"HCHANGE", HCHANGE},   {"HPROCESS", HPROCESS}, {"HSEVENT", HSEVENT},
};

const CommandRow kHinesCommands[] = {
    COMMAND_ROW("findsolvefield", do_findsolvefield, "char*"),
    COMMAND_ROW("getsolvecompname", do_solvecompname, "char*"),
    COMMAND_ROW("getsolvechildname", do_solvechildname, "char*"),
};

}  // namespace

void STARTUP_hines() {
  EnsureClass("hsolver");
  for (const ActionName& a : kActions) AddAction(a.name, a.number);
  AddCommandRows(kHinesCommands);
  RegisterObjectTable(kHinesObjects);
}

void LIBRARY_hines() {
  LibraryHeader("hines", LibraryDate());
  DATA_hines();
  STARTUP_hines();
}
