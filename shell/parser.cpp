// The parser of the script language: recursive descent over the lexer's
// tokens with one token of look-ahead that is scanned only when needed, so
// that the lexer-state switches of the grammar apply to the very next token
// and a top-level statement runs as soon as its terminator has been read.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "shell/errors.h"
#include "shell/jobs.h"
#include "shell/parse_tree.h"
#include "shell/script.h"
#include "shell/shell.h"
#include "shell/symtab.h"

namespace {

// Set from the name of a function definition up to its `end`. While it is set, vardef makes local
// slots instead of global variables, and statement_list keeps statements instead of running them.
int InFunctionDefinition = 0;
// A count, not a flag, because control structures nest: the body of an `if` inside a `while` is
// read at 2, and statements run at once again only when it is back to 0 outside a function
// definition.
int Compiling = 0;
int BreakAllowed = 0;
// The slot the next new local gets. It starts at 0 for each definition, and since parameters are
// declared first they take the lowest slots.
int NextLocal = 0;
int DefType = 0;
int DefCast = 0;

// The grammar's parse stack holds at most 10000 entries; nesting (brackets,
// prefix operators, control structures) and operator chains count against it,
// so that no tree is built deeper than the evaluator can walk.
constexpr int kMaxParseDepth = 10000;
// A control structure holds its opener, its parenthesised condition and the
// statement list of its body on that stack while its body is parsed.
constexpr int kBodyEntries = 4;
int parse_depth = 0;

// Entries held on the imagined parse stack for as long as the object lives; n remembers this
// object's share, so the destructor gives back exactly that. A `while` statement takes 1 + 4 = 5
// entries, so the 2000th one nested reaches 10000 and its condition, which needs one more, is
// refused.
struct Depth {
  int n = 0;
  explicit Depth(int k = 1) { add(k); }
  ~Depth() { parse_depth -= n; }
  void add(int k) {
    // Tested before anything is added, so a refused request leaves both counts as they were.
    if (parse_depth + k > kMaxParseDepth) yyerror("memory exhausted");
    parse_depth += k;
    n += k;
  }
  Depth(const Depth&) = delete;
  Depth& operator=(const Depth&) = delete;
};

// ---- owned trees while they are being built ------------------------------------
struct TreeDeleter {
  // FreeTree frees the texts and location records that nodes own as well as the nodes themselves,
  // so a Tree can be dropped at any stage of building.
  void operator()(ParseNode* t) const { FreeTree(t); }
};
using Tree = std::unique_ptr<ParseNode, TreeDeleter>;

// Owns a location record until release() hands it to a tree node; a record that no node takes is
// given up by the destructor.
struct InfoHolder {
  ScriptInfo* info;
  explicit InfoHolder(ScriptInfo* i) : info(i) {}
  ~InfoHolder() { FreeScriptInfo(info); }
  ScriptInfo* release() {
    ScriptInfo* i = info;
    info = nullptr;
    return i;
  }
  InfoHolder(const InfoHolder&) = delete;
  InfoHolder& operator=(const InfoHolder&) = delete;
};

Tree node(int type, NodeValue v, Tree left = nullptr, Tree right = nullptr) {
  return Tree(PTNew(type, v, left.release(), right.release()));
}
Tree node(int type, Tree left = nullptr, Tree right = nullptr) {
  NodeValue v;
  v.ptr = nullptr;
  return node(type, v, std::move(left), std::move(right));
}
Tree text_node(int type, const std::string& text) {
  NodeValue v;
  v.sval = strsave(text.c_str());
  return node(type, v);
}
Tree info_node(int type, ScriptInfo* info, Tree left, Tree right) {
  NodeValue v;
  v.info = info;
  return node(type, v, std::move(left), std::move(right));
}

// ---- tokens ------------------------------------------------------------------------
bool have = false;
// consume() only marks the token as used, so its fields stay readable here until the next peek()
// overwrites them. Callers copy the text, number or symbol they need before looking further.
Token cur;

// Repeated calls return the same held token. A change of lexer state or of ReturnIdents affects
// only tokens not scanned yet, so it must come before the peek() that is to feel it.
int peek() {
  if (!have) {
    yylex();
    cur = yylval;
    have = true;
  }
  return cur.code;
}
void consume() { have = false; }

[[noreturn]] void syntax_error() {
  // The offending token is dropped, so that parsing does not start again on it.
  have = false;
  yyerror("syntax error");
}

void expect(int code) {
  if (peek() != code) syntax_error();
  consume();
}

// The current $n token, consumed, as its node.
Tree dollar_arg() {
  NodeValue v;
  v.ival = cur.ival;
  consume();
  return node(tok::DOLLARARG, v);
}

// A blank is a token of its own in lexer states 1 and 2 and is not in this list, which is how the
// callers tell a glued part from the start of a new word.
bool is_part_start(int t) {
  return t == tok::LITERAL || t == tok::STRCONST || t == tok::DOLLARARG || t == '{';
}
bool is_terminator(int t) { return t == '\n' || t == ';'; }
bool collecting() { return InFunctionDefinition || Compiling; }

ScriptInfo* new_info() { return MakeScriptInfo(); }

// Joins two statements of a declaration list or parameter list.
Tree join(Tree earlier, Tree next) {
  // Either side may be empty, because vardef returns no tree for a global without an initial
  // value: at top level `int a, b = 2` leaves just the assignment to b.
  if (!earlier) return next;
  if (!next) return earlier;
  return info_node(tok::STMTLIST, new_info(), std::move(earlier), std::move(next));
}

// ---- forward declarations ------------------------------------------------------------
Tree statement_list(bool nested);
Tree expression(int min_level);
Tree word();
Tree command_after_ident(std::string word_text);
Tree call_after_funcref(ScriptValue* fsym);
Tree command_after_varref(ScriptValue* var);
Tree expression_from(Tree left, int min_level);
Tree var_node(ScriptValue* var);

// ---- words and arguments ---------------------------------------------------------------

// The inside of a braced word part, an expression's braces or a statement:
// a command, a script-function call or an expression.
Tree braced_item(bool as_part) {
  int t = peek();
  if (t == tok::IDENT) {
    std::string w = cur.text;
    consume();
    return command_after_ident(std::move(w));
  }
  if (t == tok::FUNCREF) {
    ScriptValue* f = cur.vref;
    consume();
    return call_after_funcref(f);
  }
  if (t == tok::VARREF) {
    // A variable, unless a word part is glued to its name.
    ScriptValue* var = cur.vref;
    consume();
    int n = peek();
    // The token after the name was scanned in state 0, which yields no LITERAL, so only the other
    // three part starts are tested.
    if (n == tok::STRCONST || n == tok::DOLLARARG || n == '{') return command_after_varref(var);
    return expression_from(var_node(var), 1);
  }
  if (t == tok::STRCONST && as_part) {
    // A braced string constant is a word part like an unbraced one.
    std::string s = cur.text;
    consume();
    // The next token decides: in {"a"} the constant is plain text of the word, in {"a" + "b"} it
    // is the left operand of an expression.
    if (peek() == '}') return text_node(tok::LITERAL, s);
    return expression_from(text_node(tok::STRCONST, s), 1);
  }
  return expression(1);
}

Tree part() {
  Depth depth;
  int t = peek();
  switch (t) {
    case tok::LITERAL:
    case tok::STRCONST: {
      Tree n = text_node(tok::LITERAL, cur.text);
      consume();
      return n;
    }
    case tok::DOLLARARG:
      return dollar_arg();
    case '{': {
      consume();  // the lexer has entered state 0 for the braces
      // The lexer pushes a state when it scans '{' and pops one when it scans '}'; this push and
      // the pop below form a second, inner pair. Once both are undone, the state from before the
      // brace is in force again for the token after '}', which has not been scanned yet.
      Pushyybgin(0);
      Tree inner = braced_item(true);
      if (peek() != '}') syntax_error();
      Popyybgin();
      consume();
      return inner;
    }
    default:
      syntax_error();
  }
}

// Builds a left-leaning chain with one ARGUMENT node per part: a$1"b" gives three, the outermost
// holding b on its right and the chain for a$1 on its left. The first token that cannot start a
// part, such as a blank, ends the word.
Tree word() {
  Tree w = node(tok::ARGUMENT, nullptr, part());
  while (is_part_start(peek())) w = node(tok::ARGUMENT, std::move(w), part());
  return w;
}

// `arguments [WHITESPACE]`: words after blanks; at most one trailing blank.
Tree arguments(Tree args = nullptr) {
  for (;;) {
    if (peek() != tok::WHITESPACE) return args;
    // A run of blanks is one token, but a line continued with a backslash adds another for its
    // line end, and the next line's indentation one more. Between words the number does not
    // matter; after the last word more than one is an error.
    int blanks = 0;
    while (peek() == tok::WHITESPACE) {
      consume();
      blanks++;
    }
    if (!is_part_start(peek())) {
      if (blanks > 1) syntax_error();
      return args;
    }
    args = node(tok::ARGLIST, std::move(args), word());
  }
}

// `word_list`: at least one word, words separated by blanks; the blanks
// after the last word are left for the caller when `trailing` says so.
Tree word_list(bool allow_trailing_spaces) {
  Tree list = node(tok::ARGLIST, nullptr, word());
  for (;;) {
    if (peek() != tok::WHITESPACE) return list;
    int blanks = 0;
    while (peek() == tok::WHITESPACE) {
      consume();
      blanks++;
    }
    if (!is_part_start(peek())) {
      if (blanks > 1 && !allow_trailing_spaces) syntax_error();
      return list;
    }
    list = node(tok::ARGLIST, std::move(list), word());
  }
}

// ---- commands and calls --------------------------------------------------------------

// After a command word the lexer is already in argument state: an optional
// glued word, then the arguments.
Tree finish_command(Tree head) {
  SetLexState(1);
  head->left = arguments().release();
  // Undoes the Pushyybgin(1) that the command_after_ and call_after_ functions made before looking
  // for a glued part. The token that ended the arguments is already held, so the one after it is
  // the first to be scanned in the restored state.
  Popyybgin();
  return head;
}

// A name glued to the word part `suffix`: a call of the function the whole
// word names when it runs.
Tree glued_call(const char* name, Tree suffix) {
  // A FUNCTION node comes in two forms, told apart by its right child: with a suffix there, the
  // value is an owned copy of the name; without one, it points to the function's definition.
  // FreePTValues relies on this to free only the name.
  NodeValue v;
  v.sval = strsave(name ? name : "");
  return finish_command(node(tok::FUNCTION, v, nullptr, std::move(suffix)));
}

Tree command_after_ident(std::string word_text) {
  Pushyybgin(1);
  if (is_part_start(peek())) {
    Tree suffix = word();
    return glued_call(word_text.c_str(), std::move(suffix));
  }
  return finish_command(text_node(tok::COMMAND, word_text));
}

Tree call_after_funcref(ScriptValue* fsym) {
  Pushyybgin(1);
  if (is_part_start(peek())) {
    Tree suffix = word();
    return glued_call(SymtabKey(GlobalSymbols, fsym), std::move(suffix));
  }
  NodeValue v;
  // The node borrows the definition and does not own it. That is why function_definition refills
  // an existing definition in place when a function is defined again: calls parsed earlier still
  // point to it.
  v.node = static_cast<ParseNode*>(fsym->value.r_ptr);
  return finish_command(node(tok::FUNCTION, v));
}

// A variable's name glued to a word part names a command or function.
Tree command_after_varref(ScriptValue* var) {
  Pushyybgin(1);
  if (!is_part_start(peek())) syntax_error();
  Tree suffix = word();
  // Only the symbol is known here, so its name is looked up again, in the local table before the
  // global one, the same order in which the lexer resolves identifiers.
  const char* name = LocalSymbols ? SymtabKey(LocalSymbols, var) : nullptr;
  if (name == nullptr) name = SymtabKey(GlobalSymbols, var);
  return glued_call(name, std::move(suffix));
}

// ---- expressions ---------------------------------------------------------------------

int binary_level(int t) {
  // A higher level binds tighter, and 0 means that the token is no binary operator. || and &&
  // share level 1, so a || b && c groups from the left as (a || b) && c.
  switch (t) {
    case tok::OR: case tok::AND:
      return 1;
    case tok::LT: case tok::LE: case tok::GT: case tok::GE: case tok::EQ: case tok::NE:
      return 2;
    case '|': case '&': case '^': case '@': case '+': case '-':
      return 4;
    case '*': case '/': case '%':
      return 5;
    case tok::POW:
      return 7;
    default:
      return 0;
  }
}

Tree var_node(ScriptValue* var) {
  NodeValue v;
  // A local's symbol holds its type and slot packed in one integer, which the node copies. For a
  // global the node points to the value and takes the variable's present type as its node type.
  if (var->type == ScriptValue::LOCALVAR) {
    v.ival = var->value.r_int;
    return node(tok::LOCALVAR, v);
  }
  v.var = var;
  return node(var->type, v);
}

Tree unary();

Tree expression_from(Tree left, int min_level) {
  bool after_comparison = false;
  // Each operator makes the left-leaning tree one level deeper, so a long chain such as a + b + c
  // is charged one entry per operator until the whole chain has been read.
  Depth chain(0);
  for (;;) {
    int t = peek();
    int level = binary_level(t);
    if (level == 0 || level < min_level) return left;
    if (level == 2 && after_comparison) syntax_error();  // comparisons do not chain
    chain.add(1);
    consume();
    // The right side accepts only tighter operators, which makes operators of one level group to
    // the left. In a - b * c it is read with minimum 5 and takes b * c; in a - b - c it stops at
    // the second '-', giving (a - b) - c. Likewise a ** b ** c becomes (a ** b) ** c.
    Tree right = expression(level + 1);
    left = node(t, std::move(left), std::move(right));
    // Remembers that left is a bare comparison, so a < b < c is refused. (a < b) < c passes,
    // because the parentheses are read by a call with its own flag.
    after_comparison = level == 2;
  }
}

Tree expression(int min_level) { return expression_from(unary(), min_level); }

// The minimum level passed on sets how much a prefix operator covers. '!' takes arithmetic but no
// comparison: !a + b is !(a + b), while !a < b is (!a) < b. '~' takes only **, and '-' passes 9,
// above every binary level, so -a ** b is (-a) ** b.
Tree unary() {
  Depth depth;
  int t = peek();
  switch (t) {
    case '!':
      consume();
      return node('!', expression(4));
    case '~':
      consume();
      return node('~', expression(7));
    case '-':
      consume();
      return node(tok::UMINUS, expression(9));
    case tok::VARREF: {
      ScriptValue* var = cur.vref;
      consume();
      return var_node(var);
    }
    case tok::INTCONST: {
      NodeValue v;
      v.ival = cur.ival;
      consume();
      return node(tok::INTCONST, v);
    }
    case tok::FLOATCONST: {
      NodeValue v;
      v.fval = cur.fval;
      consume();
      return node(tok::FLOATCONST, v);
    }
    case tok::STRCONST: {
      Tree n = text_node(tok::STRCONST, cur.text);
      consume();
      return n;
    }
    case tok::DOLLARARG:
      return dollar_arg();
    case '{': {
      consume();
      Tree inner = braced_item(false);
      expect('}');
      return inner;
    }
    case '(': {
      consume();
      Tree inner = expression(1);
      expect(')');
      return inner;
    }
    default:
      syntax_error();
  }
}

// ---- declarations ----------------------------------------------------------------------

Tree vardef(const std::string& name, int type, int castcode, Tree init) {
  if (InFunctionDefinition) {
    ScriptValue* sym = SymtabLook(LocalSymbols, name.c_str());
    if (sym == nullptr) {
      sym = SymtabNew(LocalSymbols, name.c_str());
      sym->type = ScriptValue::LOCALVAR;
      // The type goes into the low 16 bits and the slot above them: the third local has slot 2 and
      // adds 2 << 16 = 131072. A name declared again in the same function keeps its first slot,
      // and NextLocal does not move.
      sym->value.r_int = (type & 0xffff) | (NextLocal << 16);
      NextLocal++;
    }
    NodeValue v;
    v.var = sym;
    // The cast node is returned even without an initial value, so the declaration acts each time
    // the function body runs; with one, the assignment follows it in a small statement list.
    Tree cast = node(castcode, v);
    if (!init) return cast;
    return info_node(tok::STMTLIST, new_info(), std::move(cast), node('=', v, std::move(init)));
  }
  // A global is declared while parsing, even inside the body of a control structure, so that the
  // lexer knows the name from the next token on. Only the initial value becomes a tree to be run.
  ScriptValue* sym = SymtabNew(GlobalSymbols, name.c_str());
  // Type 0 marks a symbol that holds nothing yet. One that already has a value is converted
  // instead of reset, so declaring an int again as str goes through CastToStr.
  if (sym->type != 0) {
    if (type == ScriptValue::INT) CastToInt(sym);
    else if (type == ScriptValue::FLOAT) CastToFloat(sym);
    else CastToStr(sym);
  } else if (type == ScriptValue::INT) {
    sym->value.r_int = 0;
  } else if (type == ScriptValue::FLOAT) {
    sym->value.r_float = 0.0;
  } else {
    sym->value.r_str = strsave("");
  }
  sym->type = type;
  if (!init) return nullptr;
  NodeValue v;
  v.var = sym;
  return node('=', v, std::move(init));
}

Tree declaration(int type, int castcode) {
  DefType = type;
  DefCast = castcode;
  // With this set the lexer returns a name as IDENT even if such a variable exists, which lets it
  // be declared again. It is cleared before the token after the name is scanned, so that names in
  // the initial value resolve as usual, and set again for the name after a comma.
  ReturnIdents = 1;
  consume();  // the type keyword
  Tree result;
  for (;;) {
    if (peek() != tok::IDENT) {
      ReturnIdents = 0;
      syntax_error();
    }
    std::string name = cur.text;
    ReturnIdents = 0;
    consume();
    Tree init;
    if (peek() == '=') {
      consume();
      init = expression(1);
    }
    // The variable is declared only after its initial value has been parsed, so a name used in
    // that value refers to what it meant before this declaration.
    result = join(std::move(result), vardef(name, DefType, DefCast, std::move(init)));
    if (peek() != ',') return result;
    ReturnIdents = 1;
    consume();
  }
}

// ---- function definitions ------------------------------------------------------------

void warn_if_variable(ScriptValue* sym, const char* name) {
  if (sym->type != 0 && sym->type != ScriptValue::FUNCTION) {
    fprintf(stderr, "WARNING: function name '%s' is redefining a variable!\n", name);
    // The callers overwrite the symbol's type and value next, so the variable's old value has to
    // be freed here.
    FreeScriptValue(sym);
  }
}

// A definition is a STMTLIST node whose value is the local symbol table instead of a location
// record. Its name marks the difference: FreePTValues leaves the value of a named STMTLIST alone.
ParseNode* new_definition(Symbol** table, const char* name) {
  NodeValue v;
  v.table = table;
  ParseNode* def = PTNew(tok::STMTLIST, v, nullptr, nullptr);
  def->name = name ? strsave(name) : nullptr;
  return def;
}

Tree function_definition() {
  consume();  // `function`
  int t = peek();
  if (t != tok::IDENT && t != tok::FUNCREF) syntax_error();
  std::string name = cur.text;
  if (InFunctionDefinition) {
    consume();
    fprintf(stderr, "Function definition within another function or\n");
    fprintf(stderr, "within a control structure (FUNCTION %s).\n", name.c_str());
    yyerror("");
  }
  ParseNode* def;
  if (t == tok::IDENT) {
    ScriptValue* sym = SymtabNew(GlobalSymbols, name.c_str());
    warn_if_variable(sym, name.c_str());
    def = new_definition(SymtabCreate(), name.c_str());
    // Done before the body is parsed, so that a call of the function within its own body is
    // already read as a FUNCREF.
    sym->type = ScriptValue::FUNCTION;
    sym->value.r_ptr = def;
  } else {
    // The function is known already, from an earlier definition or an `extern`. Its node stays at
    // the same address, because call nodes point to it; only the table, parameters and body are
    // replaced. An `extern` left the name empty, so it is filled in below.
    def = static_cast<ParseNode*>(cur.vref->value.r_ptr);
    if (def->value.table) SymtabDestroy(def->value.table);
    def->value.table = nullptr;
    FreeTree(def->left);
    FreeTree(def->right);
    def->left = def->right = nullptr;
    def->value.table = SymtabCreate();
    if (def->name == nullptr) def->name = strsave(name.c_str());
  }
  InFunctionDefinition = 1;
  NextLocal = 0;
  LocalSymbols = def->value.table;
  ReturnIdents = 1;
  consume();  // the name
  Tree params;
  if (peek() == '(') {
    consume();
    int argno = 1;
    for (;;) {
      if (peek() != tok::IDENT) {
        ReturnIdents = 0;
        syntax_error();
      }
      std::string pname = cur.text;
      consume();
      NodeValue a;
      // Parameters count from 1 and become str locals set from the matching argument: function
      // f(a, b) sets a from $1 in slot 0 and b from $2 in slot 1.
      a.ival = argno++;
      params = join(std::move(params),
                    vardef(pname, ScriptValue::STR, tok::STRCAST, node(tok::DOLLARARG, a)));
      int n = peek();
      if (n == ',') {
        consume();
        continue;
      }
      ReturnIdents = 0;
      if (n != ')') syntax_error();
      consume();
      break;
    }
  }
  ReturnIdents = 0;
  Tree body = statement_list(true);
  expect(tok::END);
  // Parameters and body are attached only after `end` has been read; until then both branches of
  // the definition are empty. The function returns no tree because a definition leaves nothing to
  // run.
  def->left = params.release();
  def->right = body.release();
  InFunctionDefinition = 0;
  LocalSymbols = nullptr;
  return nullptr;
}

Tree extern_declaration() {
  consume();
  int t = peek();
  if (t == tok::IDENT) {
    ScriptValue* sym = SymtabNew(GlobalSymbols, cur.text.c_str());
    warn_if_variable(sym, cur.text.c_str());
    sym->type = ScriptValue::FUNCTION;
    // An empty definition is enough for later calls to parse and to hold a pointer;
    // function_definition fills in this same node when the body turns up. For a name that is
    // already a function, `extern` changes nothing.
    sym->value.r_ptr = new_definition(nullptr, nullptr);
  } else if (t != tok::FUNCREF) {
    syntax_error();
  }
  consume();
  return nullptr;
}

// ---- includes ------------------------------------------------------------------------------

// Pushes the script with its arguments evaluated now; the tree is kept as an
// INCLUDE node when the include stands inside a body being collected.
Tree include_now(const std::string& name, Tree args, bool report_missing) {
  WordVector argv;
  argv.push(strsave(name.c_str()));
  if (args) do_cmd_args(args.get(), &argv);
  if (argv.count > 100) argv.count = 100;  // an include passes at most 100 words
  if (!IncludeScript(argv.count, argv.terminated())) {
    if (report_missing) {
      args.reset();
      std::string msg = "Script '" + name + "' not found";
      yyerror(msg.c_str());
    }
    return nullptr;
  }
  // Inside a body the script is still pushed now, so that its statements are parsed into that
  // body; the INCLUDE node records where they start, and an ENDSCRIPT node where they stop.
  if (!collecting()) return nullptr;
  NodeValue v;
  v.sval = strsave(name.c_str());
  return node(tok::INCLUDE, v, std::move(args));
}

Tree include_statement() {
  consume();
  // Pushed before the name is scanned, so that a name such as lib/a.scr arrives as one LITERAL
  // instead of being split at '/' and '.'. A quoted name is a syntax error.
  Pushyybgin(1);
  if (peek() == tok::WHITESPACE) consume();
  if (peek() != tok::LITERAL) syntax_error();
  std::string name = cur.text;
  consume();
  Tree args;
  if (peek() == tok::WHITESPACE) {
    consume();
    if (is_part_start(peek())) {
      args = word_list(false);
    }
  }
  Popyybgin();
  return include_now(name, std::move(args), true);
}

// ---- statements ------------------------------------------------------------------------------

Tree if_rest() {
  // after `if` or `elif`
  Depth depth(kBodyEntries);
  InfoHolder info(new_info());
  expect('(');
  Tree cond = expression(1);
  expect(')');
  Compiling++;
  Tree yes = statement_list(true);
  Tree no;
  if (peek() == tok::ELSE) {
    consume();
    no = statement_list(true);
  } else if (peek() == tok::ELIF) {
    consume();
    // An `elif` becomes a whole IF node in the `no` branch. The chain has a single `end`, read by
    // statement() after the outermost if_rest returns, and each further `elif` holds its own stack
    // entries until then.
    no = if_rest();
  }
  Compiling--;
  return info_node(tok::IF, info.release(), std::move(cond),
                   node(tok::BRANCHES, std::move(yes), std::move(no)));
}

Tree assignment_after(ScriptValue* var) {
  expect('=');
  NodeValue v;
  v.var = var;
  return node('=', v, expression(1));
}

Tree statement() {
  Depth depth;
  int t = peek();
  switch (t) {
    case '\n':
    case ';':
      // The terminator is left in place: statement_list expects one after every statement,
      // including an empty one, and consumes it there.
      return nullptr;
    case tok::WHILE: {
      depth.add(kBodyEntries);
      InfoHolder info(new_info());
      consume();
      expect('(');
      Tree cond = expression(1);
      expect(')');
      Compiling++;
      // Raised only by loops, unlike Compiling, so `break` is accepted inside an `if` only when a
      // loop surrounds it.
      BreakAllowed++;
      Tree body = statement_list(true);
      expect(tok::END);
      // Lowered before statement_list decides what to do with the finished tree: an outermost loop
      // then runs at once, while one inside another body is kept.
      Compiling--;
      BreakAllowed--;
      return info_node(tok::WHILE, info.release(), std::move(cond), std::move(body));
    }
    case tok::FOR: {
      depth.add(kBodyEntries);
      InfoHolder info(new_info());
      consume();
      expect('(');
      if (peek() != tok::VARREF) syntax_error();
      ScriptValue* v1 = cur.vref;
      consume();
      Tree init = assignment_after(v1);
      expect(';');
      Tree cond = expression(1);
      expect(';');
      if (peek() != tok::VARREF) syntax_error();
      ScriptValue* v2 = cur.vref;
      consume();
      Tree step = assignment_after(v2);
      expect(')');
      Compiling++;
      BreakAllowed++;
      Tree body = statement_list(true);
      expect(tok::END);
      Compiling--;
      BreakAllowed--;
      // The tree is STMTLIST(init, FOR(cond, STMTLIST(body, step))). The outer STMTLIST and the
      // FOR node hold the same location record, and FreePTValues frees it through the STMTLIST
      // only; adding FOR to its cases would free the record twice.
      ScriptInfo* shared = info.info;
      Tree loop = info_node(tok::FOR, shared, std::move(cond),
                            info_node(tok::STMTLIST, new_info(), std::move(body), std::move(step)));
      return info_node(tok::STMTLIST, info.release(), std::move(init), std::move(loop));
    }
    case tok::FOREACH: {
      depth.add(kBodyEntries);
      consume();
      if (peek() != tok::VARREF) syntax_error();
      NodeValue v;
      v.var = cur.vref;
      consume();
      if (peek() != '(') syntax_error();
      // Set while '(' is held and nothing after it has been scanned. In state 2 parentheses and
      // commas are not part of a literal, so ')' can end the list. The switch back to 0 is
      // likewise made while ')' is held.
      SetLexState(2);
      consume();
      while (peek() == tok::WHITESPACE) consume();
      Tree words = word_list(true);
      if (peek() != ')') syntax_error();
      SetLexState(0);
      consume();
      Compiling++;
      BreakAllowed++;
      Tree body = statement_list(true);
      expect(tok::END);
      Compiling--;
      BreakAllowed--;
      return node(tok::FOREACH, v, std::move(words), std::move(body));
    }
    case tok::IF: {
      consume();
      Tree n = if_rest();
      expect(tok::END);
      return n;
    }
    case tok::VARREF: {
      ScriptValue* var = cur.vref;
      consume();
      if (peek() == '=') return assignment_after(var);
      return command_after_varref(var);
    }
    case tok::INCLUDE:
      return include_statement();
    case tok::ENDSCRIPT:
      consume();
      // This token stands for the marker the lexer inserts where an included script ended. A body
      // keeps it as a node to match its INCLUDE; at top level there is nothing to run.
      return collecting() ? node(tok::ENDSCRIPT) : nullptr;
    case tok::IDENT: {
      std::string w = cur.text;
      consume();
      Tree cmd = command_after_ident(w);
      // A plain word that is no command but names a script is treated as an include of it. This is
      // decided while parsing, so in a body the choice is fixed when the body is read, not when it
      // runs.
      if (cmd->type == tok::COMMAND && !IsCommand(w.c_str()) && IsInclude(w.c_str())) {
        Tree args(cmd->left);
        // args now owns the argument tree; without this, cmd would free it a second time when it
        // goes out of scope.
        cmd->left = nullptr;
        return include_now(w, std::move(args), false);
      }
      return cmd;
    }
    case tok::FUNCREF: {
      ScriptValue* f = cur.vref;
      consume();
      return call_after_funcref(f);
    }
    case tok::FUNCTION:
      return function_definition();
    case tok::EXTERN:
      return extern_declaration();
    case tok::INT:
      return declaration(ScriptValue::INT, tok::INTCAST);
    case tok::FLOAT:
      return declaration(ScriptValue::FLOAT, tok::FLOATCAST);
    case tok::STR:
      return declaration(ScriptValue::STR, tok::STRCAST);
    case tok::BREAK:
      consume();
      if (BreakAllowed == 0) yyerror("BREAK found outside of a loop");
      return node(tok::BREAK);
    case tok::RETURN: {
      consume();
      if (is_terminator(peek())) return node(tok::RETURN);
      return node(tok::RETURN, expression(1));
    }
    default:
      syntax_error();
  }
}

void run_top_level(ParseNode* tree) {
  CheckInterrupt();
  try {
    PTCall(tree);
  } catch (BreakSignal&) {
    // a break that leaves the statement simply ends it
  } catch (ReturnSignal&) {
    // At top level no caller takes the returned value, so it is freed, and the `return` ends the
    // current script instead.
    FreeScriptValue(&ReturnResult);
    EndScript();
  }
  StatementDone();
}

// Statements up to the end of the input (top level) or up to the `end`,
// `else` or `elif` that closes a body.
Tree statement_list(bool nested) {
  Tree list;
  for (;;) {
    int t = peek();
    if (t == 0) {
      if (nested) syntax_error();
      return list;
    }
    if (nested && (t == tok::END || t == tok::ELSE || t == tok::ELIF)) return list;
    // When the statement is collected, its STMTLIST node takes this record over. Otherwise the
    // holder gives it up at the end of the round, while the frame told by SetLine has counted
    // itself as a separate user.
    InfoHolder info(MakeScriptInfo());
    SetLine(info.info);
    Tree st = statement();
    if (!is_terminator(peek())) syntax_error();
    consume();
    if (collecting()) {
      // Each statement wraps the list so far as its left child: a, b, c become ((a) b) c, so the
      // newest is on top and the first lies deepest on the left.
      if (st) list = info_node(tok::STMTLIST, info.release(), std::move(list), std::move(st));
    } else if (st) {
      run_top_level(st.get());
    }
  }
}

}  // namespace

int yyparse() {
  // Once the lexer has met the end of the input it refuses to read more for as long as its mark is
  // set, so the mark is cleared for each parse.
  LexClearEndOfInput();
  statement_list(false);
  return 0;
}

// A statement may nest 10000 levels deep, and evaluating it recurses once
// or twice a level: more than the usual 8 MB of stack holds where frames are
// large (unoptimised or checked builds). The main stack grows up to the soft
// limit in force when it grows, so raising that limit once is enough.
static void ReserveEvaluationStack() {
  static bool done = false;
  if (done) return;
  done = true;
  constexpr rlim_t kWanted = rlim_t{256} << 20;  // bytes
  rlimit limit{};
  if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kWanted) return;
  // The wanted 256 MB are cut down to the hard limit where that is lower: a soft limit of 8 MB
  // under a hard one of 64 MB is raised to 64 MB.
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= kWanted ? kWanted : limit.rlim_max;
  setrlimit(RLIMIT_STACK, &limit);
}

int Interpreter() {
  ReserveEvaluationStack();
  return yyparse();
}

// Leaving a parse through yyerror skips the plain statements that lower these counters and flags,
// so they are reset together with the held token and the lexer's state. No Depth object may be
// alive at this point, since its destructor would take its share off the cleared count.
void ParseInit() {
  InFunctionDefinition = 0;
  Compiling = 0;
  BreakAllowed = 0;
  ReturnIdents = 0;
  LocalSymbols = nullptr;
  parse_depth = 0;
  have = false;
  LexRestart();
  PTInit();
}

int NestedLevel() { return InFunctionDefinition || Compiling || BreakAllowed; }

// Numbers and single characters are written to a static buffer, so such a result lasts only until
// the next call that uses it.
const char* TokenStr(int code) {
  static char text[16];
  switch (code) {
    case tok::AND: return "&&";
    case tok::OR: return "||";
    case tok::NE: return "!=";
    case tok::EQ: return "==";
    case tok::GE: return ">=";
    case tok::GT: return ">";
    case tok::LE: return "<=";
    case tok::LT: return "<";
    default: break;
  }
  if ((code >= 267 && code <= 270) || (code >= 272 && code <= 275) || (code >= 277 && code <= 291) ||
      code == 293 || code == 294 || (code >= 296 && code <= 301)) {
    return "tok";
  }
  if (code >= 128 || code < 0) {
    snprintf(text, sizeof text, "%d", code);
  } else if (code >= 32) {
    text[0] = static_cast<char>(code);
    text[1] = '\0';
  } else {
    text[0] = '^';
    // Control characters are shown in caret form: a newline, code 10, becomes '^' followed by 10 +
    // 64 = 74, which is 'J'.
    text[1] = static_cast<char>(code + 64);
    text[2] = '\0';
  }
  return text;
}

// ---- trees -----------------------------------------------------------------------------------

ParseNode* PTNew(int type, NodeValue value, ParseNode* left, ParseNode* right) {
  ParseNode* n = new ParseNode;
  n->type = type;
  n->value = value;
  n->name = nullptr;
  n->left = left;
  n->right = right;
  return n;
}

// Statement and word lists nest to the left, so both walks follow the left
// spine iteratively and recurse only into the short right branches.
void PTFree(ParseNode* tree) {
  // Frees nodes and their names but not their values, and reads the left pointer before the node
  // is deleted.
  while (tree) {
    PTFree(tree->right);
    ParseNode* left = tree->left;
    if (tree->name) FreeString(tree->name);
    delete tree;
    tree = left;
  }
}

void FreePTValues(ParseNode* tree) {
  for (; tree; tree = tree->left) {
    FreePTValues(tree->right);
    switch (tree->type) {
      case tok::WHILE:
      case tok::IF:
      case tok::STMTLIST:
        if (tree->name == nullptr) {
          FreeScriptInfo(tree->value.info);
          // Freed values are set to null, so that a second walk over the same nodes does not meet
          // a stale pointer.
          tree->value.info = nullptr;
        }
        break;
      case tok::INCLUDE:
      case tok::STRCONST:
      case tok::LITERAL:
      case tok::COMMAND:
        FreeString(tree->value.sval);
        tree->value.sval = nullptr;
        break;
      case tok::FUNCTION:
        // Without a right child the value points to a function's definition, which belongs to its
        // symbol and must outlive the call.
        if (tree->right) {
          FreeString(tree->value.sval);
          tree->value.sval = nullptr;
        }
        break;
      case tok::COMMANDEXPR:
        FreeTree(tree->value.node);
        tree->value.node = nullptr;
        break;
      default:
        break;
    }
  }
}

void FreeTree(ParseNode* tree) {
  if (tree == nullptr) return;
  // The values must go first, because finding them takes the nodes that PTFree deletes.
  FreePTValues(tree);
  PTFree(tree);
}
