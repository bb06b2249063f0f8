// The olf library's loader: field tables, the table commands, the table
// actions, the table-driven object types and the script constants.
#include <cstring>

#include "kernel/fields.h"
#include "kernel/library.h"
#include "kernel/startup.h"
#include "olf_info.h"
#include "shell/shell.h"
#include "shell/script.h"
#include "shell/symtab.h"
#include "tables/olf/olf.h"

// Makes the olf library known to the kernel and the script language. Static tables list its
// commands, action numbers, object types and script constants, and STARTUP_olf walks them in a
// fixed order: commands, action names, object types, further actions for those types, then
// constants. After that it registers InterpolExtent, which bounds indexed access to table entries,
// and hashes by name the table routines that other libraries call. LIBRARY_olf is the entry point,
// running DATA_olf before STARTUP_olf.
int DEBUG_TableFunc = 0;
int DEBUG_Table2DFunc = 0;
int DEBUG_TabChannel = 0;
int DEBUG_TabGate = 0;
// Defined with their own handlers elsewhere; declared here because the object rows below take
// their addresses, as they do for the four flags above.
extern int DEBUG_OlfReceptor, DEBUG_OlfReceptor2, DEBUG_DDSyn, DEBUG_DiskIn;

namespace {

constexpr const char* kAuthor = "KORVALE table library, 2024";

// The script name is spelled apart from the C++ function, so file2tab runs FileToTab and setupghk
// runs SetupGHK. STARTUP_olf passes the array as a whole, so a new command needs only a row here
// and a declaration in olf.h.
const CommandRow kOlfCommands[] = {
    COMMAND_ROW("setupalpha", SetupAlpha, "void"),
    COMMAND_ROW("setuptau", SetupTau, "void"),
    COMMAND_ROW("setupgate", SetupGate, "void"),
    COMMAND_ROW("setupghk", SetupGHK, "void"),
    COMMAND_ROW("setupNaCa", SetupNaCa, "void"),
    COMMAND_ROW("tweakalpha", TweakAlpha, "void"),
    COMMAND_ROW("tweaktau", TweakTau, "void"),
    COMMAND_ROW("scaletabchan", ScaleTabchan, "void"),
    COMMAND_ROW("duplicatetable", DuplicateTable, "void"),
    COMMAND_ROW("file2tab", FileToTab, "void"),
    COMMAND_ROW("tab2file", TabToFile, "void"),
    COMMAND_ROW("loadtab", LoadTab, "void"),
};

// A row gives the name, record type and handler, then classes, actions, messages with their slot
// names, field notes, description, author and debug flag. An action given by name alone has no
// function of its own in the row, while one such as CALC_MINF names its own. In tab2Dchannel and
// tabcurrent, CONCEN and CONCEN1 carry the same message number, so a handler cannot tell them
// apart by it. Only tabchannel adds a direct PROCESS step, TabChannelProcess, which must stay
// equivalent to what TabChannel does for PROCESS.
const ObjectRow kOlfObjects[] = {
    {OBJECT_ROW("receptor", olf_receptor_type, OlfReceptor),
     {"segment"},
     {{"INIT"}, {"PROCESS"}, {"RESET"}, {"CHECK"}, {"RECALC"}, {"SAVE2"}, {"RESTORE2"}},
     {{"ODOR", 0, {"strength"}}, {"GAIN", 1, {"sensitivity"}}},
     {},
     "Does weighted sum of odors to get activity.\nGenerates both a memb voltage and a spike\n",
     kAuthor,
     &DEBUG_OlfReceptor},
    {OBJECT_ROW("receptor2", olf_receptor2_type, OlfReceptor2),
     {"segment", "channel"},
     {{"INIT"}, {"PROCESS"}, {"RESET"}, {"SET"}, {"CHECK"}, {"RECALC"}, {"SAVE2"}, {"RESTORE2"}, {"COPY"},
      {"DELETE"}},
     {{"VOLTAGE", 0, {"Vm"}}, {"ODOR", 1, {"activation", "odor_no"}}, {"MODULATION", 2, {"modulation"}}},
     {},
     "Does weighted sum of odors to get activation\nof a channel with usual conductance properties\n",
     kAuthor,
     &DEBUG_OlfReceptor2},
    {OBJECT_ROW("disk_in", disk_in_type, DiskIn),
     {"segment"},
     {{"INIT"}, {"PROCESS"}, {"RESET"}, {"SET"}, {"CHECK"}, {"RECALC"}, {"SHOW"}, {"COPY"}, {"DELETE"}},
     {},
     {{"tempdata", FIELD_HIDDEN, "temporary buffer for data"}},
     "Reads in a 2-d array of data from an ascii file.\n",
     kAuthor,
     &DEBUG_DiskIn},
    {OBJECT_ROW("tabgate", tab_gate_type, TabGate),
     {"segment", "gate"},
     {{"RESET"},
      {"PROCESS"},
      {"TABCREATE"},
      {"TABFILL"},
      {"SET"},
      {"SAVE2"},
      {"RESTORE2"},
      {"DUMP"},
      {"CALC_MINF", TabGate_CALC_MINF, "TabGate_CALC_MINF"},
      {"CALC_ALPHA", TabGate_CALC_ALPHA, "TabGate_CALC_ALPHA"},
      {"CALC_BETA", TabGate_CALC_BETA, "TabGate_CALC_BETA"},
      {"COPY"}},
     {{"VOLTAGE", 0, {"voltage"}},
      {"SUM_ALPHA", 2, {"sum onto alpha func"}},
      {"PRD_ALPHA", 3, {"multiply onto alpha func"}},
      {"SUM_BETA", 4, {"sum onto beta func"}},
      {"PRD_BETA", 5, {"multiply onto beta func"}},
      {"EREST", 6, {"resting potl for resets"}}},
     {},
     "A gate with tabulated dependencies on any field for\nopening and closing. Voltage and ion conc most\ncommon "
     "fields for dependencies.\nThe table for the object is created using tabcreate.\n",
     kAuthor,
     &DEBUG_TabGate},
    {OBJECT_ROW("table", table_type, TableFunc),
     {"segment"},
     {{"RESET"}, {"PROCESS"}, {"TABCREATE"}, {"TABFILL"}, {"TAB2FIELDS"}, {"TABOP"}, {"SET"}, {"SHOW"}, {"DUMP"},
      {"COPY"}, {"DELETE"}},
     {{"INPUT", 0, {"input"}},
      {"SUM", 1, {"sum onto table"}},
      {"PRD", 2, {"multiply onto table"}},
      {"INPUT2", 3, {"input", "index"}}},
     {},
     "A table with a couple of message slots for adding\ndependencies on other fields.\nThe table for the object "
     "is created using tabcreate.\n",
     kAuthor,
     &DEBUG_TableFunc},
    {OBJECT_ROW("table2D", table2d_type, Table2DFunc),
     {"segment"},
     {{"RESET"}, {"PROCESS"}, {"TABCREATE"}, {"TABFILL"}, {"SET"}, {"COPY"}, {"DELETE"}},
     {{"INPUT", 0, {"inputx", "inputy"}},
      {"SUM", 1, {"sum onto table"}},
      {"PRD", 2, {"multiply onto table"}},
      {"X", 3, {"inputx"}},
      {"Y", 4, {"inputy"}}},
     {},
     "A 2-d interpolation table \nThe table for the object is created using tabcreate.\nTABCREATE xdivs xmin xmax "
     "[ydivs ymin ymax]\n",
     kAuthor,
     &DEBUG_Table2DFunc},
    {OBJECT_ROW("tabchannel", tab_channel_type, TabChannel),
     {"segment", "channel"},
     {{"CREATE"}, {"INIT"}, {"RESET"}, {"PROCESS"}, {"CHECK"}, {"TABCREATE"}, {"TABFILL"}, {"TABDELETE"}, {"SET"},
      {"SHOW"}, {"SAVE2"}, {"RESTORE2"}},
     {{"VOLTAGE", TABCHAN_VOLTAGE, {"Vm"}},
      {"CONCEN", TABCHAN_CONCEN, {"C"}},
      {"DOMAINCONC", TABCHAN_DOMAINCONC, {"Ik", "scaling_factor"}},
      {"EK", TABCHAN_EK, {"Ek"}},
      {"ADD_GBAR", TABCHAN_ADD_GBAR, {"offset"}}},
     {},
     "channel with tabulated equations\nThe table for the object is created using tabcreate,\nA-table contains "
     "alpha, B-table contains 1/tau,\nto minimize calculation time.\n",
     kAuthor,
     &DEBUG_TabChannel,
     {{.action = PROCESS, .step = TabChannelProcess}}},
    {OBJECT_ROW("tab2Dchannel", tab2channel_type, Tab2DChannel),
     {"segment", "channel"},
     {{"INIT"}, {"RESET"}, {"PROCESS"}, {"CHECK"}, {"TABCREATE"}, {"SET"}, {"SHOW"}, {"SAVE2"}, {"RESTORE2"},
      {"TABSAVE", TabChannel_SAVE, "TabChannel_SAVE"}, {"TABREAD", TabChannel_READ, "TabChannel_READ"}},
     {{"VOLTAGE", TABCHAN_VOLTAGE, {"Vm"}},
      {"CONCEN", TABCHAN_CONCEN, {"C"}},
      {"CONCEN1", TABCHAN_CONCEN, {"C"}},
      {"CONCEN2", TABCHAN_CONCEN2, {"C"}},
      {"DOMAINCONC", TABCHAN_DOMAINCONC, {"Ik", "scaling_factor"}},
      {"EK", TABCHAN_EK, {"Ek"}},
      {"ADD_GBAR", TABCHAN_ADD_GBAR, {"offset"}}},
     {},
     "channel with 2D tabulated equations\nThe table for the object is created using tabcreate,\nA-table contains "
     "alpha, B-table contains 1/tau,\nto minimize calculation time.\n",
     kAuthor},
    {OBJECT_ROW("tabcurrent", tab_current_type, TabCurrent),
     {"segment", "channel"},
     {{"RESET"}, {"PROCESS"}, {"CHECK"}, {"SHOW"}, {"TABCREATE"},
      {"TABSAVE", TabChannel_SAVE, "TabChannel_SAVE"}, {"TABREAD", TabChannel_READ, "TabChannel_READ"}},
     {{"VOLTAGE", TABCHAN_VOLTAGE, {"Vm"}},
      {"CONCEN", TABCHAN_CONCEN, {"C"}},
      {"CONCEN1", TABCHAN_CONCEN, {"C"}},
      {"CONCEN2", TABCHAN_CONCEN2, {"C"}},
      {"DOMAINCONC", TABCHAN_DOMAINCONC, {"Ik", "scaling_factor"}},
      {"ADD_GBAR", TABCHAN_ADD_GBAR, {"permeability"}}},
     {},
     "tabulated ionic current.\nThis requires values for Ik and for the slope conductance\nGk'.  Ek is computed "
     "assuming linearity over one timestep.\nChanges are instantenous.  Can also be used to compute\nthe "
     "Goldman-Hodgkin-Katz equation using the ADD_GBAR\nmessage to change the calcium permeability.\n",
     kAuthor},
    {OBJECT_ROW("ddsyn", dd_syn_type, DDSyn),
     {"segment", "channel"},
     {{"INIT"}, {"RESET"}, {"PROCESS"}, {"CHECK"}, {"SET"}, {"TABCREATE"}, {"TABFILL"}, {"SAVE2"}, {"RESTORE2"},
      {"DUMP"}, {"RECALC"}, {"COPY"}, {"DELETE"}},
     {{"VOLTAGE", 0, {"voltage"}},
      {"ACTIVATION", 1, {"activation"}},
      {"V_PRESYN", 2, {"presyn voltage"}},
      {"RAND_ACTIVATION", 3, {"probability", "amplitude"}}},
     {},
     "dendrodendritic synapse with tabulated transform\nfrom presyn potential to postsyn activation.\nThe table for "
     "the transform is created using tabcreate\nand is shared with all copies of the element\n",
     kAuthor,
     &DEBUG_DDSyn},
};

// Actions past the twelve a row holds, added to the registered object types.
struct ExtraAction {
  // Must match the name of a registered object type; the startup loop passes over a row whose
  // object is not found, without a message.
  const char* object;
  const char* action;
  ActionFunc function;
  // Key under which the function is hashed. Rows that share a handler repeat it, so "TabChannel"
  // is hashed once for each of its rows here.
  const char* function_name;
};
// The rows for DUMP, COPY and DELETE point at the object's general handler, which has to tell the
// actions apart itself; the others name a function for that one action.
const ExtraAction kExtraActions[] = {
    {"tabgate", "DELETE", TabGate, "TabGate"},
    {"tabchannel", "TABSAVE", TabChannel_SAVE, "TabChannel_SAVE"},
    {"tabchannel", "TABREAD", TabChannel_READ, "TabChannel_READ"},
    {"tabchannel", "DUMP", TabChannel, "TabChannel"},
    {"tabchannel", "CALC_MINF", TabChannel_CALC_MINF, "TabChannel_CALC_MINF"},
    {"tabchannel", "CALC_ALPHA", TabChannel_CALC_ALPHA, "TabChannel_CALC_ALPHA"},
    {"tabchannel", "CALC_BETA", TabChannel_CALC_BETA, "TabChannel_CALC_BETA"},
    {"tabchannel", "COPY", TabChannel, "TabChannel"},
    {"tabchannel", "DELETE", TabChannel, "TabChannel"},
};

struct ScriptConstant {
  const char* name;
  int value;
};
// Values come from the enumerators in olf.h, so scripts and handlers cannot drift apart. The
// INSTANT values are single bits and can be added: INSTANTX + INSTANTZ is 1 + 4 = 5. Among the
// index values, 0 to 3 choose one input and negative ones a pair, so VOLT_C1_INDEX, -1, reads
// voltage and C1. The same number recurs across groups: VOLT_INDEX, NO_INTERP and B_SPLINE_FILL
// are all 0.
const ScriptConstant kConstants[] = {
    {"INSTANTZ", INSTANTZ},
    {"INSTANTY", INSTANTY},
    {"INSTANTX", INSTANTX},
    {"DOMAIN_C2_INDEX", DOMAIN_C2_INDEX},
    {"C1_C2_INDEX", C1_C2_INDEX},
    {"VOLT_DOMAIN_INDEX", VOLT_DOMAIN_INDEX},
    {"VOLT_C2_INDEX", VOLT_C2_INDEX},
    {"VOLT_C1_INDEX", VOLT_C1_INDEX},
    {"DOMAIN_INDEX", DOMAIN_INDEX},
    {"C2_INDEX", C2_INDEX},
    {"C1_INDEX", C1_INDEX},
    {"VOLT_INDEX", VOLT_INDEX},
    {"FIXED", FIXED},
    {"LIN_INTERP", LIN_INTERP},
    {"NO_INTERP", NO_INTERP},
    {"LINEAR_FILL", LINEAR_FILL},
    {"C_SPLINE_FILL", C_SPLINE_FILL},
    {"B_SPLINE_FILL", B_SPLINE_FILL},
};

struct ActionName {
  const char* name;
  int number;
};
// CALC_MINF, CALC_ALPHA and CALC_BETA appear in the object rows but not here, because library hh
// fixes their numbers.
const ActionName kActions[] = {
    {"TABCREATE", TABCREATE}, {"TABFILL", TABFILL},       {"TABDELETE", TABDELETE}, {"TABSAVE", TABSAVE},
    {"TABREAD", TABREAD},     {"TAB2FIELDS", TAB2FIELDS}, {"TABOP", TABOP},
};

// Entries behind a table's entry pointer, so that indexed field access
// (X_A->table[i]) stops at the table's end.
long InterpolExtent(const char* owner, const FieldInfo* info, const void* pointer) {
  // The field's qualified name decides which record owner points to, so each name test has to come
  // before the matching cast. A result of -1 means that no count is known for this pointer.
  if (!info || !info->name) return -1;
  if (std::strcmp(info->name, "olf_receptor2_type.response") == 0) {
    const olf_receptor2_type* r = reinterpret_cast<const olf_receptor2_type*>(owner);
    // The count is given only while the pointer is still the one the record holds; nodors says
    // nothing about any other array.
    return r->response == pointer ? r->nodors : -1;
  }
  if (std::strcmp(info->name, "disk_in_type.val") == 0) {
    // nx rows of ny values.
    const disk_in_type* d = reinterpret_cast<const disk_in_type*>(owner);
    // Without this test the loop below would index a null row array.
    if (!d->val) return -1;
    // The same field name serves both levels, so the pointer's value tells them apart. With nx = 3
    // and ny = 5, val itself yields 3 and val[1] yields 5.
    if (d->val == pointer) return d->nx;
    // Only the start of a row matches; a pointer into the middle of one falls through to -1.
    for (int i = 0; i < d->nx; ++i)
      if (d->val[i] == pointer) return d->ny;
    return -1;
  }
  if (std::strcmp(info->name, "interpol2d_struct.table") == 0) {
    // The rows (xdivs + 1 of them), then each row's ydivs + 1 entries.
    const interpol2d_struct* t = reinterpret_cast<const interpol2d_struct*>(owner);
    if (!t->table) return -1;
    // Divisions count intervals, so there is one more row than xdivs. With xdivs = 10 and ydivs =
    // 20, the table yields 11 and any of its rows 21. The cast precedes the addition so that the
    // sum is formed as a long.
    if (t->table == pointer) return static_cast<long>(t->xdivs) + 1;
    // The bound is inclusive because row xdivs exists too; stopping earlier would leave the last
    // row without an extent.
    for (int i = 0; i <= t->xdivs; ++i)
      if (t->table[i] == pointer) return static_cast<long>(t->ydivs) + 1;
    return -1;
  }
  // Last name handled, so every other field ends here with -1.
  if (std::strcmp(info->name, "interpol_struct.table") != 0) return -1;
  const interpol_struct* t = reinterpret_cast<const interpol_struct*>(owner);
  if (t->table != pointer) return -1;
  // Entries run from 0 to xdivs inclusive, and TabInterp reads a[xdivs] for inputs at or past the
  // upper end. A table of 100 divisions therefore yields 101.
  return static_cast<long>(t->xdivs) + 1;
}

}  // namespace

void STARTUP_olf() {
  AddCommandRows(kOlfCommands);
  // Goes ahead of the object types, whose rows refer to these actions by name.
  for (const ActionName& a : kActions) AddAction(a.name, a.number);
  RegisterObjectTable(kOlfObjects);
  for (const ExtraAction& a : kExtraActions) {
    // Finds the types registered just above, so this loop has to stay after RegisterObjectTable.
    object_type* object = GetObject(a.object);
    if (!object) continue;
    // A failure is reported but does not stop startup: the function is still hashed and the
    // remaining rows are still tried.
    if (!AddActionToObject(object, a.action, reinterpret_cast<void*>(a.function), 0))
      ReportError("adding action '%s' to object '%s'\n", a.action, a.object);
    HashFunc(a.function_name, a.function, "int");
  }
  for (const ScriptConstant& c : kConstants) {
    // The variable is created first, then given its value.
    CreateScriptInt(c.name);
    SetScriptInt(c.name, c.value);
  }
  // From here on the kernel can ask InterpolExtent for the length behind a table pointer.
  AddPointerExtentFunc(InterpolExtent);
  // Table routines other libraries reach by name (the diskio element keeps
  // its saved positions in tables).
  HashFunc("realloc_interpol", realloc_interpol, "interpol_struct*");
  // Callers that store a table in an element field need this rather than a plain assignment, which
  // would leave the user counts wrong and could free a table still in use or keep it forever.
  HashFunc("InterpolAssign", InterpolAssign, "void");
  HashFunc("SetTable", SetTable, "int");
  HashFunc("ShowInterpol", ShowInterpol, "int");
  // The draw library's shapes keep their points in tables.
  HashFunc("create_interpol", create_interpol, "interpol_struct*");
  // Adds a user to a table without storing it in a field, for holders that keep the pointer
  // themselves.
  HashFunc("InterpolHold", InterpolHold, "void");
  HashFunc("one_tab_dup_func", one_tab_dup_func, "void");
  HashFunc("DumpInterpol", DumpInterpol, "int");
  // and the var and view elements rescale and fill theirs.
  HashFunc("scale_table", scale_table, "void");
  HashFunc("alloc_interpoltable", alloc_interpoltable, "int");
  // The plots grow their traces with it.
  HashFunc("InterpolGrowInPlace", InterpolGrowInPlace, "int");
}

void LIBRARY_olf() {
  LibraryHeader("olf", LibraryDate());
  DATA_olf();
  STARTUP_olf();
}
