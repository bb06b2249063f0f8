// The command table and its dispatcher, the registries that let scripts and
// object definitions name compiled functions, the field-description tables,
// the generic string hash under them, the quit callbacks, and the program-wide
// string and word-vector helpers.
#pragma once

#include <span>
#include <type_traits>
#include <utility>

#include "shell/debug.h"
#include "shell/value.h"

// ---- functions as the tables store them -----------------------------------
// A generic function pointer; the declared result-type text says how to call
// it back (see ExecuteCommand). Object handlers and jobs are stored the same.
using PFI = int (*)(int, char**);

// Any pointer to a function converts to a table entry; the caller's type text
// is what makes the call back correct.
template <class F>
inline PFI ToPFI(F f) {
  static_assert(std::is_function_v<std::remove_pointer_t<F>>, "a function pointer is expected");
  // Through void(*)(), the generic function pointer type, which the compiler
  // accepts for any function without a warning.
  return reinterpret_cast<PFI>(reinterpret_cast<void (*)()>(f));
}
template <class F>
inline F FromPFI(PFI f) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(f));
}

struct FuncEntry {
  char* name;  // own copy
  PFI function;
  char* type;  // own copy of the result-type text: "int", "float", "double",
               // "char*", "char**", anything else = result ignored
};

constexpr int MAX_FUNCS = 1000;      // command table slots
constexpr int MAX_AUX_FUNCS = 1000;  // auxiliary table slots
// The command table's entry i in [0, NumFuncs()), in registration order.
const FuncEntry* FuncTableEntry(int i);

// Kinds of registered functions, from their C++ signature: only a command
// may be called with (argc, argv), only a no-argument function run as a job
// or callback; anything else (object handlers ...) is only handed back.
enum FuncKind : int {
  FUNC_NONE = 0,     // not registered
  FUNC_COMMAND = 1,  // R f(int, char**)
  FUNC_NOARGS = 2,   // R f()
  FUNC_OTHER = 3,    // any other signature
};
template <class T>
struct IsCommandSignature : std::false_type {};
template <class R>
struct IsCommandSignature<R(int, char**)> : std::true_type {};
template <class T>
struct IsNoArgsSignature : std::false_type {};
template <class R>
struct IsNoArgsSignature<R()> : std::true_type {};
template <class F>
constexpr int FuncKindOf() {
  using Fn = std::remove_pointer_t<F>;
  if constexpr (IsCommandSignature<Fn>::value)
    return FUNC_COMMAND;
  else if constexpr (IsNoArgsSignature<Fn>::value)
    return FUNC_NOARGS;
  else
    return FUNC_OTHER;
}

// ---- command table ----------------------------------------------------------
// Enters a command whose function is only known as a PFI (an alias, a name
// from the registry): its type text is taken as it stands. Functions named
// in code go through AddFunc below, which checks the text.
void AddFuncEntry(const char* name, PFI function, const char* type);
// The command table calls every entry with (argc, argv): the signature is
// checked here so that no other function can get into it.
// The dispatcher calls an entry through a pointer of the type its text
// names ("int", "float", "double", "char*", "char**"; any other text means
// a function without result): the function must have exactly that type,
// or the call through the converted pointer is undefined.
constexpr bool SameText(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}
// The result a type text names: 1 int, 2 float, 3 double, 4 char*,
// 5 char**, 0 none (any other text).
constexpr int TextResultCode(const char* t) {
  if (SameText(t, "int")) return 1;
  if (SameText(t, "float")) return 2;
  if (SameText(t, "double")) return 3;
  if (SameText(t, "char*")) return 4;
  if (SameText(t, "char**")) return 5;
  return 0;
}
// The same for a text that may be missing (none: 0).
inline int ResultTypeCode(const char* t) { return t ? TextResultCode(t) : 0; }
// The code of result type R; -1 for a type no text names.
template <class R>
constexpr int ResultCodeOf() {
  if constexpr (std::is_same_v<R, int>) return 1;
  else if constexpr (std::is_same_v<R, float>) return 2;
  else if constexpr (std::is_same_v<R, double>) return 3;
  else if constexpr (std::is_same_v<R, char*>) return 4;
  else if constexpr (std::is_same_v<R, char**>) return 5;
  else if constexpr (std::is_void_v<R>) return 0;
  else return -1;
}
template <class R>
constexpr bool ResultTypeFits(const char* t) {
  return TextResultCode(t) == ResultCodeOf<R>();
}
// A command registered with a result-type text its function does not have
// is a fault of the program itself: it stops at start-up, where every test
// run sees it, instead of calling through a pointer of the wrong type later.
[[noreturn]] void BadResultType(const char* name, const char* type);
template <class F>
inline void AddFunc(const char* name, F function, const char* type) {
  static_assert(FuncKindOf<F>() == FUNC_COMMAND,
                "a command function takes (int argc, char** argv); wrap other functions");
  using R = decltype(function(0, nullptr));
  if (!(type ? ResultTypeFits<R>(type) : std::is_void_v<R>)) BadResultType(name, type);
  AddFuncEntry(name, ToPFI(function), type);
}
int FuncIndex(const char* name);  // index of the entry, else the count in use
int NumFuncs();
// Copy of the entry (the strings are the table's own: do not free them); all
// NULL when none. A name holding '@' is looked up as "rcommand".
FuncEntry GetCommand(const char* name);
int IsCommand(const char* name);
// Runs one command word vector. A compiled command's output is redirected at
// the first word "|", ">" or ">>" before the last word.
ScriptValue ExecuteCommand(int argc, char** argv);
// The evaluator's form: the redirection is at word redirect_at, the first
// operator typed as such in the statement (-1: none), so that words a
// substitution produces are passed on as they are.
ScriptValue ExecuteTypedCommand(int argc, char** argv, int redirect_at);
// Calls a command function by its result-type text, without redirection,
// and gives its result as a script value (the caller frees it).
ScriptValue CallCommand(PFI function, const char* type, int argc, char** argv);
// Runs hook before every command that a script, the prompt or a widget runs,
// so that a library keeping element values in arrays of its own during a
// run (a solver) can write them into the elements before the command reads
// or sets them. One hook; null removes it.
void SetCommandStartHook(void (*hook)());

int GetCommandTraceLevel();
void SetCommandTraceLevel(int level);

// Autoshell flag (1 at start): read by the dispatcher's system-command
// fallback, switched by the evaluator per statement.
void SetAutoshell(int flag);
int Autoshell();

void ShowFuncNames(int argc, char** argv);  // listcommands "void"
int Strcmp(const void* a, const void* b);   // byte-wise, over char* entries

// ---- function registries ------------------------------------------------------
// The identity of a function pointer type: a function registered by its own
// type keeps it, so that a caller that names the type it will call the
// function as (GetFuncAddressOfType) is refused a function of another.
using FuncSignature = const void*;
// One object per type (not const, so that no two are ever merged).
template <class F>
inline char kFuncSignatureTag = 0;
template <class F>
constexpr FuncSignature SignatureOf() {
  return &kFuncSignatureTag<F>;
}
// A PFI is taken as a command.
void HashFunc(const char* name, PFI function, const char* type);
// result: the function's ResultTypeCode, -1 when not known; signature: its
// type's SignatureOf, null when not known.
void HashFuncOfKind(const char* name, PFI function, const char* type, int kind, int result = -1,
                    FuncSignature signature = nullptr);
// The result code (ResultTypeCode) of a command function's own type, kept
// beside its type text so that a text naming another result can be
// refused; -1 for other functions.
template <class F>
constexpr int ResultCodeOfFunction() {
  if constexpr (FuncKindOf<F>() == FUNC_COMMAND)
    return ResultCodeOf<decltype(std::declval<F>()(0, nullptr))>();
  else
    return -1;
}
template <class F>
requires(!std::is_same_v<F, PFI>) inline void HashFunc(const char* name, F function, const char* type) {
  HashFuncOfKind(name, ToPFI(function), type, FuncKindOf<F>(), ResultCodeOfFunction<F>(), SignatureOf<F>());
}
int GetFuncKind(const char* name);  // FUNC_NONE when not registered
// The ResultTypeCode of the registered function's own result type; -1 when
// not known (a function of the loader's table, or one entered as a PFI).
int GetFuncResult(const char* name);
// The result-type text to call a registered command function by: the text
// of its own result when the registry knows it and the registered text
// names another, else the registered text (NULL when not registered).
const char* GetFuncCallType(const char* name);
// A script command of a start-up table: its word, the name its function is
// registered under, the function and the result-type text.
struct CommandRow {
  const char* command;
  const char* name;
  PFI function;
  const char* type;
};
// Every command table is written in one form, COMMAND_ROW(word, function,
// type), or COMMAND_ROW_AS(word, registered name, function, type) where the
// function is registered under another name. The dispatcher calls every
// entry with (argc, argv), so a function of any other signature does not
// compile into a table.
template <class F>
inline PFI CommandFunction(F function) {
  static_assert(FuncKindOf<F>() == FUNC_COMMAND, "a command function takes (int argc, char** argv)");
  return ToPFI(function);
}
// The result-type text of a row as a template argument, so that the table
// does not compile when it differs from the function's result type.
template <size_t N>
struct ResultTypeText {
  char text[N];
  consteval ResultTypeText(const char (&s)[N]) {
    for (size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};
template <ResultTypeText T, class F>
inline PFI TypedCommandFunction(F function) {
  static_assert(FuncKindOf<F>() == FUNC_COMMAND, "a command function takes (int argc, char** argv)");
  using R = decltype(function(0, nullptr));
  static_assert(ResultTypeFits<R>(T.text), "the row's result-type text differs from the function's result type");
  return ToPFI(function);
}
#define COMMAND_ROW(word, fn, type) COMMAND_ROW_AS(word, #fn, fn, type)
#define COMMAND_ROW_AS(word, name, fn, type) {word, name, TypedCommandFunction<type>(&fn), type}
// Enters the rows in their order: each command in the command table and its
// function, as a command, in the name registry.
void AddCommandRows(std::span<const CommandRow> rows);
// Enters the rows' commands in the command table only.
void AddCommandWords(std::span<const CommandRow> rows);
// Names resolve only through the auxiliary table and the name registry: an
// unregistered name gives NULL (the program's own symbols are never searched).
PFI GetFuncAddress(const char* name);
template <class F>
inline F GetFuncAddressAs(const char* name) {
  return FromPFI<F>(GetFuncAddress(name));
}
// GetFuncAddress for a caller that will call the function as the type of
// signature: null, with *other_type true, when the name is registered but
// not as a function of that type (or of no type known).
PFI GetFuncAddressOfType(const char* name, FuncSignature signature, bool* other_type);
const char* GetFuncType(const char* name);
// NULL for NULL; "???" for an address no registry knows.
const char* GetFuncName(PFI address);
template <class F>
requires(!std::is_same_v<F, PFI>) inline const char* GetFuncName(F address) {
  return GetFuncName(ToPFI(address));
}
void PutAuxFunc(const char* name, PFI address);
int AuxFuncIndex(const char* name);
FuncEntry* FuncNameHashFind(const char* key);
FuncEntry* FuncAdrHashFind(const char* key);
void FuncNameHashPut(FuncEntry* entry);
void FuncAdrHashPut(FuncEntry* entry);

// The name lookup's own flag, in the table from the start.
extern int DEBUG_GetFuncAddress;

// Command functions that no command word reaches.
void do_add_func(int argc, char** argv);  // (no command word)
void do_execute(int argc, char** argv);   // (no command word)

// ---- field-description tables ----------------------------------------------------
struct FieldInfo {
  char* name;         // "struct_type" or "struct_type.field"
  char* type;         // declared type name; empty in the struct's own record
  short offset;       // bytes
  short size;         // bytes of one value of the base type (whole struct in its own record)
  short indirection;  // pointer levels
  short function;     // 1 for a function pointer
  short dimensions;   // 0 to 4
  int dimension_size[4];
};

constexpr int MAX_FIELDS_SIZE = 2500;  // bytes of one struct's field-name list

// Copies the record (and its strings) into chunk memory.
void InfoHashPut(const FieldInfo* info);
FieldInfo* InfoHashFind(const char* name);
int GetInfo(const char* name, FieldInfo* out);
void FieldHashPut(const char* struct_name, const char* field_names);
// The unit a field's declaration names in its comment ("V", "S/m^2"), by
// "struct_type.field"; null when it names none.
void FieldUnitPut(const char* key, const char* unit);
const char* FieldUnit(const char* key);
char* FieldHashFind(const char* struct_name);
char* FieldHashFindAndCopy(const char* struct_name);  // caller frees (FreeString)

// Generated INFO_ routines call these to build a struct's tables: the struct's
// record, one call per field (appends the name to the list, reporting a list
// that would pass MAX_FIELDS_SIZE), and the final entry of the list.
void InfoStructBegin(const char* struct_name, int struct_size);
void InfoAddField(const char* struct_name, const char* field_name, const char* type, int offset, int size,
                  int indirection, int function, int dimensions, const int dims[4]);
void InfoStructEnd(const char* struct_name);

void HashInit();
void InfoHashInit();
void FieldHashInit();
void FuncNameHashInit();
void FuncAdrHashInit();

// ---- generic string hash (linear probing, never wraps) --------------------------------
struct HashEntry {
  char* key;  // NULL = empty slot; not copied by the table
  void* value;
};
struct HashTable {
  long size;         // slots
  HashEntry* slots;  // size + 1 entries
};
constexpr long HASH_TABLE_SIZE = 10009;

HashTable* hash_create(long size);
HashEntry* hash_find(const char* key, HashTable* table);
HashEntry* hash_enter(const HashEntry* entry, HashTable* table);
long hash_function(const char* key, HashTable* table);
// The home slot of a key in a table of `size` slots: the sum over the key's
// bytes (unsigned) of next * 256 + this, the terminating zero counting as the
// last "next", modulo the size (0 for no key or no slots).
long hash_home(const char* key, long size);
// Frees a table made by hash_create (not its keys or values).
void hash_destroy(HashTable* table);

// ---- chunk memory: never freed one by one -------------------------------------------------
constexpr long HMALLOC_CHUNK = 256000;  // bytes
void init_hmalloc();
void* hmalloc(long size);
void hfreeall();

// ---- command callbacks (run by exit/quit) -----------------------------------------------------
using CommandCallbackFunc = void (*)();
struct CommandCallback {
  CommandCallbackFunc function;
  CommandCallback* next;
};
void InitCommandCallbacks();
void AddCommandCallback(CommandCallbackFunc function);
void processCommandCallbacks();
void freeCommandCallbacks();

// ---- strings and word vectors ----------------------------------------------------------
char* CopyString(const char* s);  // NULL for NULL
void FreeString(char* s);
// Index of the first place in str where sub occurs whole (bytewise,
// case-sensitive); -1 when there is none or str is empty (or null), 0 when
// sub is empty. Used to recognise every object type whose name contains
// "compartment".
int Strindex(const char* str, const char* sub);
char** NULLArgv();
char** CopyArgv(int argc, char** argv);  // NULL for argc 0
void FreeArgv(int argc, char** argv);
void StringToArgList(const char* text, int* argc, char*** argv);
char* ArgListToString(int argc, char** argv);  // each word followed by a blank

char* do_chr(int argc, char** argv);  // chr "char*"

// ---- commands of the foundation ---------------------------------------------------------
void do_echo(int argc, char** argv);       // echo "void"
void do_printargs(int argc, char** argv);  // printargs "void"
