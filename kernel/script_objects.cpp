// addaction, deleteaction, addobject, setdefault, getdefault and the
// compiled-level object definition with the environment variables of types
// and elements.
#include "kernel/script_objects.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "kernel/pool.h"
#include "kernel/schedule.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "sys/getopt.h"

// Lets scripts change what elements do and define new object types. An edit to one element's
// actions works on a copy from ObjectModify; ObjectCacheCheck then picks the type the element ends
// up with, so elements with equal edits can share one. The lists of a type hold loose entries in
// front of a permanent tail, and the loose ones are copied before they are relinked or marked,
// because other types may point at them. Field defaults and environment variables of a type both
// live in its prototype element, object->defaults.
int nextActionNumber = 10000;

namespace {

// The newline appended after each word counts towards this bound too.
constexpr size_t kMaxDescription = 1015;  // characters
constexpr size_t kMaxAuthor = 111;

// Appends to a bounded text; what would pass the bound is left out.
void AppendBounded(std::string& text, const std::string& more, size_t limit) {
  // Without this test a text already longer than the limit would make the unsigned subtraction
  // below wrap to a huge length.
  if (text.size() >= limit) return;
  // With 1010 characters held, a limit of 1015 and 10 more to add, the first 5 are kept.
  text += more.substr(0, limit - text.size());
}

// A shallow copy: the name, the function and the next pointer are those of the original, so the
// caller has to relink the copy where the chain changes.
ActionList* CopyActionEntry(const ActionList* a) {
  ActionList* c = static_cast<ActionList*>(std::malloc(sizeof(ActionList)));
  if (!c) return nullptr;
  *c = *a;
  return c;
}

// Fresh copies of the entries in front of the first permanent one, so that
// marking them permanent changes no list another object type shares.
void OwnActionHead(object_type* object) {
  // Points at the pointer that leads to the current entry, so the head and the later entries are
  // replaced in the same way.
  ActionList** link = &object->valid_actions;
  while (*link && !((*link)->flags & ACTIONLIST_PERMANENT)) {
    ActionList* c = CopyActionEntry(*link);
    // The chain is still whole here: entries already passed are copies, and the last of them leads
    // on to the remaining originals.
    if (!c) return;
    *link = c;
    // The copy's next still names the old successor, which the following turn replaces with its
    // own copy.
    link = &c->next;
  }
}

void OwnClassHead(object_type* object) {
  ClassList** link = &object->classes;
  while (*link && !((*link)->permanent & CLASS_PERMANENT)) {
    ClassList* c = static_cast<ClassList*>(std::malloc(sizeof(ClassList)));
    if (!c) return;
    *c = **link;
    *link = c;
    link = &c->next;
  }
}

// Unlike the action and class entries, a message entry is copied with its name and slot names, so
// the new entry shares no text with the old one.
void OwnMsgHead(object_type* object) {
  MsgList** link = &object->valid_msgs;
  while (*link && !((*link)->flags & MSGLIST_PERMANENT)) {
    MsgList* m = *link;
    MsgList* c = static_cast<MsgList*>(std::calloc(1, sizeof(MsgList)));
    if (!c) return;
    *c = *m;
    c->name = CopyString(m->name);
    if (m->nslots > 0 && m->slotnames) {
      c->slotnames = static_cast<char**>(std::calloc(static_cast<size_t>(m->nslots), sizeof(char*)));
      if (c->slotnames)
        for (int i = 0; i < m->nslots; ++i) c->slotnames[i] = CopyString(m->slotnames[i]);
    }
    *link = c;
    link = &c->next;
  }
}

// Null or a word without leading digits gives 0, and reading stops at the first character that
// does not fit: "12ab" gives 12, "010" gives 10 and "0x10" gives 0.
int ReadDecimal(const char* text) { return static_cast<int>(std::strtol(text ? text : "", nullptr, 10)); }

// The prototype of a type, made (zeroed, of the type's size) when it has none.
Element* EnsurePrototype(const char* command, object_type* object) {
  // A prototype made once stays with the type, so values set earlier are still there on later
  // calls.
  if (object->defaults) return object->defaults;
  if (object->size <= 0) {
    std::printf("%s: Could not allocate default values storage\n", command);
    return nullptr;
  }
  Element* proto = static_cast<Element*>(AllocElementRecord(static_cast<size_t>(object->size)));
  if (!proto) {
    std::printf("%s: Could not allocate default values storage\n", command);
    return nullptr;
  }
  proto->object = object;
  // The prototype bears the type's own name and is not attached to the element tree here.
  proto->name = ShareName(object->name);
  object->defaults = proto;
  return proto;
}

}  // namespace

// ---- action lists ------------------------------------------------------------------------

int UpdateActionObjects(object_type* object) {
  // Gives the type its own loose action entries and points their object field at it. The copies
  // are linked in only after the last one has been made, so a failed allocation returns 0 with the
  // list as it was. The replaced entries are not freed here, as another type may still use them.
  if (!object) return 0;
  std::vector<ActionList*> fresh;
  ActionList* a = object->valid_actions;
  for (; a && !(a->flags & ACTIONLIST_PERMANENT); a = a->next) {
    ActionList* c = CopyActionEntry(a);
    if (!c) {
      std::perror("UpdateActionObjects");
      for (ActionList* f : fresh) std::free(f);
      return 0;
    }
    c->object = object;
    fresh.push_back(c);
  }
  if (fresh.empty()) return 1;
  for (size_t i = 0; i + 1 < fresh.size(); ++i) fresh[i]->next = fresh[i + 1];
  // The last copy leads on to the first permanent entry, or to null when the list has none, so the
  // permanent tail stays shared.
  fresh.back()->next = a;
  object->valid_actions = fresh.front();
  return 1;
}

// Takes an action out without writing to any existing entry, since the list may be shared. Returns
// 0 when the name is not registered, the type has no such action or memory runs out.
int DeleteActionFromObject(object_type* object, const char* actionname) {
  Action* registered = GetAction(actionname);
  if (!object || !registered) return 0;
  ActionList* target = object->valid_actions;
  while (target && target->type != registered->type) target = target->next;
  if (!target) return 0;
  // Removing the head only moves this type's own pointer, so nothing needs copying.
  if (target == object->valid_actions) {
    object->valid_actions = target->next;
    return 1;
  }
  std::vector<ActionList*> fresh;
  for (ActionList* a = object->valid_actions; a != target; a = a->next) {
    ActionList* c = CopyActionEntry(a);
    if (!c) {
      std::perror("DeleteActionFromObject");
      for (ActionList* f : fresh) std::free(f);
      return 0;
    }
    fresh.push_back(c);
  }
  for (size_t i = 0; i + 1 < fresh.size(); ++i) fresh[i]->next = fresh[i + 1];
  // For a list A, B, C, D without C, copies of A and B are made and B's copy leads to D; the old
  // chain stays complete for other users. The list is not empty here because the target was not
  // the head.
  fresh.back()->next = target->next;
  object->valid_actions = fresh.front();
  return 1;
}

// Returns 0 for an unknown action as well, so do_delete_action goes on in that case and it is
// DeleteActionFromObject that refuses.
int ActionIsPermanent(object_type* object, const char* actionname) {
  Action* registered = GetAction(actionname);
  if (!object || !registered) return 0;
  ActionList* a = GetActionListByType(object, registered->type);
  return a && (a->flags & ACTIONLIST_PERMANENT) ? 1 : 0;
}

namespace {

// The schedule calls the element's new entries from the next step on; a
// pass that did not hold the element takes it in only at the next reset,
// which is said.
void NoteActionChange(const char* command, Element* e, const char* action) {
  Action* registered = GetAction(action);
  if (!registered) return;
  // A result above zero is the case where the running pass cannot take the change in before a
  // reset.
  if (RescheduleElementActions(e, registered->type) > 0)
    std::printf("%s: '%s' of '%s' is simulated from the next reset\n", command, action, Pathname(e));
}

}  // namespace

int do_add_action(int argc, char** argv) {
  initopt(argc, argv, "[element] action-name value-or-function");
  if (Q_getopt(argc, argv) != 0 || optargc > 4) {
    printoptusage(argc, argv);
    return 0;
  }
  // The count includes the command word. Two arguments only register an action name with a number;
  // three attach a script function to an element.
  if (optargc == 3) {
    AddAction(optargv[1], ReadDecimal(optargv[2]));
    OK();
    return 1;
  }
  std::string path = optargv[1], name = optargv[2], function = optargv[3];
  Element* e = GetElement(path.c_str());
  if (!e) {
    InvalidPath(argv[0], path.c_str());
    return 0;
  }
  // The first unknown name gets 10000 and the next 10001. The name stays registered even if the
  // steps below fail.
  if (!GetAction(name.c_str())) AddAction(name.c_str(), nextActionNumber++);
  object_type* copy = ObjectModify(e->object);
  if (!copy) {
    std::fprintf(stderr, "%s: Cannot modify object; cannot add action '%s' to element '%s'\n", argv[0], name.c_str(),
                 path.c_str());
    return 0;
  }
  AddActionToObject(copy, name.c_str(), CopyString(function.c_str()), 1);
  // Remembered because UpdateActionObjects may put a copy in its place, after which this entry has
  // to be freed by hand.
  ActionList* added = copy->valid_actions;
  // An equal copy in use already takes the place of this one, whose new
  // entry is freed with it.
  object_type* shared = ObjectCacheCheck(copy);
  // Only a copy that was kept needs its entries pointed at it; an equal type already in use is
  // taken as it stands.
  if (shared == copy) {
    if (!UpdateActionObjects(copy)) return 0;
    // The entry now has a fresh copy of its own (sharing its function text).
    if (copy->valid_actions != added) std::free(added);
  }
  e->object = shared;
  NoteActionChange(argv[0], e, name.c_str());
  OK();
  return 1;
}

int do_delete_action(int argc, char** argv) {
  if (!parse_plain(argc, argv, "element action-name\n")) return 0;
  std::string path = optargv[1], name = optargv[2];
  Element* e = GetElement(path.c_str());
  if (!e) {
    InvalidPath(argv[0], path.c_str());
    return 0;
  }
  // Tested before ObjectModify, so a refused deletion makes no copy of the type.
  if (ActionIsPermanent(e->object, name.c_str())) {
    std::fprintf(stderr, "%s: Cannot delete permanent action '%s' on element '%s'\n", argv[0], name.c_str(),
                 path.c_str());
    return 0;
  }
  object_type* copy = ObjectModify(e->object);
  if (!copy) return 0;
  if (!DeleteActionFromObject(copy, name.c_str())) {
    // The element has not been switched to the copy yet, so the copy can simply be dropped.
    ObjectFree(copy);
    return 0;
  }
  e->object = ObjectCacheCheck(copy);
  NoteActionChange(argv[0], e, name.c_str());
  OK();
  return 1;
}

// ---- addobject ----------------------------------------------------------------------------

void do_add_extobject(int argc, char** argv) {
  if (argc > 1 && GetObject(argv[1])) {
    ReportError("%s: object '%s' already exists\n", argv[0], argv[1]);
    return;
  }
  initopt(argc, argv, "object-name element-name -author author-text -description description-text ...");
  if (optargc != 3) {
    printoptusage(argc, argv);
    return;
  }
  // Name and element are taken by position from the raw words, so they have to come before the
  // options.
  std::string name = argv[1], path = argv[2];
  Element* e = GetElement(path.c_str());
  if (!e) {
    ReportError("%s: element %s not found\n", argv[0], path.c_str());
    return;
  }
  // A private copy made here only to be copied into the new type is freed
  // once that is done.
  object_type* scratch = nullptr;
  if (!(e->object->flags & OBJECT_PRIVATE_COPY)) {
    scratch = ObjectModify(e->object);
    if (!scratch) return;
    e->object = scratch;
  }
  std::string description, author;
  int status;
  while ((status = Q_getopt(argc, argv)) == 1) {
    if (!std::strcmp(Q_optopt, "-description")) {
      for (int i = 1; i < optargc; ++i) AppendBounded(description, std::string(optargv[i]) + "\n", kMaxDescription);
    } else if (!std::strcmp(Q_optopt, "-author")) {
      for (int i = 1; i < optargc; ++i) AppendBounded(author, optargv[i], kMaxAuthor);
    }
  }
  if (status < 0) {
    printoptusage(argc, argv);
    return;
  }
  // A struct copy, so at first the lists are the element type's own. The field list is copied
  // before registering, the loose action, class and message entries after it.
  object_type record = *e->object;
  // The new type owns its lists' own entries: the element's private copy,
  // which other elements may share, keeps its entries as they are.
  record.fieldlist = nullptr;
  CopyFieldList(e->object, &record);
  record.name = CopyString(name.c_str());
  if (!AddObject(&record)) {
    FieldListFree(&record);
    FreeString(record.name);
    return;
  }
  // The record is a local that ends with this function, so from here on the registered type is
  // used.
  object_type* object = GetObject(name.c_str());
  // The shaped element itself becomes the prototype, and its current field values become the
  // defaults of the new type.
  object->defaults = e;
  e->object = object;
  // Freed only now that the element points at the new type; earlier it would have been left with a
  // freed one.
  ObjectFree(scratch);
  if (!description.empty()) object->description = CopyString(description.c_str());
  object->author = CopyString(author.c_str());
  // The flag came along with the struct copy. Left set, it would make a later addobject on an
  // element of this type skip the ObjectModify step above.
  object->flags &= ~OBJECT_PRIVATE_COPY;
  // These three have to run before the MakePermanent calls, which would otherwise mark entries
  // that other types also reach.
  OwnActionHead(object);
  OwnClassHead(object);
  OwnMsgHead(object);
  FieldListMakePermanent(object);
  ClassListMakePermanent(object);
  MsgListMakePermanent(object);
  ActionListMakePermanent(object);
  // As a prototype the element leaves the simulation: its subtree goes out of the path hash, then
  // the element out of the tree.
  ElementHashRemoveTree(e);
  DetachElement(e);
  OK();
}

// ---- defaults -------------------------------------------------------------------------------

int do_setdefault(int argc, char** argv) {
  initopt(argc, argv, "object-name field-name value ...");
  // Command word and type name are taken off the count, and the rest must form pairs: a type with
  // two fields and values gives 6 - 2 = 4, which passes.
  if (Q_getopt(argc, argv) != 0 || (optargc - 2) % 2 != 0) {
    printoptusage(argc, argv);
    return 0;
  }
  object_type* object = GetObject(optargv[1]);
  if (!object) {
    std::printf("%s: Unknown object '%s'\n", argv[0], optargv[1]);
    return 0;
  }
  Element* proto = EnsurePrototype(argv[0], object);
  if (!proto) return 0;
  int result = 0;
  for (int i = 2; i + 1 < optargc; i += 2) {
    result = SetElement(proto, optargv[i], optargv[i + 1]);
    if (!result)
      std::printf("%s: cannot set default value for field '%s' of object '%s'\n", argv[0], optargv[i], object->name);
  }
  // The result is that of the last pair; an earlier pair that failed shows only in its printed
  // message.
  return result;
}

// Returns a fresh copy of the text. Asking for a default also creates the prototype when the type
// has none, and "0" is the answer when that cannot be done.
char* do_getdefault(int argc, char** argv) {
  if (!parse_plain(argc, argv, "object-name field-name")) return nullptr;
  object_type* object = GetObject(optargv[1]);
  if (!object) {
    std::printf("%s: Unknown object '%s'\n", argv[0], optargv[1]);
    return nullptr;
  }
  Element* proto = EnsurePrototype(argv[0], object);
  if (!proto) return CopyString("0");
  char* value = ElmFieldValue(proto, optargv[2]);
  return value ? CopyString(value) : nullptr;
}

// ---- the compiled-level definition -----------------------------------------------------------

int do_add_object(int argc, char** argv) {
  // Defines a type from a struct name and a handler name. The fixed words come first, then class
  // names up to the first option word, then the options. What needs the registered type or its
  // prototype waits until AddObject has succeeded.
  if (argc < 5) {
    std::printf("usage: %s name data function class\n", argv[0]);
    std::printf("\t[-author text]\n");
    std::printf("\t[-messages name type nslots slotnames]\n");
    std::printf("\t[-actions names]\n");
    std::printf("\t[-fields names]\n");
    std::printf("\t[-default args]\n");
    std::printf("\t[-environment var value var2 value2 ..]\n");
    std::printf("\t[-description text]\n");
    return 0;
  }
  object_type record{};
  record.name = CopyString(argv[1]);
  record.method = 0;
  int size = StructSize(argv[2]);
  if (size <= 0) {
    ReportError("do_add_object: invalid data type\n");
    FreeString(record.name);
    return 0;
  }
  record.type = CopyString(argv[2]);
  record.size = size;
  PFI handler = GetFuncAddress(argv[3]);
  if (!handler) {
    ReportError("do_add_object: could not find function '%s'\n", argv[3]);
    return 0;
  }
  record.function = handler;
  // The struct's field names come as one text separated by blanks, tabs or newlines.
  if (const char* names = FieldHashFind(argv[2])) {
    std::string all = names;
    size_t pos = 0;
    while (pos < all.size()) {
      size_t end = all.find_first_of(" \t\n", pos);
      if (end == std::string::npos) end = all.size();
      std::string field = all.substr(pos, end - pos);
      // Steps over the separator. Two in a row give an empty name, which is skipped below; after
      // the last name the position passes the end and the loop stops.
      pos = end + 1;
      if (field.empty()) continue;
      if (!AddFieldList(&record, field.c_str())) {
        std::printf("do_add_object: error adding to field list\n");
        return 0;
      }
    }
  }
  // Only these exact words switch the mode, so other words that start with a dash are read as data
  // of the current option.
  auto is_mode = [](const char* w) {
    static const char* const modes[] = {"-default", "-environment", "-actions", "-fields", "-hfields",
                                        "-description", "-author", "-messages"};
    for (const char* m : modes)
      if (!std::strcmp(w, m)) return true;
    return false;
  };
  int i = 4;
  for (; i < argc && !is_mode(argv[i]); ++i) ObjectAddClass(&record, ClassID(argv[i]), 1);

  struct PendingAction {
    std::string name;
    PFI function;
  };
  std::vector<PendingAction> actions;
  std::string description, author;
  int environment = -1;  // index of the first word after -environment
  std::string mode;
  for (; i < argc; ++i) {
    const char* w = argv[i];
    if (is_mode(w)) {
      mode = w;
      // Only the position is kept, because the prototype that holds the variables does not exist
      // yet. The first -environment counts; later ones are ignored.
      if (mode == "-environment" && environment < 0) environment = i + 1;
      if (mode == "-messages") {
        if (i + 3 >= argc) {
          std::printf("do_add_object: insufficient arguments to %s\n", argv[0]);
          return 0;
        }
        const char* mname = argv[i + 1];
        int number = ReadDecimal(argv[i + 2]);
        int nslots = ReadDecimal(argv[i + 3]);
        if (nslots < 0 || i + 3 + nslots >= argc) {
          std::printf("do_add_object: insufficient arguments to %s\n", argv[0]);
          return 0;
        }
        std::vector<const char*> slots(argv + i + 4, argv + i + 4 + nslots);
        MsgListAdd(&record, mname, number, slots.data(), nslots);
        // Leaves the index on the last word used, and the loop's own step moves past it. With the
        // option at word 6 and 2 slots, the words 7 to 11 are consumed and reading goes on at 12.
        i += 3 + nslots;
        mode.clear();
      }
      continue;
    }
    if (mode == "-actions") {
      // A star marks a name followed by its own function, as in "*RESET MyReset"; a name without
      // one is answered by the type's handler.
      if (w[0] == '*') {
        if (i + 1 >= argc) break;
        PFI f = GetFuncAddress(argv[i + 1]);
        if (!f) {
          ReportError("do_add_object: cant find function '%s'\n", argv[i + 1]);
          return 0;
        }
        actions.push_back({w + 1, f});
        ++i;
      } else {
        actions.push_back({w, handler});
      }
    } else if (mode == "-fields" || mode == "-hfields") {
      if (i + 1 >= argc) break;
      const char* field = w;
      // The description is consumed before the field is checked, so an unknown field does not make
      // its description pass for the next field name.
      const char* desc = argv[++i];
      if (!FieldListExists(&record, field)) {
        std::printf("do_add_object: object %s field %s desc %s\n", record.name, field, desc);
        continue;
      }
      SetFieldListProt(&record, field, mode == "-fields" ? FIELD_READWRITE : FIELD_HIDDEN);
      SetFieldListDesc(&record, field, desc);
    } else if (mode == "-description") {
      AppendBounded(description, std::string(w) + "\n", kMaxDescription);
    } else if (mode == "-author") {
      // Author words are joined without a separator, while each description word gets a line of
      // its own.
      AppendBounded(author, w, kMaxAuthor);
    }
  }
  for (const PendingAction& a : actions) {
    // The final 0 goes with a compiled function's address; do_add_action passes 1 with the text of
    // a script function.
    if (!AddActionToObject(&record, a.name.c_str(), reinterpret_cast<void*>(a.function), 0))
      ReportError("do_add_object: unable to add action '%s' to '%s'\n", a.name.c_str(), record.name);
  }
  record.description = description.empty() ? nullptr : CopyString(description.c_str());
  record.author = author.empty() ? nullptr : CopyString(author.c_str());
  Element* proto = static_cast<Element*>(AllocElementRecord(static_cast<size_t>(size)));
  record.defaults = proto;
  if (!AddObject(&record)) {
    // Registration failed, so no type has taken over the prototype.
    FreeElementRecord(proto);
    return 0;
  }
  object_type* object = GetObject(record.name);
  if (proto) {
    proto->object = object;
    if (environment > 0) {
      // Reads pairs until a word begins with a dash, whether in the variable's or the value's
      // place, so a value such as -5 ends the list too.
      for (int k = environment; k + 1 < argc && argv[k][0] != '-'; k += 2) {
        if (argv[k + 1][0] == '-') break;
        AddExtField(proto);
        SetExtField(proto, argv[k], argv[k + 1]);
      }
    }
    // The entries were added to the local record, so they are pointed at the registered type
    // before that record goes away.
    for (ActionList* a = object->valid_actions; a; a = a->next) a->object = object;
    ActionListMakePermanent(object);
    ClassListMakePermanent(object);
    MsgListMakePermanent(object);
    FieldListMakePermanent(object);
  }
  OK();
  return 1;
}

// ---- environment variables -----------------------------------------------------------------

int do_setobjenv(int argc, char** argv) {
  initopt(argc, argv, "object-name variable value ...");
  if (Q_getopt(argc, argv) != 0 || (optargc - 2) % 2 != 0) {
    printoptusage(argc, argv);
    return 0;
  }
  object_type* object = GetObject(optargv[1]);
  if (!object) {
    ReportError("could not find object '%s'\n", optargv[1]);
    return 0;
  }
  for (int i = 2; i + 1 < optargc; i += 2) SetExtField(object->defaults, optargv[i], optargv[i + 1]);
  return 1;
}

// The caller gets a fresh copy of the value, or null when the type or the variable is not found.
char* do_getobjenv(int argc, char** argv) {
  if (!parse_plain(argc, argv, "object-name variable")) return nullptr;
  object_type* object = GetObject(optargv[1]);
  if (!object) {
    ReportError("could not find object '%s'\n", optargv[1]);
    return nullptr;
  }
  char* value = GetExtField(object->defaults, optargv[2]);
  return value ? CopyString(value) : nullptr;
}

// Hands on the pointer from GetExtField without copying it, unlike do_getobjenv.
char* getobjenv(object_type* object, const char* variable) {
  if (!object || !variable) return nullptr;
  return GetExtField(object->defaults, variable);
}

char* do_getelementenv(int argc, char** argv) {
  if (argc < 3) {
    std::printf("usage: %s element variable\n", argv[0]);
    return nullptr;
  }
  Element* e = GetElement(argv[1]);
  if (!e) {
    InvalidPath(argv[0], argv[1]);
    return nullptr;
  }
  char* value = GetExtField(e, argv[2]);
  return value ? CopyString(value) : nullptr;
}

// A null argument gives 0 and sets nothing.
int SetElementEnv(Element* element, const char* variable, const char* value) {
  if (!element || !variable || !value) return 0;
  return SetExtField(element, variable, value);
}

int do_setelementenv(int argc, char** argv) {
  if (argc < 4) {
    std::printf("usage: %s element variable value [variable value]\n", argv[0]);
    return 0;
  }
  Element* e = GetElement(argv[1]);
  if (!e) {
    InvalidPath(argv[0], argv[1]);
    return 0;
  }
  // A last variable without a value is ignored: with 5 words only the pair at 2 and 3 is set. The
  // results of the single settings do not affect the returned 1.
  for (int i = 2; i + 1 < argc; i += 2) SetElementEnv(e, argv[i], argv[i + 1]);
  return 1;
}
