// Script functions, the stack of argument frames ($0, $1 ... and function
// locals) and the location records that error messages print.
#include <sys/resource.h>

#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "kernel/step_threads.h"
#include "shell/errors.h"
#include "shell/parse_tree.h"
#include "shell/script.h"
#include "shell/shell.h"
#include "shell/symtab.h"

LocalFrame* CurLocals = nullptr;

namespace {

unsigned long next_frame_id = 1;
int trace_indent = 2;

void free_frame(LocalFrame* f) {
  for (int i = 0; i < f->slotcount; i++) {
    ScriptValue* v = &f->values[i];
    if (i < f->argcount) {
      if (f->owns_args && v->value.r_str) FreeString(v->value.r_str);
    } else if (v->type == ScriptValue::STR || v->type == ScriptValue::ARGLIST) {
      FreeScriptValue(v);
    }
  }
  free(f->values);
  FreeScriptInfo(f->location);
  delete f;
}

// Pops the frame that a function call pushed, on every way out of the call.
struct FrameGuard {
  unsigned long id;
  ~FrameGuard() { RemoveFrameById(id); }
};

// Script functions nest on the C++ stack; endless recursion in a script must
// end in an error, not in a stack overflow that takes the session with it.
// The count bounds ordinary recursion; the stack check covers bodies whose
// levels each take much more stack than a plain call.
constexpr int MAX_CALL_DEPTH = 1000;
int call_depth = 0;
uintptr_t stack_at_first_call = 0;

uintptr_t StackBudget() {
  static const uintptr_t budget = [] {
    struct rlimit r {};
    if (getrlimit(RLIMIT_STACK, &r) == 0 && r.rlim_cur != RLIM_INFINITY) return static_cast<uintptr_t>(r.rlim_cur / 4 * 3);
    return static_cast<uintptr_t>(6u << 20);
  }();
  return budget;
}

struct CallDepthGuard {
  CallDepthGuard() {
    // The frame address, not a local's: a sanitizer may keep locals elsewhere.
    uintptr_t sp = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (call_depth == 0) stack_at_first_call = sp;
    if (call_depth >= MAX_CALL_DEPTH || (stack_at_first_call > sp && stack_at_first_call - sp > StackBudget()))
      yyerror("script functions nested too deeply");
    ++call_depth;
  }
  ~CallDepthGuard() { --call_depth; }
};

struct InLoopRestore {
  int saved;
  InLoopRestore() : saved(InLoop) {}
  ~InLoopRestore() { InLoop = saved; }
};

void trace_call(const char* name, int argc, char** argv) {
  if (!GetFunctionTraceLevel()) return;
  printf("%*sFunction %s(", trace_indent, "", name && *name ? name : "Undefined");
  for (int i = 1; i < argc; i++) printf("{%s}%s", argv[i], i + 1 < argc ? "," : "");
  printf(")\n");
  trace_indent += 2;
}

void trace_end(const char* name) {
  if (!GetFunctionTraceLevel()) return;
  trace_indent -= 2;
  if (trace_indent < 0) trace_indent = 0;
  printf("%*sEnd %s()\n", trace_indent, "", name && *name ? name : "Undefined");
}

// Runs a definition's parameter declarations and body in the frame already
// pushed; the result is the returned value or the int 0.
ScriptValue run_body(ParseNode* def) {
  InLoopRestore restore;
  InLoop++;
  try {
    PTCall(def->left);
    PTCall(def->right);
  } catch (ReturnSignal&) {
    ScriptValue r = ReturnResult;
    ReturnResult.type = 0;
    return r;
  }
  return MakeIntValue(0);
}

ParseNode* script_function(const char* name) {
  ScriptValue* v = SymtabLook(GlobalSymbols, name);
  if (v == nullptr || v->type != ScriptValue::FUNCTION) return nullptr;
  return static_cast<ParseNode*>(v->value.r_ptr);
}

ScriptValue call_by_words(int argc, char** argv, const char* who) {
  if (argc < 1) yyerror((std::string(who) + ": argc < 1!").c_str());
  if (ParseNode* def = script_function(argv[0])) {
    trace_call(argv[0], argc, argv);
    PushLocalVars(argc, argv, def->value.table);
    CurLocals->call = true;
    ScriptValue r;
    {
      FrameGuard guard{CurrentFrameId()};
      r = run_body(def);
    }
    trace_end(argv[0]);
    return r;
  }
  return ExecuteCommand(argc, argv);
}

}  // namespace

// ---- frames -------------------------------------------------------------------------

void PushLocalVars(int argcount, char** words, Symbol** localtable) {
  int nlocals = 0;
  if (localtable && *localtable && (*localtable)->value.type == ScriptValue::LOCALVAR)
    nlocals = ((*localtable)->value.value.r_int >> 16) + 1;
  if (argcount < 0) argcount = 0;
  LocalFrame* f = new LocalFrame;
  f->argcount = argcount;
  f->slotcount = argcount + nlocals;
  f->values = static_cast<ScriptValue*>(malloc(sizeof(ScriptValue) * (f->slotcount ? f->slotcount : 1)));
  if (f->values == nullptr) {
    delete f;
    perror("PushLocalVars");
    throw std::bad_alloc();  // reported where the command or statement is abandoned
  }
  for (int i = 0; i < argcount; i++) f->values[i] = MakeStrValue(words ? words[i] : nullptr);
  for (int i = argcount; i < f->slotcount; i++) f->values[i] = MakeStrValue(strsave("0"));
  f->next = CurLocals;
  f->location = nullptr;
  f->owns_args = false;
  f->call = false;
  f->id = next_frame_id++;
  CurLocals = f;
}

void PopLocalVars() {
  if (CurLocals == nullptr) {
    if (GetSilent() < 0) fprintf(stderr, "PopLocalVars: CurLocals == NULL\n");
    return;
  }
  LocalFrame* f = CurLocals;
  CurLocals = f->next;
  free_frame(f);
}

void PopEndedScriptFrame() {
  // A running function's own frame is never the marker's to end: its call
  // removes it on the way out, and a loop in its body may still be
  // assigning a local of it (a marker written into a body by hand, or one
  // more marker than includes).
  if (CurLocals == nullptr || CurLocals->call) return;
  PopLocalVars();
}

unsigned long CurrentFrameId() { return CurLocals ? CurLocals->id : 0; }

void RemoveFrameById(unsigned long id) {
  if (id == 0) return;
  for (LocalFrame** p = &CurLocals; *p; p = &(*p)->next) {
    if ((*p)->id == id) {
      LocalFrame* f = *p;
      *p = f->next;
      free_frame(f);
      return;
    }
  }
}

ScriptValue* FindLocal(int slot) {
  LocalFrame* f = CurLocals;
  // Text included inside a function body runs under the include's own
  // frame, which has no local slots: the function's locals are further out.
  while (f && f->owns_args && f->slotcount == f->argcount) f = f->next;
  if (f == nullptr || slot < 0 || f->argcount + slot >= f->slotcount) return nullptr;
  return &f->values[f->argcount + slot];
}

ScriptValue* locref(int slot) {
  if (CurLocals == nullptr) yyerror("locref: NULL CurLocals");
  ScriptValue* v = FindLocal(slot);
  if (v == nullptr) yyerror("locref: bad local variable slot");
  return v;
}

const char* FrameArg(int n) {
  if (CurLocals == nullptr || n < 0 || n >= CurLocals->argcount) return nullptr;
  return CurLocals->values[n].value.r_str;
}

void PTInit() {
  InLoop = 0;
  while (CurLocals) PopLocalVars();
}

int InControlStructure() { return InLoop != 0; }

int PTArgc() { return CurLocals ? CurLocals->argcount - 1 : 0; }

char** PTArgv(int n) {
  if (CurLocals == nullptr) return NULLArgv();
  WordVector out;
  if (n == -1) {
    for (int i = 1; i < CurLocals->argcount; i++) {
      const char* a = CurLocals->values[i].value.r_str;
      out.push(strsave(a ? a : ""));
    }
  } else if (n == 0) {
    const char* name = CurLocals->location ? CurLocals->location->name : nullptr;
    out.push(strsave(name ? name : ""));
  } else {
    const char* a = n >= 1 ? FrameArg(n) : nullptr;
    out.push(strsave(a ? a : ""));
  }
  char** v = out.terminated();
  out.words = nullptr;
  out.count = 0;
  return v;
}

// ---- locations ------------------------------------------------------------------------

ScriptInfo* MakeScriptInfo() {
  ScriptInfo* info = static_cast<ScriptInfo*>(malloc(sizeof(ScriptInfo)));
  if (info == nullptr) yyerror("MakeScriptInfo: out of mem");
  const char* name = CurrentScriptName();
  info->line = CurrentScriptLine();
  info->name = strsave(name ? name : "<stdin>");
  info->refs = 1;
  return info;
}

void RefScriptInfo(ScriptInfo* info) {
  if (info) info->refs++;
}

void FreeScriptInfo(ScriptInfo* info) {
  if (info == nullptr) return;
  if (--info->refs <= 0) {
    FreeString(info->name);
    free(info);
  }
}

void SetLine(ScriptInfo* info) { NoteLine(info); }

void TraceScript() {
  bool printed = false;
  for (LocalFrame* f = CurLocals; f; f = f->next) {
    if (f->location == nullptr) continue;
    if (printed) printf("\n... ");
    printf("<%s> line %d", f->location->name, f->location->line);
    printed = true;
  }
  if (printed) printf("\n");
}

// ---- calls ----------------------------------------------------------------------------------

ScriptValue do_func(ParseNode* def, ParseNode* args) {
  if (def == nullptr || def->value.table == nullptr) return MakeIntValue(0);
  CallDepthGuard depth;
  const char* name = def->name ? def->name : "";
  WordVector argv;
  argv.push(strsave(name));
  do_cmd_args(args, &argv);
  trace_call(def->name, argv.count, argv.terminated());
  PushLocalVars(argv.count, argv.terminated(), def->value.table);
  CurLocals->call = true;
  ScriptValue r;
  {
    FrameGuard guard{CurrentFrameId()};
    r = run_body(def);
  }
  trace_end(def->name);
  return r;
}

ScriptValue do_funcwithnode(const char* base, ParseNode* args, ParseNode* suffix) {
  std::string name = base ? base : "";
  if (char* text = do_cmd_args(suffix, nullptr)) {
    name += text;
    FreeString(text);
  }
  if (ParseNode* def = script_function(name.c_str())) return do_func(def, args);
  return do_cmd(name.c_str(), args, 0);
}

void do_include_args(const char* name, ParseNode* args) {
  WordVector argv;
  argv.push(strsave(name ? name : ""));
  do_cmd_args(args, &argv);
  PushLocalVars(argv.count, argv.terminated(), nullptr);
  // The frame now owns the words.
  CurLocals->owns_args = true;
  argv.count = 0;
}

int ExecuteFunction(int argc, char** argv) {
  ForbidOnStepThread("ExecuteFunction");
  ScriptValue r = call_by_words(argc, argv, "ExecuteFunction");
  if (r.type == ScriptValue::STR && r.value.r_str == nullptr) return 0;
  CastToInt(&r);
  return r.value.r_int;
}

char* ExecuteStrFunction(int argc, char** argv) {
  ForbidOnStepThread("ExecuteStrFunction");
  static char buf[500];
  ScriptValue r = call_by_words(argc, argv, "ExecuteStrFunction");
  buf[0] = '\0';
  if (r.type == ScriptValue::STR && r.value.r_str == nullptr) return buf;
  CastToStr(&r);
  snprintf(buf, sizeof buf, "%s", r.value.r_str ? r.value.r_str : "");
  FreeScriptValue(&r);
  return buf;
}

char* ConvertBuf() {
  static char buf[400];
  switch (ReturnResult.type) {
    case ScriptValue::INT: snprintf(buf, sizeof buf, "%d", ReturnResult.value.r_int); break;
    case ScriptValue::FLOAT: snprintf(buf, sizeof buf, "%f", ReturnResult.value.r_float); break;
    case ScriptValue::STR:
      snprintf(buf, sizeof buf, "%s", ReturnResult.value.r_str ? ReturnResult.value.r_str : "");
      break;
    default: buf[0] = '\0';
  }
  return buf;
}
