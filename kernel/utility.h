// The kernel's small commands: text files for scripts, on-line help, the
// notes journal, command aliases, run-time status, CPU time and the date.
#pragma once

#include <cstdio>

struct element_type;

constexpr int MAX_ASCII_FILES = 20;  // files open at once through openfile

// The open stream of a file opened by openfile under that name, or null.
FILE* GetFile(const char* name);
// 1 when a file of that name was open and is now closed.
int CloseFile(const char* name);
// Closes every file opened by openfile (deleteall -force).
void CloseAllAsciiFiles();

// The name under which the function behind a command is registered.
const char* GetBinding(const char* command);
// Counts the elements at and below element by object type and prints the table.
void element_count(element_type* element);
// "current simulation time = ..." line.
void SimStatus();
// The process status line (CPU, wall time and memory).
void ProcessStatus();
// rtime's two lines and one line per resource counter.
void rstats(FILE* stream);

int do_openfile(int argc, char** argv);      // openfile "int"
int do_closefile(int argc, char** argv);     // closefile "int"
int do_writefile(int argc, char** argv);     // writefile "int"
char** do_readfile(int argc, char** argv);   // readfile "char**"
int do_flushfile(int argc, char** argv);     // flushfile "int"
int do_checkeof(int argc, char** argv);      // eof "int"
void do_showfiles(int argc, char** argv);    // listfiles "void"
void do_help(int argc, char** argv);         // help "void"
char* do_version(int argc, char** argv);     // version "char*"
void do_notes(int argc, char** argv);        // notes "void"
int do_alias(int argc, char** argv);         // addalias "int"
void do_show_binding(int argc, char** argv); // showcommand "void"
float do_getstatus(int argc, char** argv);   // getstat "float"
void do_showstatus(int argc, char** argv);   // showstat "void"
void do_ps(int argc, char** argv);           // cpu "void"
char* do_date(int argc, char** argv);        // getdate "char*"
