// Actions: the registry of action names and numbers, each object type's
// action list, and dispatch of an action record to the handler that an
// element's object type names for it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/library.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "kernel/registry.h"
#include "kernel/schedule.h"
#include "shell/errors.h"
#include "shell/interp.h"
#include "shell/shell.h"
#include "sys/getopt.h"
#include "kernel/step_threads.h"

// These three globals name the level at which an action is running. CallActionFunc and
// CallElementWithMode compare their element with ActiveElement, and on a match can start the
// lookup at ActiveObject instead of the element's own type. SimExecuteFunction resets them to
// null, null and -1.
Element* ActiveElement = nullptr;
object_type* ActiveObject = nullptr;
int ActiveAction = -1;

namespace {

KRegistry action_hash_table;

// The first match from the head wins. AddActionToObject puts new entries at the head, so a later
// addition hides an older one with the same number.
ActionList* FirstOfType(object_type* object, int number) {
  if (!object) return nullptr;
  for (ActionList* a = object->valid_actions; a; a = a->next)
    if (a->type == number) return a;
  return nullptr;
}

// For a script entry, function points to the name of a script function and is compared as text;
// otherwise it is the handler's address. Two null names are equal, but a null name never equals a
// real one.
bool SameFunction(const ActionList* a, const ActionList* b) {
  if (a->script != b->script) return false;
  if (a->script) {
    const char* fa = static_cast<const char*>(a->function);
    const char* fb = static_cast<const char*>(b->function);
    if (fa == fb) return true;
    return fa && fb && std::strcmp(fa, fb) == 0;
  }
  return a->function == b->function;
}

}  // namespace

// ---- Registry ----------------------------------------------------------------

void ActionHashInit() { action_hash_table.reset(1000); }

void AddAction(const char* name, int number) {
  if (!name) return;
  KRegistry::Slot* existing = action_hash_table.find(name);
  Action* old = existing ? static_cast<Action*>(existing->value) : nullptr;
  // Libraries that share an action register it each: the same number again
  // changes nothing.
  if (old && old->type == number) return;
  // The slot key and record->name are separate copies, so each can be kept or freed without
  // touching the other.
  char* key = CopyString(name);
  Action* record = static_cast<Action*>(std::calloc(1, sizeof(Action)));
  if (!key || !record) {
    FreeString(key);
    std::free(record);
    ReportError("out of memory\n");
    return;
  }
  record->name = CopyString(name);
  record->type = number;
  if (existing) {
    // A replaced record is kept: action-list entries point at its name.
    static std::vector<std::pair<char*, Action*>> replaced;
    replaced.emplace_back(const_cast<char*>(existing->key), old);
    // The slot is reused in place, so the name now finds the new number. Entries already on object
    // lists keep the number they copied: if "FOO" goes from 50 to 60, an older entry still answers
    // to 50.
    existing->key = key;
    existing->value = record;
    return;
  }
  // When enter fails the table has taken nothing over, so all three allocations are released here.
  if (!action_hash_table.enter(key, record)) {
    FreeString(record->name);
    std::free(record);
    FreeString(key);
    ReportError("action hash table full\n");
  }
}

void BasicActions() {
  static const struct {
    const char* name;
    int number;
  } kernel_actions[] = {
      {"INIT", INIT},         {"PROCESS", PROCESS},       {"RESET", RESET},
      {"CHECK", CHECK},       {"CREATE", CREATE},         {"COPY", COPY},
      {"SET", SET},           {"SHOW", SHOW},             {"RECALC", RECALC},
      {"DELETE", DELETE},     {"SAVE", SAVE},             {"RESTORE", RESTORE},
      {"SAVE2", SAVE2},       {"RESTORE2", RESTORE2},     {"SETUP", SETUP},
      {"RESULTS", RESULTS},   {"EVENT", EVENT},           {"ADDMSGIN", ADDMSGIN},
      {"ADDMSGOUT", ADDMSGOUT}, {"DELETEMSGIN", DELETEMSGIN}, {"DELETEMSGOUT", DELETEMSGOUT},
      {"DUMP", DUMP},         {"UNDUMP", UNDUMP},         {"MSGINDELETED", MSGINDELETED},
      {"MSGOUTDELETED", MSGOUTDELETED}, {"USECLOCK", USECLOCK}, {"QUIT", QUIT},
  };
  for (const auto& a : kernel_actions) AddAction(a.name, a.number);
}

Action* GetAction(const char* name) {
  KRegistry::Slot* s = action_hash_table.find(name);
  return s ? static_cast<Action*>(s->value) : nullptr;
}

char* Actionname(Action* action) { return action ? action->name : nullptr; }

// Several names may share a number, so all matches are joined in slot order: names A and B, both
// numbered 7, give "A , B". The result points into a static string that the next call overwrites;
// callers must neither free it nor hold on to it.
char* GetActionName(int number) {
  static std::string names;
  names.clear();
  for (const auto& s : action_hash_table.slots) {
    if (!s.key) continue;
    const Action* a = static_cast<const Action*>(s.value);
    if (a->type != number) continue;
    if (!names.empty()) names += " , ";
    names += a->name;
  }
  if (names.empty()) names = "???";
  return names.data();
}

void do_list_actions(int argc, char** argv) {
  if (!parse_plain(argc, argv, "")) return;
  std::printf("DEFINED ACTIONS:\n");
  int n = 0;
  for (const auto& s : action_hash_table.slots) {
    if (!s.key) continue;
    const Action* a = static_cast<const Action*>(s.value);
    std::printf("[ %3d ] %-12s", a->type, a->name);
    if (++n % 4 == 0) std::printf("\n");
  }
  std::printf("\n\n");
}

// The action name must be registered first, because the entry takes its number and name pointer
// from the registry record. Returns 1 when the entry was added and 0 otherwise.
int AddActionToObject(object_type* object, const char* actionname, void* function, int script) {
  Action* registered = GetAction(actionname);
  if (!object || !registered) return 0;
  ActionList* entry = static_cast<ActionList*>(std::calloc(1, sizeof(ActionList)));
  if (!entry) {
    ReportError("out of memory\n");
    return 0;
  }
  entry->name = registered->name;
  entry->type = registered->type;
  entry->script = script;
  entry->function = function;
  // Only non-script entries get an owner and start out permanent. A script entry's object stays
  // null from calloc, which ends the walk towards base types in CallActionsBaseToSub and
  // CallActionsSubToBase.
  if (!script) {
    entry->flags = ACTIONLIST_PERMANENT;
    entry->object = object;
  }
  entry->next = object->valid_actions;
  object->valid_actions = entry;
  return 1;
}

// The script and owner outputs are optional, and both are left untouched when no entry matches, so
// callers should set them beforehand or test the result.
void* GetActionFunc(object_type* object, int number, int* script, object_type** owner) {
  ActionList* a = FirstOfType(object, number);
  if (!a) return nullptr;
  if (script) *script = a->script;
  if (owner) *owner = a->object;
  return a->function;
}

ActionList* GetActionListByType(object_type* object, int number) { return FirstOfType(object, number); }

char* CheckActionType(object_type* object, int number) {
  ActionList* a = FirstOfType(object, number);
  return a ? a->name : nullptr;
}

int CheckActionName(object_type* object, const char* name) {
  if (!object || !name) return -1;
  for (ActionList* a = object->valid_actions; a; a = a->next)
    if (a->name && std::strcmp(a->name, name) == 0) return a->type;
  return -1;
}

// Order does not matter: the lists must have the same length, and each entry of a must have one in
// b with the same number and function.
int ActionListEqual(ActionList* a, ActionList* b) {
  int na = 0, nb = 0;
  for (ActionList* p = a; p; p = p->next) ++na;
  for (ActionList* p = b; p; p = p->next) ++nb;
  if (na != nb) return 0;
  for (ActionList* p = a; p; p = p->next) {
    bool found = false;
    for (ActionList* q = b; q && !found; q = q->next)
      found = p->type == q->type && SameFunction(p, q);
    if (!found) return 0;
  }
  return 1;
}

// Marks only the run of entries ahead of the first permanent one. Script, script, permanent gets
// two new marks and the walk stops at the third.
void ActionListMakePermanent(object_type* object) {
  if (!object) return;
  for (ActionList* a = object->valid_actions; a && !(a->flags & ACTIONLIST_PERMANENT); a = a->next)
    a->flags |= ACTIONLIST_PERMANENT;
}

// ---- Dispatch ------------------------------------------------------------------

int CallActionByActionList(ActionList* entry, Element* element, Action* action) {
  // Both locals have to stay in scope until the handler returns, so the call is made inside the
  // return statement, before they are destroyed.
  ActiveLevel saved;
  ElementWalk walk;  // the caller may be walking elements the handler deletes
  return CallActionEntry(entry, element, action);
}

// Returns the handler's own result, or -1 if the element, the action or a matching entry is
// missing.
int CallActionFunc(Element* element, Action* action) {
  if (!element || !action) return -1;
  object_type* level = (element == ActiveElement && ActiveObject) ? ActiveObject : element->object;
  ActionList* entry = FirstOfType(level, action->type);
  if (!entry) return -1;
  // This writes to the caller's record: whatever name it held is replaced by the registered one,
  // since only the number is used for the lookup.
  action->name = entry->name;
  return CallActionByActionList(entry, element, action);
}

// Recursion runs the base handlers first. With C derived from B and B from A, each owning an
// entry, the order is A, B, C; if B returns 0, C is skipped and the result is 0. A level with no
// entry counts as success.
int CallActionsBaseToSub(Element* element, object_type* object, Action* action) {
  if (!object) return 1;
  ActionList* entry = FirstOfType(object, action->type);
  if (!entry) return 1;
  // The next step starts from the type that owns the entry, not from object. If the entry belongs
  // to a type further down the chain, going on from object->super could find and run it a second
  // time.
  object_type* owner = entry->object;
  if (owner && owner->super) {
    if (CallActionsBaseToSub(element, owner->super, action) == 0) return 0;
  }
  return CallActionByActionList(entry, element, action);
}

// The reverse order of CallActionsBaseToSub, with the same rule that a 0 stops the walk. Here the
// derived handler has already run by the time a base handler fails.
int CallActionsSubToBase(Element* element, object_type* object, Action* action) {
  while (object) {
    ActionList* entry = FirstOfType(object, action->type);
    if (!entry) return 1;
    if (CallActionByActionList(entry, element, action) == 0) return 0;
    object = entry->object ? entry->object->super : nullptr;
  }
  return 1;
}

// The mode matters only when the element is the active one: 0 starts at ActiveObject, 1 at its
// super (or at ActiveObject itself if there is none), and other values at the element's own type.
// The return tells whether a handler was found; the handler's result is dropped.
int CallElementWithMode(Element* element, Action* action, int mode) {
  if (!element || !action) return 0;
  object_type* level = element->object;
  if (ActiveObject && element == ActiveElement) {
    if (mode == 0)
      level = ActiveObject;
    else if (mode == 1)
      level = ActiveObject->super ? ActiveObject->super : ActiveObject;
  }
  ActionList* entry = FirstOfType(level, action->type);
  if (!entry) return 0;
  CallActionByActionList(entry, element, action);
  return 1;
}

int CallElement(Element* element, Action* action) { return CallElementWithMode(element, action, 0); }
int CallElementParentObject(Element* element, Action* action) { return CallElementWithMode(element, action, 1); }
int CallElementVirtualObject(Element* element, Action* action) { return CallElementWithMode(element, action, 2); }

// Builds the script's words in the order function, action name, at most one word drawn from data,
// then the action's arguments. SHOW with data "x" and one argument "y" on function f gives f, the
// action name, x, y, so argc is 4.
int CallScriptActionFunc(const char* function, Element* element, Action* action) {
  ForbidOnStepThread("CallScriptActionFunc");
  std::vector<std::string> words;
  words.emplace_back(function ? function : "");
  words.emplace_back(action->name ? action->name : "");
  // data is untyped, and the action number alone decides how it is read, so a caller must store
  // the kind of pointer that the matching case casts to.
  switch (action->type) {
    case COPY:
    case CREATE:
      words.emplace_back(Pathname(static_cast<Element*>(action->data)));
      break;
    case SHOW:
      words.emplace_back(action->data ? static_cast<const char*>(action->data) : "");
      break;
    case EVENT: {
      Msg* m = static_cast<Msg*>(action->data);
      words.emplace_back(Pathname(m ? m->src : nullptr));
      break;
    }
    case ADDMSGIN:
    case DELETEMSGIN:
      words.emplace_back(std::to_string(GetMsgInNumber(element, static_cast<Msg*>(action->data))));
      break;
    case ADDMSGOUT:
    case DELETEMSGOUT:
      words.emplace_back(std::to_string(GetMsgOutNumber(element, static_cast<Msg*>(action->data))));
      break;
    case USECLOCK:
      words.emplace_back(std::to_string(action->data ? *static_cast<int*>(action->data) : 0));
      break;
    default:
      break;
  }
  // A null argument becomes an empty word, so that later arguments keep their positions.
  for (int i = 0; i < action->argc; ++i) words.emplace_back(action->argv && action->argv[i] ? action->argv[i] : "");

  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  // argv points into the strings held by words, so words must not grow or change from here until
  // the script returns.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  if (!push_element(WorkingElement())) yyerror("Can't call script action: Can't push onto element stack");
  SetWorkingElement(element);
  int result = 0;
  try {
    result = ExecuteFunction(static_cast<int>(words.size()), argv.data());
  } catch (TopLevelReturn&) {
    // Run by a change under way (a COPY, CREATE or DELETE action): the
    // script is abandoned, its action counts as failed, and the change is
    // finished or undone before the return is taken.
    if (!ReturnHeld()) throw;
    KeepReturnPending();
    // Control then falls through to the pop below, so the working element is put back on this path
    // too.
    result = 0;
  }
  Element* back = pop_element();
  if (!back) yyerror("Element stack empty after script action");
  SetWorkingElement(back);
  return result;
}

// Accepts only messages with a negative type and returns -1 for others. The record and the time
// live on this stack frame, so a receiver that needs them later must copy them.
int CallEventActionWithTime(Element* /*source*/, Msg* message, double time) {
  if (!message || message->type >= 0) return -1;
  double event_time = time;
  char* event_argv = reinterpret_cast<char*>(&event_time);
  Action action{};
  action.name = const_cast<char*>("EVENT");
  action.type = EVENT;
  action.data = message;
  // argc stays 0 because argv holds no strings; CallScriptActionFunc loops up to argc and so never
  // reads the time as text.
  action.argc = 0;
  // The receiver reads argv as a pointer to the event time (s).
  action.argv = reinterpret_cast<char**>(event_argv);
  return CallActionFunc(message->dst, &action);
}

int CallEventAction(Element* source, Msg* message) {
  return CallEventActionWithTime(source, message, simulation_time);
}

int SimExecuteFunction(int argc, char** argv) {
  ActiveLevel saved;
  // With no active element or object, calls made by the function resolve from each element's own
  // type, even if this was reached from inside a handler.
  ActiveElement = nullptr;
  ActiveObject = nullptr;
  ActiveAction = -1;
  return ExecuteFunction(argc, argv);
}

// ---- Standard messages ------------------------------------------------------------

void ErrorMessage(const char* where, const char* text, Element* element) {
  ForbidOnStepThread("ErrorMessage");
  ReportError("%s : %s '%s'\n", where, text, Pathname(element));
}

// A null action is printed as an empty name. InvalidAction does the same.
void ActionHeader(const char* where, Element* element, Action* action) {
  std::printf("%s : '%s' action '%s'\n", where, Pathname(element), action ? action->name : "");
}

void InvalidAction(const char* where, Element* element, Action* action) {
  ForbidOnStepThread("InvalidAction");
  ReportWarning("%s : '%s' can't handle action '%s'\n", where, Pathname(element), action ? action->name : "");
}

// Takes the path as text because the lookup failed and there is no element to pass to Pathname.
void InvalidPath(const char* where, const char* path) {
  ReportError("%s : cannot find element '%s'\n", where, path);
}

void InvalidField(const char* where, Element* element, const char* field) {
  ReportError("%s : cannot find field '%s' on '%s'\n", where, field, Pathname(element));
}
