// Classes: named tags that object types carry so that a whole family of
// types (every segment, every event buffer) can be selected alike.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/kernel.h"
#include "kernel/registry.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "sys/getopt.h"

namespace {

// Keeps a table from class names to integer ids and works on the lists of ids that object types
// carry. Names enter through ClassHashPut and are looked up with ClassHashFind, while tests on an
// element walk its object type's list and compare ids. A lookup result of 0 means the class is
// unknown, so a class needs a nonzero id. The commands that change an element's classes edit the
// object type returned by ObjectModify, then store in the element what ObjectCacheCheck returns.
KRegistry class_hash_table;

int ClassSlotId(const KRegistry::Slot& s) { return *static_cast<int*>(s.value); }

// Defines a class with the next free id; 0 (silently) when already known.
int DefineClass(const char* name) {
  // The new id is one above the highest in use: after the basic classes 1 to 5, the next name gets
  // 6. In an empty table the first id is 1, never 0.
  int highest = 0;
  for (const auto& s : class_hash_table.slots) {
    if (!s.key) continue;
    if (std::strcmp(s.key, name) == 0) return 0;
    if (ClassSlotId(s) > highest) highest = ClassSlotId(s);
  }
  ClassHashPut(name, highest + 1);
  return 1;
}

// The element that addclass or deleteclass (`command`) names by `path`;
// null after reporting that there is none.
Element* ClassCommandElement(const char* command, const char* path) {
  Element* element = GetElement(path);
  if (!element) std::fprintf(stderr, "%s: cannot find element '%s'\n", command, path);
  return element;
}

}  // namespace

void ClassHashInit() { class_hash_table.reset(100); }

void BasicClasses() {
  AddClass("element", 1);
  AddClass("segment", 2);
  AddClass("buffer", 3);
  AddClass("projection", 4);
  AddClass("connection", 5);
}

int ClassHashPut(const char* name, int id) {
  if (!name) return 0;
  char* key = CopyString(name);
  int* value = static_cast<int*>(std::malloc(sizeof(int)));
  if (!key || !value) {
    FreeString(key);
    std::free(value);
    ReportError("out of memory\n");
    return 0;
  }
  *value = id;
  // An equal key takes the slot over; the older key and value stay allocated
  // only if the slot was new, so free ours when one already held the name.
  KRegistry::Slot* existing = class_hash_table.find(name);
  if (existing) {
    FreeString(key);
    *static_cast<int*>(existing->value) = id;
    std::free(value);
    return 1;
  }
  // Once entered, key and value belong to the table; if entering fails they are still ours to
  // free.
  if (!class_hash_table.enter(key, value)) {
    FreeString(key);
    std::free(value);
    ReportError("class hash table full\n");
    return 0;
  }
  return 1;
}

int AddClass(const char* name, int id) { return ClassHashPut(name, id); }

int ClassHashFind(const char* name) {
  KRegistry::Slot* s = class_hash_table.find(name);
  return s ? ClassSlotId(*s) : 0;
}

int ClassID(const char* name) { return ClassHashFind(name); }

// If two names share an id, the first in slot order is returned. The result is the table's own key
// or a literal, so callers must neither change nor free it.
char* GetClassName(int id) {
  for (const auto& s : class_hash_table.slots)
    if (s.key && ClassSlotId(s) == id) return const_cast<char*>(s.key);
  return const_cast<char*>("???");
}

int CheckClass(Element* element, int id) { return element ? ObjectHasClass(element->object, id) : 0; }

int ObjectHasClass(object_type* object, int id) {
  for (ClassList* c = object ? object->classes : nullptr; c; c = c->next)
    if (c->id == id) return 1;
  return 0;
}

// Returns the masked flag, so test for nonzero rather than for 1.
int ClassIsPermanent(object_type* object, const char* classname) {
  int id = ClassHashFind(classname);
  if (!id || !object) return 0;
  for (ClassList* c = object->classes; c; c = c->next)
    if (c->id == id) return c->permanent & CLASS_PERMANENT;
  return 0;
}

// Stops at the first entry already permanent and leaves those behind it unvisited, so it relies on
// their being permanent too.
void ClassListMakePermanent(object_type* object) {
  if (!object) return;
  for (ClassList* c = object->classes; c && !(c->permanent & CLASS_PERMANENT); c = c->next)
    c->permanent |= CLASS_PERMANENT;
}

// Compares ids regardless of order and ignores the permanent flags: 2, 5 equals 5, 2. Only a's ids
// are looked up in b, so the count check is what tells 2 from 2, 5. Assumes no id repeats within a
// list.
int ClassListEqual(ClassList* a, ClassList* b) {
  int na = 0, nb = 0;
  for (ClassList* p = a; p; p = p->next) ++na;
  for (ClassList* p = b; p; p = p->next) ++nb;
  if (na != nb) return 0;
  for (ClassList* p = a; p; p = p->next) {
    bool found = false;
    for (ClassList* q = b; q && !found; q = q->next) found = q->id == p->id;
    if (!found) return 0;
  }
  return 1;
}

// ---- Commands -------------------------------------------------------------------

void do_list_classes(int argc, char** argv) {
  if (!parse_plain(argc, argv, "")) return;
  std::printf("DEFINED CLASSES:\n");
  int n = 0;
  for (const auto& s : class_hash_table.slots) {
    if (!s.key) continue;
    std::printf("%-12s", s.key);
    if (++n % 4 == 0) std::printf("\n");
  }
  std::printf("\n\n");
}

int do_add_class(int argc, char** argv) {
  initopt(argc, argv, "[element] class-name");
  // optargc includes the command word: 2 means a class name alone, 3 an element and a class.
  if (Q_getopt(argc, argv) != 0 || optargc < 2 || optargc > 3) {
    printoptusage(argc, argv);
    return 0;
  }
  if (optargc == 2) {
    if (!DefineClass(optargv[1])) return 0;
    OK();
    return 1;
  }
  const char* classname = optargv[2];
  Element* element = ClassCommandElement(argv[0], optargv[1]);
  if (!element) return 0;
  // The class stays defined even if the object type cannot be modified below.
  if (!ClassHashFind(classname)) DefineClass(classname);
  object_type* copy = ObjectModify(element->object);
  if (!copy) {
    std::fprintf(stderr, "%s: Cannot modify object; cannot add class '%s' to element '%s'\n", argv[0], classname,
                 Pathname(element));
    return 0;
  }
  ObjectAddClass(copy, ClassHashFind(classname), 0);
  element->object = ObjectCacheCheck(copy);
  OK();
  return 1;
}

int do_delete_class(int argc, char** argv) {
  if (!parse_plain(argc, argv, "element class-name")) return 0;
  const char* classname = optargv[2];
  Element* element = ClassCommandElement(argv[0], optargv[1]);
  if (!element) return 0;
  int id = ClassHashFind(classname);
  if (!id) {
    std::fprintf(stderr, "%s: invalid class\n", argv[0]);
    return 0;
  }
  if (ClassIsPermanent(element->object, classname)) {
    std::fprintf(stderr, "%s: cannot delete permanent class '%s' from element '%s'\n", argv[0], classname,
                 Pathname(element));
    return 0;
  }
  // Entries in front of the removed one are copied so that a list tail
  // shared with other object types is never changed.
  ClassList* head = nullptr;
  ClassList* last = nullptr;
  ClassList* c = element->object->classes;
  // With ids 3, 1, 7 and class 1 to remove, only 3 is copied and then linked to the existing 7;
  // the old list still reads 3, 1, 7.
  for (; c && c->id != id; c = c->next) {
    ClassList* fresh = static_cast<ClassList*>(std::malloc(sizeof(ClassList)));
    if (!fresh) {
      std::perror("do_delete_class");
      for (ClassList* p = head; p;) {
        ClassList* n = p->next;
        std::free(p);
        p = n;
      }
      return 0;
    }
    fresh->id = c->id;
    fresh->permanent = c->permanent;
    fresh->next = nullptr;
    if (last)
      last->next = fresh;
    else
      head = fresh;
    last = fresh;
  }
  // The class exists but is not on this element. The whole list has been copied by now, so the
  // copies are freed.
  if (!c) {
    for (ClassList* p = head; p;) {
      ClassList* n = p->next;
      std::free(p);
      p = n;
    }
    std::fprintf(stderr, "%s: class '%s' not found on element '%s'\n", argv[0], classname, Pathname(element));
    return 0;
  }
  // Without a copied entry the removed one was first, and the new list starts at its successor,
  // which may be null.
  if (last)
    last->next = c->next;
  else
    head = c->next;
  object_type* copy = ObjectModify(element->object);
  if (!copy) return 0;
  copy->classes = head;
  element->object = ObjectCacheCheck(copy);
  OK();
  return 1;
}
