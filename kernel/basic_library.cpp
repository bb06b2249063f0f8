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

struct FuncRow {
  const char* name;  // registry name
  PFI function;
  int kind;          // FuncKind: how the registry may call it back
  const char* type;  // result-type text
};

// Every row's function is named by its own identifier unless the registry
// name differs (FUNC_AS / CMD_AS).
#define FUNC(fn, type) {#fn, ToPFI(fn), FuncKindOf<decltype(&fn)>(), type}
#define FUNC_AS(name, fn, type) {name, ToPFI(fn), FuncKindOf<decltype(&fn)>(), type}
// A command is called with (argc, argv): nothing else may enter the table.
#define CMD(cmd, fn, type) CMD_AS(cmd, #fn, fn, type)
#define CMD_AS(cmd, name, fn, type)                                                       \
  {cmd, name,                                                                             \
   [] {                                                                                   \
     static_assert(FuncKindOf<decltype(&fn)>() == FUNC_COMMAND, "commands take (argc, argv)"); \
     return ToPFI(fn);                                                                    \
   }(),                                                                                   \
   type}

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
    CMD("step", do_simulate, "void"),
    CMD("cpu", do_ps, "void"),
    CMD("getdate", do_date, "char*"),
    CMD("reset", do_reset, "void"),
    CMD("getstat", do_getstatus, "float"),
    CMD("showstat", do_showstatus, "void"),
    CMD("randseed", do_srandom, "int"),
    CMD("setrand", do_setRNG, "void"),
    CMD("notes", do_notes, "void"),
    CMD("showclocks", ShowClocks, "void"),
    CMD("setclock", do_set_clock, "void"),
    CMD("ce", do_change_element, "void"),
    CMD("pwe", do_pwe, "void"),
    CMD("le", do_list_elements, "void"),
    CMD("pushe", do_pushe, "void"),
    CMD("pope", do_pope, "void"),
    CMD("stack", do_show_estack, "void"),
    CMD("setfield", do_set, "void"),
    CMD("showfield", do_show, "void"),
    CMD("create", do_create, "void"),
    CMD("copy", do_copy, "void"),
    CMD("move", do_move, "void"),
    CMD("createmap", do_create_map, "void"),
    CMD("position", do_position, "void"),
    CMD("delete", do_delete_element, "void"),
    // ElementReaper takes no words; its command form is do_reclaim.
    CMD_AS("reclaim", "ElementReaper", do_reclaim, "int"),
    CMD("enable", do_enable, "void"),
    CMD("disable", do_disable, "void"),
    CMD("check", CheckSimulation, "void"),
    CMD("help", do_help, "void"),
    CMD("deleteall", do_clean, "void"),
    CMD("version", do_version, "char*"),
    CMD("showmsg", do_show_msg, "void"),
    CMD("stop", SetBreakFlag, "void"),
    CMD("listobjects", do_list_objects, "void"),
    CMD("showobject", do_show_object, "void"),
    CMD("listclasses", do_list_classes, "void"),
    CMD("deletetasks", do_clear_schedule, "void"),
    CMD("addtask", do_add_schedule, "void"),
    CMD("resched", Reschedule, "void"),
    CMD("showsched", do_list_tasks, "void"),
    CMD("listactions", do_list_actions, "void"),
    CMD("call", do_call_element, "char*"),
    CMD("addalias", do_alias, "int"),
    CMD("showcommand", do_show_binding, "void"),
    CMD("useclock", do_element_clock, "void"),
    CMD("addmsg", do_add_msg, "int"),
    CMD("deletemsg", do_delete_msg, "void"),
    CMD("openfile", do_openfile, "int"),
    CMD("closefile", do_closefile, "int"),
    CMD("writefile", do_writefile, "int"),
    CMD("flushfile", do_flushfile, "int"),
    CMD("listfiles", do_showfiles, "void"),
    CMD("putevent", do_insert_event, "int"),
    CMD("setmethod", do_set_method, "void"),
    CMD("getclock", do_getclock, "float"),
    CMD("getfield", do_getfield, "char*"),
    CMD("getelementlist", do_construct_list, "char**"),
    CMD("el", do_construct_list, "char**"),
    CMD("countelementlist", do_count_list, "int"),
    CMD("readfile", do_readfile, "char**"),
    CMD("eof", do_checkeof, "int"),
    CMD("exists", do_exists, "int"),
    CMD("getmsg", do_getmsg, "char*"),
    CMD("getfieldnames", do_getfields, "char**"),
    CMD("getpath", do_pathname, "char*"),
    CMD("save", do_saveparms, "int"),
    CMD("restore", do_restoreparms, "int"),
    CMD("addobject", do_add_extobject, "void"),
    CMD("isa", do_isa, "int"),
    CMD("addfield", do_addfield, "int"),
    CMD("deletefield", do_deletefield, "int"),
    CMD("setfieldprot", do_setfieldprot, "int"),
    CMD("setdefault", do_setdefault, "int"),
    CMD("getdefault", do_getdefault, "char*"),
    CMD("addmsgdef", do_add_msglist, "int"),
    CMD("deletemsgdef", do_delete_msglist, "int"),
    CMD("addforwmsg", do_forw_msg, "int"),
    CMD("deleteforwmsg", do_del_forw_msg, "int"),
    CMD("addclass", do_add_class, "int"),
    CMD("deleteclass", do_delete_class, "int"),
    CMD("addaction", do_add_action, "int"),
    CMD("deleteaction", do_delete_action, "int"),
    CMD("simobjdump", do_simobjdump, "void"),
    CMD("initdump", do_initdump, "void"),
    CMD("enddump", do_enddump, "void"),
    CMD("simdump", do_simdump, "void"),
    CMD("simundump", do_simundump, "void"),
    CMD("swapdump", do_swap_dumplist, "int"),
    CMD("objsubstitute", do_obj_substitute, "void"),
    CMD("msgsubstitute", do_msg_substitute, "void"),
    CMD("substituteinfo", do_substitute_info, "void"),
};

#undef FUNC
#undef FUNC_AS
#undef CMD
#undef CMD_AS

constexpr int basic_command_count = static_cast<int>(sizeof basic_commands / sizeof basic_commands[0]);

}  // namespace

void FUNC_basic() {
  for (const FuncRow& row : basic_functions) HashFuncOfKind(row.name, row.function, row.type, row.kind);
}

void STARTUP_basic() {
  AddCommandRows(basic_commands);
  // The simulation steps are jobs: `step` adds them, and a user may add them
  // by hand with `addjob`.
  RegisterJobFunction(StepSimulation);
  RegisterJobFunction(TStepSimulation);
  // Debug flags of the kernel's event-buffer operations, set by `debugfunc`.
  RegisterDebugFlag("DEBUG_ExpandBuffer", &DEBUG_ExpandBuffer);
  RegisterDebugFlag("DEBUG_IncrementEnd", &DEBUG_IncrementEnd);
  RegisterDebugFlag("DEBUG_InsertEvent", &DEBUG_InsertEvent);
  RegisterDebugFlag("DEBUG_AppendEvent", &DEBUG_AppendEvent);
  RegisterDebugFlag("DEBUG_PutEvent", &DEBUG_PutEvent);
  RegisterDebugFlag("DEBUG_GetEventList", &DEBUG_GetEventList);
}

int BasicCommandCount() { return basic_command_count; }

const char* BasicCommandName(int i) {
  return i >= 0 && i < basic_command_count ? basic_commands[i].command : nullptr;
}

const char* BasicCommandFunction(int i) {
  return i >= 0 && i < basic_command_count ? basic_commands[i].name : nullptr;
}

const char* BasicCommandType(int i) {
  return i >= 0 && i < basic_command_count ? basic_commands[i].type : nullptr;
}
