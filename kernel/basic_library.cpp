// The kernel's own library "basic": the names of its compiled functions and
// its script commands. Both are data: tables walked in their fixed order,
// since later registrations replace earlier ones and listings, dumps and
// scripts rely on the registry ending the same way on every run.
#include "kernel/copy.h"
#include "kernel/dump.h"
#include "kernel/event.h"
#include "kernel/fields.h"
#include "kernel/integrate.h"
#include "kernel/kernel.h"
#include "kernel/map.h"
#include "kernel/msg.h"
#include "kernel/random.h"
#include "kernel/save.h"
#include "kernel/schedule.h"
#include "kernel/script_objects.h"
#include "kernel/startup.h"
#include "kernel/utility.h"
#include "shell/logfile.h"
#include "shell/errors.h"
#include "shell/jobs.h"
#include "shell/shell.h"
#include "shell/shell_commands.h"

namespace {

// Registers the kernel's compiled functions and script commands from two constant tables and lets
// callers list the commands by index. FUNC_basic passes the first table row by row to
// HashFuncOfKind, with the call kind and result code that the macros work out from each function's
// signature. STARTUP_basic hands the second table to AddCommandRows, then registers the two
// simulation steps as jobs and the addresses of the event-buffer debug flags. The accessors at the
// end read the constant command table directly, so their answers do not depend on registration
// having run.
struct FuncRow {
  const char* name;  // registry name
  // Functions of differing signatures are converted to this one pointer type: do_getclock returns
  // float, ShowClocks returns nothing. Calling through the wrong type is undefined in C++, so the
  // pointer is of use only together with kind.
  PFI function;
  int kind;          // FuncKind: how the registry may call it back
  // Typed by hand in each row, while kind and result are derived from the signature. Changing a
  // function's return type updates those two at the next build but leaves this text as it was.
  const char* type;  // result-type text
  int result;        // the function's own result (ResultTypeCode), -1 for non-commands
};

// Every row's function is named by its own identifier unless the registry
// name differs (FUNC_AS / COMMAND_ROW_AS).
#define FUNC(fn, type) {#fn, ToPFI(fn), FuncKindOf<decltype(&fn)>(), type, ResultCodeOfFunction<decltype(&fn)>()}
// FUNC turns the identifier into the name; here the name is given separately. The row for
// "ResetErrors" is entered under that name, but its pointer, kind and result come from
// do_clearerrors. Both forms use decltype(&fn), so an overloaded function name does not compile.
#define FUNC_AS(name, fn, type) {name, ToPFI(fn), FuncKindOf<decltype(&fn)>(), type, ResultCodeOfFunction<decltype(&fn)>()}
// FUNC_basic's names in their order. A name whose function has not been
// built yet is left out where it belongs, marked "not built yet".
const FuncRow basic_functions[] = {
    FUNC(do_simulate, "int"),
    FUNC(do_ps, "int"),
    FUNC(do_date, "int"),
    FUNC(do_reset, "int"),
    FUNC(do_debug, "int"),
    FUNC(do_srandom, "int"),
    FUNC(do_silent, "int"),
    FUNC(do_notes, "int"),
    FUNC(do_pwe, "int"),
    FUNC(do_pushe, "int"),
    FUNC(do_pope, "int"),
    FUNC(do_show_estack, "int"),
    FUNC(do_set, "int"),
    FUNC(do_show, "int"),
    FUNC(do_create, "int"),
    FUNC(do_copy, "int"),
    FUNC(do_move, "int"),
    FUNC(do_create_map, "int"),
    FUNC(do_position, "int"),
    FUNC(do_delete_element, "int"),
    FUNC(do_getinfo, "int"),
    FUNC(CheckSimulation, "int"),
    FUNC(do_list_elements, "int"),
    FUNC(do_change_element, "int"),
    FUNC(do_help, "int"),
    FUNC(do_show_binding, "int"),
    FUNC(ShowClocks, "int"),
    FUNC(do_set_clock, "int"),
    FUNC(SetBreakFlag, "int"),
    FUNC(do_clean, "int"),
    FUNC(do_add_msg, "int"),
    FUNC(do_show_msg, "int"),
    FUNC(do_add_object, "int"),
    FUNC(do_list_objects, "int"),
    FUNC(do_show_object, "int"),
    FUNC(ExecuteTasks, "int"),
    FUNC(do_list_classes, "int"),
    FUNC(do_add_class, "int"),
    FUNC(do_clear_schedule, "int"),
    FUNC(do_add_schedule, "int"),
    FUNC(Reschedule, "int"),
    FUNC(do_list_tasks, "int"),
    FUNC(do_add_action, "int"),
    FUNC(do_call_element, "int"),
    // The registry calls a named function with (argc, argv); the command form
    // of ResetErrors is the one that takes them.
    FUNC_AS("ResetErrors", do_clearerrors, "int"),
    FUNC(do_logon, "int"),
    FUNC(do_logoff, "int"),
    FUNC(StepSimulation, "int"),
    FUNC(TStepSimulation, "int"),
    FUNC(do_alias, "int"),
    FUNC(do_enable, "int"),
    FUNC(do_disable, "int"),
    FUNC(do_element_clock, "int"),
    FUNC(do_delete_msg, "int"),
    FUNC(do_getclock, "float"),
    FUNC(do_getfield, "char*"),
    FUNC(do_construct_list, "char**"),
    FUNC(do_readfile, "char**"),
    FUNC(do_writefile, "int"),
    FUNC(do_flushfile, "int"),
    FUNC(do_closefile, "int"),
    FUNC(do_openfile, "int"),
    FUNC(do_showfiles, "int"),
    FUNC(BufferCopy, "int"),
    FUNC(BufferCreate, "int"),
    FUNC(do_exists, "int"),
    FUNC(do_setobjenv, "int"),
    FUNC(do_getobjenv, "char*"),
    FUNC(do_setdefault, "int"),
    FUNC(do_getdefault, "char*"),
    FUNC(do_getmsg, "char*"),
    FUNC(do_getstatus, "float"),
    FUNC(do_showstatus, "int"),
    FUNC(do_insert_event, "int"),
    FUNC(do_getfields, "char**"),
    FUNC(do_pathname, "char*"),
    FUNC(do_checkeof, "int"),
    FUNC(do_saveparms, "int"),
    FUNC(do_restoreparms, "int"),
    FUNC(Simulate, "int"),
    FUNC(BUILD_Simulate, "int"),
    FUNC(do_set_method, "int"),
    FUNC(do_version, "float"),
    FUNC(do_addfield, "int"),
    FUNC(do_deletefield, "int"),
    FUNC(do_setdefault, "int"),
    FUNC(do_getdefault, "char*"),
    FUNC(do_add_extobject, "int"),
    FUNC(do_add_msglist, "int"),
    FUNC(do_delete_msglist, "int"),
    FUNC(do_delete_class, "int"),
    FUNC(do_add_class, "int"),
    FUNC(do_delete_action, "int"),
    FUNC(do_setfieldprot, "int"),
};

// STARTUP_basic's commands in their order; a command whose function has not
// been built yet is left out where it belongs, marked "not built yet".
const CommandRow basic_commands[] = {
    COMMAND_ROW("step", do_simulate, "void"),
    COMMAND_ROW("cpu", do_ps, "void"),
    COMMAND_ROW("getdate", do_date, "char*"),
    COMMAND_ROW("reset", do_reset, "void"),
    COMMAND_ROW("getstat", do_getstatus, "float"),
    COMMAND_ROW("showstat", do_showstatus, "void"),
    COMMAND_ROW("randseed", do_srandom, "int"),
    COMMAND_ROW("setrand", do_setRNG, "void"),
    COMMAND_ROW("notes", do_notes, "void"),
    COMMAND_ROW("showclocks", ShowClocks, "void"),
    COMMAND_ROW("setclock", do_set_clock, "void"),
    COMMAND_ROW("ce", do_change_element, "void"),
    COMMAND_ROW("pwe", do_pwe, "void"),
    COMMAND_ROW("le", do_list_elements, "void"),
    COMMAND_ROW("pushe", do_pushe, "void"),
    COMMAND_ROW("pope", do_pope, "void"),
    COMMAND_ROW("stack", do_show_estack, "void"),
    COMMAND_ROW("setfield", do_set, "void"),
    COMMAND_ROW("showfield", do_show, "void"),
    COMMAND_ROW("create", do_create, "void"),
    COMMAND_ROW("copy", do_copy, "void"),
    COMMAND_ROW("move", do_move, "void"),
    COMMAND_ROW("createmap", do_create_map, "void"),
    COMMAND_ROW("position", do_position, "void"),
    COMMAND_ROW("delete", do_delete_element, "void"),
    // ElementReaper takes no words; its command form is do_reclaim.
    COMMAND_ROW_AS("reclaim", "ElementReaper", do_reclaim, "int"),
    COMMAND_ROW("enable", do_enable, "void"),
    COMMAND_ROW("disable", do_disable, "void"),
    COMMAND_ROW("check", CheckSimulation, "void"),
    COMMAND_ROW("help", do_help, "void"),
    COMMAND_ROW("deleteall", do_clean, "void"),
    COMMAND_ROW("version", do_version, "char*"),
    COMMAND_ROW("showmsg", do_show_msg, "void"),
    COMMAND_ROW("stop", SetBreakFlag, "void"),
    COMMAND_ROW("listobjects", do_list_objects, "void"),
    COMMAND_ROW("showobject", do_show_object, "void"),
    COMMAND_ROW("listclasses", do_list_classes, "void"),
    COMMAND_ROW("deletetasks", do_clear_schedule, "void"),
    COMMAND_ROW("addtask", do_add_schedule, "void"),
    COMMAND_ROW("resched", Reschedule, "void"),
    COMMAND_ROW("showsched", do_list_tasks, "void"),
    COMMAND_ROW("listactions", do_list_actions, "void"),
    COMMAND_ROW("call", do_call_element, "char*"),
    COMMAND_ROW("addalias", do_alias, "int"),
    COMMAND_ROW("showcommand", do_show_binding, "void"),
    COMMAND_ROW("useclock", do_element_clock, "void"),
    COMMAND_ROW("addmsg", do_add_msg, "int"),
    COMMAND_ROW("deletemsg", do_delete_msg, "void"),
    COMMAND_ROW("openfile", do_openfile, "int"),
    COMMAND_ROW("closefile", do_closefile, "int"),
    COMMAND_ROW("writefile", do_writefile, "int"),
    COMMAND_ROW("flushfile", do_flushfile, "int"),
    COMMAND_ROW("listfiles", do_showfiles, "void"),
    COMMAND_ROW("putevent", do_insert_event, "int"),
    COMMAND_ROW("setmethod", do_set_method, "void"),
    COMMAND_ROW("getclock", do_getclock, "float"),
    COMMAND_ROW("getfield", do_getfield, "char*"),
    COMMAND_ROW("getelementlist", do_construct_list, "char**"),
    COMMAND_ROW("el", do_construct_list, "char**"),
    COMMAND_ROW("countelementlist", do_count_list, "int"),
    COMMAND_ROW("readfile", do_readfile, "char**"),
    COMMAND_ROW("eof", do_checkeof, "int"),
    COMMAND_ROW("exists", do_exists, "int"),
    COMMAND_ROW("getmsg", do_getmsg, "char*"),
    COMMAND_ROW("getfieldnames", do_getfields, "char**"),
    COMMAND_ROW("getpath", do_pathname, "char*"),
    COMMAND_ROW("save", do_saveparms, "int"),
    COMMAND_ROW("restore", do_restoreparms, "int"),
    COMMAND_ROW("addobject", do_add_extobject, "void"),
    COMMAND_ROW("isa", do_isa, "int"),
    COMMAND_ROW("addfield", do_addfield, "int"),
    COMMAND_ROW("deletefield", do_deletefield, "int"),
    COMMAND_ROW("setfieldprot", do_setfieldprot, "int"),
    COMMAND_ROW("setdefault", do_setdefault, "int"),
    COMMAND_ROW("getdefault", do_getdefault, "char*"),
    COMMAND_ROW("addmsgdef", do_add_msglist, "int"),
    COMMAND_ROW("deletemsgdef", do_delete_msglist, "int"),
    COMMAND_ROW("addforwmsg", do_forw_msg, "int"),
    COMMAND_ROW("deleteforwmsg", do_del_forw_msg, "int"),
    COMMAND_ROW("addclass", do_add_class, "int"),
    COMMAND_ROW("deleteclass", do_delete_class, "int"),
    COMMAND_ROW("addaction", do_add_action, "int"),
    COMMAND_ROW("deleteaction", do_delete_action, "int"),
    COMMAND_ROW("simobjdump", do_simobjdump, "void"),
    COMMAND_ROW("initdump", do_initdump, "void"),
    COMMAND_ROW("enddump", do_enddump, "void"),
    COMMAND_ROW("simdump", do_simdump, "void"),
    COMMAND_ROW("simundump", do_simundump, "void"),
    COMMAND_ROW("swapdump", do_swap_dumplist, "int"),
    COMMAND_ROW("objsubstitute", do_obj_substitute, "void"),
    COMMAND_ROW("msgsubstitute", do_msg_substitute, "void"),
    COMMAND_ROW("substituteinfo", do_substitute_info, "void"),
};

#undef FUNC
#undef FUNC_AS

// Worked out from the array at compile time, so a new command needs no second edit. The cast to
// int keeps the comparisons with the int index below signed on both sides.
constexpr int basic_command_count = static_cast<int>(sizeof basic_commands / sizeof basic_commands[0]);

}  // namespace

// do_add_class, do_setdefault and do_getdefault each stand in the table twice, with the same
// function and type text both times, so the second entry brings nothing new. If one row of such a
// pair changes, the other must change with it, or the later one decides.
void FUNC_basic() {
  // The call takes type before kind, the reverse of the field order in FuncRow. Kind and result
  // are both int, so the compiler would not notice if those two were swapped.
  for (const FuncRow& row : basic_functions) HashFuncOfKind(row.name, row.function, row.type, row.kind, row.result);
}

void STARTUP_basic() {
  // One call covers the whole table. Two commands may share a function, as getelementlist and el
  // share do_construct_list; each needs its own row.
  AddCommandRows(basic_commands);
  // The simulation steps are jobs: `step` adds them, and a user may add them
  // by hand with `addjob`.
  RegisterJobFunction(StepSimulation);
  // Both steps also have rows in basic_functions, but those reach only HashFuncOfKind.
  // Registration as a job function is a separate call, needed for each step.
  RegisterJobFunction(TStepSimulation);
  // Debug flags of the kernel's event-buffer operations, set by `debugfunc`.
  RegisterDebugFlag("DEBUG_ExpandBuffer", &DEBUG_ExpandBuffer);
  // The address is passed rather than the value, so that a change made through the registered name
  // reaches the variable itself.
  RegisterDebugFlag("DEBUG_IncrementEnd", &DEBUG_IncrementEnd);
  RegisterDebugFlag("DEBUG_InsertEvent", &DEBUG_InsertEvent);
  // The quoted name and the variable are written separately and the compiler does not compare
  // them, so renaming a flag means changing both.
  RegisterDebugFlag("DEBUG_AppendEvent", &DEBUG_AppendEvent);
  RegisterDebugFlag("DEBUG_PutEvent", &DEBUG_PutEvent);
  RegisterDebugFlag("DEBUG_GetEventList", &DEBUG_GetEventList);
}

// A caller can walk the commands from 0 up to, but not including, this number. The constant itself
// is in the unnamed namespace and cannot be reached from other source files.
int BasicCommandCount() { return basic_command_count; }

// Gives the word a script types for row i in table order: 0 gives "step", 25 gives "reclaim". An
// index below 0 or past the last row gives null. The string belongs to the table and must not be
// freed.
const char* BasicCommandName(int i) {
  return i >= 0 && i < basic_command_count ? basic_commands[i].command : nullptr;
}

// Gives the name recorded for the function, which need not be the identifier of the function that
// runs: row 25 gives "ElementReaper", while the command runs do_reclaim.
const char* BasicCommandFunction(int i) {
  return i >= 0 && i < basic_command_count ? basic_commands[i].name : nullptr;
}

// Gives the result-type text of the command row, which is kept apart from the text in
// basic_functions: do_ps is "void" here and "int" there.
const char* BasicCommandType(int i) {
  return i >= 0 && i < basic_command_count ? basic_commands[i].type : nullptr;
}
