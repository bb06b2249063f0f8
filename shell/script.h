// The script stack (a file or the terminal at the bottom, scripts run by name
// or included above it) and the searches for scripts and other files.
#pragma once

#include <cstdio>

struct ScriptStackEntry {
  char* text;      // a string script's text; NULL for a file
  char* position;  // read position in text
  short kind;      // 0 file, 1 string
  int argc;
  char** argv;     // own copy; argv[0] is the script name as the caller wrote it
  int line;        // lines read so far, for messages
  FILE* file;      // the open file; stdin for the terminal
};

constexpr int MAX_SCRIPT_DEPTH = 20;  // the bottom entry included

extern char* progname;
extern short dynamic_enabled;

// ---- the stack ------------------------------------------------------------------
void SetScript(char* text, FILE* file, int argc, char** argv, short kind);
void AddScript(char* text, FILE* file, int argc, char** argv, short kind);
ScriptStackEntry* NextScript();
FILE* NextScriptFp();
ScriptStackEntry* EndScript();
void ClearScriptStack();
// After the parser and the evaluator's frames were reset on a return to the
// top level, gives the bottom script its argument frame again, so that a
// batch script that reads on keeps its $n and its location lines.
void RestoreBottomScriptFrame();
ScriptStackEntry* CurrentScript();
FILE* CurrentScriptFp();
char* CurrentScriptName();
int CurrentScriptLine();
int ScriptDepth();
int ScriptArgc();
char* ScriptArgv(int n);
char* TopLevelNamedScriptFileName();
int ScriptEnded();

// ---- searching and opening ---------------------------------------------------------
// Opens path only when it is a regular file: a FIFO would block the open
// or the reads for ever and a device such as /dev/zero never ends, so
// neither can be a script. nullptr otherwise (errno tells why).
FILE* OpenRegularFile(const char* path, const char* mode);
FILE* OpenScriptFile(const char* name, const char* mode);
FILE* SearchForScript(const char* name, const char* mode);
int ValidScript(FILE* file);
int IncludeScript(int argc, char** argv);
int IsInclude(const char* name);
FILE* SearchForNonScript(const char* name, const char* mode);
char* FindFileOnPath(const char* name);
// Files shipped with the program (colour scales, cursor bitmaps), wherever
// it is run from: on SIMPATH first (the working directory without one),
// then beside the start-up file that was read, then in the program's own
// folder, its startup folder and its ../share/korvale. The path found is
// kept until the next search; nullptr when there is none.
void SetStartupFilePath(const char* path);
char* FindShippedFile(const char* name);
FILE* SearchForShippedFile(const char* name, const char* mode);
FILE* SearchForExecutable(const char* name, const char* mode, char** outpath);
int IsFile(FILE* file);
void StripCR(char* text);

// ---- commands ------------------------------------------------------------------------
void do_where(int argc, char** argv);  // where "void"
// No command word reaches these: running a script by name with arguments,
// and the dynamic-loading entry points (loading is not supported).
void do_source(int argc, char** argv);     // (no command word)
void do_load_lib(int argc, char** argv);   // (no command word)
void do_load_func(int argc, char** argv);  // (no command word)

// ---- set-up and entry -------------------------------------------------------------------
int SetupInterp(const char* argv0);
void SetUpFuncTable();
void LibraryHeader(const char* name, const char* date);
int Dynamic();
void EnableDynamicLoad();
int LoadFunction();
void LoadFuncInit(const char* path);
