// Program-wide string copies and argument vectors. Every string and vector
// here comes from malloc, so that whoever receives one frees it with
// FreeString / FreeArgv, whichever module made it.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "shell/errors.h"
#include "shell/shell.h"
#include "sys/getopt.h"

static void* checked_malloc(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();  // reported where the command or statement is abandoned
  return p;
}

char* CopyString(const char* s) {
  if (!s) return nullptr;
  size_t n = std::strlen(s) + 1;
  char* c = static_cast<char*>(checked_malloc(n));
  std::memcpy(c, s, n);
  return c;
}

void FreeString(char* s) {
  if (s) std::free(s);
}

int Strindex(const char* str, const char* sub) {
  if (!str || !*str) return -1;
  if (!sub || !*sub) return 0;
  const char* at = std::strstr(str, sub);
  return at ? static_cast<int>(at - str) : -1;
}

char** NULLArgv() {
  char** v = static_cast<char**>(checked_malloc(sizeof(char*)));
  v[0] = nullptr;
  return v;
}

char** CopyArgv(int argc, char** argv) {
  if (argc <= 0 || !argv) return nullptr;
  char** v = static_cast<char**>(checked_malloc(sizeof(char*) * (argc + 1)));
  for (int i = 0; i < argc; i++) v[i] = CopyString(argv[i]);
  v[argc] = nullptr;
  return v;
}

void FreeArgv(int argc, char** argv) {
  if (!argv) return;
  for (int i = 0; i < argc; i++)
    if (argv[i]) std::free(argv[i]);
  std::free(argv);
}

static bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
static bool is_quote(char c) {
  return c == '"' || c == '\'';
}

// Grows the vector by ten entries at a time; one entry is always kept free
// for the closing NULL.
static char** ReallocateArgList(char** argv, int* capacity) {
  *capacity += 10;
  char** v = static_cast<char**>(std::realloc(argv, sizeof(char*) * (*capacity + 1)));
  if (!v) throw std::bad_alloc();  // reported where the command or statement is abandoned
  return v;
}

void StringToArgList(const char* text, int* argc_out, char*** argv_out) {
  int capacity = 0;
  int n = 0;
  char** v = ReallocateArgList(nullptr, &capacity);
  const char* p = text ? text : "";
  for (;;) {
    bool quoted = false;
    while (*p && (is_blank(*p) || is_quote(*p))) {
      if (is_quote(*p)) {
        quoted = true;
        p++;
        break;
      }
      p++;
    }
    if (!*p) break;
    const char* start = p;
    while (*p && !is_quote(*p) && (quoted || !is_blank(*p))) p++;
    std::string word(start, p - start);
    if (*p && is_quote(*p)) p++;
    if (n >= capacity) v = ReallocateArgList(v, &capacity);
    v[n++] = CopyString(word.c_str());
    if (!*p) break;
  }
  v[n] = nullptr;
  *argc_out = n;
  *argv_out = v;
}

char* ArgListToString(int argc, char** argv) {
  std::string s;
  for (int i = 0; i < argc; i++) {
    if (argv && argv[i]) s += argv[i];
    s += ' ';
  }
  return CopyString(s.c_str());
}

char* do_chr(int argc, char** argv) {
  if (!parse_plain(argc, argv, "ascii-code")) return nullptr;
  char s[2] = {static_cast<char>(std::atoi(optargv[1])), '\0'};
  return CopyString(s);
}

void FreeScriptValue(ScriptValue* v) {
  if (!v) return;
  if (v->type == ScriptValue::STR) {
    FreeString(v->value.r_str);
  } else if (v->type == ScriptValue::ARGLIST && v->value.r_arglist) {
    char** list = v->value.r_arglist;
    int n = 0;
    while (list[n]) n++;
    FreeArgv(n, list);
  }
  v->type = ScriptValue::NONE;
  v->value.r_ptr = nullptr;
}
