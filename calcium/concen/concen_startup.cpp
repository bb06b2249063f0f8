// The concentration library's loader: field tables, the class concbuffer,
// the nine object types registered from one table, and the shape-mode constants.
#include "calcium/concen/concen.h"
#include "calcium/concen/concen_struct.h"
#include "concen_info.h"
#include "kernel/startup.h"
#include "shell/script.h"
#include "shell/symtab.h"

namespace {

constexpr const char* kAuthor = "KORVALE concentration library, 2026";

// The seven actions handled by the pool, the shell and the two mobile buffers. The fixed buffer
// has no geometry, so its row spells out its own list without RECALC.
#define CONC_ACTIONS {"INIT"}, {"PROCESS"}, {"RESET"}, {"RECALC"}, {"CHECK"}, {"SAVE2"}, {"RESTORE2"}
// Pumps leave out RECALC, SAVE2 and RESTORE2: their records hold neither a geometry nor an
// integrated concentration.
#define PUMP_ACTIONS {"INIT"}, {"PROCESS"}, {"RESET"}, {"CHECK"}
// The slot names stand in the order in which the handlers index them: kBf is slot 0, kBb 1, Bfree
// 2 and Bbound 3. Pool and shell both add slot 1 times slot 3 to their gain and slot 0 times slot
// 2 to their loss rate, so a reordered list would no longer describe what they read.
#define BUFFER_MSG {"BUFFER", SHELL_BUFFER, {"kBf", "kBb", "Bfree", "Bbound"}}
// Shared by pool and shell, so that one pump can send the same three values to both: the shell
// turns them into a loss, the pool into a gain.
#define HILLPUMP_MSG {"HILLPUMP", SHELL_HILLPUMP, {"vmax", "Kd", "Hill"}}

// Each row ties a type name and its record to a handler, then gives the classes, the actions, the
// incoming messages with their slot names, and the help text. A message number has meaning only
// within its row: 0 is CONCEN for concpool but INFLUX for difshell. Two names may share a number,
// as BDIFF_DOWN and DIFF_DOWN do in difbuffer, and the handler then cannot tell them apart.
const ObjectRow kConcenObjects[] = {
    {OBJECT_ROW("concpool", concpool_type, ConcPool),
     {"segment", "concentration"},
     {CONC_ACTIONS},
     {{"CONCEN", POOL_CONCEN, {"C"}},
      {"STOREINFLUX", SHELL_STOREINFLUX, {"flux"}},
      {"STOREOUTFLUX", SHELL_STOREOUTFLUX, {"flux"}},
      BUFFER_MSG,
      HILLPUMP_MSG},
     {},
     "Concentration pool without diffusion.  Has ionic current\nflow, first order buffering and pumps.\nThe FLUX "
     "messages assumes SI units for the Faraday \nconstant (mM, m, m^3, A), if not scale val.  Use INFLUX for "
     "an\nincrease with positive current, OUTFLUX for a decrease.\n",
     kAuthor},
    {OBJECT_ROW("difshell", difshell_type, DifShell),
     {"segment", "concentration"},
     {CONC_ACTIONS},
     {{"INFLUX", SHELL_INFLUX, {"I_Ca"}},
      {"OUTFLUX", SHELL_OUTFLUX, {"I_Ca"}},
      {"FINFLUX", SHELL_FINFLUX, {"I_Ca", "fraction"}},
      {"FOUTFLUX", SHELL_FOUTFLUX, {"I_Ca", "fraction"}},
      {"STOREINFLUX", SHELL_STOREINFLUX, {"flux"}},
      {"STOREOUTFLUX", SHELL_STOREOUTFLUX, {"flux"}},
      {"DIFF_DOWN", SHELL_DIFF_DOWN, {"prev_C", "thick"}},
      {"DIFF_UP", SHELL_DIFF_UP, {"prev_C", "thick"}},
      BUFFER_MSG,
      {"TAUPUMP", SHELL_TAUPUMP, {"kP", "Ceq"}},
      {"EQTAUPUMP", SHELL_EQTAUPUMP, {"kP"}},
      {"MMPUMP", SHELL_MMPUMP, {"vmax", "Kd"}},
      HILLPUMP_MSG},
     {},
     "Concentration shell.  Has ionic current flow\none-dimensional diffusion, first order buffering and "
     "pumps.\nThe FLUX messages assumes SI units for the Faraday \nconstant (mM, m, m^3, A), if not scale val.  "
     "Use INFLUX for an\nincrease with positive current, OUTFLUX for a decrease.\n",
     kAuthor},
    {OBJECT_ROW("taupump", taupump_type, TauPump),
     {"segment", "gate"},
     {PUMP_ACTIONS},
     {{"VOLTAGE", TAU_VOLTAGE, {"Vm"}}},
     {},
     "Pump with variable time constant, tau is\nfixed to T_C (or to T_A if T_C==0) if no VOLTAGE msg is sent.\n",
     kAuthor},
    {OBJECT_ROW("mmpump", mmpump_type, MMPump),
     {"segment", "gate"},
     {PUMP_ACTIONS},
     {{"CONCEN", MM_CONCEN, {"C"}}, {"MMKD", MM_MMKD, {"Km"}}},
     {},
     "Michaelis Menten plasma membrane pump: to be coupled to\na difshell.  For pump action only a MMPUMP msg out "
     "is\nneeded.  The electrogenic effect (val!=0) can also be\nsimulated by using a CONCEN msg in and an INJECT "
     "Ik msg\nout to the compartment.\n",
     kAuthor},
    {OBJECT_ROW("hillpump", hillpump_type, HillPump),
     {"segment", "gate"},
     {PUMP_ACTIONS},
     {{"MMKD", HILL_MMKD, {"Km"}}},
     {},
     "Michaelis Menten store pump: to be coupled to a difshell\n(removes ions from it) and optionally to a concpool "
     "(adds\nions to it). For pump action only 1 or 2 HILLPUMP msgs out\nare needed.\n",
     kAuthor},
    {OBJECT_ROW("fixbuffer", fixbuffer_type, FixBuffer),
     {"segment", "concbuffer"},
     {{"INIT"}, {"PROCESS"}, {"RESET"}, {"CHECK"}, {"SAVE2"}, {"RESTORE2"}},
     {{"CONCEN", BUF_CONCEN, {"C"}}},
     {},
     "First order fixed buffer.\n",
     kAuthor},
    {OBJECT_ROW("difbuffer", difbuffer_type, DifBuffer),
     {"segment", "concbuffer"},
     {CONC_ACTIONS},
     {{"CONCEN", BUF_CONCEN, {"C"}},
      {"BDIFF_DOWN", BUF_DIFF_DOWN, {"prev_free", "thick"}},
      {"DIFF_DOWN", BUF_DIFF_DOWN, {"prev_free", "thick"}},
      {"BDIFF_UP", BUF_DIFF_UP, {"prev_free", "thick"}},
      {"DIFF_UP", BUF_DIFF_UP, {"prev_free", "thick"}}},
     {},
     "First order diffusable buffer. D Bfree == D Bbound.\n",
     kAuthor},
    {OBJECT_ROW("dif2buffer", dif2buffer_type, Dif2Buffer),
     {"segment", "concbuffer"},
     {CONC_ACTIONS},
     {{"CONCEN", BUF_CONCEN, {"C"}},
      {"BDIFF_DOWN", BUF_DIFF_DOWN, {"prev_free", "prev_bound", "thick"}},
      {"BDIFF_UP", BUF_DIFF_UP, {"prev_free", "prev_bound", "thick"}}},
     {},
     "First order diffusable buffer. D Bfree != D Bbound\n",
     kAuthor},
    {OBJECT_ROW("fura2", fura2_type, FuraRatio),
     {"segment", "concentration"},
     {{"PROCESS"}, {"RESET"}},
     {{"CONCEN", FURA_CONCEN, {"Bfree", "Bbound", "vol"}}},
     {},
     "Computes fura2 fluorescence in a single difshell.\n",
     kAuthor},
};

#undef CONC_ACTIONS
#undef PUMP_ACTIONS
#undef BUFFER_MSG
#undef HILLPUMP_MSG

}  // namespace

void STARTUP_concen() {
  // The three buffer rows name concbuffer as one of their classes, so the class comes before the
  // table.
  EnsureClass("concbuffer");
  RegisterObjectTable(kConcenObjects);
  struct Constant {
    const char* name;
    int value;
  };
  // SLAB and SLICE both stand for 1, so a script may use either name, and a record's shape_mode
  // does not show which one was used. The values come from the constants that the geometry code
  // compares with shape_mode, which keeps scripts and handlers in step.
  static const Constant constants[] = {{"USERDEF", USERDEF}, {"TUBE", TUBE}, {"SLAB", SLAB}, {"SLICE", SLICE},
                                       {"SHELL", SHELL}};
  for (const Constant& c : constants) {
    // The variable is created first, so that there is something to hold the value.
    CreateScriptInt(c.name);
    SetScriptInt(c.name, c.value);
  }
}

void LIBRARY_concen() {
  LibraryHeader("concen", LibraryDate());
  // Runs before STARTUP_concen, so that what it sets up is in place when the object types are
  // registered.
  DATA_concen();
  STARTUP_concen();
}
