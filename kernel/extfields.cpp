// Field lists of object types (protections, kinds, descriptions) and the
// extended and indirect fields that single elements are given at run time.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell.h"

namespace {

// Keeps each object type's fields as a singly linked list and resolves the two kinds of field that
// single elements gain at run time. Both kinds are described by an entry in the type's list: an
// extended field names a slot in the element's own array of texts, an indirect one a path and
// field on another element. Reads, writes, display and message delivery look the entry up by name,
// branch on its kind bits, then go to the slot or resolve the path. Slot numbers are shared
// between list entries, elements and message records, so a slot must never move. The flag below is
// shared by all lists and makes hidden fields report as read-only.
int field_list_debug = 0;

// Name and description are private copies, so free_entry can release them without asking where
// they came from. The flags start at zero; callers set kind and protection afterwards. Returns
// null when the allocation fails.
FieldList* new_entry(const char* name) {
  auto* f = new (std::nothrow) FieldList{};
  if (!f) return nullptr;
  f->name = CopyString(name);
  f->description = CopyString("");
  return f;
}

// The entry must already be unlinked from its list, or the list must be on its way out. The kind
// bits decide whether info holds owned texts: only an indirect entry's path and field are
// released, since an extended entry keeps just a slot number there.
void free_entry(FieldList* f) {
  if (!f) return;
  if ((f->flags & FIELD_KIND_MASK) == FIELD_INDIRECT) {
    FreeString(f->info.ind.path);
    FreeString(f->info.ind.field);
  }
  FreeString(f->name);
  FreeString(f->description);
  delete f;
}

FieldList* find_in(object_type* object, const char* name) {
  return object ? FindFieldList(object->fieldlist, name) : nullptr;
}

// Null-tolerant comparison: two nulls count as equal, a null and a text do not.
bool same_text(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

// Looks up the element an indirect field refers to, with relative paths
// starting at the element that owns the field.
Element* resolve_target(Element* owner, const char* path) {
  Element* saved_working = WorkingElement();
  Element* saved_active = ActiveElement;
  // GetElement takes its starting point from global state, so both the working and the active
  // element are pointed at the owner for the lookup and put back before returning. Without the
  // restore, reading a field would move the user's current element.
  SetWorkingElement(owner);
  ActiveElement = owner;
  Element* target = path ? GetElement(path) : nullptr;
  SetWorkingElement(saved_working);
  ActiveElement = saved_active;
  return target;
}

// Missing texts print as empty, so a half-filled reference can still be reported.
void report_dangling(const char* who, Element* e, const char* field, const IndirectFieldRef& ind) {
  std::printf("%s: dangling indirect field reference\n", who);
  std::printf("from element %s field %s to element %s field %s\n", Pathname(e), field,
              ind.path ? ind.path : "", ind.field ? ind.field : "");
}

}  // namespace

// ---- field lists ------------------------------------------------------------

FieldList* FindFieldList(FieldList* first, const char* name) {
  // The first match in list order wins. Null names, in the argument or in an entry, never match.
  if (!name) return nullptr;
  for (FieldList* f = first; f; f = f->next)
    if (f->name && !std::strcmp(f->name, name)) return f;
  return nullptr;
}

// Appends at the tail, which keeps fields in the order they were added. There is no check for
// duplicates: a second entry of the same name stays behind the first in lookups until that one is
// deleted.
int AddFieldList(object_type* object, const char* name) {
  if (!object || !name) return 0;
  FieldList* f = new_entry(name);
  if (!f) {
    std::perror("AddFieldList");
    return 0;
  }
  // Walking the links rather than the entries lets an empty list and a long one be handled alike,
  // as the last null link is what gets overwritten.
  FieldList** tail = &object->fieldlist;
  while (*tail) tail = &(*tail)->next;
  *tail = f;
  return 1;
}

// Removes the first entry of that name and returns 1, or 0 if there is none. Only the description
// in the type goes; an element's slot text is released separately by DelExtField.
int DelFieldList(object_type* object, const char* name) {
  if (!object || !name) return 0;
  for (FieldList** p = &object->fieldlist; *p; p = &(*p)->next) {
    if (!std::strcmp((*p)->name, name)) {
      FieldList* f = *p;
      *p = f->next;
      free_entry(f);
      return 1;
    }
  }
  return 0;
}

void FieldListFree(object_type* object) {
  if (!object) return;
  FieldList* f = object->fieldlist;
  while (f) {
    // The link is read before the entry is freed, as it is gone afterwards.
    FieldList* next = f->next;
    free_entry(f);
    f = next;
  }
  object->fieldlist = nullptr;
}

int FieldListExists(object_type* object, const char* name) { return find_in(object, name) ? 1 : 0; }

// Returns -1 for an unknown field, which no masked protection can equal. With debugging on, a
// hidden field is reported as read-only, while the stored flags stay as they are.
int GetFieldListProt(object_type* object, const char* name) {
  FieldList* f = find_in(object, name);
  if (!f) return -1;
  int prot = f->flags & FIELD_PROT_MASK;
  if (field_list_debug && prot == FIELD_HIDDEN) return FIELD_READONLY;
  return prot;
}

int SetFieldListProt(object_type* object, const char* name, int prot) {
  // A value outside the mask would spill into the kind or permanent bits when it is or-ed into
  // flags.
  if (prot < 0 || prot > FIELD_PROT_MASK) {
    std::printf("SetFieldListProt: bad protection status 0x%x\n", static_cast<unsigned>(prot));
    return -1;
  }
  FieldList* f = find_in(object, name);
  if (!f) {
    std::printf("SetFieldListProt: fieldlist for '%s' not found\n", name ? name : "");
    return -1;
  }
  // The previous protection is returned as stored, without the debugging substitution
  // GetFieldListProt makes, so a caller can put it back exactly.
  int old = f->flags & FIELD_PROT_MASK;
  f->flags = (f->flags & ~FIELD_PROT_MASK) | prot;
  return old;
}

int GetFieldListType(object_type* object, const char* name) {
  FieldList* f = find_in(object, name);
  return f ? (f->flags & FIELD_KIND_MASK) : -1;
}

// Changes the kind bits only. The info that belongs to the new kind, a slot or an indirect path
// and field, is filled in separately through GetFieldListInfo.
int SetFieldListType(object_type* object, const char* name, int kind) {
  if (kind & ~FIELD_KIND_MASK) {
    std::printf("SetFieldListType: bad field type 0x%x\n", static_cast<unsigned>(kind));
    return -1;
  }
  FieldList* f = find_in(object, name);
  if (!f) {
    std::printf("SetFieldListType: fieldlist for '%s' not found\n", name ? name : "");
    return -1;
  }
  int old = f->flags & FIELD_KIND_MASK;
  f->flags = (f->flags & ~FIELD_KIND_MASK) | kind;
  return old;
}

// Points into the list entry itself, so writes through it change the type, and it is valid only
// while the field exists. Texts stored there for an indirect field become the entry's to free.
FieldListInfo* GetFieldListInfo(object_type* object, const char* name) {
  FieldList* f = find_in(object, name);
  return f ? &f->info : nullptr;
}

// The text still belongs to the entry; SetFieldListDesc and deletion of the field both free it.
char* GetFieldListDesc(object_type* object, const char* name) {
  FieldList* f = find_in(object, name);
  if (!f) {
    std::printf("GetFieldListDesc: fieldlist for '%s' not found\n", name ? name : "");
    return nullptr;
  }
  return f->description;
}

int SetFieldListDesc(object_type* object, const char* name, const char* text) {
  FieldList* f = find_in(object, name);
  if (!f) {
    std::printf("SetFieldListDesc: fieldlist for '%s' not found\n", name ? name : "");
    return 0;
  }
  FreeString(f->description);
  f->description = CopyString(text ? text : "");
  return 1;
}

int FieldIsPermanent(object_type* object, const char* name) {
  FieldList* f = find_in(object, name);
  return f && (f->flags & FIELD_PERMANENT) ? 1 : 0;
}

// Stops at the first entry already marked, so a list whose head is permanent is left alone, and
// fields appended to it later keep the flag clear.
void FieldListMakePermanent(object_type* object) {
  if (!object) return;
  for (FieldList* f = object->fieldlist; f && !(f->flags & FIELD_PERMANENT); f = f->next)
    f->flags |= FIELD_PERMANENT;
}

// Appends to whatever the target already holds. If an allocation fails, the entries copied so far
// remain and the rest are left out.
void CopyFieldList(object_type* from, object_type* to) {
  if (!from || !to) return;
  FieldList** tail = &to->fieldlist;
  while (*tail) tail = &(*tail)->next;
  for (FieldList* f = from->fieldlist; f; f = f->next) {
    FieldList* c = new_entry(f->name);
    if (!c) {
      std::perror("CopyFieldList");
      return;
    }
    FreeString(c->description);
    c->description = CopyString(f->description);
    // Protection and kind carry over, but the copy starts out not permanent.
    c->flags = f->flags & ~FIELD_PERMANENT;
    c->info = f->info;
    // Every list owns its indirect texts, so deleting the field from one
    // copy never frees texts another object type still reads.
    if ((f->flags & FIELD_KIND_MASK) == FIELD_INDIRECT) {
      c->info.ind.path = CopyString(f->info.ind.path);
      c->info.ind.field = CopyString(f->info.ind.field);
    }
    *tail = c;
    tail = &c->next;
  }
}

// Order does not matter: the counts must agree and each field of a must be found by name in b.
// Names, whole flags (the permanent bit included) and slot or indirect texts are compared;
// descriptions are not.
int FieldListEqual(FieldList* a, FieldList* b) {
  int na = 0, nb = 0;
  for (FieldList* f = a; f; f = f->next) ++na;
  for (FieldList* f = b; f; f = f->next) ++nb;
  if (na != nb) return 0;
  for (FieldList* f = a; f; f = f->next) {
    FieldList* g = FindFieldList(b, f->name);
    if (!g || g->flags != f->flags) return 0;
    int kind = f->flags & FIELD_KIND_MASK;
    if (kind == FIELD_EXTENDED && f->info.slot != g->info.slot) return 0;
    if (kind == FIELD_INDIRECT &&
        (!same_text(f->info.ind.path, g->info.ind.path) || !same_text(f->info.ind.field, g->info.ind.field)))
      return 0;
  }
  return 1;
}

// Fills the list from the whitespace-separated field names registered for the type's structure. A
// type with no name or no registered fields counts as success and gets no entries.
int AddDefaultFieldList(object_type* object) {
  if (!object || !object->type) return 1;
  char* names = FieldHashFindAndCopy(object->type);
  if (!names) return 1;
  const char* header = FieldHashFind("element_type");
  // A structure is taken to start with the common element header when its field names begin with
  // exactly those of "element_type". A missing or empty header entry means no protections are set
  // here.
  bool element_based = header && *header && std::strncmp(names, header, std::strlen(header)) == 0;
  bool in_header = element_based;
  int ok = 1;
  const char* seps = " \t\n";
  std::string text = names;
  FreeString(names);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t b = text.find_first_not_of(seps, pos);
    if (b == std::string::npos) break;
    size_t e = text.find_first_of(seps, b);
    if (e == std::string::npos) e = text.size();
    std::string name = text.substr(b, e - b);
    pos = e;
    if (!AddFieldList(object, name.c_str())) {
      std::printf("AddDefaultFieldList: error adding to field list\n");
      ok = 0;
      break;
    }
    if (in_header) {
      SetFieldListProt(object, name.c_str(), FIELD_HIDDEN);
      // The flag drops only after "next" itself has been hidden. With a header of "name index
      // next" and a type of "name index next Vm Im", the first three are hidden and Vm and Im keep
      // the default protection.
      if (name == "next") in_header = false;
    }
  }
  // Loosens a few header fields again. This has to follow the loop, which hid them along with the
  // rest of the header.
  if (element_based) {
    for (const char* n : {"name", "index", "object"})
      if (FieldListExists(object, n)) SetFieldListProt(object, n, FIELD_READONLY);
    for (const char* n : {"x", "y", "z"})
      if (FieldListExists(object, n)) SetFieldListProt(object, n, FIELD_READWRITE);
  }
  return ok;
}

void DisplayFieldList(object_type* object) {
  if (!object || !object->fieldlist) return;
  std::printf("\nFIELDS%s\n", field_list_debug ? " (debugging on)" : "");
  for (FieldList* f = object->fieldlist; f; f = f->next) {
    int prot = f->flags & FIELD_PROT_MASK;
    const char* label = prot == FIELD_READONLY ? "(ro)" : prot == FIELD_HIDDEN ? "(hidden)" : "";
    // The value shown is the type's default, read from its defaults element, and is blank when
    // there is none.
    const char* value = object->defaults ? ElmFieldValue(object->defaults, f->name) : nullptr;
    std::printf("  %-10s %-15s %-10s %s\n", label, f->name, value ? value : "",
                f->description ? f->description : "");
  }
}

// Any nonzero value is stored as 1. The old setting is returned so that a caller can restore it.
int SetFieldListDebug(int on) {
  int old = field_list_debug;
  field_list_debug = on ? 1 : 0;
  return old;
}

int GetFieldListDebug() { return field_list_debug; }

// ---- iterator ---------------------------------------------------------------

FieldListIterator* FLIOpen(object_type* object) {
  auto* it = new (std::nothrow) FieldListIterator{object, object ? object->fieldlist : nullptr};
  if (!it) std::perror("FLIOpen");
  return it;
}
int FLIValid(FieldListIterator* it) { return it && it->current ? 1 : 0; }
void FLINext(FieldListIterator* it) {
  if (it && it->current) it->current = it->current->next;
}
char* FLIName(FieldListIterator* it) { return FLIValid(it) ? it->current->name : nullptr; }
int FLIType(FieldListIterator* it) { return FLIValid(it) ? (it->current->flags & FIELD_KIND_MASK) : -1; }
int FLIProt(FieldListIterator* it) {
  if (!FLIValid(it)) return -1;
  int prot = it->current->flags & FIELD_PROT_MASK;
  return field_list_debug && prot == FIELD_HIDDEN ? FIELD_READONLY : prot;
}
FieldListInfo* FLIInfo(FieldListIterator* it) { return FLIValid(it) ? &it->current->info : nullptr; }
// Moves the iterator to the named field, searching from the head of the list wherever it stands
// now. On failure the position is unchanged.
int FLIFind(FieldListIterator* it, const char* name) {
  if (!it || !it->object) return 0;
  FieldList* f = FindFieldList(it->object->fieldlist, name);
  if (!f) return 0;
  it->current = f;
  return 1;
}
void FLIClose(FieldListIterator* it) { delete it; }

// ---- extended-field storage -----------------------------------------------------

int AddExtField(Element* e) {
  if (!e) return -1;
  for (int i = 0; i < e->nextfields; ++i) {
    if (!e->extfields[i]) {
      e->extfields[i] = CopyString("");
      return i;
    }
  }
  // nextfields is a short: beyond it the slot array cannot grow.
  void* grown = e->nextfields < 32767
                    ? std::realloc(e->extfields, sizeof(char*) * static_cast<size_t>(e->nextfields + 1))
                    : nullptr;
  if (!grown) {
    std::printf("Error allocating memory for additional extended field\n");
    std::printf("Extended fields on element %s lost\n", Pathname(e));
    // Failure is not partial: the element loses all its extended fields, and later reads of their
    // slots fail the range check.
    DelAllExtFields(e);
    return -1;
  }
  e->extfields = static_cast<char**>(grown);
  int slot = e->nextfields++;
  e->extfields[slot] = CopyString("");
  return slot;
}

// Leaves a null hole rather than closing the gap, because the slot numbers kept in field lists and
// message records must go on meaning the same slots. AddExtField fills the hole later.
int DelExtField(Element* e, int index) {
  if (!e || index < 0 || index >= e->nextfields) return 0;
  FreeString(e->extfields[index]);
  e->extfields[index] = nullptr;
  return 1;
}

void DelAllExtFields(Element* e) {
  if (!e) return;
  for (int i = 0; i < e->nextfields; ++i) FreeString(e->extfields[i]);
  std::free(e->extfields);
  e->extfields = nullptr;
  e->nextfields = 0;
}

int CopyExtFields(Element* from, Element* to) {
  if (!from || !to) return 0;
  // The target's pointer is overwritten, not freed, so the target must not own an array of its
  // own. Clearing it first also means a failed allocation leaves no share in the source's array,
  // which both elements would otherwise free.
  to->extfields = nullptr;
  to->nextfields = 0;
  if (from->nextfields <= 0) return 1;
  auto** slots = static_cast<char**>(std::calloc(static_cast<size_t>(from->nextfields), sizeof(char*)));
  if (!slots) {
    std::printf("CoptExtFields: Unable to allocate memory for extended fields on element '%s'\n",
                Pathname(to));
    return 0;
  }
  // Null holes are copied as holes, so every slot number means the same in both elements.
  for (int i = 0; i < from->nextfields; ++i) slots[i] = from->extfields[i] ? CopyString(from->extfields[i]) : nullptr;
  to->extfields = slots;
  to->nextfields = from->nextfields;
  return 1;
}

long MemUsageExtFields(Element* e) {
  if (!e) return 0;
  // Counts 8 bytes a slot plus each text with its terminator. Three slots holding "0.5", null and
  // an empty text come to 24 + 4 + 1 = 29.
  long n = 8L * e->nextfields;
  for (int i = 0; i < e->nextfields; ++i)
    if (e->extfields[i]) n += static_cast<long>(std::strlen(e->extfields[i]) + 1);
  return n;
}

// Returns 0 for a field that is neither extended nor indirect, as well as on failure.
int SetExtField(Element* e, const char* field, const char* value) {
  if (!e || !e->object || !field) return 0;
  FieldList* f = FindFieldList(e->object->fieldlist, field);
  if (!f) return 0;
  int kind = f->flags & FIELD_KIND_MASK;
  if (kind == FIELD_EXTENDED) {
    int i = f->info.slot;
    // The slot number comes from the type, but the array belongs to the element, which may have
    // fewer slots.
    if (i < 0 || i >= e->nextfields) {
      std::printf("SetExtField: bad field index from fieldlist\n");
      return 0;
    }
    FreeString(e->extfields[i]);
    e->extfields[i] = CopyString(value ? value : "");
    return 1;
  }
  if (kind == FIELD_INDIRECT) {
    Element* target = resolve_target(e, f->info.ind.path);
    if (!target) {
      report_dangling("SetExtField", e, field, f->info.ind);
      return 0;
    }
    // The write is handed to the target element, and its result is returned as this one's.
    return SetElement(target, f->info.ind.field, value);
  }
  return 0;
}

// For an extended field the result is the element's own text, not a copy: the next SetExtField or
// DelExtField on that slot frees it. An emptied slot gives null.
char* GetExtField(Element* e, const char* field) {
  if (!e || !e->object || !field) return nullptr;
  FieldList* f = FindFieldList(e->object->fieldlist, field);
  if (!f) return nullptr;
  int kind = f->flags & FIELD_KIND_MASK;
  if (kind == FIELD_EXTENDED) {
    int i = f->info.slot;
    if (i < 0 || i >= e->nextfields) {
      std::printf("GetExtField: bad field index from fieldlist\n");
      return nullptr;
    }
    return e->extfields[i];
  }
  if (kind == FIELD_INDIRECT) {
    Element* saved_working = WorkingElement();
    Element* saved_active = ActiveElement;
    SetWorkingElement(e);
    ActiveElement = e;
    Element* target = f->info.ind.path ? GetElement(f->info.ind.path) : nullptr;
    // Unlike resolve_target, the working element stays on the owner until the value has been read
    // as well, and is restored only then.
    char* value = target ? ElmFieldValue(target, f->info.ind.field) : nullptr;
    SetWorkingElement(saved_working);
    ActiveElement = saved_active;
    if (!target) report_dangling("GetExtField", e, field, f->info.ind);
    return value;
  }
  return nullptr;
}

void DisplayExtFields(Element* e) {
  if (!e || !e->object) return;
  FieldListIterator* it = FLIOpen(e->object);
  if (!it) return;
  for (; FLIValid(it); FLINext(it)) {
    // FLIProt turns hidden into read-only while debugging, so hidden fields are listed then.
    if (FLIProt(it) == FIELD_HIDDEN) continue;
    FieldList* f = it->current;
    int kind = f->flags & FIELD_KIND_MASK;
    if (kind == FIELD_EXTENDED) {
      int i = f->info.slot;
      if (i >= 0 && i < e->nextfields)
        std::printf("%-20s = %s\n", f->name, e->extfields[i] ? e->extfields[i] : "");
    } else if (kind == FIELD_INDIRECT) {
      Element* target = resolve_target(e, f->info.ind.path);
      if (!target) {
        report_dangling("DisplayExtField", e, f->name, f->info.ind);
        continue;
      }
      char* v = ElmFieldValue(target, f->info.ind.field);
      std::printf("%-20s = %s\n", f->name, v ? v : "");
    }
  }
  FLIClose(it);
}

// Consumes text: the argument is freed and a new string returned, so the caller must use only the
// result. Given "x y" and an extended field Vm, it returns "x y Vm".
char* AddExtFieldsToString(Element* e, char* text) {
  std::string s = text ? text : "";
  if (e && e->object)
    for (FieldList* f = e->object->fieldlist; f; f = f->next) {
      int kind = f->flags & FIELD_KIND_MASK;
      if (kind == FIELD_EXTENDED || kind == FIELD_INDIRECT) {
        s += ' ';
        s += f->name;
      }
    }
  FreeString(text);
  return CopyString(s.c_str());
}

// ---- message reads -----------------------------------------------------------------

void* GetExtFieldAdr(Element* e, const char* field, ExtFieldReadFunc* func) {
  if (!e || !e->object || !field) return nullptr;
  FieldList* f = FindFieldList(e->object->fieldlist, field);
  if (!f) return nullptr;
  int kind = f->flags & FIELD_KIND_MASK;
  if (kind != FIELD_EXTENDED && kind != FIELD_INDIRECT) return nullptr;
  if (kind == FIELD_EXTENDED && (f->info.slot < 0 || f->info.slot >= e->nextfields)) {
    std::printf("GetExtFieldAdr: bad extended field index from fieldlist\n");
    return nullptr;
  }
  auto* rec = new (std::nothrow) ExtFieldSlotData{};
  if (!rec) {
    std::perror("GetExtFieldAdr");
    return nullptr;
  }
  rec->element = e;
  // Slot -1 marks an indirect record; an extended one overwrites it and leaves path null.
  // GetExtFieldNameByAdr tells the two apart by path.
  rec->slot = -1;
  if (kind == FIELD_EXTENDED) {
    rec->slot = f->info.slot;
    if (func) *func = ExtFieldMessageData;
  } else {
    // The record keeps its own copies, so it stays valid whatever becomes
    // of the object type it was read from.
    rec->path = CopyString(f->info.ind.path);
    rec->field = CopyString(f->info.ind.field);
    if (func) *func = IndFieldMessageData;
  }
  return rec;
}

void FreeExtFieldAdr(void* data, ExtFieldReadFunc func) {
  // The function is the only sign of what data points to, so anything not paired with one of the
  // two readers here is left untouched.
  if (!data || (func != ExtFieldMessageData && func != IndFieldMessageData)) return;
  auto* rec = static_cast<ExtFieldSlotData*>(data);
  FreeString(rec->path);
  FreeString(rec->field);
  delete rec;
}

// The reverse of GetExtFieldAdr: finds the field whose slot, or whose path and field texts, match
// the record. The name returned belongs to the list entry.
char* GetExtFieldNameByAdr(Element* e, void* data) {
  if (!e || !e->object || !data) return nullptr;
  auto* rec = static_cast<ExtFieldSlotData*>(data);
  for (FieldList* f = e->object->fieldlist; f; f = f->next) {
    int kind = f->flags & FIELD_KIND_MASK;
    if (kind == FIELD_EXTENDED && !rec->path && f->info.slot == rec->slot) return f->name;
    if (kind == FIELD_INDIRECT && rec->path && same_text(f->info.ind.path, rec->path) &&
        same_text(f->info.ind.field, rec->field))
      return f->name;
  }
  return nullptr;
}

double ExtFieldMessageData(Slot* slot) {
  auto* rec = static_cast<ExtFieldSlotData*>(slot->data);
  Element* e = rec->element;
  // The text is fetched through the element on each read, never cached, since SetExtField replaces
  // the string and AddExtField may move the array.
  const char* text = rec->slot >= 0 && rec->slot < e->nextfields ? e->extfields[rec->slot] : nullptr;
  if (!text) {
    // An emptied slot reads 0 from now on without looking again.
    slot->func = VoidMessageData;
    return 0.0;
  }
  return static_cast<double>(Atof(text));
}

double IndFieldMessageData(Slot* slot) {
  auto* rec = static_cast<ExtFieldSlotData*>(slot->data);
  // The path is resolved afresh on each read. A dangling one gives 0 and a message, but the reader
  // stays in place, so delivery resumes if the target appears later.
  Element* target = resolve_target(rec->element, rec->path);
  if (!target) {
    std::printf("IndFieldMessageData: dangling indirect field reference\n");
    std::printf("from element %s to element %s field %s\n", Pathname(rec->element), rec->path ? rec->path : "",
                rec->field ? rec->field : "");
    return 0.0;
  }
  char* v = ElmFieldValue(target, rec->field);
  return v ? static_cast<double>(Atof(v)) : 0.0;
}
