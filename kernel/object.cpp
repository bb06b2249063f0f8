// Object types: the registry, the built-in type "neutral", private copies of
// a type for element-specific changes and the cache that shares them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "kernel/registry.h"
#include "shell/errors.h"
#include "shell/shell.h"

namespace {

// Holds the types that can be found by name. Copies from ObjectModify are never entered, so
// looking up the name such a copy carries gives the registered type.
KRegistry object_hash_table;

// Private copies in use, newest first; it only grows.
struct CacheEntry {
  object_type* object;
  CacheEntry* next;
};
CacheEntry* CacheList = nullptr;

// The type each private copy not yet through the cache was made from: the
// entries a copy's lists hold that its original's do not are its own.
std::unordered_map<object_type*, object_type*>& ModifiedFrom() {
  static std::unordered_map<object_type*, object_type*> from;
  return from;
}

// Frees entries from the head of the chain until it meets one the original also holds. That works
// because additions go in at the front: with original A, B and copy X, Y, A, B it frees X and Y
// and stops at A. Collecting all of the original's entries still finds the shared tail after the
// original has gained new heads of its own.
template <class Entry, class Free>
void FreeOwnEntries(Entry* chain, Entry* original, Free free_entry) {
  std::unordered_set<Entry*> shared;
  for (Entry* e = original; e; e = e->next) shared.insert(e);
  while (chain && !shared.count(chain)) {
    Entry* next = chain->next;
    free_entry(chain);
    chain = next;
  }
}

// Frees what a private copy about to be discarded added to the lists it
// shares with the type it was made from.
void FreeOwnListEntries(object_type* copy, object_type* original) {
  FreeOwnEntries(copy->valid_actions, original->valid_actions, [](ActionList* a) {
    // For a script action the function pointer is really an allocated text; otherwise it points at
    // code and must not be freed.
    if (a->script) FreeString(static_cast<char*>(a->function));
    std::free(a);
  });
  FreeOwnEntries(copy->classes, original->classes, [](ClassList* c) { std::free(c); });
  FreeOwnEntries(copy->valid_msgs, original->valid_msgs, [](MsgList* m) {
    for (int i = 0; m->slotnames && i < m->nslots; ++i) std::free(m->slotnames[i]);
    std::free(m->slotnames);
    std::free(m->name);
    std::free(m);
  });
}

bool SameText(const char* a, const char* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return std::strcmp(a, b) == 0;
}

// Super and defaults must be the same pointers, which limits matches to variants of one type,
// since ObjectModify gives each copy the type it varies as super.
bool ObjectsEqual(object_type* a, object_type* b) {
  return a->super == b->super && a->defaults == b->defaults &&
         SameText(a->description, b->description) && SameText(a->author, b->author) &&
         ClassListEqual(a->classes, b->classes) && ActionListEqual(a->valid_actions, b->valid_actions) &&
         FieldListEqual(a->fieldlist, b->fieldlist) && MsgListEqual(a->valid_msgs, b->valid_msgs);
}

}  // namespace

void ObjectHashInit() { object_hash_table.reset(2000); }

// The copy is shallow: the registered type goes on using the record's name, texts and lists, so
// the caller may drop the record itself but must not free what it points to. Returns 0 on failure,
// with nothing but the struct freed.
int AddObject(object_type* record) {
  if (!record || !record->name) return 0;
  object_type* copy = static_cast<object_type*>(std::malloc(sizeof(object_type)));
  if (!copy) {
    ReportError("out of memory\n");
    return 0;
  }
  *copy = *record;
  if (!object_hash_table.enter(copy->name, copy)) {
    std::free(copy);
    ReportError("object hash table full\n");
    return 0;
  }
  return 1;
}

object_type* ObjectHashFind(const char* name) {
  KRegistry::Slot* s = object_hash_table.find(name);
  return s ? static_cast<object_type*>(s->value) : nullptr;
}

object_type* GetObject(const char* name) {
  if (!name) return nullptr;
  return ObjectHashFind(name);
}

int ObjectCount() {
  int n = 0;
  for (const auto& s : object_hash_table.slots)
    if (s.key) ++n;
  return n;
}

// Counts down over occupied slots in table order: for i = 2 it passes two types and returns the
// third. A negative or too large i gives null.
object_type* ObjectAt(int i) {
  for (const auto& s : object_hash_table.slots) {
    if (!s.key) continue;
    if (i-- == 0) return static_cast<object_type*>(s.value);
  }
  return nullptr;
}

// A flag on any type up the super chain counts, so a private copy answers like the type it varies.
int ObjectOwnsData(object_type* object) {
  if (!object) return 0;
  for (object_type* o = object; o; o = o->super)
    if (o->flags & OBJECT_OWNS_DATA) return 1;
  return GetActionFunc(object, DELETE, nullptr, nullptr) ? 1 : 0;
}

int ObjectAnswersCopy(object_type* object) {
  return object && GetActionFunc(object, COPY, nullptr, nullptr) ? 1 : 0;
}

void ObjectAddClass(object_type* object, int id, int permanent) {
  if (!object) return;
  ClassList* entry = static_cast<ClassList*>(std::malloc(sizeof(ClassList)));
  if (!entry) {
    ReportError("out of memory\n");
    return;
  }
  entry->id = id;
  entry->permanent = permanent ? CLASS_PERMANENT : 0;
  // Prepending leaves the entries already in the list untouched. A private copy shares them with
  // its source, and FreeOwnEntries relies on the copy's own entries coming first.
  entry->next = object->classes;
  object->classes = entry;
}

object_type* BaseObject(Element* element) {
  if (!element || !element->object) return nullptr;
  object_type* o = element->object;
  while (o->super) o = o->super;
  return o;
}

// Compares type pointers up the super chain. An element using a private copy still matches its
// registered type, because that type is the copy's super.
int ElementIsA(Element* element, const char* objectname) {
  object_type* target = GetObject(objectname);
  if (!element || !target) return 0;
  for (object_type* o = element->object; o; o = o->super)
    if (o == target) return 1;
  return 0;
}

int IsActive(Element* element) {
  return element && element->object && element->object->function ? 1 : 0;
}

// Gives the copy its own field list while the other lists and texts stay shared with the source.
// After changing the copy, pass it to ObjectCacheCheck and use what that returns.
object_type* ObjectModify(object_type* object) {
  if (!object) return nullptr;
  object_type* copy = static_cast<object_type*>(std::malloc(sizeof(object_type)));
  if (!copy) {
    ReportError("out of memory\n");
    return nullptr;
  }
  *copy = *object;
  copy->fieldlist = nullptr;
  CopyFieldList(object, copy);
  copy->flags |= OBJECT_PRIVATE_COPY;
  // Every private copy's super is the type it varies, not another copy.
  if (!(object->flags & OBJECT_PRIVATE_COPY)) copy->super = object;
  // Records the direct source, which may itself be a private copy and so differ from super: the
  // shared list tails are those of the source.
  ModifiedFrom()[copy] = object;
  return copy;
}

// Takes over the copy and returns either it or an equal cached one. In the second case the copy
// has been freed, so callers must go on with the returned pointer only.
object_type* ObjectCacheCheck(object_type* copy) {
  if (!copy) return nullptr;
  for (CacheEntry* c = CacheList; c; c = c->next) {
    // Must come before the comparison: a copy already cached would equal itself and be freed while
    // in use.
    if (c->object == copy) return copy;
    if (ObjectsEqual(c->object, copy)) {
      auto from = ModifiedFrom().find(copy);
      // Has to precede ObjectFree, which erases this map entry and frees the struct holding the
      // list heads.
      if (from != ModifiedFrom().end()) FreeOwnListEntries(copy, from->second);
      ObjectFree(copy);
      return c->object;
    }
  }
  ModifiedFrom().erase(copy);
  CacheEntry* entry = static_cast<CacheEntry*>(std::malloc(sizeof(CacheEntry)));
  if (!entry) {
    std::fprintf(stderr, "ObjectCacheEnter: out of memory\n");
    // The copy remains usable; it just can't be shared with later equal ones.
    return copy;
  }
  entry->object = copy;
  entry->next = CacheList;
  CacheList = entry;
  return copy;
}

// Frees only the field list and the struct, the parts ObjectModify made separately. Names, texts
// and other lists may belong to the source type as well.
void ObjectFree(object_type* object) {
  if (!object) return;
  ModifiedFrom().erase(object);
  FieldListFree(object);
  std::free(object);
}

void BasicObjects() {
  object_type record{};
  record.name = CopyString("neutral");
  record.type = CopyString("element_type");
  record.size = static_cast<int>(sizeof(element_type));
  record.function = nullptr;
  record.method = 0;
  ObjectAddClass(&record, 1, 1);
  AddDefaultFieldList(&record);
  if (!AddObject(&record)) return;
  object_type* neutral = GetObject("neutral");
  // The prototype can be created only once the type is registered, as Create is given it by name.
  // It is stored in the registry's copy, since the local record is no longer connected to it.
  neutral->defaults = Create("neutral", "proto", nullptr, nullptr, 0);
}

// ---- Access flags ----------------------------------------------------------

void Enable(Element* element) {
  if (element) element->flags = static_cast<short>(element->flags & ~ELEMENT_BLOCKED);
}

void Block(Element* element) {
  if (element) element->flags = static_cast<short>(element->flags | ELEMENT_BLOCKED);
}

int IsEnabled(Element* element) { return element && !(element->flags & ELEMENT_BLOCKED) ? 1 : 0; }

void HsolveBlock(Element* element) {
  if (element) element->flags = static_cast<short>(element->flags | ELEMENT_HSOLVED);
}

void HsolveEnable(Element* element) {
  if (element) element->flags = static_cast<short>(element->flags & ~ELEMENT_HSOLVED);
}

namespace {
// A single slot: setting a hook replaces the one before, and null turns the notices off.
void (*hsolved_delete_hook)(Element*) = nullptr;
}  // namespace

void SetHsolvedDeleteHook(void (*hook)(Element*)) { hsolved_delete_hook = hook; }

// Every element, not only those flagged as taken over: a solver also reads
// elements it leaves to their own actions (the channels of its element-based
// modes, their concentration sources).
void HsolvedDeleteNotice(Element* element) {
  if (hsolved_delete_hook && element) hsolved_delete_hook(element);
}

namespace {
// Unlike the single solver hooks, these add up and run in the order added; a hook added twice runs
// twice.
std::vector<void (*)(Element*)>& DeleteHooks() {
  static std::vector<void (*)(Element*)> hooks;
  return hooks;
}
}  // namespace

void AddDeleteHook(void (*hook)(Element*)) {
  if (hook) DeleteHooks().push_back(hook);
}

void DeleteNotice(Element* element) {
  if (!element) return;
  HsolvedDeleteNotice(element);
  // A hook must not call AddDeleteHook from here, as growing the vector would invalidate this
  // loop.
  for (auto hook : DeleteHooks()) hook(element);
}

namespace {
void (*hsolved_change_hook)(Element*, Msg*, const char*) = nullptr;
}  // namespace

void SetHsolvedChangeHook(void (*hook)(Element* element, Msg* msg, const char* field)) { hsolved_change_hook = hook; }

void HsolvedChangeNotice(Element* element, Msg* msg, const char* field) {
  // Only elements flagged as taken over are reported, in contrast to the delete notice.
  if (hsolved_change_hook && element && (element->flags & ELEMENT_HSOLVED)) hsolved_change_hook(element, msg, field);
}

namespace {
void (*hsolved_read_hook)(Element*) = nullptr;
}  // namespace

void SetHsolvedReadHook(void (*hook)(Element* element)) { hsolved_read_hook = hook; }

void HsolvedReadNotice(Element* element) {
  if (hsolved_read_hook && element && (element->flags & ELEMENT_HSOLVED)) hsolved_read_hook(element);
}

namespace {
void (*hsolved_msg_delete_hook)(Msg*) = nullptr;
}  // namespace

void SetHsolvedMsgDeleteHook(void (*hook)(Msg* msg)) { hsolved_msg_delete_hook = hook; }

void HsolvedMsgDeleteNotice(Msg* msg) {
  if (!hsolved_msg_delete_hook || !msg) return;
  // One flagged end is enough, and either end may be null.
  const bool solved = (msg->dst && (msg->dst->flags & ELEMENT_HSOLVED)) || (msg->src && (msg->src->flags & ELEMENT_HSOLVED));
  if (solved) hsolved_msg_delete_hook(msg);
}

int IsHsolved(Element* element) { return element && (element->flags & ELEMENT_HSOLVED) ? 1 : 0; }
