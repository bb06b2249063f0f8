// What the evaluator's two files share: eval.cpp walks parse trees in
// general, eval_numbers.cpp computes number expressions without side effects
// and runs statement lists and loops.
#pragma once

#include "shell/parse_tree.h"
#include "shell/value.h"

namespace shell_eval {

// Restores a counter or flag on every way out of a scope.
struct InLoopGuard {
  int saved;
  InLoopGuard() : saved(InLoop) {}
  ~InLoopGuard() { InLoop = saved; }
};

inline bool is_number(const ScriptValue& v) { return v.type == ScriptValue::INT || v.type == ScriptValue::FLOAT; }

// Relational operator `op` on two values of one type.
int compare(int op, const ScriptValue& a, const ScriptValue& b);
// The value of `t` as an int, as a loop or conditional tests it.
int as_int(ParseNode* t);

// A statement list, run without recursing once per statement.
void run_list(ParseNode* t);
// A while or for loop node `t` with its body.
[[gnu::noinline]] void run_loop(ParseNode* t, ParseNode* body);
// The test of a loop or a conditional.
[[gnu::noinline]] int test_value(ParseNode* t);

}  // namespace shell_eval
