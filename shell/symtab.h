// Symbol tables of the script language and the script globals that compiled
// code and the global commands create, read and write.
#pragma once

#include <cstdio>

#include "shell/value.h"

struct Symbol {
  char* name;         // own copy
  ScriptValue value;  // type 0: just created
  Symbol* next;
};

// A table is the cell holding its first symbol (a Symbol**); new symbols go
// to the front, so a table lists the latest symbols first.
extern Symbol** GlobalSymbols;

char* strsave(const char* text);
Symbol** SymtabCreate();
void SymtabDestroy(Symbol** table);
ScriptValue* SymtabLook(Symbol** table, const char* name);
ScriptValue* SymtabNew(Symbol** table, const char* name);
const char* SymtabKey(Symbol** table, const ScriptValue* value);

void CreateScriptInt(const char* name);
void CreateScriptFloat(const char* name);
void CreateScriptString(const char* name);
double GetScriptDouble(const char* name);
int GetScriptInt(const char* name);
void SetScriptDouble(const char* name, double x);
void SetScriptInt(const char* name, int n);
void SetScriptStr(const char* name, const char* text);
// Text of a global in a buffer overwritten by the next call; NULL when the
// name is not a global.
const char* get_glob_val(const char* name);
const char* GetScriptStr(const char* name);
float get_script_float(const char* name);
void set_script_float(const char* name, float x);
void CompileScriptVars(FILE* file, const char* prefix);

// The global-name pattern of listglobals: ?, [set], * (no backtracking).
int MatchGlobalPattern(const char* pattern, const char* name);

int do_addglobal(int argc, char** argv);     // addglobal "int"
int do_setglobal(int argc, char** argv);     // setglobal "int"
char* do_getglobal(int argc, char** argv);   // getglobal "char*"
void do_listglobals(int argc, char** argv);  // listglobals "void"
