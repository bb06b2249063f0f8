// Internals shared by the lexer, the parser, the evaluator and the
// script-function module: parse-tree nodes, location records, the token
// value, and the non-local exits of break and return.
#pragma once

#include <string>

#include "shell/interp.h"
#include "shell/symtab.h"
#include "shell/value.h"

union NodeValue {
  int ival;
  double fval;
  char* sval;           // owned text (STRCONST, LITERAL, COMMAND, INCLUDE, suffixed FUNCTION)
  ScriptValue* var;     // address of a variable's value in its symbol
  ScriptInfo* info;     // location record (WHILE, IF, FOR, STMTLIST)
  ParseNode* node;      // function definition (FUNCTION), name tree (COMMANDEXPR)
  Symbol** table;       // a definition node's local symbol table
  void* ptr;
};

struct ParseNode {
  int type;
  NodeValue value;
  char* name;  // function-definition nodes only
  ParseNode* left;
  ParseNode* right;
};

struct ScriptInfo {
  int line;
  char* name;
  int refs;
};

// One frame of script locals: a function call, an include or a script.
struct LocalFrame {
  int argcount;        // argument slots, $0 included
  int slotcount;       // argcount + local slots
  ScriptValue* values;
  LocalFrame* next;
  ScriptInfo* location;  // the statement running in it, counted
  bool owns_args;      // an include frame frees its argument words
  bool call;           // pushed by a running script function call
  unsigned long id;
};
extern LocalFrame* CurLocals;

// SetLine as the evaluator calls it for every statement: in line, the
// counted release out of line only when the last user goes.
inline void NoteLine(ScriptInfo* info) {
  LocalFrame* f = CurLocals;
  if (f == nullptr || f->location == info) return;
  if (info) info->refs++;
  ScriptInfo* old = f->location;
  f->location = info;
  if (old && old->refs <= 1)
    FreeScriptInfo(old);
  else if (old)
    old->refs--;
}

ParseNode* PTNew(int type, NodeValue value, ParseNode* left, ParseNode* right);
inline ParseNode* PTNew(int type, ParseNode* left = nullptr, ParseNode* right = nullptr) {
  NodeValue v;
  v.ptr = nullptr;
  return PTNew(type, v, left, right);
}
void PTFree(ParseNode* tree);
void FreePTValues(ParseNode* tree);
// FreePTValues then PTFree.
void FreeTree(ParseNode* tree);

// ---- lexer internals ---------------------------------------------------------
struct Token {
  int code = 0;
  int ival = 0;
  double fval = 0;
  ScriptValue* vref = nullptr;
  std::string text;
};
extern Token yylval;
extern int ReturnIdents;
extern Symbol** LocalSymbols;
int LexState();
void SetLexState(int state);
void LexRestart();        // empty the state stack, state 0, drop buffered text
void LexClearEndOfInput();
int LexStackDepth();

// ---- evaluator internals --------------------------------------------------------
struct BreakSignal {};
struct ReturnSignal {};
extern ScriptValue ReturnResult;
extern int InLoop;

ScriptValue do_cmd(const char* word, ParseNode* args, int autoshell);
// Appends the words of an argument tree to argv (when given) or returns the
// text of a single word (a new string, or NULL).
struct WordVector;
char* do_cmd_args(ParseNode* tree, WordVector* argv);
void do_foreach_arg(ParseNode* list, ParseNode* body, ScriptValue* variable);
void do_assignment(ScriptValue* target, ScriptValue* value);
// Resolves a variable address taken at parse time: a local symbol's value
// names a slot of the innermost frame.
ScriptValue* ResolveVar(ScriptValue* var);

// A growable word vector that frees its words unless they are released.
struct WordVector {
  char** words = nullptr;
  int count = 0;
  int capacity = 0;
  // Index of the first word typed as "|", ">" or ">>" (not produced by a
  // substitution), or -1: the redirection a compiled command may take.
  int redirect_at = -1;
  WordVector() = default;
  WordVector(const WordVector&) = delete;
  WordVector& operator=(const WordVector&) = delete;
  ~WordVector();
  void push(char* w);  // takes ownership
  char** terminated(); // argv with a NULL after the last word
};

// ---- script-function internals ------------------------------------------------------
ScriptValue do_func(ParseNode* definition, ParseNode* args);
ScriptValue do_funcwithnode(const char* base, ParseNode* args, ParseNode* suffix);
void do_include_args(const char* name, ParseNode* args);
// The argument strings of the innermost frame (for $n); NULL when absent.
const char* FrameArg(int n);
// Frames are known to the script stack by a serial number, so that a frame
// already gone (popped after an abort) is never mistaken for a newer one.
unsigned long CurrentFrameId();  // 0 without a frame
// Removes exactly that frame from the frame stack, wherever it is; nothing
// when it is gone.
void RemoveFrameById(unsigned long id);
