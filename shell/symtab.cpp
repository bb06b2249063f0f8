// Symbol tables: singly linked lists, latest symbol first, exact names.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/errors.h"
#include "shell/shell.h"
#include "shell/symtab.h"

namespace {
Symbol* global_cell = nullptr;

// Never returns, so callers use their pointer without further checks but must first free anything
// half built.
[[noreturn]] void out_of_memory(const char* who) {
  std::perror(who);
  restore_context();
}
}  // namespace

Symbol** GlobalSymbols = &global_cell;

// Null yields an empty string of one byte, unlike CopyString, which hands null back. The caller
// frees the result.
char* strsave(const char* text) {
  if (!text) text = "";
  size_t n = std::strlen(text) + 1;
  char* c = static_cast<char*>(std::malloc(n));
  if (!c) out_of_memory("strsave");
  std::memcpy(c, text, n);
  return c;
}

Symbol** SymtabCreate() {
  Symbol** t = static_cast<Symbol**>(std::malloc(sizeof(Symbol*)));
  if (!t) out_of_memory("SymtabCreate");
  *t = nullptr;
  return t;
}

// Pointers obtained from SymtabLook, SymtabNew or SymtabKey dangle afterwards.
void SymtabDestroy(Symbol** table) {
  if (!table) return;
  Symbol* s = *table;
  while (s) {
    // Read before the node is freed.
    Symbol* next = s->next;
    // Strings and lists the symbol owns go with it; definitions of script
    // functions belong to the parser.
    if (s->value.type == ScriptValue::STR || s->value.type == ScriptValue::ARGLIST)
      FreeScriptValue(&s->value);
    std::free(s->name);
    std::free(s);
    s = next;
  }
  // The global cell is static storage, so it is emptied and stays usable; other cells came from
  // malloc.
  if (table != GlobalSymbols)
    std::free(table);
  else
    *table = nullptr;
}

// The result points into the node, which never moves, so it stays valid while symbols are added.
ScriptValue* SymtabLook(Symbol** table, const char* name) {
  if (!table || !name) return nullptr;
  for (Symbol* s = *table; s; s = s->next)
    if (std::strcmp(s->name, name) == 0) return &s->value;
  return nullptr;
}

// An existing name keeps its value; type NONE marks a fresh symbol.
ScriptValue* SymtabNew(Symbol** table, const char* name) {
  if (!table || !name) return nullptr;
  if (ScriptValue* v = SymtabLook(table, name)) return v;
  Symbol* s = static_cast<Symbol*>(std::malloc(sizeof(Symbol)));
  if (!s) out_of_memory("SymtabNew");
  s->name = static_cast<char*>(std::malloc(std::strlen(name) + 1));
  if (!s->name) {
    std::free(s);
    out_of_memory("SymtabNew");
  }
  std::strcpy(s->name, name);
  s->value.type = ScriptValue::NONE;
  s->value.value.r_ptr = nullptr;
  s->next = *table;
  *table = s;
  return &s->value;
}

// Compares addresses, not contents: only a pointer into this table finds its name.
const char* SymtabKey(Symbol** table, const ScriptValue* value) {
  if (!table) return nullptr;
  for (Symbol* s = *table; s; s = s->next)
    if (&s->value == value) return s->name;
  return nullptr;
}
