// The evaluator: walks parse trees, converts values, computes operators,
// runs loops and conditionals and turns command statements into word vectors
// for the dispatcher.
#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/jobs.h"
#include "shell/parse_tree.h"
#include "shell/shell.h"
#include "shell/symtab.h"
#include "shell/eval_internal.h"
#include "kernel/step_threads.h"

// Carries the value of a return statement beside the ReturnSignal exception, which has no value of
// its own. It owns its string or word list until do_cmd takes it over or the next return replaces
// it.
ScriptValue ReturnResult = {0, {0}};
// Above 0 while a loop is running; do_foreach_arg raises it for the length of its own loop.
int InLoop = 0;

namespace {

// Shared by each conversion of a float to text. The default gives up to ten significant digits, so
// 1.0 / 3 prints as 0.3333333333 and 2.0 as 2.
char float_format[FLOAT_FORMAT_MAX + 1] = "%0.10g";
int function_trace = 0;

// Type 0 stands for "no value", which statements return. Callers test the type before they
// convert, since the Cast functions treat 0 as an error.
inline ScriptValue none() {
  ScriptValue v;
  v.type = 0;
  v.value.r_ptr = nullptr;
  return v;
}

// Only strings and word lists own memory. Setting the type to 0 afterwards makes a second call on
// the same value do nothing.
inline void free_value(ScriptValue* v) {
  if (v->type == ScriptValue::STR || v->type == ScriptValue::ARGLIST) FreeScriptValue(v);
  v->type = 0;
}

// Owns a value while an evaluation that may be abandoned still needs it.
struct Val {
  // Val takes over whatever v points to, so the value passed to the constructor must not be freed
  // elsewhere. Code may convert v in place; the destructor goes by the type it finds at the end.
  ScriptValue v;
  explicit Val(ScriptValue x) : v(x) {}
  ~Val() { free_value(&v); }
  // Hands ownership to the caller. With the type set to 0 the destructor has nothing left to free.
  ScriptValue release() {
    ScriptValue r = v;
    v.type = 0;
    return r;
  }
  Val(const Val&) = delete;
  Val& operator=(const Val&) = delete;
};


// yyerror throws TopLevelReturn by way of restore_context, so code after a call is not reached and
// owned values are freed by unwinding.
[[noreturn]] void fatal(const std::string& msg) { yyerror(msg.c_str()); }

std::string type_text(int type) { return TokenStr(type); }

// Reads the leading decimal integer as "%d" does: blanks skipped, the rest
// ignored. False when the text holds no number.
bool scan_int(const char* s, int* out) {
  while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\f' || *s == '\v') s++;
  const char* p = s;
  if (*p == '+' || *p == '-') p++;
  // Requiring a digit here, after at most one sign, is what tells "no number" from the number 0.
  // "12abc" gives 12, while "abc", "-" and "" give false.
  if (*p < '0' || *p > '9') return false;
  errno = 0;
  // Reading as long long and keeping the low 32 bits makes a large number wrap instead of stopping
  // at the int limit: 4294967297 gives 1.
  long long n = strtoll(s, nullptr, 10);
  *out = static_cast<int>(static_cast<unsigned long long>(n));
  return true;
}

bool scan_double(const char* s, double* out) {
  char* end = nullptr;
  double x = strtod(s, &end);
  // strtod leaves end at the start when it could read nothing. Trailing text is accepted, so
  // "2.5mm" gives 2.5.
  if (end == s) return false;
  *out = x;
  return true;
}

// The first word of a word list becomes the value's string; the rest go.
void arglist_to_first_word(ScriptValue* v, const char* who) {
  char** list = v->value.r_arglist;
  if (list == nullptr) fatal(std::string(who) + ": NULL Arglist\n");
  // The type is cleared before fatal throws, so that a Val owning this value does not free the
  // list a second time.
  if (list[0] == nullptr) {
    free(list);
    v->type = 0;
    fatal(std::string(who) + ": Empty Arglist\n");
  }
  // The first word is moved, not copied: the loop starts at 1 and only the array that held the
  // pointers is freed. A list of "a b c" becomes the string "a".
  char* first = list[0];
  for (int i = 1; list[i]; i++) FreeString(list[i]);
  free(list);
  v->type = ScriptValue::STR;
  v->value.r_str = first;
}

ScriptValue intop(int a, int op, int b) {
  // Sums, differences and products are computed as unsigned, where overflow wraps by definition:
  // INT_MAX + 1 gives INT_MIN. The same operation on signed ints would be undefined.
  unsigned ua = static_cast<unsigned>(a), ub = static_cast<unsigned>(b);
  int r = 0;
  switch (op) {
    case '+': r = static_cast<int>(ua + ub); break;
    case '-': r = static_cast<int>(ua - ub); break;
    case '*': r = static_cast<int>(ua * ub); break;
    case '/':
    case '%':
      // An int division by zero must abandon the statement, not the program.
      if (b == 0 || (a == INT_MIN && b == -1)) {
        ReportError("Floating point exception; code = %d\n", 1);
        restore_context();
      }
      r = op == '/' ? a / b : a % b;
      break;
    default:
      fatal(std::string("intop: Unknown or illegal operator ") + TokenStr(op));
  }
  return MakeIntValue(r);
}

ScriptValue floatop(int op, double a, double b) {
  switch (op) {
    case '+': return MakeFloatValue(a + b);
    case '-': return MakeFloatValue(a - b);
    case '*': return MakeFloatValue(a * b);
    // There is no zero check as in intop: with IEEE doubles a division by zero gives an infinity
    // or NaN and the script goes on. '%' has no case here and ends in fatal.
    case '/': return MakeFloatValue(a / b);
    default: fatal(std::string("floatop: Unknown or illegal operator ") + TokenStr(op));
  }
}

// Joins two strings into a new one and frees both operands, leaving them at type 0. The callers'
// Val holders then have nothing to free. Both operands must already be strings; a null one counts
// as empty.
ScriptValue strop(ScriptValue* a, int op, ScriptValue* b) {
  if (op != '@') fatal(std::string("strop: Unknown or illegal operator ") + TokenStr(op));
  const char* x = a->value.r_str ? a->value.r_str : "";
  const char* y = b->value.r_str ? b->value.r_str : "";
  size_t nx = strlen(x), ny = strlen(y);
  char* s = static_cast<char*>(malloc(nx + ny + 1));
  if (s == nullptr) {
    perror("strop(@)");
    throw std::bad_alloc();  // reported where the command or statement is abandoned
  }
  memcpy(s, x, nx);
  // Copying ny + 1 bytes brings the terminating zero of y along. "ab" @ "c" allocates 2 + 1 + 1 =
  // 4 bytes.
  memcpy(s + nx, y, ny + 1);
  free_value(a);
  free_value(b);
  return MakeStrValue(s);
}

// Strings and word lists are copied in depth, because the result is freed by whoever evaluated it
// while the variable keeps its own. Numbers and null pointers are covered by the plain copy.
ScriptValue copy_value(const ScriptValue* v) {
  ScriptValue r = *v;
  if (v->type == ScriptValue::STR && v->value.r_str) r.value.r_str = strsave(v->value.r_str);
  if (v->type == ScriptValue::ARGLIST && v->value.r_arglist) {
    int n = 0;
    while (v->value.r_arglist[n]) n++;
    char** list = static_cast<char**>(malloc(sizeof(char*) * (n + 1)));
    for (int i = 0; i < n; i++) list[i] = strsave(v->value.r_arglist[i]);
    list[n] = nullptr;
    r.value.r_arglist = list;
  }
  return r;
}

}  // namespace

namespace shell_eval {

// Both values must have the same type already; a caller uses promote or same_number_type first.
// Only a's type is looked at. The result is 1 or 0.
int compare(int op, const ScriptValue& a, const ScriptValue& b) {
  int c;
  if (a.type == ScriptValue::INT) {
    c = a.value.r_int < b.value.r_int ? -1 : (a.value.r_int > b.value.r_int ? 1 : 0);
  } else if (a.type == ScriptValue::FLOAT) {
    double x = a.value.r_float, y = b.value.r_float;
    // Doubles skip the three-way result c used for the other types: with a NaN neither less nor
    // greater holds, so c would be 0 and claim equality.
    switch (op) {  // NaN compares unequal to everything
      case tok::LT: return x < y;
      case tok::LE: return x <= y;
      case tok::GT: return x > y;
      case tok::GE: return x >= y;
      case tok::EQ: return x == y;
      default: return x != y;
    }
  } else {
    c = strcmp(a.value.r_str ? a.value.r_str : "", b.value.r_str ? b.value.r_str : "");
  }
  switch (op) {
    case tok::LT: return c < 0;
    case tok::LE: return c <= 0;
    case tok::GT: return c > 0;
    case tok::GE: return c >= 0;
    case tok::EQ: return c == 0;
    default: return c != 0;
  }
}

int as_int(ParseNode* t) {
  ScriptValue v = PTEval(t);
  // After the cast the value is a plain int and holds no string, so nothing needs freeing before
  // the return.
  if (v.type != ScriptValue::INT) CastToInt(&v);
  return v.value.r_int;
}

}  // namespace shell_eval

using namespace shell_eval;

namespace {


// Two numbers of one type, an int beside a float made a float (as promote
// does); false when either is not a number.
[[gnu::always_inline]] inline bool same_number_type(ScriptValue& a, ScriptValue& b) {
  if (!is_number(a) || !is_number(b)) return false;
  if (a.type != b.type) {
    // Only one of the two can be an int at this point, so the other already is the float. 2 and
    // 0.5 become 2.0 and 0.5.
    ScriptValue& low = a.type == ScriptValue::INT ? a : b;
    low.type = ScriptValue::FLOAT;
    low.value.r_float = low.value.r_int;
  }
  return true;
}

// A word of a foreach list: its parts' values, joined as text when there are
// several.
ScriptValue part_value(ParseNode* p) {
  if (p->type == tok::LITERAL) return MakeStrValue(strsave(p->value.sval));
  return PTEval(p);
}

// Glued parts and word lists nest to the left: `left_spine` collects the
// nodes of one kind from the outermost in, so that they are walked from the
// first part or word on without recursing once per part or word.
void left_spine(ParseNode* t, int type, std::vector<ParseNode*>& nodes, ParseNode** first) {
  while (t && t->type == type) {
    // The nodes come out with the last word first, so callers walk the vector from its end. A
    // first word that is itself such a node with no left child leaves *first null.
    nodes.push_back(t);
    t = t->left;
  }
  *first = t;
}

// A word of a single part keeps its type, so a lone number stays a number and a lone word list can
// be looped over. Text is made only when a second part with a value joins it: "run" and 7 give
// "run7".
ScriptValue word_value(ParseNode* w) {
  if (w->type != tok::ARGUMENT) return part_value(w);
  std::vector<ParseNode*> parts;
  ParseNode* first;
  left_spine(w, tok::ARGUMENT, parts, &first);
  Val acc(first ? word_value(first) : none());
  for (size_t k = parts.size(); k-- > 0;) {
    Val right(part_value(parts[k]->right));
    // Parts without a value are passed over. The first part that has one is moved in unconverted.
    if (acc.v.type == 0) {
      acc.v = right.release();
    } else if (right.v.type != 0) {
      CastToStr(&acc.v);
      CastToStr(&right.v);
      acc.v = strop(&acc.v, '@', &right.v);
    }
  }
  return acc.release();
}

void foreach_word(ParseNode* word, ParseNode* body, ScriptValue* target);

void foreach_words(ParseNode* list, ParseNode* body, ScriptValue* target) {
  std::vector<ParseNode*> words;
  ParseNode* first;
  left_spine(list, tok::ARGLIST, words, &first);
  if (first) foreach_word(first, body, target);
  // Each word is evaluated just before its own passes through the body, not all at the start. A
  // later word therefore sees the variables as the earlier passes left them.
  for (size_t k = words.size(); k-- > 0;) {
    if (words[k]->right) foreach_word(words[k]->right, body, target);
  }
}

void foreach_word(ParseNode* list, ParseNode* body, ScriptValue* target) {
  Val v(word_value(list));
  // A word that yields a word list gives one pass per element. The list stays owned by v until the
  // loop ends, so each element is copied before do_assignment takes it over.
  if (v.v.type == ScriptValue::ARGLIST) {
    char** words = v.v.value.r_arglist;
    if (words == nullptr) fatal("do_foreach_arg: NULL Arglist");
    for (int i = 0; words[i]; i++) {
      ScriptValue w = MakeStrValue(strsave(words[i]));
      do_assignment(target, &w);
      // Polling before each pass lets a keyboard interrupt end a long loop by throwing to the top
      // level.
      CheckInterrupt();
      PTCall(body);
    }
  } else if (v.v.type != 0) {
    ScriptValue w = v.release();
    do_assignment(target, &w);
    CheckInterrupt();
    PTCall(body);
  }
}

// The text of a command or expression result inside an argument; word lists
// are spread into argv.
char* result_text(ScriptValue r, WordVector* argv) {
  // Takes ownership of r. A returned string belongs to the caller; NULL means that there is no
  // text to add, since a word list has already gone into argv word by word.
  switch (r.type) {
    case ScriptValue::INT: {
      char b[16];
      snprintf(b, sizeof b, "%d", r.value.r_int);
      return strsave(b);
    }
    case ScriptValue::FLOAT: {
      ScriptValue v = r;
      CastToStr(&v);
      return v.value.r_str;
    }
    case ScriptValue::STR:
      if (r.value.r_str == nullptr) fatal("do_cmd_args: NULL string");
      return r.value.r_str;
    case ScriptValue::ARGLIST: {
      char** list = r.value.r_arglist;
      if (list == nullptr) fatal("do_cmd_args: NULL Arglist");
      for (int i = 0; list[i]; i++) {
        // The strings move into argv, so only the pointer array is freed below. Without an argv
        // they have no new owner and are freed here.
        if (argv) argv->push(list[i]);
        else FreeString(list[i]);
      }
      free(list);
      return nullptr;
    }
    default:
      fatal("do_cmd_args: Unknown return value type from PTEval: " + type_text(r.type));
  }
}

}  // namespace

// ---- values ------------------------------------------------------------------------

const char* get_float_format() { return float_format; }

void set_float_format(const char* format) {
  // Only a format that prints one double safely is kept.
  if (format == nullptr || strlen(format) > FLOAT_FORMAT_MAX || !ValidFloatFormat(format)) return;
  strcpy(float_format, format);
}

void FormatFloat(char* buf, size_t size, double x) { snprintf(buf, size, float_format, x); }

int GetFunctionTraceLevel() { return function_trace; }
void SetFunctionTraceLevel(int level) { function_trace = level ? 1 : 0; }

void CastToInt(ScriptValue* v) {
  switch (v->type) {
    case ScriptValue::INT:
      return;
    case ScriptValue::FLOAT: {
      double x = v->value.r_float;
      int n;
      // The range is tested first because converting a NaN or an out-of-range double to int is
      // undefined. Such values become 0 or the nearest limit; the rest lose their fraction, so 2.9
      // gives 2 and -2.9 gives -2.
      if (std::isnan(x)) n = 0;
      else if (x >= 2147483647.0) n = INT_MAX;
      else if (x <= -2147483648.0) n = INT_MIN;
      else n = static_cast<int>(x);
      v->type = ScriptValue::INT;
      v->value.r_int = n;
      return;
    }
    case ScriptValue::ARGLIST:
      // The list is reduced to its first word, which the string case below then reads.
      arglist_to_first_word(v, "CastToInt");
      [[fallthrough]];
    case ScriptValue::STR: {
      char* s = v->value.r_str;
      if (s == nullptr) fatal("CastToInt: NULL string");
      int n = 0;
      if (!scan_int(s, &n)) {
        // The string is freed only after this report, which may throw at the error limit. Until
        // then v is still a valid string that its owner can free.
        ReportError("CastToInt: Error casting '%s', using 0\n", s);
        n = 0;
      }
      FreeString(s);
      v->type = ScriptValue::INT;
      v->value.r_int = n;
      return;
    }
    default:
      fatal("CastToInt: bad result type " + type_text(v->type));
  }
}

void CastToFloat(ScriptValue* v) {
  switch (v->type) {
    case ScriptValue::FLOAT:
      return;
    case ScriptValue::INT:
      v->type = ScriptValue::FLOAT;
      v->value.r_float = v->value.r_int;
      return;
    case ScriptValue::ARGLIST:
      arglist_to_first_word(v, "CastToFloat");
      [[fallthrough]];
    case ScriptValue::STR: {
      char* s = v->value.r_str;
      if (s == nullptr) fatal("CastToFloat: NULL string");
      double x = 0;
      // Text without a number is reported and counts as 0.0, after which the statement carries on.
      // As in CastToInt, s is freed only once the report has returned.
      if (!scan_double(s, &x)) {
        ReportError("CastToFloat: Error casting '%s', using 0.0\n", s);
        x = 0;
      }
      FreeString(s);
      v->type = ScriptValue::FLOAT;
      v->value.r_float = x;
      return;
    }
    default:
      fatal("CastToFloat: bad result type " + type_text(v->type));
  }
}

void CastToStr(ScriptValue* v) {
  char buf[64];
  switch (v->type) {
    case ScriptValue::STR:
      if (v->value.r_str == nullptr) fatal("CastToStr: NULL string");
      return;
    case ScriptValue::ARGLIST:
      arglist_to_first_word(v, "CastToStr");
      return;
    case ScriptValue::INT:
      snprintf(buf, sizeof buf, "%d", v->value.r_int);
      v->value.r_str = strsave(buf);
      break;
    case ScriptValue::FLOAT: {
      int n = snprintf(buf, sizeof buf, float_format, v->value.r_float);
      // snprintf returns the length the full text needs, even when it was cut. 1e100 under "%f"
      // takes 108 characters (101 digits, the point and 6 decimals), so it is printed again into
      // 109 bytes.
      if (n >= static_cast<int>(sizeof buf)) {
        // "%f" of a large number needs more room than the local buffer.
        std::string big(static_cast<size_t>(n) + 1, '\0');
        snprintf(big.data(), big.size(), float_format, v->value.r_float);
        v->value.r_str = strsave(big.c_str());
      } else {
        v->value.r_str = strsave(buf);
      }
      break;
    }
    default:
      fatal("CastToStr: bad result type " + type_text(v->type));
  }
  // Only the number cases get here. The type changes last, once the pointer to the new string is
  // in place.
  v->type = ScriptValue::STR;
}

// Brings both values to the higher of their types, in the order STR, INT, FLOAT. "10" beside 9
// becomes the int 10, so a comparison of them is numeric and not by characters.
void promote(ScriptValue* a, ScriptValue* b) {
  for (ScriptValue* v : {a, b}) {
    if (v->type == ScriptValue::STR && v->value.r_str == nullptr) fatal("promote: NULL string");
    // Word lists are first reduced to their first word, so the ranking below has only strings and
    // numbers to deal with.
    if (v->type == ScriptValue::ARGLIST) CastToStr(v);
  }
  // When b has no value both are left as they are, and the caller has to check the types again. A
  // missing a beside a typed b is an error instead.
  if (b->type == 0 || a->type == b->type) return;
  auto rank = [](int t) {
    switch (t) {
      case ScriptValue::FLOAT: return 3;
      case ScriptValue::INT: return 2;
      case ScriptValue::STR: return 1;
      default: return 0;
    }
  };
  if (rank(a->type) == 0) fatal("promote: Unknown argument type " + type_text(a->type));
  if (rank(b->type) == 0) fatal("promote: Unknown argument type " + type_text(b->type));
  // The ranks differ here, because equal types have already returned. Only low is changed; the
  // other value sets the goal.
  ScriptValue* low = rank(a->type) < rank(b->type) ? a : b;
  int to = (low == a ? b : a)->type;
  if (low->type == ScriptValue::INT) {  // to FLOAT
    low->type = ScriptValue::FLOAT;
    low->value.r_float = low->value.r_int;
    return;
  }
  // a STR read as the other's number type
  char* s = low->value.r_str;
  if (to == ScriptValue::FLOAT) {
    double x = 0;
    if (!scan_double(s, &x)) {
      ReportError("Error promoting '%s' to FLOAT, using 0\n", s);
      x = 0;
    }
    FreeString(s);
    low->type = ScriptValue::FLOAT;
    low->value.r_float = x;
  } else {
    int n = 0;
    if (!scan_int(s, &n)) {
      ReportError("Error promoting '%s' to INT, using 0\n", s);
      n = 0;
    }
    FreeString(s);
    low->type = ScriptValue::INT;
    low->value.r_int = n;
  }
}

ScriptValue* ResolveVar(ScriptValue* var) {
  // A LOCALVAR value does not hold the data: the bits above the low 16 of r_int are the index for
  // locref. 0x30000 >> 16 looks up index 3.
  if (var->type == ScriptValue::LOCALVAR) return locref(var->value.r_int >> 16);
  return var;
}

// The target's type decides: INT, FLOAT and STR targets keep their type and the value is converted
// to it. The value is used up, so after a normal return the caller must not free it.
void do_assignment(ScriptValue* target, ScriptValue* value) {
  switch (target->type) {
    case ScriptValue::INT:
      // Converting comes before storing, so a conversion that throws leaves the target with its
      // old contents.
      CastToInt(value);
      target->value.r_int = value->value.r_int;
      return;
    case ScriptValue::FLOAT:
      CastToFloat(value);
      target->value.r_float = value->value.r_float;
      return;
    case ScriptValue::STR:
      CastToStr(value);
      // The old string goes only after the cast has succeeded. The new one is taken over without a
      // copy.
      if (target->value.r_str) FreeString(target->value.r_str);
      target->value.r_str = value->value.r_str;
      return;
    default:
      // A target of another type, such as one not yet typed, takes the value together with its
      // type and its memory.
      free_value(target);
      *target = *value;
      return;
  }
}

// ---- trees ------------------------------------------------------------------------

namespace {

ScriptValue eval_node(ParseNode* t);

// The value of an operand: a constant or an int or float variable is read
// right here, anything else is evaluated. Reading a variable has no side
// effect, so the order of evaluation is the one the tree gives.
[[gnu::always_inline]] inline ScriptValue operand(ParseNode* t) {
  if (t) {
    const ScriptValue* v = nullptr;
    switch (t->type) {
      case tok::INTCONST:
        return MakeIntValue(t->value.ival);
      case tok::FLOATCONST:
        return MakeFloatValue(t->value.fval);
      case tok::INT:
      case tok::FLOAT:
        v = t->value.var;
        break;
      case tok::LOCALVAR:
        v = locref(t->value.ival >> 16);
        break;
      default:
        break;
    }
    if (v) {
      // The variable's present type is tested, not the node's, because a cast statement can change
      // it. The fall back is eval_node and not PTEval: PTEval sends INT and FLOAT nodes straight
      // back to operand, which would recurse without end.
      if (v->type == ScriptValue::INT || v->type == ScriptValue::FLOAT) return *v;
      return eval_node(t);
    }
  }
  return PTEval(t);
}

}  // namespace


void PTCall(ParseNode* tree) {
  ForbidOnStepThread("PTCall");
  // Runs a tree for its effects. The result is freed here, so a function called as a statement may
  // return a string without leaking it.
  ScriptValue v = PTEval(tree);
  free_value(&v);
}

namespace {

// Every node, the rare and the heavy kinds included; PTEval takes the
// frequent ones itself and hands the rest here.
[[gnu::noinline]] ScriptValue eval_node(ParseNode* t) {
  if (t == nullptr) return none();
  switch (t->type) {
    case tok::STRCONST:
      // The tree keeps its own string and may be evaluated again, in a loop for example, so the
      // caller gets a copy it can free.
      return MakeStrValue(strsave(t->value.sval));
    case tok::INT:
    case tok::FLOAT:
    case tok::STR:
      return copy_value(t->value.var);
    case tok::LOCALVAR:
      return copy_value(locref(t->value.ival >> 16));
    case tok::DOLLARARG: {
      // An argument that the frame does not have reads as an empty string rather than as an error.
      const char* a = FrameArg(t->value.ival);
      return MakeStrValue(strsave(a ? a : ""));
    }
    case tok::FUNCTION:
      // A right child selects the call by name, with that node passed along; otherwise the
      // function is reached through the node stored in the tree.
      if (t->right) return do_funcwithnode(t->value.sval, t->left, t->right);
      return do_func(t->value.node, t->left);
    case tok::COMMAND:
      return do_cmd(t->value.sval, t->left, 1);
    case tok::COMMANDEXPR: {
      // The command name is itself an expression. The Val keeps its string alive for the length of
      // the call, which only borrows the pointer.
      Val name(PTEval(t->value.node));
      CastToStr(&name.v);
      return do_funcwithnode(name.v.value.r_str, t->left, t->right);
    }

    case tok::FOREACH: {
      ParseNode* list = t->left;
      // A null list is let through and gives no passes, as foreach_words runs nothing for it.
      if (list && list->type != tok::ARGUMENT && list->type != tok::ARGLIST)
        fatal("do_foreach: bad parse node type");
      do_foreach_arg(list, t->right, ResolveVar(t->value.var));
      return none();
    }
    case tok::INCLUDE:
      do_include_args(t->value.sval, t->left);
      return none();
    case tok::ENDSCRIPT:
      PopEndedScriptFrame();
      return none();
    case tok::BREAK:
      // Leaves the nested evaluations by exception, freeing the values they own on the way; for a
      // foreach, do_foreach_arg catches it.
      throw BreakSignal{};
    case tok::RETURN: {
      // The new value is complete before the old one is freed. Its evaluation can run other
      // functions that use ReturnResult themselves, and it can throw. A return without an
      // expression gives 0.
      ScriptValue r = t->left ? PTEval(t->left) : MakeIntValue(0);
      free_value(&ReturnResult);
      ReturnResult = r;
      throw ReturnSignal{};
    }
    case tok::INTCAST:
      // A cast statement converts the variable itself. Since do_assignment goes by the target's
      // type, later assignments are converted to the new type as well.
      CastToInt(ResolveVar(t->value.var));
      return none();
    case tok::FLOATCAST:
      CastToFloat(ResolveVar(t->value.var));
      return none();
    case tok::STRCAST:
      CastToStr(ResolveVar(t->value.var));
      return none();
    default:
      fatal(std::string("PTEval: unknown parse tree node ") + TokenStr(t->type));
  }
}

// A binary operator node whose left operand, already evaluated, is
// `left` (owned here): the right one is evaluated unless `have_right`, and
// the operation done with the general conversions. PTEval evaluates the
// operands itself and comes here for anything but two numbers under + - *
// / % or a comparison, so a deep expression costs one PTEval frame a level.
[[gnu::noinline]] ScriptValue eval_mixed(ParseNode* t, ScriptValue left, ScriptValue right, bool have_right) {
  // The left value gets its owner before the right operand is evaluated, so it is freed if that
  // evaluation throws.
  Val a(left);
  Val b(have_right ? right : PTEval(t->right));
  switch (t->type) {
    case tok::LT: case tok::LE: case tok::GT: case tok::GE: case tok::EQ: case tok::NE:
      promote(&a.v, &b.v);
      // promote leaves a missing right operand alone, so the types can still differ here. Such a
      // comparison has no value.
      if (a.v.type != b.v.type || a.v.type == 0) return none();
      return MakeIntValue(compare(t->type, a.v, b.v));
    case '&': case '|': case '^': case tok::AND: case tok::OR: {
      // Both operands have been evaluated by now, so && and || do not stop early. The conversion
      // drops fractions first: 0.5 && 1 is 0 && 1 and gives 0.
      CastToInt(&a.v);
      CastToInt(&b.v);
      int x = a.v.value.r_int, y = b.v.value.r_int;
      switch (t->type) {
        case '&': return MakeIntValue(x & y);
        case '|': return MakeIntValue(x | y);
        case '^': return MakeIntValue(x ^ y);
        case tok::AND: return MakeIntValue(x && y);
        default: return MakeIntValue(x || y);
      }
    }
    case tok::POW:
      // A power is computed in doubles even for two ints, so 2 to the power 3 gives the float 8.
      CastToFloat(&a.v);
      CastToFloat(&b.v);
      return MakeFloatValue(pow(a.v.value.r_float, b.v.value.r_float));
    case '@':
      // Numbers are joined as their text: 1 @ 2 gives the string "12".
      CastToStr(&a.v);
      CastToStr(&b.v);
      return strop(&a.v, '@', &b.v);
    default:  // + - * / %
      break;
  }
  // Unlike in a comparison, a string in arithmetic is read as a float: "5" + 3 becomes 5.0 + 3.0
  // and gives the float 8, not the int 8.
  if (a.v.type == ScriptValue::STR) CastToFloat(&a.v);
  if (b.v.type == ScriptValue::STR) CastToFloat(&b.v);
  promote(&a.v, &b.v);
  if (a.v.type == ScriptValue::INT && b.v.type == ScriptValue::INT)
    return intop(a.v.value.r_int, t->type, b.v.value.r_int);
  if (a.v.type == ScriptValue::FLOAT && b.v.type == ScriptValue::FLOAT)
    return floatop(t->type, a.v.value.r_float, b.v.value.r_float);
  // Without two numbers of one type there is no result, for instance when the right operand has no
  // value.
  return none();
}

// A unary operator node whose operand, already evaluated, is `operand_value`.
[[gnu::noinline]] ScriptValue eval_unary(ParseNode* t, ScriptValue operand_value) {
  Val a(operand_value);
  if (t->type == tok::UMINUS) {
    if (a.v.type == ScriptValue::STR) CastToFloat(&a.v);
    if (a.v.type == ScriptValue::INT)
      return MakeIntValue(static_cast<int>(0u - static_cast<unsigned>(a.v.value.r_int)));
    if (a.v.type == ScriptValue::FLOAT) return MakeFloatValue(-a.v.value.r_float);
    return none();
  }
  // '!' and '~' work on the int value, so a fraction is dropped first: !0.5 gives 1.
  CastToInt(&a.v);
  return MakeIntValue(t->type == '!' ? !a.v.value.r_int : ~a.v.value.r_int);
}

[[gnu::noinline]] ScriptValue eval_assignment(ParseNode* t, ScriptValue value) {
  Val v(value);
  ScriptValue* target = ResolveVar(t->value.var);
  // do_assignment takes the value over, so it must leave the Val first; otherwise the destructor
  // would free a string that the variable now holds.
  ScriptValue x = v.release();
  try {
    do_assignment(target, &x);
  } catch (...) {
    // When the conversion throws, x has not been taken over and is still ours to free.
    free_value(&x);
    throw;
  }
  return none();
}

}  // namespace

// The nodes a script loop spends its time in: constants, variables, the
// arithmetic and comparisons of numbers, assignments of numbers, statement
// lists, loops and conditionals. Kept small, so that each of the many calls
// is cheap; everything else goes to eval_node.
ScriptValue PTEval(ParseNode* t) {
  ForbidOnStepThread("PTEval");
  if (t == nullptr) return none();
  switch (t->type) {
    case tok::INTCONST:
    case tok::FLOATCONST:
    case tok::INT:
    case tok::FLOAT:
      return operand(t);
    case '+': case '-': case '*': case '/': case '%': {
      ScriptValue a = operand(t->left);
      // A left value that may own memory is handed over before the right side is evaluated, so
      // that eval_mixed owns it if that throws. none() only fills the unused parameter.
      if (!is_number(a)) return eval_mixed(t, a, none(), false);
      ScriptValue b = operand(t->right);  // a holds nothing to free if this throws
      if (!is_number(b)) return eval_mixed(t, a, b, true);
      // Both are numbers here, so the result needs no check. Afterwards a's type stands for both.
      same_number_type(a, b);
      if (a.type == ScriptValue::FLOAT) {
        double x = a.value.r_float, y = b.value.r_float;
        switch (t->type) {
          case '+': return MakeFloatValue(x + y);
          case '-': return MakeFloatValue(x - y);
          case '*': return MakeFloatValue(x * y);
          case '/': return MakeFloatValue(x / y);
          // Only '%' arrives here, which floatop reports as an illegal operator for floats.
          default: return floatop(t->type, x, y);
        }
      }
      unsigned x = static_cast<unsigned>(a.value.r_int), y = static_cast<unsigned>(b.value.r_int);
      switch (t->type) {
        case '+': return MakeIntValue(static_cast<int>(x + y));
        case '-': return MakeIntValue(static_cast<int>(x - y));
        case '*': return MakeIntValue(static_cast<int>(x * y));
        // '/' and '%' go through intop for its tests of a zero divisor and of INT_MIN / -1.
        default: return intop(a.value.r_int, t->type, b.value.r_int);
      }
    }
    case tok::LT: case tok::LE: case tok::GT: case tok::GE: case tok::EQ: case tok::NE: {
      ScriptValue a = operand(t->left);
      if (!is_number(a)) return eval_mixed(t, a, none(), false);
      ScriptValue b = operand(t->right);
      if (!is_number(b)) return eval_mixed(t, a, b, true);
      same_number_type(a, b);
      if (a.type == ScriptValue::INT) {
        int x = a.value.r_int, y = b.value.r_int;
        switch (t->type) {
          case tok::LT: return MakeIntValue(x < y);
          case tok::LE: return MakeIntValue(x <= y);
          case tok::GT: return MakeIntValue(x > y);
          case tok::GE: return MakeIntValue(x >= y);
          case tok::EQ: return MakeIntValue(x == y);
          default: return MakeIntValue(x != y);
        }
      }
      // Two floats remain here, and compare handles a NaN among them.
      return MakeIntValue(compare(t->type, a, b));
    }
    case '&': case '|': case '^': case tok::AND: case tok::OR: case tok::POW: case '@': {
      ScriptValue a = operand(t->left);
      if (!is_number(a)) return eval_mixed(t, a, none(), false);
      // These operators have no short path even for two numbers: eval_mixed does the conversion
      // that each of them asks for.
      return eval_mixed(t, a, operand(t->right), true);  // a holds nothing to free if this throws
    }
    case '!': case '~': case tok::UMINUS:
      return eval_unary(t, operand(t->left));
    case '=': {
      ScriptValue v = operand(t->left);
      ScriptValue* target = t->value.var;
      // The local variable is looked up after the right-hand side has been evaluated, not before,
      // since that evaluation may call functions.
      if (target->type == ScriptValue::LOCALVAR) target = locref(target->value.r_int >> 16);
      // A number into a variable of its own type, or an int into a float
      // one, is stored as do_assignment would store it.
      if (target->type == ScriptValue::INT && v.type == ScriptValue::INT) {
        target->value.r_int = v.value.r_int;
        return none();
      }
      if (target->type == ScriptValue::FLOAT && is_number(v)) {
        target->value.r_float = v.type == ScriptValue::FLOAT ? v.value.r_float : v.value.r_int;
        return none();
      }
      // What is left needs a conversion or owns memory: strings, a float into an int variable,
      // targets with no number type.
      return eval_assignment(t, v);
    }
    case tok::STMTLIST:
      run_list(t);
      return none();
    case tok::WHILE:
    case tok::FOR:
      run_loop(t, t->right);
      return none();
    case tok::IF: {
      NoteLine(t->value.info);
      int c = test_value(t->left);
      ParseNode* b = t->right;
      // The right child holds both branches, the true one on its left. A missing else is a null
      // tree, which PTCall evaluates to nothing.
      if (b) PTCall(c ? b->left : b->right);
      return none();
    }
    default:
      return eval_node(t);
  }
}

void do_foreach_arg(ParseNode* list, ParseNode* body, ScriptValue* variable) {
  // The guard is set up before InLoop is raised. A break ends this loop only, as the signal is
  // caught here; other exceptions pass on to the callers.
  InLoopGuard guard;
  InLoop++;
  try {
    foreach_words(list, body, variable);
  } catch (BreakSignal&) {
  }
}

// ---- commands --------------------------------------------------------------------------

WordVector::~WordVector() {
  for (int i = 0; i < count; i++) FreeString(words[i]);
  free(words);
}

void WordVector::push(char* w) {
  // Two places are needed, one for the word and one for the null behind it. A capacity of 16 holds
  // 15 words, and the sixteenth doubles it to 32.
  if (count + 2 > capacity) {
    int cap = capacity ? capacity * 2 : 16;
    char** grown = static_cast<char**>(realloc(words, sizeof(char*) * cap));
    if (grown == nullptr) {
      // push owns w from the moment it is called, so it frees it when there is no room. words
      // still points to the old block, which realloc leaves intact on failure, and the destructor
      // frees that.
      FreeString(w);
      perror("do_cmd_args");
      yyerror("Out of mem");
    }
    words = grown;
    capacity = cap;
  }
  words[count++] = w;
  words[count] = nullptr;
}

char** WordVector::terminated() {
  // An empty vector has no array yet. Pushing a null allocates one, and count goes back to 0
  // because that null is not a word.
  if (words == nullptr) push(nullptr), count = 0;
  words[count] = nullptr;
  return words;
}

namespace {
// A word typed as a redirection operator: one literal part "|", ">" or ">>".
// A word that a substitution ($1, {x}) turns into one is an ordinary word.
bool typed_redirection(const ParseNode* word) {
  if (!word || word->type != tok::ARGUMENT || word->left || !word->right) return false;
  const ParseNode* part = word->right;
  if (part->type != tok::LITERAL || !part->value.sval) return false;
  const char* s = part->value.sval;
  return std::strcmp(s, "|") == 0 || std::strcmp(s, ">") == 0 || std::strcmp(s, ">>") == 0;
}
}  // namespace

// Returns the text of a word for the caller to free, or NULL when there is none to add. A list
// appends its words to argv itself and so returns NULL as well.
char* do_cmd_args(ParseNode* t, WordVector* argv) {
  if (t == nullptr) return nullptr;
  switch (t->type) {
    case tok::LITERAL:
      return strsave(t->value.sval);
    case tok::ARGLIST: {
      // earlier words first, each text appended as a word of its own
      std::vector<ParseNode*> words;
      ParseNode* first;
      left_spine(t, tok::ARGLIST, words, &first);
      auto append = [argv](ParseNode* word) {
        char* w = do_cmd_args(word, argv);
        if (w == nullptr) return;
        if (!argv) {
          FreeString(w);
          return;
        }
        // Only the first typed operator is recorded, at the index its word is about to get. For
        // "echo hi > f" argv holds two words when ">" comes, so redirect_at is 2.
        if (argv->redirect_at < 0 && typed_redirection(word)) argv->redirect_at = argv->count;
        argv->push(w);
      };
      append(first);
      for (size_t k = words.size(); k-- > 0;) append(words[k]->right);
      return nullptr;
    }
    case tok::ARGUMENT: {
      // the parts' texts joined into one word; NULL when no part has text
      std::vector<ParseNode*> parts;
      ParseNode* first;
      left_spine(t, tok::ARGUMENT, parts, &first);
      std::string joined;
      // Separates an empty text from no text: a part that gives "" still makes an empty word,
      // while parts that all give NULL make no word.
      bool have = false;
      auto add = [&](char* b) {
        if (b == nullptr) return;
        have = true;
        try {
          joined += b;
        } catch (std::bad_alloc&) {
          // b is freed by hand on this path because yyerror does not return. errno is set first so
          // that perror prints the memory message.
          FreeString(b);
          errno = ENOMEM;
          perror("do_cmd_args");
          yyerror("Out of mem");
        }
        FreeString(b);
      };
      add(do_cmd_args(first, argv));
      // Parts are evaluated from left to right and joined without blanks: "a", the value 1 and "b"
      // give "a1b".
      for (size_t k = parts.size(); k-- > 0;) add(do_cmd_args(parts[k]->right, argv));
      return have ? strsave(joined.c_str()) : nullptr;
    }
    case tok::COMMAND:
      // A command inside an argument runs with autoshell 0, while the same node evaluated as a
      // statement by eval_node passes 1.
      return result_text(do_cmd(t->value.sval, t->left, 0), argv);
    default:
      return result_text(PTEval(t), argv);
  }
}

ScriptValue do_cmd(const char* word, ParseNode* args, int autoshell) {
  WordVector argv;
  // Word 0 is the command's name, so the arguments start at index 1 and redirect_at counts the
  // name too.
  argv.push(strsave(word));
  SetAutoshell(0);
  do_cmd_args(args, &argv);
  InLoopGuard guard;
  // The setting is made again after the arguments, because commands nested in them go through
  // do_cmd and leave their own value behind.
  SetAutoshell(autoshell);
  try {
    return ExecuteTypedCommand(argv.count, argv.terminated(), argv.redirect_at);
  } catch (ReturnSignal&) {
    ScriptValue r = ReturnResult;
    // Ownership moves to r. ReturnResult is emptied without being freed, or the next return would
    // free the string that the caller now holds.
    ReturnResult = none();
    return r;
  }
}
