// The function registries (by name and by address), the auxiliary function
// table, the debug-flag table and the field-description tables.
//
// Names resolve only through these explicit tables. Every registry record
// carries the kind of function it holds, taken from its C++ signature at
// registration, so that a name can never be called with the wrong arguments.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "shell/errors.h"
#include "shell/shell.h"

int DEBUG_GetFuncAddress = 0;

namespace {

struct FuncRecord {
  FuncEntry entry;  // first, so a FuncEntry* to it is the record's address
  int kind;
  int result;  // ResultTypeCode of the function's own result, -1 unknown
  FuncSignature signature;  // SignatureOf its type, null unknown
};

HashTable* info_hash_table = nullptr;
HashTable* field_hash_table = nullptr;
HashTable* func_name_hash_table = nullptr;
HashTable* func_adr_hash_table = nullptr;

struct AuxEntry {
  std::string name;
  PFI function;
};
AuxEntry aux_func_table[MAX_AUX_FUNCS];
int nauxfuncs = 0;

std::unordered_map<std::string, int*>& debug_flags() {
  // The lookup's own flag is known from the start, like every flag that a
  // library registers at its start-up.
  static std::unordered_map<std::string, int*> t{{"DEBUG_GetFuncAddress", &DEBUG_GetFuncAddress}};
  return t;
}

char* hstrdup(const char* s) {
  if (!s) s = "";
  size_t n = std::strlen(s) + 1;
  char* c = static_cast<char*>(hmalloc(static_cast<long>(n)));
  std::memcpy(c, s, n);
  return c;
}

HashTable* ensure(HashTable*& t, long size = HASH_TABLE_SIZE) {
  if (!t) {
    init_hmalloc();
    t = hash_create(size);
  }
  return t;
}

// Every field of every struct of every library has its entry here (the
// element header's fields again for each struct), so this table needs far
// more room than the others; probing never wraps, so it is kept sparse.
constexpr long INFO_HASH_TABLE_SIZE = 200003;

std::string address_key(PFI f) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%" PRIuPTR, reinterpret_cast<uintptr_t>(f));
  return buf;
}

void report_full() {
  ReportError("hash table full\n");
}

FuncRecord* new_record(const char* name, PFI function, const char* type, int kind, int result,
                       FuncSignature signature) {
  FuncRecord* r = static_cast<FuncRecord*>(hmalloc(sizeof(FuncRecord)));
  r->entry.name = hstrdup(name);
  r->entry.function = function;
  r->entry.type = hstrdup(type);
  r->kind = kind;
  r->result = result;
  r->signature = signature;
  return r;
}

}  // namespace

void InfoHashInit() {
  init_hmalloc();
  ensure(info_hash_table, INFO_HASH_TABLE_SIZE);
}
void FieldHashInit() {
  ensure(field_hash_table);
}
void FuncNameHashInit() {
  ensure(func_name_hash_table);
}
void FuncAdrHashInit() {
  ensure(func_adr_hash_table);
}

// The tables are made on first use as well, so that registration order at
// start-up cannot lose entries; a second HashInit keeps what is there.
void HashInit() {
  InfoHashInit();
  FieldHashInit();
  FuncNameHashInit();
  FuncAdrHashInit();
}

// ---- function registries ------------------------------------------------------

void FuncNameHashPut(FuncEntry* entry) {
  HashEntry e{hstrdup(entry->name), entry};
  if (!hash_enter(&e, ensure(func_name_hash_table))) report_full();
}

void FuncAdrHashPut(FuncEntry* entry) {
  HashEntry e{hstrdup(address_key(entry->function).c_str()), entry};
  if (!hash_enter(&e, ensure(func_adr_hash_table))) report_full();
}

FuncEntry* FuncNameHashFind(const char* key) {
  HashEntry* e = hash_find(key, ensure(func_name_hash_table));
  return e ? static_cast<FuncEntry*>(e->value) : nullptr;
}

FuncEntry* FuncAdrHashFind(const char* key) {
  HashEntry* e = hash_find(key, ensure(func_adr_hash_table));
  return e ? static_cast<FuncEntry*>(e->value) : nullptr;
}

void HashFuncOfKind(const char* name, PFI function, const char* type, int kind, int result,
                    FuncSignature signature) {
  if (!name) return;
  FuncRecord* r = new_record(name, function, type, kind, result, signature);
  FuncNameHashPut(&r->entry);
  FuncAdrHashPut(&r->entry);
}

void HashFunc(const char* name, PFI function, const char* type) {
  HashFuncOfKind(name, function, type, FUNC_COMMAND);
}

int AuxFuncIndex(const char* name) {
  for (int i = 0; i < nauxfuncs; i++)
    if (name && aux_func_table[i].name == name) return i;
  return nauxfuncs;
}

void PutAuxFunc(const char* name, PFI address) {
  if (!name) return;
  int i = AuxFuncIndex(name);
  if (i >= MAX_AUX_FUNCS) {
    std::printf("PutAuxFunc: exceeded max functions: can not add %s\n", name);
    return;
  }
  aux_func_table[i].name = name;
  aux_func_table[i].function = address;
  if (i == nauxfuncs) nauxfuncs++;
}

PFI GetFuncAddress(const char* name) {
  if (!name) return nullptr;
  int i = AuxFuncIndex(name);
  if (i < nauxfuncs) return aux_func_table[i].function;
  if (FuncEntry* e = FuncNameHashFind(name)) return e->function;
  return nullptr;
}

PFI GetFuncAddressOfType(const char* name, FuncSignature signature, bool* other_type) {
  *other_type = false;
  PFI f = GetFuncAddress(name);
  if (!f) return nullptr;
  // The auxiliary table's entries are of no type known.
  FuncEntry* e = AuxFuncIndex(name) < nauxfuncs ? nullptr : FuncNameHashFind(name);
  if (e && reinterpret_cast<FuncRecord*>(e)->signature == signature) return f;
  *other_type = true;
  return nullptr;
}

const char* GetFuncType(const char* name) {
  if (!name) return nullptr;
  if (AuxFuncIndex(name) < nauxfuncs) return nullptr;
  if (FuncEntry* e = FuncNameHashFind(name)) return e->type;
  return nullptr;
}

int GetFuncKind(const char* name) {
  if (!name) return FUNC_NONE;
  // The auxiliary table is filled only by the dynamic loader, whose entries
  // are commands.
  if (AuxFuncIndex(name) < nauxfuncs) return FUNC_COMMAND;
  if (FuncEntry* e = FuncNameHashFind(name)) return reinterpret_cast<FuncRecord*>(e)->kind;
  return FUNC_NONE;
}

int GetFuncResult(const char* name) {
  if (!name || AuxFuncIndex(name) < nauxfuncs) return -1;
  if (FuncEntry* e = FuncNameHashFind(name)) return reinterpret_cast<FuncRecord*>(e)->result;
  return -1;
}

const char* GetFuncCallType(const char* name) {
  const char* type = GetFuncType(name);
  int result = GetFuncResult(name);
  // A registration whose text names another result than the function's
  // own (FUNC_basic enters some such) must not decide how it is called.
  static const char* const kResultTexts[] = {"void", "int", "float", "double", "char*", "char**"};
  if (result >= 0 && result <= 5 && ResultTypeCode(type) != result) return kResultTexts[result];
  return type;
}

const char* GetFuncName(PFI address) {
  if (!address) return nullptr;
  for (int i = 0; i < nauxfuncs; i++)
    if (aux_func_table[i].function == address) return aux_func_table[i].name.c_str();
  if (FuncEntry* e = FuncAdrHashFind(address_key(address).c_str())) return e->name;
  return "???";
}

// ---- debug flags -----------------------------------------------------------------

void RegisterDebugFlag(const char* name, int* flag) {
  if (!name || !flag) return;
  debug_flags()[name] = flag;
}

int* FindDebugFlag(const char* name) {
  if (!name) return nullptr;
  auto it = debug_flags().find(name);
  return it == debug_flags().end() ? nullptr : it->second;
}

// ---- field-description tables -------------------------------------------------------

void InfoHashPut(const FieldInfo* info) {
  if (!info || !info->name) return;
  FieldInfo* r = static_cast<FieldInfo*>(hmalloc(sizeof(FieldInfo)));
  *r = *info;
  r->name = hstrdup(info->name);
  r->type = hstrdup(info->type);
  HashEntry e{r->name, r};
  if (!hash_enter(&e, ensure(info_hash_table, INFO_HASH_TABLE_SIZE))) report_full();
}

namespace {
std::unordered_map<std::string, std::string>& field_units() {
  static std::unordered_map<std::string, std::string> units;
  return units;
}
}  // namespace

void FieldUnitPut(const char* key, const char* unit) {
  if (key && unit && *unit) field_units()[key] = unit;
}

const char* FieldUnit(const char* key) {
  if (!key) return nullptr;
  auto it = field_units().find(key);
  return it == field_units().end() ? nullptr : it->second.c_str();
}

FieldInfo* InfoHashFind(const char* name) {
  HashEntry* e = hash_find(name, ensure(info_hash_table, INFO_HASH_TABLE_SIZE));
  return e ? static_cast<FieldInfo*>(e->value) : nullptr;
}

int GetInfo(const char* name, FieldInfo* out) {
  FieldInfo* r = InfoHashFind(name);
  if (!r) return 0;
  if (out) *out = *r;
  return 1;
}

void FieldHashPut(const char* struct_name, const char* field_names) {
  if (!struct_name) return;
  HashEntry e{hstrdup(struct_name), hstrdup(field_names)};
  if (!hash_enter(&e, ensure(field_hash_table))) report_full();
}

char* FieldHashFind(const char* struct_name) {
  HashEntry* e = hash_find(struct_name, ensure(field_hash_table));
  return e ? static_cast<char*>(e->value) : nullptr;
}

char* FieldHashFindAndCopy(const char* struct_name) {
  return CopyString(FieldHashFind(struct_name));
}

// ---- what the generated INFO_ routines call -------------------------------------------

namespace {
// The field-name list of the struct being entered; one struct at a time.
std::string pending_struct;
std::string pending_fields;
}  // namespace

void InfoStructBegin(const char* struct_name, int struct_size) {
  FieldInfo r{};
  r.name = const_cast<char*>(struct_name);
  r.type = const_cast<char*>("");
  r.size = static_cast<short>(struct_size);
  InfoHashPut(&r);
  pending_struct = struct_name ? struct_name : "";
  pending_fields.clear();
}

void InfoAddField(const char* struct_name, const char* field_name, const char* type, int offset, int size,
                  int indirection, int function, int dimensions, const int dims[4]) {
  std::string key = std::string(struct_name) + "." + field_name;
  FieldInfo r{};
  r.name = const_cast<char*>(key.c_str());
  r.type = const_cast<char*>(type ? type : "");
  r.offset = static_cast<short>(offset);
  r.size = static_cast<short>(size);
  r.indirection = static_cast<short>(indirection);
  r.function = static_cast<short>(function);
  r.dimensions = static_cast<short>(dimensions);
  for (int i = 0; i < 4; i++) r.dimension_size[i] = dims ? dims[i] : 0;
  InfoHashPut(&r);

  if (pending_struct != struct_name) {
    pending_struct = struct_name;
    pending_fields.clear();
  }
  // The list and its terminating zero must fit the limit.
  if (pending_fields.size() + std::strlen(field_name) + 1 >= static_cast<size_t>(MAX_FIELDS_SIZE)) {
    ReportError("Field size too long for object %s, field %s\nRaise MAX_FIELDS_SIZE in the field-table generator and rebuild.\n",
                struct_name, field_name);
    return;
  }
  pending_fields += field_name;
  pending_fields += '\n';
}

void InfoStructEnd(const char* struct_name) {
  if (pending_struct != struct_name) pending_fields.clear();
  FieldHashPut(struct_name, pending_fields.c_str());
  pending_struct.clear();
  pending_fields.clear();
}
