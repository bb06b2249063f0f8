// The hines library's loader: field tables, the class hsolver, the solver's
// action names and the object type hsolve.
#include <cstring>
#include <string>

#include "hsolve/hines/hines.h"
#include "hsolve/hines/hines_struct.h"
#include "hines_info.h"
#include "kernel/fields.h"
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
      {"SET"},
      // A copy of a solver starts not set up: it must not share the arrays.
      {"COPY"}},
     {},
     // The counts that size the solver's arrays are its own bookkeeping,
     // set by SETUP (and so left out of dumps: a solver read back needs
     // SETUP again).
     {{"ncompts", FIELD_READONLY},    {"nfuncs", FIELD_READONLY},
      {"nchildren", FIELD_READONLY},  {"nravals", FIELD_READONLY},    {"nchips", FIELD_READONLY},
      {"nops", FIELD_READONLY},       {"nconcs", FIELD_READONLY},     {"nconcchips", FIELD_READONLY},
      {"nconcops", FIELD_READONLY},   {"ndiffs", FIELD_READONLY},     {"maxshells", FIELD_READONLY},
      {"maxshcols", FIELD_READONLY},  {"ngivals", FIELD_READONLY},    {"nelm_names", FIELD_READONLY},
      {"ntab", FIELD_READONLY},       {"ncols", FIELD_READONLY},      {"xdivs", FIELD_READONLY},
      {"ydivs", FIELD_READONLY},      {"sntab", FIELD_READONLY}},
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

// How many values each of the solver's arrays holds, so that an indexed
// field access (getfield solve vm[7], the names findsolvefield gives) past
// the end is refused; an array this list does not know is not indexable.
long HinesExtent(const char* owner, const FieldInfo* info, const void* pointer) {
  static const char kPrefix[] = "hsolve_type.";
  constexpr size_t kLen = sizeof kPrefix - 1;
  if (!info || !info->name || std::strncmp(info->name, kPrefix, kLen) != 0) return -1;
  const std::string field = info->name + kLen;
  if (field == "path") return -1;
  const Hsolve* h = reinterpret_cast<const Hsolve*>(owner);
  if (!pointer) return 0;
  const long n = h->ncompts, kids = h->nchildren;
  static const struct {
    const char* name;
    int kind;  // what sizes it
  } kArrays[] = {
      {"vm", 0},        {"hnum", 0},      {"elmnum", 0},    {"parents", 0},  {"nkids", 0},     {"diagonals", 0},
      {"compts", 0},    {"msgcompts", 0}, {"piCompFlags", 0}, {"childgiv", 12}, {"fconc", 0},     {"compgiv", 0},   {"compchips", 0}, {"compops", 0},  {"results", 1},
      {"childstart", 2}, {"chip", 3},     {"ops", 4},       {"conc", 5},     {"flux", 5},      {"coresult", 5},
      {"codiag", 5},    {"givals", 6},    {"concchip", 7},  {"concops", 8},  {"funcs", 9},     {"ravals", 10},
      {"children", 11}, {"childnames", 11}, {"childops", 11}, {"childchips", 11}, {"childtypes", 12},
      {"childdata", 12}, {"childmsg", 12}, {"childlink", 12}, {"childcode", 12}, {"childpos", 12},
      {"itotal", 13},
  };
  for (const auto& a : kArrays) {
    if (field != a.name) continue;
    switch (a.kind) {
      case 0: return n;
      case 1: return 2 * n;
      case 2: return n > 0 ? n + 1 : 0;
      case 3: return h->nchips;
      case 4: return h->nops;
      case 5: return h->nconcs;
      case 6: return h->ngivals;
      case 7: return h->nconcchips;
      case 8: return h->nconcops;
      case 9: return h->nfuncs;
      case 10: return h->nravals;
      case 11: return kids > 0 ? kids + 1 : 0;
      case 12: return kids > 0 ? kids + 2 : 0;
      default: return h->itotal ? h->nelm_names : 0;
    }
  }
  return 0;
}

}  // namespace

void STARTUP_hines() {
  AddPointerExtentFunc(HinesExtent);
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
