// The element kernel's core: object types and their registry, actions and
// their dispatch, classes, the element tree with its path hash, path texts,
// lookups and traversals.
//
// Handlers have the form
//
//     int Compartment(compartment_type* c, Action* action) {
//       switch (action->type) {
//         case PROCESS: ...; break;
//         case RESET: ...; break;
//       }
//       return 0;
//     }
//
// registered through a cast to PFI; dispatch sets ActiveElement,
// ActiveObject and ActiveAction around every call and restores them after.
#pragma once

#include <cstddef>

#include "kernel/basic_struct.h"

struct Msg;
struct MsgList;
struct FieldList;

// The true type of an object handler; object_type::function and action-list
// entries store it as PFI (register with ToPFI from shell/shell.h).
using ActionFunc = int (*)(Element*, Action*);
inline int CallHandler(PFI f, Element* element, Action* action) {
  // Through the generic function pointer type, which casts to any other.
  return reinterpret_cast<ActionFunc>(reinterpret_cast<void (*)()>(f))(element, action);
}

// ---- Action numbers ---------------------------------------------------------
enum : int {
  PROCESS = 0,
  INIT = 1,
  RESET = 2,
  CHECK = 3,
  COPY = 4,
  SET = 5,
  CREATE = 6,
  RECALC = 7,
  SHOW = 8,
  DELETE = 9,
  SAVE = 10,
  RESTORE = 11,
  SAVE2 = 12,
  RESTORE2 = 13,
  SETUP = 14,
  RESULTS = 15,
  EVENT = 16,
  ADDMSGIN = 17,
  ADDMSGOUT = 18,
  DELETEMSGIN = 19,
  DELETEMSGOUT = 20,
  DUMP = 21,
  UNDUMP = 22,
  MSGINDELETED = 23,
  MSGOUTDELETED = 24,
  USECLOCK = 25,
  QUIT = 26,
};

// ---- Element flag bits (element_type::flags) ----------------------------------
constexpr short ELEMENT_CLOCK_MASK = 0x1f;
constexpr short ELEMENT_BLOCKED = 0x20;
constexpr short ELEMENT_MARKER = 0x80;   // scratch bit of check, the schedule and connection commands
constexpr short ELEMENT_HSOLVED = 0x100; // taken over by a solver
constexpr short ELEMENT_NODUMP = 0x200;
constexpr short ELEMENT_DELETED = 0x400;  // deleted, waiting for the reaper

// object_type::flags
constexpr int OBJECT_PRIVATE_COPY = 0x1;
// The type's records own something beside their fields (memory, a file, a
// widget, solver arrays, a registration elsewhere) that their DELETE
// releases; a copy of one must get its own in COPY, or COPY must refuse.
constexpr int OBJECT_OWNS_DATA = 0x2;

// Traversal flags.
constexpr int TRAVERSE_SKIP_BLOCKED = 0x1;
constexpr int TRAVERSE_COMPONENTS = 0x2;

// ---- Records ------------------------------------------------------------------
// The record handed to every handler.
struct Action {
  char* name;
  int type;
  void* data;
  int argc;
  char** argv;
  char* passback;          // SHOW: the value text; CREATE: the prototype element
};

constexpr int ACTIONLIST_PERMANENT = 0x1;

// One action of an object type.
struct ActionList {
  char* name;              // points at the registered action's name
  int type;
  int flags;               // ACTIONLIST_PERMANENT
  int script;              // 1: function is a script-function name
  void* function;          // PFI, or char* script-function name
  object_type* object;     // owner: the active object level while it runs
  ActionList* next;
};

constexpr int CLASS_PERMANENT = 0x1;

// One class of an object type.
struct ClassList {
  int id;
  int permanent;
  ClassList* next;
};

// A growable array of element pointers; freeing it never frees elements.
struct ElementList {
  int capacity;
  int count;
  Element** elements;
};

// ---- Active level -------------------------------------------------------------
extern Element* ActiveElement;
extern object_type* ActiveObject;
extern int ActiveAction;

// ---- Standard messages for handlers and commands --------------------------------
void ErrorMessage(const char* where, const char* text, Element* element);
void ActionHeader(const char* where, Element* element, Action* action);
void InvalidAction(const char* where, Element* element, Action* action);
void InvalidPath(const char* where, const char* path);
void InvalidField(const char* where, Element* element, const char* field);

// The kernel's success report: "OK" when the terminal is the current script
// and the shell is not silent; FAILED alike.
void OK();
void FAILED();

// ---- Object types ---------------------------------------------------------------
void ObjectHashInit();
void BasicObjects();
int AddObject(object_type* record);
object_type* GetObject(const char* name);
object_type* ObjectHashFind(const char* name);
void ObjectAddClass(object_type* object, int id, int permanent);
object_type* BaseObject(Element* element);
int ElementIsA(Element* element, const char* objectname);
int IsActive(Element* element);
object_type* ObjectModify(object_type* object);
object_type* ObjectCacheCheck(object_type* copy);
void ObjectFree(object_type* object);
// Every registered object type, in registry-slot order (for listings and dumps).
int ObjectCount();
object_type* ObjectAt(int i);   // i in [0, ObjectCount()); registry order
// Whether the type's records own data (OBJECT_OWNS_DATA on it or a type it
// varies, or a DELETE action to release it with), and whether it answers COPY.
int ObjectOwnsData(object_type* object);
int ObjectAnswersCopy(object_type* object);

// ---- Actions ----------------------------------------------------------------------
void ActionHashInit();
void BasicActions();
void AddAction(const char* name, int number);
Action* GetAction(const char* name);
char* Actionname(Action* action);
char* GetActionName(int number);
int AddActionToObject(object_type* object, const char* actionname, void* function, int script);
void* GetActionFunc(object_type* object, int number, int* script, object_type** owner);
ActionList* GetActionListByType(object_type* object, int number);
char* CheckActionType(object_type* object, int number);
int CheckActionName(object_type* object, const char* name);
int ActionListEqual(ActionList* a, ActionList* b);
void ActionListMakePermanent(object_type* object);

// Dispatch.
int CallActionFunc(Element* element, Action* action);
int CallActionByActionList(ActionList* entry, Element* element, Action* action);
int CallActionsBaseToSub(Element* element, object_type* object, Action* action);
int CallActionsSubToBase(Element* element, object_type* object, Action* action);
int CallElement(Element* element, Action* action);
int CallElementParentObject(Element* element, Action* action);
int CallElementVirtualObject(Element* element, Action* action);
int CallElementWithMode(Element* element, Action* action, int mode);
int CallScriptActionFunc(const char* function, Element* element, Action* action);

// The active level that an action call sets and restores around itself:
// saved on construction and put back on destruction, so that a handler left
// by the top-level exception does not leave it behind.
struct ActiveLevel {
  Element* element = ActiveElement;
  object_type* object = ActiveObject;
  int action = ActiveAction;
  ActiveLevel() = default;
  ActiveLevel(const ActiveLevel&) = delete;
  ActiveLevel& operator=(const ActiveLevel&) = delete;
  ~ActiveLevel() { Put(); }
  // Puts the saved level back now (it is put back again on destruction).
  void Put() const {
    ActiveElement = element;
    ActiveObject = object;
    ActiveAction = action;
  }
};

// CallActionByActionList without the save and restore of the active level,
// for a caller that keeps one ActiveLevel around a run of calls (the
// simulation loop).
inline int CallActionEntry(ActionList* entry, Element* element, Action* action) {
  ActiveElement = element;
  ActiveObject = entry->object;
  ActiveAction = action->type;
  if (entry->script) [[unlikely]]
    return CallScriptActionFunc(static_cast<const char*>(entry->function), element, action);
  ActionFunc f = reinterpret_cast<ActionFunc>(entry->function);
  return f ? f(element, action) : 0;
}

// ---- Direct steps ----
// A handler may name, for one action, in its type's step record (StepRow in
// kernel/library.h), a routine that does to an element
// exactly what the handler does with that action (its record unread) while no
// trace is due, that is while debug + *debug_level is at most 1, debug_level
// being the handler's own level (DEBUG_<handler>). The simulation loop
// resolves the routine once per schedule build and calls it without the
// action record, the handler's dispatch or its tests; the handler itself
// stays what every other caller reaches.
using DirectStepFunc = int (*)(Element* element);
// Delivers the sends a step held back (see "held sends" in kernel/schedule.h).
using HeldSendsFunc = void (*)();
// Readies the step threads to hold the sends of such a step themselves
// (step_holds_into), false when they may not now; or, after the run, takes
// what they held among the sends held, true when there was any.
using ThreadHoldsFunc = bool (*)();
// A direct step may come with a routine that asks memory, ahead of the
// step, for what the step will read beyond the element's record and its
// first incoming messages (a queue's head, records its messages lead to).
// The loop calls it twice for each element, some turns before the step:
// with stage 0 once the record is at hand, with stage 1 a few turns later,
// when what stage 0 asked for has come in. It only asks: it changes nothing.
using DirectAskFunc = void (*)(const Element* element, int stage);
// The debug level of a handler without a flag of its own, which traces by
// the global level alone: the loop knows it never moves.
inline constexpr int kNoDebugFlag = 0;

// A direct step may also work from a digest of its element's incoming
// messages (where their slots read, in chain order) rather than walk the
// chain: `plan` writes the element's digest into words[0..room) and returns
// the number of words it takes (when that is above room it is called again
// with as much room), or 0 when the element has none, whose step is then the
// direct step; `planned` is the step that reads the digest. The loop makes
// the digests of a pass anew whenever a message has changed since they were
// made (message_changes). A digest begins with a count A and A field
// addresses, which the loop asks memory for ahead of the step; the rest of
// it is the step's own. The A addresses are all that the step reads of
// other elements through its messages: a plan makes no digest where a
// message the step reads is routed or not a plain read of a field, and
// neither the step nor its thread rule's fits_now reads a message the
// digest leaves out. The step threads share out such elements by those
// addresses alone.
using StepPlanFunc = int (*)(const Element* element, unsigned long* words, int room);
using PlannedStepFunc = int (*)(Element* element, const unsigned long* plan);

// A direct step may also have a routine for a run of elements: `batch`
// does to elements[0..n) what the direct step does to each of them in turn,
// in that order, leaving each element as its own step would (so that the
// work of several can overlap); like the step, it changes no message and
// deletes no element. The loop hands it short runs of consecutive elements
// of a pass that share the direct step and are due in the step (the active
// element is then the run's last).
using BatchStepFunc = void (*)(Element* const* elements, int n);
// The longest run the loop hands a batch routine.
inline constexpr int kBatchRunMost = 8;

int CallEventAction(Element* source, Msg* message);
int CallEventActionWithTime(Element* source, Msg* message, double time);
int SimExecuteFunction(int argc, char** argv);

// Access flags.
void Enable(Element* element);
void Block(Element* element);
int IsEnabled(Element* element);
void HsolveBlock(Element* element);
void HsolveEnable(Element* element);
int IsHsolved(Element* element);
// Called for every element as its deletion begins, so that a solver that
// reads it (taken over, ELEMENT_HSOLVED, or read in place) can let go of it;
// the hook looks the element up, which is cheap for the others.
void SetHsolvedDeleteHook(void (*hook)(Element* element));
void HsolvedDeleteNotice(Element* element);
// Called when a message is added to or from an element taken over by a
// solver (msg set), or a field of one is set by setfield (field set), so
// that the solver can say whether it sees the change.
void SetHsolvedChangeHook(void (*hook)(Element* element, Msg* msg, const char* field));
void HsolvedChangeNotice(Element* element, Msg* msg, const char* field);
// Called before a field of an element taken over by a solver is read in
// place outside a command (a display reading its elements every step), so
// that a solver holding the element's values in arrays of its own during a
// run writes them in first.
void SetHsolvedReadHook(void (*hook)(Element* element));
void HsolvedReadNotice(Element* element);
// Called as a message to or from an element taken over by a solver is
// deleted (before it goes), so that a solver holding it can let go of it.
void SetHsolvedMsgDeleteHook(void (*hook)(Msg* msg));
void HsolvedMsgDeleteNotice(Msg* msg);
// Runs `hook` for every element that goes down the delete path, as its
// deletion begins: its fields, messages and path still read as before, and
// no DELETE action has run. A library that keeps elements in lists of its
// own (a solver, a view, a table of sources) drops the element from them
// here, so that nothing reads it after it is freed. Hooks run in the order
// added, after the solver's notice above; an element of a copy that is
// abandoned without owning anything (AbandonCopy) is in no such list and
// reaches no hook.
void AddDeleteHook(void (*hook)(Element* element));
void DeleteNotice(Element* element);

// ---- Classes ----------------------------------------------------------------------
void ClassHashInit();
void BasicClasses();
int ClassHashPut(const char* name, int id);
int AddClass(const char* name, int id);
int ClassHashFind(const char* name);
int ClassID(const char* name);
char* GetClassName(int id);
int CheckClass(Element* element, int id);
// The same test on an object type (connection records have no element header to read).
int ObjectHasClass(object_type* object, int id);
int ClassIsPermanent(object_type* object, const char* classname);
void ClassListMakePermanent(object_type* object);
int ClassListEqual(ClassList* a, ClassList* b);

// ---- The element tree ----------------------------------------------------------------
// Link and unlink children only through Attach, AttachToEnd and DetachElement
// (and rename through Name): parents with many children keep a side index of
// their children that these maintain.
Element* Create(const char* objectname, const char* name, Element* parent, Action* action, int index);
Element* CreateObject(object_type* object, Action* action);
int CreateAction(Element* element, Element* prototype, Action* action);
int Attach(Element* parent, Element* element);
int AttachToEnd(Element* parent, Element* last, Element* element);
int DetachElement(Element* element);
int Name(Element* element, const char* text);
// Gives an element a new name and index (setfield of name or index): its
// subtree is entered in the path table under the new paths as often as it
// was under the old. Refused with an error from `who` when a sibling
// already has that name and index (no two siblings share a path), and for
// an empty name; 1 done, 0 refused.
int RenameElement(Element* element, const char* name, int index, const char* who);
// The first child of `parent` with this name and index, found through the
// parent's child index (null when there is none); false, with nothing
// found, when the parent has too few children to keep an index, so that
// the caller walks them.
bool LookupIndexedChild(Element* parent, const char* name, int index, Element** found);
int FindFreeIndex(Element* parent, const char* name);
// 0 (nothing done) for an element within a deleted subtree, which is freed
// whole: deleted again, it would hear DELETE twice.
int DeleteElement(Element* element);
// True when the element or one of its ancestors has been deleted: its
// DELETE actions are running or it waits for the reaper (deleteall -force
// marks the whole tree so while it runs). Its subtree is freed whole, so
// nothing may be made, moved, renamed or connected there, nor be taken
// from it.
bool InDeletedTree(const Element* element);
// The refusal of a change that would reach into a deleted subtree: the
// error "<who>: '<path>' is being deleted and cannot take part" and true,
// when `element` lies in one; false otherwise.
bool RefusedInDeletedTree(const char* who, const Element* element);
void DeleteStage1(Element* element);
int ElementReaper();
void FreeTree(Element* element);
int FreeElement(Element* element);
void QuitStage1(Element* element);
void quitCallback();
// Replaces `old` (a sibling that `element` is about to take the place of) by
// the full delete path: out of the hash, messages removed, DELETE actions,
// freed later by the reaper. Copy, move and createmap call it as Attach does.
void ReplaceSibling(Element* old);

// Changes whenever elements go down the delete path (delete, deleteall,
// replacement by a copy or move). A holder of element pointers gathered
// earlier (say from a wildcard path at RESET) notes it when it builds its
// list; while it is unchanged no element can have gone, so one compare per
// step is all the checking needed. kernel/element_watch.h does the rest.
extern unsigned long element_deletions;
inline unsigned long ElementDeletions() { return element_deletions; }

// Walks under way that hold element pointers while handlers run: every
// action dispatch and the simulation step's pass over its lists. A handler
// may delete and ask for the deleted elements to be freed (reclaim,
// deleteall -force); while a walk is under way the reaper frees nothing, and
// what was deleted waits for the first reap after the outermost walk ends.
extern int element_walks;
struct ElementWalk {
  ElementWalk() { ++element_walks; }
  ~ElementWalk() { --element_walks; }
  ElementWalk(const ElementWalk&) = delete;
  ElementWalk& operator=(const ElementWalk&) = delete;
};
inline bool ElementWalkInProgress() { return element_walks > 0; }

Element* RootElement();
Element* WorkingElement();
void SetWorkingElement(Element* element);
Element* RecentElement();
void SetRecentElement(Element* element);
void SetRecentConnection(Element* connection);
Element* RecentConnection();
void StartupElements();
void SimStartup();

int push_element(Element* element);
Element* pop_element();
int ElementStackDepth();
Element* ElementStackAt(int i);   // 0 = bottom
// deleteall -force: frees the whole tree and builds the initial one again.
void CleanTree();
int PositionElement(Element* element, float x, float y, float z);
int CountMarkers(Element* element);
void ClearMarkers(Element* element);
int IsElementWithinRegion(Element* element, mask_type* masks, int count);
int IsElementWithinRegionRel(Element* element, mask_type* masks, int count, float x0, float y0);
int GetElementIndex(Element* element);

// The path hash.
void ElementHashInit();
int ElementHashPut(Element* element);
int ElementHashPutTree(Element* element);
void ElementHashRemove(Element* element);
void ElementHashRemoveTree(Element* element);
Element* ElementHashFind(const char* path);
unsigned int Ehash_function(const char* path);
long ElementHashCount();
// Bytes the path hash's table holds (for memory reports).
size_t ElementHashBytes();
// Bytes the indices of large parents' children hold (for memory reports).
size_t ChildIndexBytes();

// ---- Paths ----------------------------------------------------------------------------
char* Pathname(Element* element);
char* GetParentComponent(const char* path);
char* GetBaseComponent(const char* path);
char* GetPathComponent(const char* text);
char* GetFieldComponent(const char* text);
int GetIndexComponent(const char* text);
char* GetNameAndIndex(const char* text, int* index);
int GetTreeCount(const char* component, int* ok);
char* GetTreeName(const char* component);
const char* AdvancePathname(const char* path);
int HasElementField(const char* text);
char* SpecificField(const char* text);
int ParseConnection(char* text, int* first, int* last, ElementList** list);

Element* GetElement(const char* path);
Element* GetChildElement(Element* parent, const char* name, int index);
Element* FindElement(Element* first, const char* text);
int ChangeWorkingElement(const char* path);
void ListElements(Element* element, int level, int types);

// Element lists.
ElementList* CreateElementList(int n);
void ExpandElementList(int n, ElementList* list);
void AddElementToList(Element* element, ElementList* list);
void FreeElementList(ElementList* list);
int IsElementInList(Element* element, ElementList* list);

// Traversals, newer family: a pool of records; a walk takes one and frees it.
struct ElementStack;
ElementStack* NewPutElementStack(Element* element);
Element* NewFastNextElement(int flags, ElementStack* stack);
Element* NewNextElement(int flags, int classid, ElementStack* stack);
void NewFreeElementStack(ElementStack* stack);
Element* NewTopOfStack(ElementStack* stack);

// Traversals, older family: numbered stacks. More stacks are made when all
// are in use, so a new walk never disturbs a running one.
int PutElementStack(Element* element);
Element* NextElement(int flags, int classid, int stack);
void FreeElementStack(int stack);
int PushElementStack(Element* element, int stack);
Element* PopElementStack(int stack);
Element* TopOfStack(int stack);
Element* FastNextElement(int flags, int stack);
int ValidElement(Element* element);
int CountChildren(int flags, Element* element, int classid);

// ---- Commands ----------------------------------------------------------------------------
void do_create(int argc, char** argv);            // create "void"
void do_delete_element(int argc, char** argv);    // delete "void"
void do_clean(int argc, char** argv);             // deleteall "void"
void do_pushe(int argc, char** argv);             // pushe "void"
void do_pope(int argc, char** argv);              // pope "void"
void do_show_estack(int argc, char** argv);       // stack "void"
void do_position(int argc, char** argv);          // position "void"
int do_exists(int argc, char** argv);             // exists "int"
void do_change_element(int argc, char** argv);    // ce "void"
void do_pwe(int argc, char** argv);               // pwe "void"
void do_list_elements(int argc, char** argv);     // le "void"
char* do_pathname(int argc, char** argv);         // getpath "char*"
char** do_construct_list(int argc, char** argv);  // getelementlist, el "char**"
int do_count_list(int argc, char** argv);         // countelementlist "int"
int do_reclaim(int argc, char** argv);            // reclaim "int"
void do_enable(int argc, char** argv);            // enable "void"
void do_disable(int argc, char** argv);           // disable "void"
void do_list_objects(int argc, char** argv);      // listobjects "void"
void do_show_object(int argc, char** argv);       // showobject "void"
int do_isa(int argc, char** argv);                // isa "int"
void do_list_actions(int argc, char** argv);      // listactions "void"
char* do_call_element(int argc, char** argv);     // call "char*"
void do_list_classes(int argc, char** argv);      // listclasses "void"
int do_add_class(int argc, char** argv);          // addclass "int"
int do_delete_class(int argc, char** argv);       // deleteclass "int"
