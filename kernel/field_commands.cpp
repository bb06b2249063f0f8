// Setting, reading and showing fields of elements, and the field commands:
// setfield, getfield, showfield, getfieldnames, addfield, deletefield and
// setfieldprot.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "kernel/owned_text.h"
#include "kernel/schedule.h"
#include "kernel/wildcard.h"
#include "shell/errors.h"
#include "shell/interp.h"
#include "shell/shell.h"
#include "sys/getopt.h"

namespace {

// The one SHOW request every reader reuses.
Action show_request = {const_cast<char*>("SHOW"), SHOW, nullptr, 0, nullptr, nullptr};

// The object level and protection that apply to setting `field` on `e`.
struct SetLevel {
  // The object at which the lookup of SET actions starts. It is the base of ActiveObject,
  // ActiveObject itself, or the element's own object.
  object_type* level;
  // One of the FIELD_ protections, or a negative number when the lookup found no entry for the
  // field. SetElement refuses a negative one, while do_set goes on and leaves the report to its
  // address lookup.
  int prot;
};

// Distinguishes an object's own action working on its own element from everyone else. The first
// case starts one level up, so that an action can hand a field on to its base.
SetLevel set_level(Element* e, const char* field) {
  if (e == ActiveElement && ActiveObject) {
    std::string ident = FieldNameProper(field);
    object_type* base = ActiveObject->super;
    // A field the base already lists keeps the base's protection, so an extending object gains no
    // extra rights over it. A field the base lacks was brought in by the active object, which may
    // write it freely.
    if (base && FieldListExists(base, ident.c_str())) return {base, GetFieldListProt(base, ident.c_str())};
    return {ActiveObject, FIELD_READWRITE};
  }
  // A field reached through indices, stars or "->" takes the protection of
  // the field it starts from: a read-only name or object stays read-only.
  int prot = GetFieldListProt(e->object, field);
  if (prot < 0) prot = GetFieldListProt(e->object, std::string(FieldNameProper(field)).c_str());
  return {e->object, prot};
}

// Puts `value` in the field at `addr` of the element's structure; `who`
// names the caller in reports. Name and index are the element's key among
// its siblings and in the path table: they change only by renaming. The name
// is a text shared with other elements, so no part of it is written in place.
void PutElementValue(const char* who, Element* element, char* addr, FieldInfo* info, const char* value) {
  // Name and index are recognised by address and not by spelling, so any field path that resolves
  // to them takes the renaming route.
  const bool is_name = addr == reinterpret_cast<char*>(&element->name);
  const bool is_index = addr == reinterpret_cast<char*>(&element->index);
  if (!is_name && !is_index) {
    const char* name_text = element->name;
    // Catches a path that ends inside the name text, such as a single character of it. The range
    // includes the terminating zero: for the name "soma" the offsets 0 to 4 are refused.
    if (name_text && addr >= name_text && addr <= name_text + std::strlen(name_text)) {
      ReportError("%s: the name of '%s' is changed only as a whole\n", who, Pathname(element));
      return;
    }
    // A text lives as long as the element holds it (see owned_text.h).
    const bool text = !info->function && info->indirection == 1 && info->type && !std::strcmp(info->type, "char");
    // Only a plain pointer to char is a text of its own. Function pointers, char arrays without
    // indirection and deeper pointers go through PutValue.
    if (text)
      PutOwnedText(reinterpret_cast<char**>(addr), value);
    else
      PutValue(addr, info, value);
    return;
  }
  // RenameElement takes both halves of the key, so the half not being set has to be passed along
  // with its present value. The name is copied, which keeps it independent of the element while
  // that is renamed.
  std::string name = element->name ? element->name : "";
  // PutValue converts into this local and not into the element, so a value it turns down leaves
  // the key as it was.
  int index = element->index;
  if (is_name) {
    name = value;
  } else if (!PutValue(reinterpret_cast<char*>(&index), info, value)) {
    return;
  }
  RenameElement(element, name.c_str(), index, who);
}

// Puts `value` into the field of the element's structure, bypassing actions
// and protections; `who` names the caller in the report of a missing field.
int PutStructField(const char* who, Element* element, const char* field, const char* value) {
  FieldInfo info{};
  char* base = reinterpret_cast<char*>(element);
  // An offset of zero or more is added to the element's address. The result -2 means that the
  // place depends on the contents of this element, and CalculateAddress must work it out from the
  // base. With any other negative result addr stays null and the field is reported.
  int off = CalculateOffset(element->object->type, field, &info);
  char* addr = nullptr;
  if (off >= 0) addr = base + off;
  else if (off == -2) addr = CalculateAddress(base, element->object->type, field, &info);
  if (!addr) {
    InvalidField(who, element, field);
    return 0;
  }
  // PutElementValue returns nothing, so the 1 that follows tells the caller that the field was
  // found, not that the value was accepted.
  PutElementValue(who, element, addr, &info, value);
  return 1;
}

// The element of addfield and deletefield (`command`): the one named before
// the field name, else the working element; null after reporting a bad path.
Element* FieldListElement(const char* command) {
  // optargc counts the command word too, so optargc - 1 == 1 means that just the field name was
  // given.
  Element* e = optargc - 1 == 1 ? WorkingElement() : GetElement(optargv[1]);
  if (!e || !e->object) {
    InvalidPath(command, optargc - 1 == 1 ? "." : optargv[1]);
    return nullptr;
  }
  return e;
}

// A connection record is not an element (its struct has no element header),
// so the class is read from the object type that describes it, never from
// the record.
bool is_connection(object_type* object) {
  // An id of zero or less is taken to mean that the class is not known, and then no object counts
  // as a connection.
  int id = ClassID("connection");
  return id > 0 && ObjectHasClass(object, id);
}

}  // namespace

// ---- setting ----------------------------------------------------------------

int CallSetActions(ActionList* entry, Element* element, Action* action) {
  // Offers the action to one level after another, from derived to base, until one returns nonzero.
  // The climb goes on from the object that owns the entry, not from the element's object, so a
  // level is not called twice when its SET action was itself found further up.
  while (entry) {
    if (CallActionByActionList(entry, element, action)) return 1;
    object_type* base = entry->object ? entry->object->super : nullptr;
    entry = base ? GetActionListByType(base, SET) : nullptr;
  }
  return 0;
}

// Tries the SET actions first, then the protection, then the extended fields and last the
// element's structure. Since the actions come before the protection check, an action may accept a
// field that is otherwise read-only; do_set checks the protection first. Returns 1 once a step has
// taken the field and 0 otherwise.
int SetElement(Element* element, const char* field, const char* value) {
  if (!element || !field || !value || !element->object) return 0;
  SetLevel sl = set_level(element, field);
  if (ActionList* entry = sl.level ? GetActionListByType(sl.level, SET) : nullptr) {
    // Laid out like an argument list: the count given in the action is 2 and does not include the
    // closing null.
    char* words[3] = {const_cast<char*>(field), const_cast<char*>(value), nullptr};
    Action set = {const_cast<char*>("SET"), SET, nullptr, 2, words, nullptr};
    if (CallSetActions(entry, element, &set)) return 1;
  }
  // Not only read-only and hidden stop here but also a negative protection, that is, a field the
  // object does not list.
  if (sl.prot != FIELD_READWRITE) return 0;
  if (SetExtField(element, field, value)) return 1;
  return PutStructField("SetElement", element, field, value);
}

// Shares just the last step with SetElement. Extended fields are not members of the structure, so
// they cannot be set through here.
int DirectSetElement(Element* element, const char* field, const char* value) {
  if (!element || !field || !value || !element->object) return 0;
  return PutStructField("DirectSetElement", element, field, value);
}

// Works field by field and, within a field, element by element. For one pair of field and element
// the order is protection, SET action, extended field, structure. A failure on one element is
// reported and the loop goes on with the next.
void do_set(int argc, char** argv) {
  static const char* usage = "[path[:connection]] field value ... -empty_ok";
  initopt(argc, argv, usage);
  bool empty_ok = false;
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION)
    if (!std::strcmp(Q_optopt, "-empty_ok")) empty_ok = true;
  if (status < 0) {
    printoptusage(argc, argv);
    return;
  }
  // The parity tells whether a path was given, since fields and values come in pairs. "setfield x
  // 1 y 2" has 5 words, odd, and means the working element; "setfield /cell x 1" has 4, even, so
  // the first word after the command is the path.
  int nwords = optargc;  // the command word and the positional words
  // The words are copied because SET actions called below may use the option parser themselves,
  // and the field and value pointers must stay valid for the whole loop.
  std::vector<std::string> words(optargv + 1, optargv + optargc);
  std::string path = ".";
  size_t first = 0;
  if (nwords % 2 == 0) {
    path = words[0];
    first = 1;
  }
  ElementList* list = WildcardGetElement(path.c_str(), 0);
  if (!list) {
    InvalidPath(argv[0], path.c_str());
    return;
  }
  // A null list is an error in every case, but a pattern that merely matches nothing is accepted
  // under -empty_ok. The list has to be freed even when it is empty.
  if (list->count == 0) {
    FreeElementList(list);
    if (empty_ok) {
      OK();
      return;
    }
    InvalidPath(argv[0], path.c_str());
    return;
  }
  std::vector<bool> done(static_cast<size_t>(list->count), false);  // taken by a special set
  for (size_t w = first; w < words.size(); w += 2) {
    const char* field = words[w].c_str();
    if (w + 1 >= words.size()) {
      TraceScript();
      std::printf("missing a value for field '%s'\n", field);
      FreeElementList(list);
      return;
    }
    const char* value = words[w + 1].c_str();
    // Elements of one wildcard often share a type, so the offset is looked up again only when the
    // type changes. The cache is declared inside the field loop because it holds for one field
    // name.
    const char* cached_type = nullptr;
    int cached_off = -1;
    FieldInfo cached_info{};
    for (int i = 0; i < list->count; ++i) {
      // A special set has already received all the words from its field onwards, so handing this
      // element a later pair would set it twice.
      if (done[static_cast<size_t>(i)]) continue;
      Element* e = list->elements[i];
      if (!e || !e->object) continue;
      SetLevel sl = set_level(e, field);
      if (sl.prot == FIELD_HIDDEN) {
        InvalidField(argv[0], e, field);
        continue;
      }
      if (sl.prot == FIELD_READONLY) {
        std::printf("%s: cannot set field '%s' of element '%s'\n", argv[0], field, Pathname(e));
        continue;
      }
      // True while the active object's SET action sets a field of its own element that its base
      // does not list. Calling that action again would recurse without end, so the value goes
      // straight to the fields. If the base does list the field, level is the base and its SET
      // action still runs.
      bool own_set = e == ActiveElement && sl.level == ActiveObject && ActiveAction == SET;
      ActionList* entry = (!own_set && sl.level) ? GetActionListByType(sl.level, SET) : nullptr;
      if (entry) {
        // The marker is an extended field on the object's defaults element. Its presence is what
        // counts, not its value.
        const char* special = sl.level->defaults ? GetExtField(sl.level->defaults, "SPECIAL_SET") : nullptr;
        if (special) {
          // The object takes all remaining words at once.
          std::vector<char*> rest;
          // Starts at the present field, not at the first one. For "setfield /cell x 1 y 2" with
          // the marker found at x, the action gets the four words x, 1, y and 2.
          for (size_t k = w; k < words.size(); ++k) rest.push_back(const_cast<char*>(words[k].c_str()));
          rest.push_back(nullptr);
          Action set = {const_cast<char*>("SET"), SET, nullptr, static_cast<int>(rest.size() - 1), rest.data(),
                        nullptr};
          done[static_cast<size_t>(i)] = true;
          // The action may run commands that call initopt, so the parser state is saved before the
          // call and put back after it. The same holds for the ordinary SET call below.
          OptionState* saved = savopt();
          CallActionsSubToBase(e, sl.level, &set);
          restoropt(saved);
          continue;
        }
        char* pair[3] = {const_cast<char*>(field), const_cast<char*>(value), nullptr};
        Action set = {const_cast<char*>("SET"), SET, nullptr, 2, pair, nullptr};
        OptionState* saved = savopt();
        int taken = CallSetActions(entry, e, &set);
        restoropt(saved);
        // A zero from all levels means that none of the actions wanted the field; it then falls
        // through to the plain storage.
        if (taken) continue;
      }
      if (SetExtField(e, field, value)) continue;
      const char* type = e->object->type;
      if (!cached_type || !type || std::strcmp(cached_type, type) != 0) {
        cached_type = type;
        cached_info = FieldInfo{};
        cached_off = CalculateOffset(type, field, &cached_info);
      }
      // CalculateAddress is handed this copy for the one element, so the cached description stays
      // as CalculateOffset left it for the next element.
      FieldInfo info = cached_info;
      char* addr = nullptr;
      if (cached_off >= 0) addr = reinterpret_cast<char*>(e) + cached_off;
      else if (cached_off == -2) addr = CalculateAddress(reinterpret_cast<char*>(e), type, field, &info);
      if (!addr) {
        InvalidField(argv[0], e, field);
        continue;
      }
      PutElementValue(argv[0], e, addr, &info, value);
      HsolvedChangeNotice(e, nullptr, field);
    }
  }
  FreeElementList(list);
  OK();
}

// ---- reading ------------------------------------------------------------------

char* FieldValue(Element* element, object_type* object, const char* field) {
  // Asks the SHOW action first and falls back to the structure when there is none or it declines.
  // The returned text is not the caller's to free, and the next SHOW request may replace it, so a
  // caller that keeps it must copy it. Extended fields are not searched here.
  if (!element || !object || !field) return nullptr;
  if (ActionList* entry = GetActionListByType(object, SHOW)) {
    show_request.data = const_cast<char*>(field);
    // The request is shared, so the answer of the previous reader is cleared; otherwise an action
    // that sets no passback would seem to return the old text.
    show_request.passback = nullptr;
    // CallActionFunc is given no object type and so has to rely on the element header, which a
    // connection record lacks. For a connection the entry found through its object type is called
    // directly.
    int r = is_connection(object) ? CallActionByActionList(entry, element, &show_request)
                                   : CallActionFunc(element, &show_request);
    // Results of 0 and -1 mean that the action did not answer. Anything else is an answer, and a
    // missing passback then counts as an empty text, not as a missing field.
    if (r > 0 || (r != 0 && r != -1)) return show_request.passback ? show_request.passback : const_cast<char*>("");
  }
  // The flag separates a field that does not exist from one whose value is blank.
  int found = 0;
  char* v = GetFieldStr(reinterpret_cast<char*>(element), object->type, field, &found);
  return found ? v : nullptr;
}

// A hidden field gives null just like an unknown one, so callers cannot tell them apart. Extended
// fields are the last resort, after the SHOW action and the structure.
char* ElmFieldValue(Element* element, const char* field) {
  if (!element || !field || !element->object) return nullptr;
  // The protection is stored under the plain field name, so an indexed field has to be reduced to
  // it before the lookup.
  std::string ident = FieldNameProper(field);
  if (GetFieldListProt(element->object, ident.c_str()) == FIELD_HIDDEN) return nullptr;
  char* v = FieldValue(element, element->object, field);
  return v ? v : GetExtField(element, field);
}

char* do_getfield(int argc, char** argv) {
  if (!parse_plain(argc, argv, "[path] field")) return nullptr;
  if (optargc - 1 > 2) {
    printoptusage(argc, argv);
    return nullptr;
  }
  // With one word it is the field and the working element is meant; with two the path comes first.
  // Both are copied out of the parser's array before a SHOW action can run.
  std::string path = optargc - 1 == 2 ? optargv[1] : ".";
  std::string field = optargv[optargc - 1];
  Element* e = GetElement(path.c_str());
  if (!e) {
    ReportError("could not find '%s'\n", path.c_str());
    return nullptr;
  }
  char* v = ElmFieldValue(e, field.c_str());
  if (!v) {
    ReportError("could not get the value for field '%s'\n", field.c_str());
    return nullptr;
  }
  // The value may lie in storage that the next read reuses, so the command returns its own copy.
  return CopyString(v);
}

// Failures return NULLArgv() and not a null pointer, so the caller can walk the result in every
// case.
char** do_getfields(int argc, char** argv) {
  if (!parse_plain(argc, argv, "element")) return NULLArgv();
  Element* e = GetElement(optargv[1]);
  if (!e || !e->object || !e->object->type) return NULLArgv();
  char* names = FieldHashFindAndCopy(e->object->type);
  if (!names) return NULLArgv();
  // The return value must replace names, because it is the text that is split and then freed
  // below.
  names = AddExtFieldsToString(e, names);
  int n = 0;
  char** list = nullptr;
  StringToArgList(names, &n, &list);
  FreeString(names);
  return list ? list : NULLArgv();
}

// ---- showing ------------------------------------------------------------------

void FieldFormat(const char* name, const char* text) { std::printf("%-20s = %s\n", name, text ? text : ""); }

// A field without a value is passed over in silence; reporting it is left to the caller.
void DisplayField(Element* element, object_type* object, const char* field) {
  char* v = FieldValue(element, object, field);
  if (v) FieldFormat(field, v);
}

// Reads the memory directly by the table entry for "type.field", without SHOW actions or
// protections. The caller must have checked those, as DisplayFields does.
void DisplayOneField(char* address, const char* type, const char* field) {
  if (!address || !type || !field) return;
  FieldInfo info{};
  std::string key = std::string(type) + "." + field;
  if (!GetInfo(key.c_str(), &info)) {
    std::printf("could not find field %s\n", field);
    return;
  }
  char* base = address + info.offset;
  // Kept as a copy, so that it does not depend on what later GetValue calls do with their result.
  std::string first = GetValue(base, &info);
  if (first.empty()) {
    FieldFormat(field, "???");
    return;
  }
  if (info.dimensions == 0) {
    FieldFormat(field, first.c_str());
    return;
  }
  std::string label = field;
  long total = 1;
  for (int d = 0; d < info.dimensions; ++d) {
    label.append("[").append(std::to_string(info.dimension_size[d])).append("]");
    // The dimensions are shown in the label and multiplied into the number of entries: 2 by 3
    // gives the label suffix [2][3] and a total of 6.
    total *= info.dimension_size[d];
  }
  std::printf("%-20s = { ", label.c_str());
  // An array of pointers advances by the size of a pointer, whatever it points to; other arrays
  // advance by the size of one entry.
  long step = info.indirection > 0 ? static_cast<long>(sizeof(void*)) : info.size;
  for (long k = 0; k < total; ++k) {
    std::printf("%s , ", GetValue(base + k * step, &info));
    long pos = k + 1;
    if (pos == total) {
      for (int d = 0; d < info.dimensions; ++d) std::printf("}");
      break;
    }
    // Multiplies the dimensions from the innermost outwards and marks the end of each completed
    // row. For a 2 by 3 field the products are 3 and 6, so the break is printed after entry 3;
    // entry 6 has already left the loop above.
    long product = 1;
    for (int d = info.dimensions - 1; d >= 0; --d) {
      product *= info.dimension_size[d];
      if (product > 0 && pos % product == 0) std::printf("},{");
    }
  }
  std::printf("\n");
}

// Goes through the type's field names in table order. Names before start are passed over, and skip
// leaves out start itself as well; a null start shows them all, and a start that is not in the
// list shows nothing. Without an object there is neither a protection check nor a SHOW action.
void DisplayFields(Element* element, object_type* object, char* address, const char* type, const char* start,
                   int skip) {
  if (!address || !type) return;
  const char* list = FieldHashFind(type);
  if (!list) return;
  std::string text = list;
  bool started = start == nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t b = text.find_first_not_of(" \t\n", pos);
    if (b == std::string::npos) break;
    size_t e = text.find_first_of(" \t\n", b);
    if (e == std::string::npos) e = text.size();
    std::string name = text.substr(b, e - b);
    pos = e;
    if (!started) {
      if (name != start) continue;
      started = true;
      if (skip) continue;
    }
    if (object && GetFieldListProt(object, name.c_str()) == FIELD_HIDDEN) continue;
    if (object && element) {
      if (ActionList* entry = GetActionListByType(object, SHOW)) {
        show_request.data = const_cast<char*>(name.c_str());
        show_request.passback = nullptr;
        int r = is_connection(object) ? CallActionByActionList(entry, element, &show_request)
                                       : CallActionFunc(element, &show_request);
        // The same rule as in FieldValue: 0 and -1 are no answer, and the field is then read from
        // memory below.
        if (r != 0 && r != -1) {
          FieldFormat(name.c_str(), show_request.passback ? show_request.passback : "");
          continue;
        }
      }
    }
    DisplayOneField(address, type, name.c_str());
  }
}

// Goes by the name of the base object, so objects extended from these two count as well. ShowBasic
// casts the element to Gelement_type on the strength of this answer.
int IsGElement(Element* element) {
  object_type* base = BaseObject(element);
  return base && base->name && (!std::strcmp(base->name, "compartment") || !std::strcmp(base->name, "symcompartment"));
}

void ShowObject(object_type* object) {
  if (!object) return;
  std::printf("\n");
  std::printf("%-20s = %s\n", "object", object->name ? object->name : "(null)");
  std::printf("%-20s = %s\n", "datatype", object->type ? object->type : "(null)");
  const char* fname = object->function ? GetFuncName(object->function) : nullptr;
  std::printf("%-20s = %s()\n", "function", fname ? fname : "(null)");
  std::printf("%-20s = ", "class");
  for (ClassList* c = object->classes; c; c = c->next) {
    const char* cn = GetClassName(c->id);
    std::printf("[ %s ] ", cn ? cn : "???");
  }
  std::printf("\n");
  std::printf("%-20s = %d bytes\n", "size", object->size);
  std::printf("%-20s = %s\n", "author", object->author ? object->author : "(null)");
  if (object->valid_actions) {
    std::printf("\nVALID ACTIONS\n\t");
    bool special = false;
    for (ActionList* a = object->valid_actions; a; a = a->next) {
      std::printf("%s  ", a->name ? a->name : "");
      // An action is special when it runs a script or a function other than the object's own. The
      // second listing below uses the same test the other way round, so the two must be changed
      // together.
      if (a->script || a->function != reinterpret_cast<void*>(object->function)) special = true;
    }
    std::printf("\n");
    if (special) {
      std::printf("\nSPECIAL FUNCTIONS\n");
      for (ActionList* a = object->valid_actions; a; a = a->next) {
        if (!a->script && a->function == reinterpret_cast<void*>(object->function)) continue;
        // For a script action the function pointer holds the script's name as text, so it is
        // printed as it is; a compiled function has to be looked up by its address.
        const char* n = a->script ? static_cast<const char*>(a->function)
                                  : (a->function ? GetFuncName(reinterpret_cast<PFI>(a->function)) : nullptr);
        std::printf("\t%-20s %s()\n", a->name ? a->name : "", n ? n : "(null)");
      }
    }
  }
  if (object->valid_msgs) {
    std::printf("\nVALID MESSAGES\n");
    for (MsgList* m = object->valid_msgs; m; m = m->next) {
      std::printf("\t[%d] %-20s : ", m->type, m->name ? m->name : "");
      for (int i = 0; i < m->nslots; ++i) std::printf("%s ", m->slotnames[i] ? m->slotnames[i] : "");
      std::printf("\n");
    }
  }
  DisplayFieldList(object);
  if (object->description) std::printf("\nDESCRIPTION\n\t%s", object->description);
  std::printf("\n");
}

void ShowBasic(Element* element) {
  if (!element) return;
  if (IsGElement(element)) {
    auto* g = reinterpret_cast<Gelement_type*>(element);
    std::printf("%-10s = ( %e , %e , %e )\n", "x0y0z0", g->x0, g->y0, g->z0);
  }
  std::printf("%-10s = ( %e , %e , %e )\n", "xyz", element->x, element->y, element->z);
  // The step through unsigned short stops a negative value from being widened with its sign: flags
  // of -1 print as ffff and not as ffffffff.
  std::printf("%-10s = %x\n", "flags", static_cast<unsigned>(static_cast<unsigned short>(element->flags)));
  if (element->flags & ELEMENT_BLOCKED) std::printf("BLOCKED\n");
  else if (element->object && element->object->function) std::printf("FUNCTIONAL\n");
  else std::printf("NOT FUNCTIONAL\n");
  // The masked bits are used as an index without a shift, so the clock number has to sit in the
  // lowest bits of flags.
  int clock = element->flags & ELEMENT_CLOCK_MASK;
  std::printf("Clock [ %d ] = %e\n", clock, clock_value[clock]);
  std::printf("%d incoming messages\n", static_cast<int>(element->nmsgin));
  std::printf("%d outgoing messages\n", static_cast<int>(element->nmsgout));
  std::printf("%s\n", std::string(53, '-').c_str());
}

// Shows what ShowBasic leaves out: the members after the common header, then the extended fields.
void ShowSpecific(Element* element) {
  if (!element || !element->object) return;
  // The names "z0" and "next" mark the last header member of the two kinds of element, and the
  // closing 1 leaves the marker out too. If that member were renamed or moved, the listing would
  // come out empty or begin at the wrong place.
  DisplayFields(element, element->object, reinterpret_cast<char*>(element), element->object->type,
                IsGElement(element) ? "z0" : "next", 1);
  DisplayExtFields(element);
}

void ShowAll(Element* element) {
  if (!element) return;
  ShowObject(element->object);
  ShowBasic(element);
  ShowSpecific(element);
}

// The three star words are requests for whole sections and are handled before any field lookup.
// Otherwise extended fields are tried ahead of the SHOW action and the structure, the reverse of
// the order in ElmFieldValue.
void ShowField(Element* element, const char* field) {
  if (!element || !field || !element->object) return;
  if (!std::strcmp(field, "**")) return ShowAll(element);
  if (!std::strcmp(field, "***")) {
    ShowObject(element->object);
    ShowBasic(element);
    return;
  }
  if (!std::strcmp(field, "*")) return ShowSpecific(element);
  if (GetFieldListProt(element->object, field) == FIELD_HIDDEN) return;
  if (char* v = GetExtField(element, field)) {
    std::string copy = v;
    FieldFormat(field, copy.c_str());
    return;
  }
  DisplayField(element, element->object, field);
}

void do_show(int argc, char** argv) {
  initopt(argc, argv, "[path[:connections]] [field] ... -all -basic -describe");
  bool all = false, basic = false, describe = false;
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
    if (!std::strcmp(Q_optopt, "-all")) all = true;
    else if (!std::strcmp(Q_optopt, "-basic")) basic = true;
    else if (!std::strcmp(Q_optopt, "-describe")) describe = true;
  }
  if (status < 0) {
    printoptusage(argc, argv);
    return;
  }
  std::vector<std::string> args(optargv + 1, optargv + optargc);
  std::string path = args.empty() ? Pathname(WorkingElement()) : args[0];
  ElementList* list = WildcardGetElement(path.c_str(), 0);
  std::vector<Element*> shown;
  size_t first_field = 1;
  // When the first word matches no element it is read as a field of the working element, so
  // "showfield x" works without a path.
  if (!list || list->count == 0) {
    Element* w = WorkingElement();
    // Star words are not fields, so looking them up would fail; they are let through for ShowField
    // to interpret.
    bool stars = !args.empty() && (args[0] == "*" || args[0] == "**" || args[0] == "***");
    if (!args.empty() && !stars && !ElmFieldValue(w, args[0].c_str())) {
      std::printf("'%s' is not an element or the field of the working element\n", args[0].c_str());
      if (list) FreeElementList(list);
      return;
    }
    shown.push_back(w);
    // The first word is now a field and not a path, so the field loop has to begin with it.
    first_field = 0;
  } else {
    // The pointers are copied out, which lets the list be freed once, before anything is shown.
    shown.assign(list->elements, list->elements + list->count);
  }
  if (list) FreeElementList(list);
  for (Element* e : shown) {
    if (!e) continue;
    std::printf("\n[ %s ]\n", Pathname(e));
    // Under -all the switches -basic and -describe have no further effect, and the object's
    // description is not printed.
    if (all) {
      ShowBasic(e);
      ShowSpecific(e);
    } else {
      if (describe) ShowObject(e->object);
      if (basic) ShowBasic(e);
    }
    for (size_t k = first_field; k < args.size(); ++k) ShowField(e, args[k].c_str());
  }
}

// ---- extended fields and protections ---------------------------------------------

int do_addfield(int argc, char** argv) {
  initopt(argc, argv, "[element] field-name -indirect element field -description text");
  std::string ind_path, ind_field, description;
  bool indirect = false, described = false;
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
    if (!std::strcmp(Q_optopt, "-indirect")) {
      indirect = true;
      // While an option is being handled, optargv holds that option's own words. They are copied
      // here because the next Q_getopt call replaces them.
      ind_path = optargv[1];
      ind_field = optargv[2];
    } else if (!std::strcmp(Q_optopt, "-description")) {
      described = true;
      description = optargv[1];
    }
  }
  if (status < 0 || optargc - 1 > 2) {
    printoptusage(argc, argv);
    return 0;
  }
  Element* e = FieldListElement(argv[0]);
  if (!e) return 0;
  std::string name = optargv[optargc - 1];
  if (FieldListExists(e->object, name.c_str())) {
    ReportError("%s: Field '%s' already exists on element '%s'\n", argv[0], name.c_str(), Pathname(e));
    return 0;
  }
  int target_prot = FIELD_READWRITE;
  if (indirect) {
    // The target path is resolved as seen from the element that gets the field, so a relative path
    // starts there. Both globals are put back before the error returns below, or later commands
    // would work on the wrong element.
    Element* saved_working = WorkingElement();
    Element* saved_active = ActiveElement;
    SetWorkingElement(e);
    ActiveElement = e;
    Element* target = GetElement(ind_path.c_str());
    // Reading the field is the test for its existence, so a hidden target field is turned down as
    // well.
    bool readable = target && ElmFieldValue(target, ind_field.c_str());
    SetWorkingElement(saved_working);
    ActiveElement = saved_active;
    if (!target) {
      ReportError("%s: can't find indirect element %s\n", argv[0], ind_path.c_str());
      return 0;
    }
    if (!readable) {
      ReportError("%s: can't find indirect element field %s\n", argv[0], ind_field.c_str());
      return 0;
    }
    std::string ident = FieldNameProper(ind_field.c_str());
    int p = GetFieldListProt(target->object, ident.c_str());
    // The new field takes on the target's protection, so that a read-only field does not become
    // writable through an indirect one. If the target lists no protection, read-write stays.
    if (p >= 0) target_prot = p;
  }
  // All changes go into the object that ObjectModify returns, and the element keeps its present
  // object until the end. ObjectCacheCheck decides which object is used, so its result, and not
  // copy, must be stored in the element.
  object_type* copy = ObjectModify(e->object);
  if (!copy || !AddFieldList(copy, name.c_str())) {
    std::fprintf(stderr, "%s: Failure to modify object; cannot add field '%s' to element '%s'\n", argv[0],
                 name.c_str(), Pathname(e));
    return 0;
  }
  if (described) SetFieldListDesc(copy, name.c_str(), description.c_str());
  FieldList* f = FindFieldList(copy->fieldlist, name.c_str());
  if (indirect) {
    f->info.ind.path = CopyString(ind_path.c_str());
    f->info.ind.field = CopyString(ind_field.c_str());
    SetFieldListType(copy, name.c_str(), FIELD_INDIRECT);
    SetFieldListProt(copy, name.c_str(), target_prot);
  } else {
    // The value lives in a slot of the element, while the object's field entry holds the slot
    // number. do_deletefield needs that number to release the slot.
    f->info.slot = AddExtField(e);
    SetFieldListType(copy, name.c_str(), FIELD_EXTENDED);
  }
  e->object = ObjectCacheCheck(copy);
  OK();
  return 1;
}

int do_deletefield(int argc, char** argv) {
  if (!parse_plain(argc, argv, "[element] field-name")) return 0;
  if (optargc - 1 > 2) {
    printoptusage(argc, argv);
    return 0;
  }
  Element* e = FieldListElement(argv[0]);
  if (!e) return 0;
  std::string name = optargv[optargc - 1];
  if (!FieldListExists(e->object, name.c_str())) {
    ReportError("%s: Field '%s' does not exist on element '%s'\n", argv[0], name.c_str(), Pathname(e));
    return 0;
  }
  object_type* obj = e->object;
  // Only a field added to this element's own object may go. Without a private copy the object is
  // still the common one, and a field that the base object lists belongs to the class.
  if (!(obj->flags & OBJECT_PRIVATE_COPY) || (obj->super && FieldListExists(obj->super, name.c_str()))) {
    ReportError("%s: Cannot delete permanent field '%s' on element '%s'\n", argv[0], name.c_str(), Pathname(e));
    return 0;
  }
  object_type* copy = ObjectModify(obj);
  if (!copy) {
    ReportError("%s: Failure to modify object; cannot delete field '%s' from element '%s'\n", argv[0],
                name.c_str(), Pathname(e));
    return 0;
  }
  FieldList* f = FindFieldList(copy->fieldlist, name.c_str());
  // The slot number is stored in the field entry, so the element's slot has to be released before
  // DelFieldList removes the entry.
  if (f && (f->flags & FIELD_KIND_MASK) == FIELD_EXTENDED) DelExtField(e, f->info.slot);
  DelFieldList(copy, name.c_str());  // releases an indirect field's own texts
  e->object = ObjectCacheCheck(copy);
  OK();
  return 1;
}

// Parses the command line twice: first for the debug switches, the syntax and the element, then
// for the protection changes. The element must be known before any field can be checked against
// it.
int do_setfieldprot(int argc, char** argv) {
  static const char* usage =
      "[element] -debug -nodebug -readwrite fields ... -readonly fields ... -hidden fields ...";
  static bool note_shown = false;
  initopt(argc, argv, usage);
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
    if (!std::strcmp(Q_optopt, "-debug")) {
      SetFieldListDebug(1);
      std::printf("%s debug on\n", argv[0]);
      if (!note_shown) {
        note_shown = true;
        std::printf("NOTE: this option is provided for debugging of\n");
        std::printf("      new objects.  If this option is used\n");
        std::printf("      routinely to access hidden or readonly fields\n");
        std::printf("      please tell the maintainers of the simulator\n");
        std::printf("      so that the default field protection might be\n");
        std::printf("      reconsidered.\n");
      }
    } else if (!std::strcmp(Q_optopt, "-nodebug")) {
      SetFieldListDebug(0);
      std::printf("%s debug off\n", argv[0]);
    }
  }
  if (status < 0 || optargc - 1 > 1) {
    printoptusage(argc, argv);
    return 0;
  }
  if (optargc - 1 == 0) {
    OK();
    return 1;
  }
  // Copied because the second initopt below starts the parser afresh and changes optargv.
  std::string path = optargv[1];
  Element* e = GetElement(path.c_str());
  if (!e || !e->object) {
    InvalidPath(argv[0], path.c_str());
    return 0;
  }
  // Second pass: the protection changes, in command order.
  struct Change {
    int prot;
    std::string field;
  };
  // All changes are gathered before the first is applied, so parsing is finished by then. A field
  // named twice is changed twice, and the last change wins.
  std::vector<Change> changes;
  initopt(argc, argv, usage);
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
    int prot = !std::strcmp(Q_optopt, "-readonly") ? FIELD_READONLY
               : !std::strcmp(Q_optopt, "-hidden") ? FIELD_HIDDEN
               : !std::strcmp(Q_optopt, "-readwrite") ? FIELD_READWRITE
                                                      : -1;
    if (prot < 0) continue;
    // Here optargc counts the words of the current option, so one option can name several fields.
    for (int k = 1; k < optargc; ++k) changes.push_back({prot, optargv[k]});
  }
  object_type* copy = nullptr;
  for (const Change& c : changes) {
    const char* field = c.field.c_str();
    // After the first change the search moves to the copy, which is the object being altered.
    object_type* cur = copy ? copy : e->object;
    FieldList* entry = FindFieldList(cur->fieldlist, field);
    if (!entry) {
      ReportError("%s: Field '%s' does not exist on element '%s'\n", argv[0], field, Pathname(e));
      continue;
    }
    object_type* obj = e->object;
    int def;
    FieldList* d = nullptr;
    // The limit is taken from e->object or its base and not from copy, so an earlier change in the
    // same command does not shift it.
    if (FieldIsPermanent(obj, field)) d = FindFieldList(obj->fieldlist, field);
    else if (obj->super) d = FindFieldList(obj->super->fieldlist, field);
    else d = FindFieldList(obj->fieldlist, field);
    def = d ? (d->flags & FIELD_PROT_MASK) : -1;
    // Protections are compared as numbers, a lower one giving more access. A read-only default can
    // thus be made hidden but not read-write, unless debugging is on, which turns the refusal into
    // a warning. A field without a default entry has -1 and no limit.
    if (def >= 0 && c.prot < def) {
      const char* what = def == FIELD_READONLY ? "readonly" : "hidden";
      if (!GetFieldListDebug()) {
        std::fprintf(stderr, "%s: access to field '%s' on element '%s' cannot exceed %s\n", argv[0], field,
                     Pathname(e), what);
        continue;
      }
      std::fprintf(stderr, "%s: access to field '%s' on element '%s' exceeding default of %s\n", argv[0], field,
                   Pathname(e), what);
    }
    // Made only when the first change is accepted, so a command whose changes are all refused
    // leaves the element's object alone.
    if (!copy) {
      copy = ObjectModify(e->object);
      if (!copy) {
        std::fprintf(stderr, "%s: Failure to modify object; cannot change field protections on element '%s'\n",
                     argv[0], Pathname(e));
        return 0;
      }
    }
    SetFieldListProt(copy, field, c.prot);
  }
  if (copy) e->object = ObjectCacheCheck(copy);
  OK();
  return 1;
}
