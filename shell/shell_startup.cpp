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

#define ROW(cmd, fn, type) {cmd, #fn, ToPFI(fn), type}
#define ROW_AS(cmd, fn, name, type) {cmd, name, ToPFI(fn), type}

const CommandRow shell_commands[] = {
    ROW("input", do_INPUT, "char*"),
    ROW("rand", do_Random, "float"),
    ROW("gaussian", do_Gaussian, "float"),
    ROW("min", do_min, "float"),
    ROW("max", do_max, "float"),
    ROW("trunc", do_trunc, "int"),
    ROW("round", do_round, "int"),
    ROW("tan", do_tan, "float"),
    ROW("sin", do_sin, "float"),
    ROW("cos", do_cos, "float"),
    ROW("asin", do_asin, "float"),
    ROW("acos", do_acos, "float"),
    ROW("atan", do_atan, "float"),
    ROW("pow", do_pow, "float"),
    ROW("sqrt", do_sqrt, "float"),
    ROW("abs", do_fabs, "float"),
    ROW("log", do_log, "float"),
    ROW("exp", do_exp, "float"),
    ROW("argc", do_argc, "int"),
    ROW("argv", do_argv, "char**"),
    ROW("getarg", do_getarg, "char*"),
    ROW("showjobs", do_list_jobs, "void"),
    ROW("addjob", do_add_job, "void"),
    ROW("deletejob", do_remove_job, "void"),
    ROW("setpriority", do_change_priority, "void"),
    ROW("sh", do_shell, "void"),
    ROW("addescape", do_escape_seq, "void"),
    ROW("listescape", do_list_esc, "void"),
    ROW_AS("abort", do_abort, "restore_context", "SIGTYPE"),
    ROW("listglobals", do_listglobals, "void"),
    ROW("addglobal", do_addglobal, "int"),
    ROW("setglobal", do_setglobal, "int"),
    ROW("getglobal", do_getglobal, "char*"),
    ROW("maxerrors", do_set_maxerrors, "void"),
    ROW("maxwarnings", do_set_maxwarnings, "void"),
    ROW_AS("clearerrors", do_clearerrors, "ResetErrors", "void"),
    ROW_AS("error", do_error, "Error", "void"),
    ROW_AS("warning", do_warning, "Warning", "void"),
    ROW("logfile", do_logon, "void"),
    ROW("gctrace", do_gctrace, "int"),
    ROW("strcat", do_cat, "char*"),
    ROW("strcmp", do_strcmp, "int"),
    ROW("strncmp", do_strncmp, "int"),
    ROW("strlen", do_strlen, "int"),
    ROW("strsub", do_replacesubstr, "char*"),
    ROW("findchar", do_findchar, "int"),
    ROW("countchar", do_countchar, "int"),
    ROW("substring", do_substring, "char*"),
    ROW("arglist", do_arglist, "char**"),
    ROW("chr", do_chr, "char*"),
    ROW("floatformat", do_set_float_format, "void"),
    ROW("gftrace", do_gftrace, "int"),
};

#undef ROW
#undef ROW_AS

}  // namespace

int ShellCommandCount() { return static_cast<int>(sizeof shell_commands / sizeof shell_commands[0]); }
const char* ShellCommandName(int i) {
  return i >= 0 && i < ShellCommandCount() ? shell_commands[i].command : nullptr;
}

void STARTUP_shell() {
  // The keyboard reader is named by `showjobs` and may be put back into the
  // job table by `addjob`.
  HashFunc("iofunc", iofunc, "void");
  RegisterJobFunction(iofunc);
  AddCommandRows(shell_commands);
}
