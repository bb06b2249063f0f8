// The script language's value: what every evaluation, every command (through
// the dispatcher) and every script function returns, and what every symbol
// holds.
#pragma once

// The value cell is 8 bytes whatever the tag; the tag says which member is
// live and who owns what it points to.
union ScriptCell {
  int r_int;         // INT
  double r_float;    // FLOAT
  char* r_str;       // STR: owned by the holder
  char** r_arglist;  // ARGLIST: NULL-ended; the holder owns the vector and every word
  void* r_ptr;       // FUNCTION: the definition node; LOCALVAR uses r_int
};
static_assert(sizeof(ScriptCell) == 8, "the value cell is 8 bytes");

struct ScriptValue {
  // The tags share their numbers with the lexer's token codes.
  enum : int {
    NONE = 0,
    INT = 278,
    FLOAT = 279,  // double precision
    STR = 280,
    FUNCTION = 283,
    ARGLIST = 297,
    LOCALVAR = 298,  // declared type in bits 0-15, frame slot in bits 16-31
  };
  int type;
  ScriptCell value;
};

// The tags as the dispatcher uses them to mark command results.
int IntType();      // 278
int FloatType();    // 279
int StrType();      // 280
int ArgListType();  // 297

// Small constructors; they take ownership of the string or vector given.
inline ScriptValue MakeNoneValue() {
  ScriptValue v{};
  v.type = ScriptValue::NONE;
  v.value.r_ptr = nullptr;
  return v;
}
inline ScriptValue MakeIntValue(int n) {
  ScriptValue v{};
  v.type = ScriptValue::INT;
  v.value.r_int = n;
  return v;
}
inline ScriptValue MakeFloatValue(double x) {
  ScriptValue v{};
  v.type = ScriptValue::FLOAT;
  v.value.r_float = x;
  return v;
}
inline ScriptValue MakeStrValue(char* s) {
  ScriptValue v{};
  v.type = ScriptValue::STR;
  v.value.r_str = s;
  return v;
}
inline ScriptValue MakeArgListValue(char** list) {
  ScriptValue v{};
  v.type = ScriptValue::ARGLIST;
  v.value.r_arglist = list;
  return v;
}

// Frees what a STR or ARGLIST value owns and leaves type 0 behind.
void FreeScriptValue(ScriptValue* v);
