// Number expressions and the loop driver: the side-effect-free pass that
// computes a number expression without the general evaluation, and the
// running of statement lists, loops and the tests of loops and conditionals.
#include <climits>
#include <cstddef>
#include <vector>

#include "shell/errors.h"
#include "shell/eval_internal.h"
#include "shell/interp.h"
#include "shell/jobs.h"
#include "shell/parse_tree.h"
#include "shell/symtab.h"

using namespace shell_eval;

namespace {

// Number expressions, the statements of a typical loop: constants, int and
// float variables, and + - * / % and comparisons of them. They have no side
// effect, so they are computed here in one small recursion, and whatever
// this cannot take (another node, a variable holding text, an int division
// by zero that must be reported, a tree deeper than `budget`) is left to the
// general evaluation, which computes the same tree again from the start.
constexpr int kPureDepth = 24;

// A leaf's number: 1 read, 0 not a leaf, -1 a leaf that is not a number.
[[gnu::always_inline]] inline int pure_leaf(const ParseNode* t, ScriptValue* out) {
  static_assert(tok::FLOAT == tok::INT + 1, "int and float variable nodes are neighbours");
  const int type = t->type;
  const ScriptValue* v;
  // variables first: they are most of a loop's leaves
  if (static_cast<unsigned>(type - tok::INT) <= 1) {
    v = t->value.var;
  } else if (type == tok::INTCONST) {
    *out = MakeIntValue(t->value.ival);
    return 1;
  } else if (type == tok::FLOATCONST) {
    *out = MakeFloatValue(t->value.fval);
    return 1;
  } else if (type == tok::LOCALVAR) {
    v = FindLocal(t->value.ival >> 16);
    if (v == nullptr) return -1;  // reported by the general path
  } else {
    return 0;
  }
  if (!is_number(*v)) return -1;
  *out = *v;
  return 1;
}

bool pure_number(const ParseNode* t, ScriptValue* out, int budget);

[[gnu::always_inline]] inline bool pure_operand(const ParseNode* t, ScriptValue* out, int budget) {
  if (t == nullptr) return false;
  int leaf = pure_leaf(t, out);
  if (leaf != 0) return leaf > 0;
  return budget > 0 && pure_number(t, out, budget - 1);
}

bool is_pure_operator(int op) {
  switch (op) {
    case '+': case '-': case '*': case '/': case '%':
    case tok::LT: case tok::LE: case tok::GT: case tok::GE: case tok::EQ: case tok::NE:
      return true;
    default:
      return false;
  }
}

// An operator node of is_pure_operator; written in line at the top of an
// expression, where most statements have their only operator.
[[gnu::always_inline]] inline bool pure_binary(const ParseNode* t, ScriptValue* out, int budget) {
  int op = t->type;
  ScriptValue a, b;
  if (!pure_operand(t->left, &a, budget) || !pure_operand(t->right, &b, budget)) return false;
  if (a.type != b.type) {  // both numbers: the int one made a float
    ScriptValue& low = a.type == ScriptValue::INT ? a : b;
    low.type = ScriptValue::FLOAT;
    low.value.r_float = low.value.r_int;
  } else if (a.type == ScriptValue::INT) {
    int x = a.value.r_int, y = b.value.r_int;
    unsigned ux = static_cast<unsigned>(x), uy = static_cast<unsigned>(y);
    switch (op) {
      case '+': *out = MakeIntValue(static_cast<int>(ux + uy)); return true;
      case '-': *out = MakeIntValue(static_cast<int>(ux - uy)); return true;
      case '*': *out = MakeIntValue(static_cast<int>(ux * uy)); return true;
      case '/':
      case '%':
        if (y == 0 || (x == INT_MIN && y == -1)) return false;
        *out = MakeIntValue(op == '/' ? x / y : x % y);
        return true;
      case tok::LT: *out = MakeIntValue(x < y); return true;
      case tok::LE: *out = MakeIntValue(x <= y); return true;
      case tok::GT: *out = MakeIntValue(x > y); return true;
      case tok::GE: *out = MakeIntValue(x >= y); return true;
      case tok::EQ: *out = MakeIntValue(x == y); return true;
      default: *out = MakeIntValue(x != y); return true;
    }
  }
  double x = a.value.r_float, y = b.value.r_float;
  switch (op) {
    case '+': *out = MakeFloatValue(x + y); return true;
    case '-': *out = MakeFloatValue(x - y); return true;
    case '*': *out = MakeFloatValue(x * y); return true;
    case '/': *out = MakeFloatValue(x / y); return true;
    case '%': return false;  // refused by the general path
    default: *out = MakeIntValue(compare(op, a, b)); return true;
  }
}

bool pure_number(const ParseNode* t, ScriptValue* out, int budget) {
  if (!is_pure_operator(t->type)) return pure_leaf(t, out) > 0;
  return pure_binary(t, out, budget);
}

// The top of an expression: a leaf or an operator in line, deeper
// operators through pure_number.
[[gnu::always_inline]] inline bool pure_top(const ParseNode* t, ScriptValue* out) {
  if (t == nullptr) return false;
  if (is_pure_operator(t->type)) return pure_binary(t, out, kPureDepth);
  return pure_leaf(t, out) > 0;
}

// A loop's or conditional's test as as_int reads it; false when it is not
// a number expression.
[[gnu::always_inline]] inline bool pure_test(const ParseNode* t, int* c) {
  ScriptValue v;
  if (!pure_top(t, &v)) return false;
  if (v.type != ScriptValue::INT) CastToInt(&v);
  *c = v.value.r_int;
  return true;
}

// A statement that stores a number expression in a number variable, done
// as the general evaluation of `=` would do it; false (nothing done) for
// any other statement.
[[gnu::noinline]] bool pure_assignment(ParseNode* s) {
  ScriptValue v;
  if (s->type != '=' || !pure_top(s->left, &v)) return false;
  ScriptValue* target = s->value.var;
  if (target->type == ScriptValue::LOCALVAR) {
    target = FindLocal(target->value.r_int >> 16);
    if (target == nullptr) return false;
  }
  if (target->type == ScriptValue::INT && v.type == ScriptValue::INT) {
    target->value.r_int = v.value.r_int;
    return true;
  }
  if (target->type == ScriptValue::FLOAT) {
    target->value.r_float = v.type == ScriptValue::FLOAT ? v.value.r_float : v.value.r_int;
    return true;
  }
  return false;
}

// Statement lists nest to the left; they run from the innermost (first)
// statement outward without recursing once per statement: first the leftmost
// statement, then the list nodes above it, at(count - 1) down to at(0).
// A statement storing a number expression is done by pure_assignment, which
// has returned before any other statement's evaluation starts, so the stack
// a nesting level uses does not grow. Such a statement runs no command,
// deletes nothing and cannot fail (what would fail is left to the general
// path), so it leaves no clean-up waiting and no error needs its line: the
// end-of-statement check is made once the first (leftmost) statement of a
// run is done and after every statement but these, and the line is noted
// for every statement but these.
template <class At>
void run_statements(ParseNode* first, size_t count, At at) {
  if (first && !(first->type == '=' && pure_assignment(first))) PTCall(first);
  StatementDone();
  for (size_t k = count; k-- > 0;) {
    ParseNode* list = at(k);
    ParseNode* s = list->right;
    if (s && s->type == '=' && pure_assignment(s)) continue;
    NoteLine(list->value.info);
    PTCall(s);
    StatementDone();
  }
}

bool is_list(const ParseNode* n) { return n && n->type == tok::STMTLIST && n->name == nullptr; }

// A long list (a whole script) is collected on one shared spine; the nested
// lists its statements run push above it, so it is read by index.
std::vector<ParseNode*> spine;

void run_long_list(ParseNode* t) {
  size_t base = spine.size();
  struct Trim {
    size_t base;
    ~Trim() { spine.resize(base); }
  } trim{base};
  ParseNode* n = t;
  for (; is_list(n); n = n->left) spine.push_back(n);
  run_statements(n, spine.size() - base, [base](size_t k) { return spine[base + k]; });
}

// A short list (a loop body) is collected in a local array: true when it
// fits, with `*first` its leftmost statement.
constexpr size_t kShort = 8;
bool collect_short(ParseNode* t, ParseNode* (&local)[kShort], size_t* depth, ParseNode** first) {
  size_t d = 0;
  ParseNode* n = t;
  for (; is_list(n); n = n->left) {
    if (d == kShort) return false;
    local[d++] = n;
  }
  *depth = d;
  *first = n;
  return true;
}

}  // namespace

namespace shell_eval {

void run_list(ParseNode* t) {
  ParseNode* local[kShort];
  size_t depth;
  ParseNode* first;
  if (!collect_short(t, local, &depth, &first)) return run_long_list(t);
  run_statements(first, depth, [&local](size_t k) { return local[k]; });
}

// The test of a loop or a conditional.
[[gnu::noinline]] int test_value(ParseNode* t) {
  int c;
  if (t && pure_test(t, &c)) return c;
  return as_int(t);
}

// A short body is collected once and its statements run from the array on
// every pass; a long one, or a body that is not a list, is evaluated whole.
[[gnu::noinline]] void run_loop(ParseNode* t, ParseNode* body) {
  NoteLine(t->value.info);
  int c = test_value(t->left);
  ParseNode* local[kShort];
  size_t depth = 0;
  ParseNode* first = nullptr;
  const bool flat = body && body->type == tok::STMTLIST && collect_short(body, local, &depth, &first);
  InLoopGuard guard;
  InLoop++;
  try {
    while (c) {
      CheckInterrupt();
      if (flat) run_statements(first, depth, [&local](size_t k) { return local[k]; });
      else PTCall(body);
      NoteLine(t->value.info);
      c = test_value(t->left);
    }
  } catch (BreakSignal&) {
  }
}

}  // namespace shell_eval
