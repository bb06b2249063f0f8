// The shell's own commands: environment, working directory, system commands,
// leaving the program, debugging switches, the job commands and the prompt.
#pragma once

#include "shell/debug.h"
#include "shell/errors.h"  // IsBatchMode
#include "shell/shell.h"   // SetAutoshell, Autoshell

// Batch flag (set by -batch). The autoshell flag and its accessors live with
// the dispatcher that reads them.
void SetBatchMode(int flag);

void do_printenv(int argc, char** argv);         // printenv "void"
char* do_getenv(int argc, char** argv);          // getenv "char*"
void do_setenv(int argc, char** argv);           // setenv "void"
int do_cd(int argc, char** argv);                // cd "int"
int do_mkdir(int argc, char** argv);             // mkdir "int"
void do_shell(int argc, char** argv);            // sh "void"
void do_exit(int argc, char** argv);             // exit, quit "void"
int do_debug(int argc, char** argv);             // debug "int"
int do_debug_func(int argc, char** argv);        // debugfunc "int"
int do_gftrace(int argc, char** argv);           // gftrace "int"
int do_gctrace(int argc, char** argv);           // gctrace "int"
void do_add_job(int argc, char** argv);          // addjob "void"
void do_remove_job(int argc, char** argv);       // deletejob "void"
void do_change_priority(int argc, char** argv);  // setpriority "void"
void do_list_jobs(int argc, char** argv);        // showjobs "void"
void do_autoshell(int argc, char** argv);       // (no command word; registered nowhere)
int do_getinfo(int argc, char** argv);          // (no command word; name registry only) "int"
void show_environ();
// Edits text with an editor ("vi" when null) on a temporary file; see the
// definition for the ownership rule of the result.
char* EditString(char* text, const char* editor);

// Prompt.
void show_prompt();
void SetDefaultPrompt(const char* text);
void DefaultPrompt();
void SetPrompt(const char* text);
void AlternatePrompt(const char* text);  // nullptr switches it off
void inc_prompt();
int CommandCount();
void do_set_prompt(int argc, char** argv);  // setprompt "void"

// Registers the shell's commands in the command table and the function
// registry, in their fixed order.
void STARTUP_shell();
// The rows STARTUP_shell registers, in order (for checks of that order).
int ShellCommandCount();
const char* ShellCommandName(int i);
