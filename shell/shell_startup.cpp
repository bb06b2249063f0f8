// Registration of the shell's commands in the command table and the function
// registry. The order is fixed: `listcommands` sorts, but the registry and
// the table's slots are filled in this order.
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/escape.h"
#include "shell/jobs.h"
#include "shell/logfile.h"
#include "shell/shell.h"
#include "shell/shell_commands.h"
#include "shell/symtab.h"
#include "shell/terminal.h"

namespace {

// Each row ties a command word to its handler and to a type text, as with getglobal, whose handler
// is declared char* and whose row says "char*". COMMAND_ROW_AS takes one more name, so the word
// abort is paired with restore_context. A row's position is both its place in the registration
// order and the index ShellCommandName takes, so a row inserted in the middle shifts the index of
// those after it.
const CommandRow shell_commands[] = {
    COMMAND_ROW("input", do_INPUT, "char*"),
    COMMAND_ROW("rand", do_Random, "float"),
    COMMAND_ROW("gaussian", do_Gaussian, "float"),
    COMMAND_ROW("min", do_min, "float"),
    COMMAND_ROW("max", do_max, "float"),
    COMMAND_ROW("trunc", do_trunc, "int"),
    COMMAND_ROW("round", do_round, "int"),
    COMMAND_ROW("tan", do_tan, "float"),
    COMMAND_ROW("sin", do_sin, "float"),
    COMMAND_ROW("cos", do_cos, "float"),
    COMMAND_ROW("asin", do_asin, "float"),
    COMMAND_ROW("acos", do_acos, "float"),
    COMMAND_ROW("atan", do_atan, "float"),
    COMMAND_ROW("pow", do_pow, "float"),
    COMMAND_ROW("sqrt", do_sqrt, "float"),
    COMMAND_ROW("abs", do_fabs, "float"),
    COMMAND_ROW("log", do_log, "float"),
    COMMAND_ROW("exp", do_exp, "float"),
    COMMAND_ROW("argc", do_argc, "int"),
    COMMAND_ROW("argv", do_argv, "char**"),
    COMMAND_ROW("getarg", do_getarg, "char*"),
    COMMAND_ROW("showjobs", do_list_jobs, "void"),
    COMMAND_ROW("addjob", do_add_job, "void"),
    COMMAND_ROW("deletejob", do_remove_job, "void"),
    COMMAND_ROW("setpriority", do_change_priority, "void"),
    COMMAND_ROW("sh", do_shell, "void"),
    COMMAND_ROW("addescape", do_escape_seq, "void"),
    COMMAND_ROW("listescape", do_list_esc, "void"),
    COMMAND_ROW_AS("abort", "restore_context", do_abort, "SIGTYPE"),
    COMMAND_ROW("listglobals", do_listglobals, "void"),
    COMMAND_ROW("addglobal", do_addglobal, "int"),
    COMMAND_ROW("setglobal", do_setglobal, "int"),
    COMMAND_ROW("getglobal", do_getglobal, "char*"),
    COMMAND_ROW("maxerrors", do_set_maxerrors, "void"),
    COMMAND_ROW("maxwarnings", do_set_maxwarnings, "void"),
    COMMAND_ROW_AS("clearerrors", "ResetErrors", do_clearerrors, "void"),
    COMMAND_ROW_AS("error", "Error", do_error, "void"),
    COMMAND_ROW_AS("warning", "Warning", do_warning, "void"),
    COMMAND_ROW("logfile", do_logon, "void"),
    COMMAND_ROW("gctrace", do_gctrace, "int"),
    COMMAND_ROW("strcat", do_cat, "char*"),
    COMMAND_ROW("strcmp", do_strcmp, "int"),
    COMMAND_ROW("strncmp", do_strncmp, "int"),
    COMMAND_ROW("strlen", do_strlen, "int"),
    COMMAND_ROW("strsub", do_replacesubstr, "char*"),
    COMMAND_ROW("findchar", do_findchar, "int"),
    COMMAND_ROW("countchar", do_countchar, "int"),
    COMMAND_ROW("substring", do_substring, "char*"),
    COMMAND_ROW("arglist", do_arglist, "char**"),
    COMMAND_ROW("chr", do_chr, "char*"),
    COMMAND_ROW("floatformat", do_set_float_format, "void"),
    COMMAND_ROW("gftrace", do_gftrace, "int"),
};

}  // namespace

// Dividing the array's size by one row's size keeps the count right when rows are added or
// removed. This needs shell_commands to stay a real array, since a pointer would give a wrong
// result.
int ShellCommandCount() { return static_cast<int>(sizeof shell_commands / sizeof shell_commands[0]); }
// With the present 52 rows, indexes 0 to 51 give a command word, while -1 and 52 give nullptr, so
// a caller may also loop until null.
const char* ShellCommandName(int i) {
  return i >= 0 && i < ShellCommandCount() ? shell_commands[i].command : nullptr;
}

// Makes the functions known by name only; the keyboard reader starts running as a job when
// terminal_setup adds it.
void STARTUP_shell() {
  // The keyboard reader is named by `showjobs` and may be put back into the
  // job table by `addjob`.
  HashFunc("iofunc", iofunc, "void");
  // iofunc has no row in the table, so it needs these separate calls.
  RegisterJobFunction(iofunc);
  // The rows go in after iofunc, in array order.
  AddCommandRows(shell_commands);
}
