// The scanner of the script language: reads the script on top of the script
// stack one line at a time and turns it into tokens, in one of three states
// (0 statements and expressions, 1 command arguments, 2 a foreach word list).
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "shell/errors.h"
#include "shell/parse_tree.h"
#include "shell/script.h"
#include "shell/symtab.h"
#include "shell/terminal.h"

Token yylval;
int ReturnIdents = 0;
Symbol** LocalSymbols = nullptr;

namespace {

// A token may hold at most this many characters; a longer one is reported as
// an error instead of overrunning a text buffer.
constexpr size_t kMaxToken = 8191;
constexpr int kLineChunk = 8192;  // bytes asked of the line reader at a time
constexpr int kMaxStates = 100;

std::string buf;    // text read but not yet scanned (from pos on)
size_t pos = 0;
bool input_ended = false;
int state = 0;
int state_stack[kMaxStates];
int nstates = 0;
bool continuation = false;
char line[kLineChunk + 1];  // one piece of a line from the line reader

// Appends one more line of input; false at the end of the input.
bool fill() {
  if (input_ended) return false;
  for (;;) {
    char* got = sgets(line, kLineChunk);
    if (got == nullptr) {
      // A last line without a line end whose end of file was not seen when
      // it was read (see below) still ends its statement here: neither does
      // that statement become a syntax error nor does the marker below stick
      // to its last word.
      bool unterminated = !buf.empty() && buf.back() != '\n' && buf.back() != '\r';
      if (unterminated) buf += '\n';
      // The top script has ended; an includer still has text, so the parser
      // is told where the included text stopped.
      FILE* f = CurrentScriptFp();
      if (f != nullptr && !feof(f)) {
        buf += "*ENDSCRIPT*\n";
        return true;
      }
      // The statement just ended may push a script (an include): the end of
      // the input is decided when more text is needed after it.
      if (unterminated) return true;
      input_ended = true;
      return false;
    }
    if (got[0] != '\0') {
      buf += got;
      // The last line of a file without a line end: the line end is supplied
      // now, while the script and its arguments are still current.
      char last = buf.back();
      FILE* f = CurrentScriptFp();
      if (last != '\n' && last != '\r' && f != nullptr && feof(f)) buf += '\n';
      return true;
    }
  }
}

// Character k places ahead, reading more lines as needed; -1 at the end.
inline int peekc(size_t k) {
  while (pos + k >= buf.size()) {
    if (!fill()) return -1;
  }
  return static_cast<unsigned char>(buf[pos + k]);
}

void too_long() {
  // Drop the rest of the offending line so that scanning resumes after it.
  // When the line is still unread in part, that part is read and dropped
  // now, from the script that holds it: the return to the top level may pop
  // that script, and whatever is read next belongs to another one. Terminal
  // lines always arrive whole.
  size_t nl = buf.find('\n', pos);
  if (nl == std::string::npos) {
    buf.clear();
    FILE* f = CurrentScriptFp();
    if (f != nullptr && f != stdin) {
      for (;;) {
        const char* got = sgets(line, kLineChunk);
        if (got == nullptr || strchr(got, '\n') != nullptr || feof(f)) break;
      }
    }
  } else {
    buf.erase(0, nl);
  }
  pos = 0;
  yyerror("token too large, exceeds YYLMAX");
}

bool literal_char(int c, int st) {
  switch (c) {
    case ' ': case '\t': case '\n': case '\r': case '"': case '$': case '\\': case '{': case '}':
      return false;
    case ';':
      return st != 1;
    case '(': case ')': case ',':
      return st != 2;
    default:
      return c >= 0;
  }
}

size_t literal_len() {
  size_t n = 0;
  while (literal_char(peekc(n), state)) {
    if (++n > kMaxToken) too_long();
  }
  return n;
}

void skip_to_line_end() {
  for (;;) {
    int c = peekc(0);
    if (c < 0 || c == '\n' || c == '\r') return;
    pos++;
  }
}

int take_text(size_t n, int code) {
  yylval.text.assign(buf, pos, n);
  pos += n;
  return code;
}

struct Keyword {
  const char* text;
  int code;
};
const Keyword keywords[] = {
    {"include", tok::INCLUDE}, {"break", tok::BREAK},     {"return", tok::RETURN},
    {"while", tok::WHILE},     {"if", tok::IF},           {"else", tok::ELSE},
    {"elif", tok::ELIF},       {"for", tok::FOR},         {"foreach", tok::FOREACH},
    {"end", tok::END},         {"function", tok::FUNCTION}, {"extern", tok::EXTERN},
    {"int", tok::INT},         {"float", tok::FLOAT},     {"str", tok::STR},
};

int identifier() {
  size_t n = 1;
  for (;;) {
    int c = peekc(n);
    if (c < 0 || !(isalnum(c) || c == '_')) break;
    if (++n > kMaxToken) too_long();
  }
  take_text(n, tok::IDENT);
  for (const Keyword& k : keywords) {
    if (yylval.text == k.text) return k.code;
  }
  if (!ReturnIdents) {
    ScriptValue* v = SymtabLook(LocalSymbols, yylval.text.c_str());
    if (v == nullptr) v = SymtabLook(GlobalSymbols, yylval.text.c_str());
    if (v != nullptr) {
      yylval.vref = v;
      return v->type == ScriptValue::FUNCTION ? tok::FUNCREF : tok::VARREF;
    }
  }
  return tok::IDENT;
}

size_t digits_at(size_t k) {
  size_t n = 0;
  while (isdigit(peekc(k + n))) n++;
  return n;
}

// Length of an exponent ([eE][+-]?digits) starting at k, 0 when none.
size_t exponent_at(size_t k) {
  int c = peekc(k);
  if (c != 'e' && c != 'E') return 0;
  size_t s = 1;
  int d = peekc(k + 1);
  if (d == '+' || d == '-') s = 2;
  size_t n = digits_at(k + s);
  return n ? s + n : 0;
}

int number() {
  size_t n = digits_at(0);
  bool is_float = false;
  if (n == 0) {  // "." digits [exponent]
    n = 1 + digits_at(1);
    n += exponent_at(n);
    is_float = true;
  } else if (peekc(n) == '.') {
    n += 1 + digits_at(n + 1);
    n += exponent_at(n);
    is_float = true;
  } else if (size_t e = exponent_at(n)) {
    n += e;
    is_float = true;
  }
  if (n > kMaxToken) too_long();
  take_text(n, is_float ? tok::FLOATCONST : tok::INTCONST);
  if (is_float) {
    yylval.fval = strtod(yylval.text.c_str(), nullptr);
  } else {
    yylval.ival = static_cast<int>(strtol(yylval.text.c_str(), nullptr, 10));
  }
  return yylval.code = is_float ? tok::FLOATCONST : tok::INTCONST;
}

int string_constant() {
  pos++;  // the opening quote
  std::string& text = yylval.text;
  text.clear();
  for (;;) {
    int c = peekc(0);
    if (c < 0) break;  // unterminated: runs to the end of the input
    pos++;
    if (c == '"') {
      if (!text.empty() && text.back() == '\\') {
        text.back() = '"';
        continue;
      }
      break;
    }
    text.push_back(static_cast<char>(c));
    if (text.size() > kMaxToken) too_long();
  }
  return tok::STRCONST;
}

int scan() {
  for (;;) {
    // Keep the buffer from growing with everything ever read.
    if (pos > 4096 && pos * 2 > buf.size()) {
      buf.erase(0, pos);
      pos = 0;
    }
    int c = peekc(0);
    if (c < 0) return 0;
    int c1 = (c == '/' || c == '$' || c == '*' || c == '.' || strchr("<>=!|&", c)) ? peekc(1) : 0;

    if (c == '/' && c1 == '*') {
      if (state != 0) {
        size_t n = literal_len();
        if (n > 2) return take_text(n, tok::LITERAL);
      }
      pos += 2;
      for (;;) {
        int d = peekc(0);
        if (d < 0) return 0;
        pos++;
        if (d == '*' && peekc(0) == '/') {
          pos++;
          break;
        }
      }
      continue;
    }
    if (c == '/' && c1 == '/') {
      skip_to_line_end();
      continue;
    }
    if (c == '\n' || c == '\r') {
      pos++;
      if (continuation) {
        continuation = false;
        if (state != 0) return tok::WHITESPACE;
        continue;
      }
      return '\n';
    }
    if (c == '\\') {
      skip_to_line_end();
      continuation = true;
      continue;
    }
    if (c == '"') return string_constant();
    if (c == '$' && isdigit(c1)) {
      size_t n = 1 + digits_at(1);
      if (n > kMaxToken) too_long();
      take_text(n, tok::DOLLARARG);
      yylval.ival = static_cast<int>(strtol(yylval.text.c_str() + 1, nullptr, 10));
      return tok::DOLLARARG;
    }
    if (c == '{') {
      pos++;
      Pushyybgin(0);
      return '{';
    }
    if (c == '}') {
      pos++;
      Popyybgin();
      return '}';
    }
    if (c == ' ' || c == '\t') {
      while (peekc(0) == ' ' || peekc(0) == '\t') pos++;
      if (state != 0) return tok::WHITESPACE;
      continue;
    }
    if (state != 0 && literal_char(c, state)) return take_text(literal_len(), tok::LITERAL);
    if (state == 0) {
      if (c == '*' && c1 == 'E') {
        static const char marker[] = "*ENDSCRIPT*";
        size_t k = 0;
        while (marker[k] && peekc(k) == marker[k]) k++;
        if (marker[k] == '\0') {
          take_text(k, tok::ENDSCRIPT);
          return tok::ENDSCRIPT;
        }
      }
      if (isalpha(c) || c == '_') return identifier();
      if (isdigit(c) || (c == '.' && isdigit(c1))) return number();
      int two = 0;
      switch (c) {
        case '<': two = c1 == '=' ? tok::LE : 0; break;
        case '>': two = c1 == '=' ? tok::GE : 0; break;
        case '=': two = c1 == '=' ? tok::EQ : 0; break;
        case '!': two = c1 == '=' ? tok::NE : 0; break;
        case '|': two = c1 == '|' ? tok::OR : 0; break;
        case '&': two = c1 == '&' ? tok::AND : 0; break;
        case '*': two = c1 == '*' ? tok::POW : 0; break;
      }
      if (two) {
        pos += 2;
        return two;
      }
      if (c == '<') {
        pos++;
        return tok::LT;
      }
      if (c == '>') {
        pos++;
        return tok::GT;
      }
    }
    pos++;
    return c;
  }
}

}  // namespace

int yylex() {
  yylval.vref = nullptr;
  int code = scan();
  yylval.code = code;
  return code;
}

void Pushyybgin(int new_state) {
  if (nstates >= kMaxStates) yyerror("Pushyybgin: lexer begin state stack overflow");
  state_stack[nstates++] = state;
  state = new_state;
}

void Popyybgin() {
  if (nstates <= 0) yyerror("Popyybgin: lexer begin state stack underflow");
  state = state_stack[--nstates];
}

int LexState() { return state; }
void SetLexState(int s) { state = s; }
int LexStackDepth() { return nstates; }

void LexRestart() {
  nstates = 0;
  state = 0;
  continuation = false;
  buf.clear();
  pos = 0;
}

void LexClearEndOfInput() { input_ended = false; }

int nextchar(int flag) {
  if (flag) LexRestart();
  return 0;
}
