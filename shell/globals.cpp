// Script globals as compiled code and the global commands see them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/interp.h"
#include "shell/shell.h"
#include "shell/symtab.h"
#include "sys/getopt.h"

namespace {

// Creates, reads, sets and lists script global variables, for compiled code and for the shell
// commands at the end. The shared state is the symbol table GlobalSymbols, reached by name lookup
// or by walking its linked list. A global keeps its type when set: the SetScript functions convert
// the new value to it, and the GetScript functions convert the stored value to the type asked for.
// The lower-case float pair converts nothing between types and accepts float globals only. Create
// a global before setting it, because setters report a missing name instead of adding it.
ScriptValue* global(const char* name) {
  return SymtabLook(GlobalSymbols, name);
}

// Reads the leading decimal number and ignores what follows, so "12abc" gives 12 and "3.7" gives
// 3. Null text, or text with no number at its start, gives 0.
int text_to_int(const char* text) {
  return static_cast<int>(std::strtol(text ? text : "", nullptr, 10));
}

void replace_string(ScriptValue* v, const char* text) {
  // The new copy is made before the old string is freed, so text may point into the value being
  // replaced.
  char* s = CopyString(text ? text : "");
  FreeString(v->value.r_str);
  v->value.r_str = s;
}

// Enters the global `name`: a new one takes the value `fresh` makes, one
// that exists already is cast to the type with `cast`.
template <class Fresh>
void create_global(const char* name, Fresh fresh, void (*cast)(ScriptValue*)) {
  ScriptValue* v = SymtabNew(GlobalSymbols, name);
  if (!v) return;
  // Type NONE marks an entry that has no value yet. Only then is fresh called, so no string is
  // allocated for a global that already exists and merely changes type.
  if (v->type == ScriptValue::NONE) {
    *v = fresh();
  } else {
    // The old value survives in converted form; creating a global a second time does not reset it
    // to zero or empty text.
    cast(v);
  }
}

// The global `name` for a setter; null after the setter `who` reports it missing.
ScriptValue* global_to_set(const char* who, const char* name) {
  ScriptValue* v = global(name);
  if (!v) std::fprintf(stderr, "%s: script variable '%s' not found\n", who, name);
  return v;
}

}  // namespace

void CreateScriptInt(const char* name) {
  create_global(name, [] { return MakeIntValue(0); }, CastToInt);
}

void CreateScriptFloat(const char* name) {
  create_global(name, [] { return MakeFloatValue(0.0); }, CastToFloat);
}

void CreateScriptString(const char* name) {
  create_global(name, [] { return MakeStrValue(CopyString("")); }, CastToStr);
}

double GetScriptDouble(const char* name) {
  ScriptValue* v = global(name);
  if (v) {
    switch (v->type) {
      case ScriptValue::INT:
        return v->value.r_int;
      case ScriptValue::FLOAT:
        return v->value.r_float;
      case ScriptValue::STR:
        return Atof(v->value.r_str);
      // A function name, or an entry without a value, leaves the switch here and is reported with
      // the same message as a missing name.
      default:
        break;
    }
  }
  std::fprintf(stderr, "GetScriptDouble: script variable '%s' not found\n", name);
  // The caller cannot tell this 0.0 from a stored zero; only the message on stderr marks the
  // failure.
  return 0.0;
}

int GetScriptInt(const char* name) {
  ScriptValue* v = global(name);
  if (v) {
    switch (v->type) {
      case ScriptValue::INT:
        return v->value.r_int;
      case ScriptValue::FLOAT:
        // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<int>(v->value.r_float);
      case ScriptValue::STR:
        return text_to_int(v->value.r_str);
      default:
        break;
    }
  }
  std::fprintf(stderr, "GetScriptInt: script variable '%s' not found\n", name);
  return 0;
}

// Stores x in whatever type the global already has. An int global loses the fraction, so 2.9 is
// stored as 2. A global that is neither int, float nor string is left unchanged without a message.
void SetScriptDouble(const char* name, double x) {
  ScriptValue* v = global_to_set("SetScriptDouble", name);
  if (!v) return;
  char buf[64];
  switch (v->type) {
    case ScriptValue::INT:
      v->value.r_int = static_cast<int>(x);
      break;
    case ScriptValue::FLOAT:
      v->value.r_float = x;
      break;
    case ScriptValue::STR:
      // %g keeps six significant digits, so 1234567.0 becomes the text 1.23457e+06.
      std::snprintf(buf, sizeof buf, "%g", x);
      replace_string(v, buf);
      break;
    default:
      break;
  }
}

void SetScriptInt(const char* name, int n) {
  ScriptValue* v = global_to_set("SetScriptInt", name);
  if (!v) return;
  // The longest 32-bit value, -2147483648, needs 11 characters and the terminator, well within
  // this buffer.
  char buf[32];
  switch (v->type) {
    case ScriptValue::INT:
      v->value.r_int = n;
      break;
    case ScriptValue::FLOAT:
      v->value.r_float = n;
      break;
    case ScriptValue::STR:
      std::snprintf(buf, sizeof buf, "%d", n);
      replace_string(v, buf);
      break;
    default:
      break;
  }
}

// Parses the text by the global's type, which lets the commands pass every value as a word: "42"
// becomes the number 42 in an int global and stays text in a string one.
void SetScriptStr(const char* name, const char* text) {
  ScriptValue* v = global_to_set("SetScriptStr", name);
  if (!v) return;
  switch (v->type) {
    case ScriptValue::INT:
      v->value.r_int = text_to_int(text);
      break;
    case ScriptValue::FLOAT:
      v->value.r_float = Atof(text);
      break;
    case ScriptValue::STR:
      replace_string(v, text);
      break;
    default:
      break;
  }
}

// The text lives until the next call. A string global is given whole, however
// long: cutting long values to nothing would hand back wrong data.
const char* get_glob_val(const char* name) {
  // One buffer serves every call, GetScriptStr included, so a caller that needs two values at once
  // must copy the first before asking for the second.
  static std::string text;
  ScriptValue* v = global(name);
  // Null means only that the name is missing. A global of another type, such as a function, gives
  // empty text instead, and do_setglobal and do_getglobal rely on null for their error.
  if (!v) return nullptr;
  char buf[512];
  switch (v->type) {
    case ScriptValue::INT:
      std::snprintf(buf, sizeof buf, "%d", v->value.r_int);
      text = buf;
      break;
    case ScriptValue::FLOAT:
      // %f writes large values out in full: the largest double takes 309 digits, a point and six
      // decimals, which fits in 512 characters. 1.5 becomes 1.500000.
      std::snprintf(buf, sizeof buf, "%f", v->value.r_float);
      text = buf;
      break;
    case ScriptValue::STR:
      text = v->value.r_str ? v->value.r_str : "";
      break;
    default:
      text.clear();
      break;
  }
  return text.c_str();
}

const char* GetScriptStr(const char* name) {
  return get_glob_val(name);
}

float get_script_float(const char* name) {
  ScriptValue* v = global(name);
  // The type must match exactly; an int global is reported as not found here, although
  // GetScriptDouble would convert it.
  if (v && v->type == ScriptValue::FLOAT) return static_cast<float>(v->value.r_float);
  std::fprintf(stderr, "Could not find global float '%s'\n", name);
  return 0.0f;
}

void set_script_float(const char* name, float x) {
  ScriptValue* v = global(name);
  if (v && v->type == ScriptValue::FLOAT) {
    v->value.r_float = x;
    return;
  }
  std::fprintf(stderr, "Could not find global '%s'\n", name);
}

// Writes the globals as C++ calls, two lines for each int, float or string. The create call comes
// first because the setter only reports a name that does not exist. A float rate of 0.5 gives
// CreateScriptFloat("rate"); and then SetScriptDouble("rate", 0.500000);.
void CompileScriptVars(FILE* file, const char* prefix) {
  if (!file) return;
  if (!prefix) prefix = "";
  for (Symbol* s = *GlobalSymbols; s; s = s->next) {
    switch (s->value.type) {
      case ScriptValue::FLOAT:
        std::fprintf(file, "%sCreateScriptFloat(\"%s\");\n", prefix, s->name);
        std::fprintf(file, "%sSetScriptDouble(\"%s\", %f);\n", prefix, s->name, s->value.value.r_float);
        break;
      case ScriptValue::STR:
        std::fprintf(file, "%sCreateScriptString(\"%s\");\n", prefix, s->name);
        std::fprintf(file, "%sSetScriptStr(\"%s\", \"%s\");\n", prefix, s->name,
                     s->value.value.r_str ? s->value.value.r_str : "");
        break;
      case ScriptValue::INT:
        std::fprintf(file, "%sCreateScriptInt(\"%s\");\n", prefix, s->name);
        std::fprintf(file, "%sSetScriptInt(\"%s\", %d);\n", prefix, s->name, s->value.value.r_int);
        break;
      default:
        break;
    }
  }
}

// Walks pattern and name side by side and returns 1 only if both are used up together, or if the
// pattern ends in a star. A question mark takes exactly one character, and a bracket set takes one
// of those it lists.
int MatchGlobalPattern(const char* pat, const char* name) {
  if (!pat || !name) return 0;
  while (*pat) {
    if (*pat == '?') {
      if (!*name) return 0;
      pat++;
      name++;
    } else if (*pat == '[') {
      const char* close = std::strchr(pat + 1, ']');
      if (!close || !*name) return 0;
      bool in_set = false;
      // Characters between the brackets are compared literally, so a dash is an ordinary member:
      // [a-c] accepts a, - or c.
      for (const char* c = pat + 1; c < close; c++)
        if (*c == *name) in_set = true;
      if (!in_set) return 0;
      pat = close + 1;
      name++;
    } else if (*pat == '*') {
      pat++;
      while (*pat == '?') {
        if (!*name) return 0;
        name++;
        pat++;
      }
      if (!*pat) return 1;
      while (*name && *name != *pat) name++;
      // The star has skipped to the first character equal to the one after it, and normal matching
      // resumes there: x*z against xyyz passes over both y's. Reaching the end of the name means
      // that character never came.
      if (!*name) return 0;
    } else {
      if (*pat != *name) return 0;
      pat++;
      name++;
    }
  }
  return *name == '\0';
}

// ---- commands ---------------------------------------------------------------------

int do_addglobal(int argc, char** argv) {
  initopt(argc, argv, "type name [value]");
  // Zero from Q_getopt means the words were read without meeting an option. optargc counts the
  // command word, so 3 is type and name, and 4 adds a value.
  bool ok = Q_getopt(argc, argv) == 0 && (optargc == 3 || optargc == 4);
  const char* type = ok ? optargv[1] : "";
  void (*create)(const char*) = nullptr;
  if (ok) {
    if (std::strcmp(type, "int") == 0)
      create = CreateScriptInt;
    else if (std::strcmp(type, "float") == 0)
      create = CreateScriptFloat;
    else if (std::strcmp(type, "str") == 0)
      create = CreateScriptString;
  }
  // create is still null both for a bad word count and for an unknown type, so one usage message
  // covers both.
  if (!create) {
    printoptusage(argc, argv);
    std::fprintf(stderr, "\ttype must be one of int, float or str.\n");
    return 0;
  }
  create(optargv[2]);
  // The value is converted to the type just created. Without one, a new global keeps its zero or
  // empty text, and an existing one its converted value.
  if (optargc == 4) SetScriptStr(optargv[2], optargv[3]);
  return 1;
}

int do_setglobal(int argc, char** argv) {
  if (!parse_plain(argc, argv, "name value")) return 0;
  // SetScriptStr returns nothing, so the name is looked up first to let the command return 0 for a
  // missing global.
  if (!get_glob_val(optargv[1])) {
    std::fprintf(stderr, "%s: script variable '%s' not found\n", argv[0], optargv[1]);
    return 0;
  }
  SetScriptStr(optargv[1], optargv[2]);
  return 1;
}

char* do_getglobal(int argc, char** argv) {
  if (!parse_plain(argc, argv, "name")) return nullptr;
  const char* text = get_glob_val(optargv[1]);
  if (!text) {
    std::fprintf(stderr, "%s: Script variable '%s' not found\n", argv[0], optargv[1]);
    return CopyString("");
  }
  // The caller gets its own copy, because the next lookup overwrites the shared text.
  return CopyString(text);
}

namespace {
enum { LIST_ALL, LIST_FUNCTIONS, LIST_VARIABLES };

void list_symbol(const Symbol* s, int mode) {
  const ScriptValue& v = s->value;
  bool is_function = v.type == ScriptValue::FUNCTION;
  if (mode == LIST_FUNCTIONS && !is_function) return;
  if (mode == LIST_VARIABLES && is_function) return;
  switch (v.type) {
    case ScriptValue::INT:
      std::printf("int\t\t%s = %d\n", s->name, v.value.r_int);
      break;
    case ScriptValue::FLOAT:
      std::printf("float\t\t%s = %0.15g\n", s->name, v.value.r_float);
      break;
    case ScriptValue::STR:
      std::printf("str\t\t%s = \"%s\"\n", s->name, v.value.r_str ? v.value.r_str : "");
      break;
    case ScriptValue::FUNCTION:
      std::printf("function\t%s\n", s->name);
      break;
    default:
      break;
  }
}
}  // namespace

void do_listglobals(int argc, char** argv) {
  initopt(argc, argv, "[global-symbols] -functions -variables");
  int mode = LIST_ALL;
  int status;
  // Q_getopt returns 1 for each option, 0 when they are done and a negative number on error. If
  // both options are given, the last one wins.
  while ((status = Q_getopt(argc, argv)) == 1) {
    if (std::strcmp(Q_optopt, "-functions") == 0)
      mode = LIST_FUNCTIONS;
    else if (std::strcmp(Q_optopt, "-variables") == 0)
      mode = LIST_VARIABLES;
  }
  if (status < 0) {
    printoptusage(argc, argv);
    return;
  }
  if (optargc <= 1) {
    for (Symbol* s = *GlobalSymbols; s; s = s->next) list_symbol(s, mode);
    return;
  }
  // Each pattern walks the whole table again, so output follows the order of the patterns, and a
  // symbol that matches two of them is printed twice.
  for (int i = 1; i < optargc; i++)
    for (Symbol* s = *GlobalSymbols; s; s = s->next)
      if (MatchGlobalPattern(optargv[i], s->name)) list_symbol(s, mode);
}
