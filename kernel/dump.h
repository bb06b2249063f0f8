// Dump and undump: a model written as a script that rebuilds it.
//
// `simdump` writes "//korvale", the `initdump` line, one `simobjdump` line
// per object type on the dump list (the fields it carries), one `simundump`
// line per element (its path, flags word and field values), an `addmsg`
// line per message and `enddump`. Reading such a file back runs those
// commands: while a dump is open, `addmsg` and `call` are rebound so that
// messages among elements that already existed are not doubled and calls to
// elements that were not made are skipped.
//
// Values that are not plain numbers are written in double quotes with
// backslash escapes (\n newline, \\ backslash, \" quote, \- a leading
// hyphen, \e nothing: it ends a value whose last character is a
// backslash), so that no value can cut a line, start an option, or run
// anything when the dump is read; `simundump` undoes the escapes.
#pragma once

#include <cstdio>
#include <string>

struct element_type;

// The text a dump holds for one value: a plain number as it stands, any
// other text quoted and escaped.
std::string DumpWord(const std::string& value);
// The value a dumped word stands for (the escapes undone).
std::string UndumpWord(const std::string& word);

void do_simdump(int argc, char** argv);          // simdump "void"
void do_initdump(int argc, char** argv);         // initdump "void"
void do_simobjdump(int argc, char** argv);       // simobjdump "void"
void do_simundump(int argc, char** argv);        // simundump "void"
void do_enddump(int argc, char** argv);          // enddump "void"
int do_swap_dumplist(int argc, char** argv);     // swapdump "int"
void do_obj_substitute(int argc, char** argv);   // objsubstitute "void"
void do_msg_substitute(int argc, char** argv);   // msgsubstitute "void"
void do_substitute_info(int argc, char** argv);  // substituteinfo "void"
// Bound to addmsg and call while a dump is read.
void do_dump_add_msg(int argc, char** argv);  // addmsg "void", while a dump is read
char* do_dump_call(int argc, char** argv);    // call "char*", while a dump is read
