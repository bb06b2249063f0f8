// The script language's public face: the parser entry points, the evaluator's
// conversions, script-function calls from compiled code, argument frames and
// the location records that error messages print.
#pragma once

#include <cstdio>

struct ScriptValue;
struct ParseNode;
struct ScriptInfo;
struct Symbol;

// Token codes of the lexer; parse-tree node codes and value type tags reuse
// them, so the numbers are part of the language and must not change.
namespace tok {
enum : int {
  AND = 258, OR, NE, EQ, GE, GT, LE, LT, POW, UMINUS,
  WHILE = 268, IF, ELSE, ELIF, FOR, FOREACH, END, INCLUDE, ENDSCRIPT, BREAK,
  INT = 278, FLOAT, STR, RETURN, WHITESPACE, FUNCTION,
  INTCONST = 284, DOLLARARG, FLOATCONST, STRCONST, LITERAL, IDENT, VARREF, FUNCREF,
  EXTERN = 292,
  // node codes only
  STMTLIST = 293, COMMAND, COMMANDEXPR, ARGUMENT, ARGLIST, LOCALVAR,
  INTCAST = 299, FLOATCAST, STRCAST,
  BRANCHES = 0
};
}

// ---- interpreter entry and parser -----------------------------------------
int Interpreter();          // parse and run until the script stack's input ends
int yyparse();              // the same; 0 at the end of input
void ParseInit();           // reset parser, lexer and evaluator after an abort
int NestedLevel();          // nonzero while a definition or control structure is open
const char* TokenStr(int code);

// ---- lexer ------------------------------------------------------------------
int yylex();
void Pushyybgin(int state);
void Popyybgin();
int nextchar(int flag);

// ---- evaluator ----------------------------------------------------------------
ScriptValue PTEval(ParseNode* tree);
void PTCall(ParseNode* tree);
void CastToInt(ScriptValue* v);
void CastToFloat(ScriptValue* v);
void CastToStr(ScriptValue* v);
void promote(ScriptValue* a, ScriptValue* b);
int IntType();
int FloatType();
int StrType();
int ArgListType();
const char* get_float_format();
void set_float_format(const char* format);
int GetFunctionTraceLevel();
void SetFunctionTraceLevel(int level);
// Formats a double by the current float format.
void FormatFloat(char* buf, size_t size, double x);

// ---- script functions, frames and locations ---------------------------------
void PTInit();
int InControlStructure();   // 1 while a loop or script function is running
int PTArgc();
char** PTArgv(int n);       // a new word vector (see the argc/argv commands)
void TraceScript();         // where the interpreter is, innermost frame first
ScriptInfo* MakeScriptInfo();
void RefScriptInfo(ScriptInfo* info);
void FreeScriptInfo(ScriptInfo* info);
void SetLine(ScriptInfo* info);
// localtable: the head cell of a function's local symbol table, or NULL.
void PushLocalVars(int argcount, char** words, Symbol** localtable);
void PopLocalVars();
// The end of compiled included text: pops the current frame (the include's),
// but never the frame of a running script function call.
void PopEndedScriptFrame();
ScriptValue* locref(int slot);
// The same local variable, or NULL where locref reports an error.
ScriptValue* FindLocal(int slot);

// Runs a script function by name, else a command, from compiled code; the
// caller keeps argv. Result cast to int (or to text for ExecuteStrFunction,
// which returns a buffer overwritten by the next call).
int ExecuteFunction(int argc, char** argv);
char* ExecuteStrFunction(int argc, char** argv);
char* ConvertBuf();
