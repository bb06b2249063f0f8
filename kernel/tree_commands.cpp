// Script commands of the element tree, object types, actions and classes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/schedule.h"
#include "kernel/utility.h"
#include "kernel/wildcard.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "shell/shell_commands.h"
#include "sys/getopt.h"

namespace {

// Builds a null-ended array of separately allocated copies, so the result outlives the vector. The
// extra slot that calloc zeroes is the end mark: two words take three slots. Gives null when the
// array itself cannot be allocated.
char** NewWordList(const std::vector<std::string>& words) {
  char** list = static_cast<char**>(std::calloc(words.size() + 1, sizeof(char*)));
  if (!list) return nullptr;
  for (size_t i = 0; i < words.size(); ++i) list[i] = CopyString(words[i].c_str());
  return list;
}

// A list of no words is still an array, holding just the null end mark, so a caller can walk it
// without a special case.
char** EmptyWordList() { return static_cast<char**>(std::calloc(1, sizeof(char*))); }

}  // namespace

// ---- create, delete, deleteall, reclaim --------------------------------------------

void do_create(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "%s: too few command arguments\n", argv[0]);
    std::fprintf(stderr, "usage: %s object name -autoindex [object-specific-options]\n", argv[0]);
    return;
  }
  const char* objectname = argv[1];
  const char* path = argv[2];
  // The path is split by length: the name is whatever follows the parent text. This holds only
  // while GetParentComponent gives an unaltered prefix of the path. With no parent part the whole
  // path is the name and the parent is ".".
  std::string parenttext = GetParentComponent(path);
  std::string name;
  if (parenttext.empty()) {
    parenttext = '.';
    name = path;
  } else {
    name = path + parenttext.size();
  }
  int ok = 1;
  // The index has to be read while the name still carries its brackets; they are cut off just
  // below.
  int index = GetTreeCount(name.c_str(), &ok);
  if (!ok) {
    ReportError("missing or bad element index in create path '%s'\n", path);
    return;
  }
  // Without a bracket, find gives npos and the whole name stays; "soma[3]" becomes "soma".
  name = name.substr(0, name.find('['));

  Element* parent = GetElement(parenttext.c_str());
  if (!parent) {
    ReportError("cannot find '%s'\nunable to create '%s'\n", parenttext.c_str(), name.c_str());
    return;
  }
  // The new element is made and entered in the path table before a report
  // past its limit returns to the top level.
  ReturnHold hold;

  // The CREATE handlers see the words after the command word, without
  // -autoindex; a path without "/" is passed with its index cut off.
  std::vector<char*> words;
  words.push_back(argv[1]);
  // The word list points into this string's buffer, so it must stay alive and unchanged until
  // Create has returned.
  std::string typed_path = std::strchr(path, '/') ? std::string(path) : name;
  words.push_back(typed_path.data());
  bool autoindex = false;
  // Only the first -autoindex is taken out; a second one is passed on to the handlers like any
  // other word.
  for (int i = 3; i < argc; ++i) {
    if (!autoindex && std::strcmp(argv[i], "-autoindex") == 0) {
      autoindex = true;
      continue;
    }
    words.push_back(argv[i]);
  }
  // The free index replaces the one read from the path, even when the path named one.
  if (autoindex) index = FindFreeIndex(parent, name.c_str());
  // Counted before the null is added, so argc leaves out the end mark. For "create obj /a/b
  // -autoindex x" the words are obj, /a/b and x, and the count is 3.
  int count = static_cast<int>(words.size());
  words.push_back(nullptr);

  Action action{};
  action.name = const_cast<char*>("CREATE");
  action.type = CREATE;
  // The handlers get the parent through data, as the new element's place in the tree is not among
  // the words in resolved form.
  action.data = parent;
  action.argc = count;
  action.argv = words.data();

  Element* element = Create(objectname, name.c_str(), parent, &action, index);
  if (!element) {
    std::printf("unable to create '%s'\n", name.c_str());
    return;
  }
  ElementHashPutTree(element);
  SetRecentElement(element);
  OK();
}

void do_delete_element(int argc, char** argv) {
  if (!parse_plain(argc, argv, "element")) return;
  Element* element = GetElement(optargv[1]);
  if (!element) {
    std::printf("unable to find element %s\n", optargv[1]);
    return;
  }
  ReturnHold hold;
  // The order matters: an element refused by the first test never reaches DeleteElement. Both
  // failures end in the same message, without the OK.
  if (RefusedInDeletedTree(argv[0], element) || !DeleteElement(element)) {
    std::printf("unable to delete element %s\n", optargv[1]);
    return;
  }
  OK();
}

void do_clean(int argc, char** argv) {
  initopt(argc, argv, "-force");
  bool force = false;
  int status;
  // Q_getopt gives 1 for each option found, then 0 when the arguments fit the usage text or a
  // negative value when they do not. The loop therefore ends on either, and the status is tested
  // after it. The other commands with options follow the same pattern.
  while ((status = Q_getopt(argc, argv)) == 1)
    if (std::strcmp(Q_optopt, "-force") == 0) force = true;
  if (status < 0) {
    printoptusage(argc, argv);
    return;
  }
  // Without -force nothing has been touched yet: the command only warns and shows its usage.
  if (!force) {
    std::printf("\n*** WARNING ***\n");
    std::printf("This function removes all elements from the simulation.\n");
    std::printf("If you really want to do this use 'clean -force'.\n");
    std::printf("\n");
    printoptusage(argc, argv);
    return;
  }
  // The whole clean-up runs before a report past its limit from a DELETE
  // action returns to the top level.
  ReturnHold hold;
  CleanTree();
  ClearWorkingSchedule();
  CloseAllAsciiFiles();
  ResetErrors();
  SetDefaultPrompt("korvale #!");
  std::printf("Simulator cleaned out.\n");
  OK();
}

int do_reclaim(int /*argc*/, char** /*argv*/) { return ElementReaper(); }

// ---- the element stack -------------------------------------------------------------

void do_pushe(int argc, char** argv) {
  if (!parse_plain(argc, argv, "[path]")) return;
  // Without a path the target is the current element, so the command saves it on the stack and
  // stays where it is. A path is looked up before the push, so a failed lookup leaves both the
  // stack and the working element as they were.
  Element* target = WorkingElement();
  if (optargc > 1) {
    target = GetElement(optargv[1]);
    if (!target) {
      std::printf("cant find element '%s'\n", optargv[1]);
      return;
    }
  }
  push_element(WorkingElement());
  SetWorkingElement(target);
  if (IsSilent() <= 0) std::printf("%s\n", Pathname(target));
}

void do_pope(int argc, char** argv) {
  if (!parse_plain(argc, argv, "")) return;
  // When nothing comes off the stack, the working element stays and nothing is printed.
  Element* e = pop_element();
  if (!e) return;
  SetWorkingElement(e);
  if (IsSilent() <= 0) std::printf("%s\n", Pathname(e));
}

void do_show_estack(int argc, char** argv) {
  if (!parse_plain(argc, argv, "")) return;
  for (int i = 0; i < ElementStackDepth(); ++i) std::printf("%s\n", Pathname(ElementStackAt(i)));
}

// ---- position, exists ---------------------------------------------------------------

void do_position(int argc, char** argv) {
  initopt(argc, argv, "element x y z");
  if (Q_getopt(argc, argv) != 0) {
    printoptusage(argc, argv);
    std::fprintf(stderr, "\t['I' to ignore, 'R' for relative (e.g. %s name R1.5 I 3).]\n", argv[0]);
    return;
  }
  Element* element = GetElement(optargv[1]);
  if (!element) {
    std::printf("unable to find element '%s'\n", optargv[1]);
    return;
  }
  // Each coordinate is worked out from the position before the move. From (2, 5, 1) the words
  // "R1.5 I 3" give 2 + 1.5 = 3.5, the old 5, and 3. "I" must be the whole word, while "R" is
  // known by its first letter and the rest is the offset.
  float current[3] = {element->x, element->y, element->z};
  float value[3];
  for (int i = 0; i < 3; ++i) {
    const char* w = optargv[2 + i];
    if (std::strcmp(w, "I") == 0)
      value[i] = current[i];
    else if (w[0] == 'R')
      value[i] = current[i] + Atof(w + 1);
    else
      value[i] = Atof(w);
  }
  if (PositionElement(element, value[0], value[1], value[2]))
    OK();
  else
    std::printf("unable to position element '%s'\n", optargv[1]);
}

// Gives 1 or 0 to the script; a usage error also gives 0. The command word counts in optargc, so 2
// means an element alone and 3 an element with a field.
int do_exists(int argc, char** argv) {
  initopt(argc, argv, "element [field]");
  if (Q_getopt(argc, argv) != 0 || optargc > 3) {
    printoptusage(argc, argv);
    return 0;
  }
  Element* element = GetElement(optargv[1]);
  if (!element) return 0;
  if (optargc < 3) return 1;
  return ElmFieldValue(element, optargv[2]) ? 1 : 0;
}

// ---- ce, pwe, le, getpath, el --------------------------------------------------------

void do_change_element(int argc, char** argv) {
  if (!parse_plain(argc, argv, "path")) return;
  ChangeWorkingElement(optargv[1]);
}

void do_pwe(int argc, char** argv) {
  if (!parse_plain(argc, argv, "")) return;
  std::printf("%s\n", Pathname(WorkingElement()));
}

namespace {

// A group of same-named siblings with consecutive indices that is printed as one entry. Its
// members agree in flags, object and having children, so the first one, kept in start, can speak
// for all when the entry is printed.
struct Run {
  std::string name;
  int first;
  int last;
  bool has_children;
  short flags;
  Element* start;
};

// Entries printed so far in the current listing. PrintRun ends the line after every second one,
// and ListElements uses it to tell whether the last line is still open.
int printed_in_call = 0;

// Prints one entry, with "*" in front when blocked and "/" behind when there are children. Indices
// 0 to 3 give "[0-3]" and a lone 2 gives "[2]", but a lone 0 gives the bare name.
void PrintRun(const Run& r, int types) {
  std::string entry;
  if (r.start->flags & ELEMENT_BLOCKED) entry += '*';
  entry += r.name;
  char buf[48];
  if (r.first != r.last) {
    std::snprintf(buf, sizeof buf, "[%d-%d]", r.first, r.last);
    entry += buf;
  } else if (r.first != 0) {
    std::snprintf(buf, sizeof buf, "[%d]", r.first);
    entry += buf;
  }
  if (r.has_children) entry += '/';
  if (types) {
    entry += " {";
    entry += r.start->object && r.start->object->name ? r.start->object->name : "";
    entry += '}';
  }
  // Pads to 40 columns but cuts nothing, so a longer entry pushes the next one to the right.
  std::printf("%-40s", entry.c_str());
  if (++printed_in_call % 2 == 0) std::printf("\n");
}

// A run of one element, to be extended by moving last. A missing name becomes empty text, as
// std::string cannot be built from null.
Run StartRun(Element* c) {
  return Run{c->name ? c->name : "", c->index, c->index, c->child != nullptr, c->flags, c};
}

}  // namespace

// Lists the children of an element in grouped form and, when level is above 0, goes on into the
// children's own lists. Level 0 lists one element only; 1 is the top of a recursive listing and
// prints no heading; deeper levels print the element's path. The recursion goes as deep as the
// tree.
void ListElements(Element* element, int level, int types) {
  if (!element) return;
  int saved = printed_in_call;
  printed_in_call = 0;
  std::vector<Run> runs;
  for (Element* c = element->child; c; c = c->next) {
    if (c->componentof && c->componentof != ActiveElement) continue;
    const char* cname = c->name ? c->name : "";
    Run* match = nullptr;
    // At most one run per name is open at a time, so the first match is the only one.
    for (Run& r : runs)
      if (r.name == cname) {
        match = &r;
        break;
      }
    if (!match) {
      runs.push_back(StartRun(c));
      continue;
    }
    // The index must follow directly on the last one; the sum is made in long long so that the
    // largest int cannot overflow.
    bool extends = c->flags == match->flags && c->object == match->start->object && static_cast<long long>(c->index) == static_cast<long long>(match->last) + 1 &&
                   (c->child != nullptr) == match->has_children;
    if (extends) {
      match->last = c->index;
    } else {
      // A run that cannot grow is printed at once and its slot starts again with this child. For
      // a[0], a[1], b, a[3] the last child closes a[0-1]; after the loop a[3] comes out before b,
      // since it kept the first slot.
      PrintRun(*match, types);
      *match = StartRun(c);
    }
  }
  if (!runs.empty()) {
    if (level > 1) std::printf("\n%s:\n", Pathname(element));
    for (const Run& r : runs) PrintRun(r, types);
  }
  // An even count has already had its newline from PrintRun, so only an odd one leaves a line to
  // close.
  if (printed_in_call % 2 == 1) std::printf("\n");
  printed_in_call = saved;
  if (level > 0) {
    for (Element* c = element->child; c; c = c->next) {
      if (c->componentof && c->componentof != element) continue;
      ListElements(c, level + 1, types);
    }
  }
}

void do_list_elements(int argc, char** argv) {
  initopt(argc, argv, "[path] -recursive -types");
  int recursive = 0, types = 0, status;
  while ((status = Q_getopt(argc, argv)) == 1) {
    if (std::strcmp(Q_optopt, "-recursive") == 0) recursive = 1;
    if (std::strcmp(Q_optopt, "-types") == 0) types = 1;
  }
  if (status < 0 || optargc > 2) {
    printoptusage(argc, argv);
    return;
  }
  Element* element = WorkingElement();
  if (optargc == 2) {
    element = GetElement(optargv[1]);
    if (!element) {
      std::printf("cant find element '%s'\n", optargv[1]);
      return;
    }
  }
  ListElements(element, recursive ? 1 : 0, types);
}

char* do_pathname(int argc, char** argv) {
  initopt(argc, argv, "path -tail -head");
  int which = 0, status;
  while ((status = Q_getopt(argc, argv)) == 1) {
    if (std::strcmp(Q_optopt, "-tail") == 0) which = 1;
    if (std::strcmp(Q_optopt, "-head") == 0) which = 2;
  }
  if (status < 0) {
    printoptusage(argc, argv);
    return nullptr;
  }
  // With neither option the result is null. With both, the one Q_getopt gives last decides, as
  // each overwrites which. The text returned is a fresh copy.
  if (which == 1) return CopyString(GetBaseComponent(optargv[1]));
  if (which == 2) return CopyString(GetParentComponent(optargv[1]));
  return nullptr;
}

namespace {

// The element set of el and countelementlist; null after a reported error.
// *owned tells whether the caller frees the list.
ElementList* ElementSet(int argc, char** argv, bool* owned, bool* usage_error) {
  *owned = false;
  *usage_error = false;
  initopt(argc, argv, "path -listname listname");
  const char* listname = nullptr;
  int status;
  // While an option is being handled, optargv[1] is that option's argument; after the loop it is
  // the path. The list name must therefore be picked up inside the loop.
  while ((status = Q_getopt(argc, argv)) == 1)
    if (std::strcmp(Q_optopt, "-listname") == 0) listname = optargv[1];
  std::string field = listname ? listname : "";
  if (status < 0) {
    printoptusage(argc, argv);
    *usage_error = true;
    return nullptr;
  }
  const char* path = optargv[1];
  if (!listname) {
    ElementList* list = WildcardGetElement(path, 0);
    if (!list) {
      ReportError("Cannot make elist with  %s\n", path);
      return nullptr;
    }
    *owned = true;
    return list;
  }
  Element* element = GetElement(path);
  if (!element) {
    ReportError("could not find element %s\n", path);
    return nullptr;
  }
  int datatype = 0;
  char* adr = GetFieldAdr(element, field.c_str(), &datatype);
  ElementList* list = nullptr;
  // The field holds a pointer to a list, not the list itself, so the pointer's bytes are copied
  // out of the field. A field of another datatype, or one holding null, is reported as no list.
  // The list still belongs to the element, which is why *owned stays false.
  if (adr && datatype == 0) std::memcpy(&list, adr, sizeof list);
  if (!list) {
    ReportError("no elist '%s' on %s\n", field.c_str(), path);
    return nullptr;
  }
  return list;
}

}  // namespace

char** do_construct_list(int argc, char** argv) {
  bool owned, usage_error;
  ElementList* list = ElementSet(argc, argv, &owned, &usage_error);
  // An error yields a list without words rather than null.
  if (!list) return EmptyWordList();
  std::vector<std::string> words;
  words.reserve(static_cast<size_t>(list->count));
  // The paths are copied as text before the list may be freed, so the result does not depend on
  // it.
  for (int i = 0; i < list->count; ++i) words.emplace_back(Pathname(list->elements[i]));
  if (owned) FreeElementList(list);
  return NewWordList(words);
}

int do_count_list(int argc, char** argv) {
  bool owned, usage_error;
  ElementList* list = ElementSet(argc, argv, &owned, &usage_error);
  // -1 marks an error and so stays distinct from a set that is empty, which gives 0.
  if (!list) return -1;
  int n = list->count;
  if (owned) FreeElementList(list);
  return n;
}

// ---- enable, disable, objects, isa ---------------------------------------------------

namespace {
// The shared body of enable and disable, which differ only in the last call.
void SetBlocked(int argc, char** argv, bool blocked) {
  if (!parse_plain(argc, argv, "element")) return;
  Element* element = GetElement(optargv[1]);
  if (!element) {
    ReportError("cannot find element '%s'\n", optargv[1]);
    return;
  }
  if (blocked)
    Block(element);
  else
    Enable(element);
  OK();
}
}  // namespace

void do_enable(int argc, char** argv) { SetBlocked(argc, argv, false); }
void do_disable(int argc, char** argv) { SetBlocked(argc, argv, true); }

void do_list_objects(int /*argc*/, char** /*argv*/) {
  int n = ObjectCount();
  if (n == 0) return;
  std::vector<char*> names;
  for (int i = 0; i < n; ++i) names.push_back(ObjectAt(i)->name);
  // Sorts a separate array of name pointers, so the order of the objects themselves is untouched.
  // qsort hands the comparison the addresses of the entries, so Strcmp gets pointers to char*, not
  // the texts.
  std::qsort(names.data(), names.size(), sizeof(char*), Strcmp);
  std::printf("\nAVAILABLE OBJECTS:\n");
  for (size_t i = 0; i < names.size(); ++i) {
    std::printf("%-20s", names[i]);
    // Four names to a row: six names give a row of four and one of two, which the newlines after
    // the loop close.
    if ((i + 1) % 4 == 0) std::printf("\n");
  }
  std::printf("\n\n");
}

void do_show_object(int argc, char** argv) {
  if (!parse_plain(argc, argv, "object-name")) return;
  object_type* object = GetObject(optargv[1]);
  if (!object) {
    ReportError("could not find object '%s'\n", optargv[1]);
    return;
  }
  ShowObject(object);
}

int do_isa(int argc, char** argv) {
  if (!parse_plain(argc, argv, "object element")) return 0;
  Element* element = GetElement(optargv[2]);
  if (!element) {
    InvalidPath(argv[0], optargv[2]);
    return 0;
  }
  // The usage puts the object name first and the element second, the reverse of the call's
  // arguments. An element not found also gives 0.
  return ElementIsA(element, optargv[1]);
}

// ---- call ------------------------------------------------------------------------------

char* do_call_element(int argc, char** argv) {
  initopt(argc, argv, "path action [args...] -parent -virtual");
  // 0 is the plain call, 1 is -parent and 2 is -virtual; if both are given, the later one found
  // replaces the earlier.
  int mode = 0, status;
  while ((status = Q_getopt(argc, argv)) == 1) {
    if (std::strcmp(Q_optopt, "-parent") == 0) mode = 1;
    if (std::strcmp(Q_optopt, "-virtual") == 0) mode = 2;
  }
  if (status < 0) {
    printoptusage(argc, argv);
    return nullptr;
  }
  const char* path = optargv[1];
  const char* actionname = optargv[2];
  Action* registered = GetAction(actionname);
  if (!registered) {
    ReportError("%s : could not find action '%s'.\n", argv[0], actionname);
    return nullptr;
  }
  // Handlers may keep nothing of the record; the words stay ours.
  std::vector<std::string> words;
  // optargv is shared by all commands that parse their arguments, and a handler may run another
  // command. The words, the path and the action name are therefore copied before any handler is
  // called.
  for (int i = 3; i < optargc; ++i) words.emplace_back(optargv[i]);
  std::vector<char*> wargv;
  // Pointers are taken only once words is complete, as a growing vector may move its strings and
  // leave earlier pointers dangling. For "call /a INIT x y" argc is 2 and argv holds x, y and
  // null.
  for (auto& w : words) wargv.push_back(w.data());
  wargv.push_back(nullptr);
  std::string pathtext = path;
  std::string actiontext = actionname;

  // Works on a copy, so the registered action keeps its own fields. All targets share this one
  // record: what a handler changes in it is seen by the next, and passback ends up as the last one
  // set.
  Action action = *registered;
  action.argc = static_cast<int>(words.size());
  action.argv = wargv.data();
  action.passback = nullptr;

  ElementList* list = WildcardGetElement(pathtext.c_str(), 1);
  if (!list || list->count == 0) {
    FreeElementList(list);
    ReportError("%s : invalid path '%s'.\n", argv[0], pathtext.c_str());
    return nullptr;
  }
  // The list is copied so that handlers creating or deleting elements do not
  // change what is walked.
  std::vector<Element*> targets(list->elements, list->elements + list->count);
  FreeElementList(list);
  for (Element* e : targets) {
    // The first failure ends the command. Elements called before it stay called, and any passback
    // they left is dropped.
    if (!CallElementWithMode(e, &action, mode)) {
      ReportError("could not call '%s' with action '%s'\n", Pathname(e), actiontext.c_str());
      return nullptr;
    }
  }
  OK();
  // Copied because a handler may have pointed passback into words, which end with this function.
  return action.passback ? CopyString(action.passback) : nullptr;
}
