// The element tree: links, names and indices, creation,
// deletion with deferred freeing, QUIT at exit, the working and recent
// elements and the element stack.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kernel/copy.h"
#include "kernel/element_slots.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/projection.h"
#include "kernel/msg.h"
#include "kernel/owned_text.h"
#include "kernel/pool.h"
#include "kernel/schedule.h"
#include "shell/errors.h"
#include "shell/jobs.h"
#include "shell/shell.h"
#include "kernel/step_threads.h"

// Copying of subtrees lives with copy and move.
Element* CopyElementTree(Element* element);
// Takes every entry of `element` out of the path table (path_hash.cpp);
// how many there were.
int PathTableTakeAll(Element* element);

namespace {

Element* root_element = nullptr;
Element* working_element = nullptr;
Element* recent_element = nullptr;
Element* recent_connection = nullptr;

constexpr size_t ELEMENT_STACK_SIZE = 100;
std::vector<Element*> element_stk;

// Deleted subtrees waiting for the reaper, in deletion order.
std::vector<Element*> delete_list;

// Every subtree goes to the reaper through here, so that the end of the
// statement runs it.
void AwaitReaper(Element* e) {
  delete_list.push_back(e);
  RequestCleanups();
}

bool InDoomedSubtree(Element* e, const std::unordered_set<Element*>& doomed) {
  for (; e; e = e->parent)
    if (doomed.count(e)) return true;
  return false;
}

// The kernel's own references that could outlive a freed subtree: the
// element stack and the recent element. (The recent connection is a
// connection record, not an element, with no tree links to follow: it is
// forgotten when its record is freed.)
void ForgetDoomed(const std::unordered_set<Element*>& doomed) {
  for (Element*& e : element_stk)
    if (InDoomedSubtree(e, doomed)) e = root_element;
  if (InDoomedSubtree(recent_element, doomed)) recent_element = nullptr;
  if (InDoomedSubtree(working_element, doomed)) working_element = root_element;
}

Action delete_action = {const_cast<char*>("DELETE"), DELETE, nullptr, 0, nullptr, nullptr};
Action quit_action = {const_cast<char*>("QUIT"), QUIT, nullptr, 0, nullptr, nullptr};

}  // namespace

// ---- Current elements ------------------------------------------------------------

Element* RootElement() { return root_element; }
Element* WorkingElement() { return working_element; }
void SetWorkingElement(Element* element) { working_element = element; }
Element* RecentElement() { return recent_element; }
void SetRecentElement(Element* element) { recent_element = element; }
void SetRecentConnection(Element* connection) { recent_connection = connection; }
Element* RecentConnection() { return recent_connection; }

// ---- Links and names ----------------------------------------------------------------

// ---- Child index -----------------------------------------------------------------
//
// A parent with many children gets a side index of its last child and of its
// children by name and index, so that appending or replacing a child costs
// O(1) instead of a walk over all siblings (10^5 children under one parent
// stay linear to build). Unlinking a child (delete, move) needs its
// predecessor: for a child of an array (c[i] after c[i-1]) the index finds
// it; when that fails and a walk is long, the index keeps every indexed
// child's predecessor from then on, so that unlinking needs no walk either
// (a model that is only built pays 8 bytes a slot, not 16). It is a cache:
// every answer is checked against the tree before use, a rename drops the
// parent's index, and it is rebuilt by the next walk that finds the parent
// large.
namespace {

constexpr int CHILD_INDEX_THRESHOLD = 64;

constexpr size_t CHILD_INDEX_FIRST_SLOTS = 128;

// The children by name and index, open-addressed with linear probing over
// slots of element_slots.h: a slot holds the child, whose own name and index
// are the key, and, once kept, its predecessor. The first of equal children
// counts.
struct ChildIndex {
  Element* tail = nullptr;
  element_slots::SlotArray slots;  // 0: an empty slot
  // With keeps_prevs, the child before slots[i] (null for the first).
  bool keeps_prevs = false;
  std::vector<Element*> prevs;
  size_t count = 0;
  // A child shares its name and index with an earlier one and so is not
  // entered: taking the earlier one out would hide it.
  bool shadowed = false;
  // Every index below free_from is taken by a child named free_name: where
  // the next search for a free index under that name starts.
  std::string free_name;
  int free_from = 0;
};
std::unordered_map<Element*, ChildIndex> child_index;

uint32_t ChildHash(const char* name, int index) {
  uint32_t h = 2166136261u;  // FNV-1a over the name, then the index
  for (const char* p = name ? name : ""; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
  h = (h ^ static_cast<uint32_t>(index)) * 16777619u;
  return h;
}

bool ChildHasKey(const Element* c, const char* name, int index) {
  return c->index == index && std::strcmp(c->name ? c->name : "", name ? name : "") == 0;
}

size_t ChildHome(const ChildIndex& ci, uint64_t entry) {
  const size_t size = ci.slots.size();
  if (size <= element_slots::kKeptSlots) return element_slots::Home(element_slots::EntryKept(entry), size);
  const Element* c = element_slots::EntryElement(entry);
  return element_slots::Home(ChildHash(c->name, c->index), size);
}

// The slot of the child named `name` with `index`, or the empty slot where
// it would go.
size_t ChildSlot(const ChildIndex& ci, const char* name, int index) {
  const size_t size = ci.slots.size();
  const uint32_t h = ChildHash(name, index);
  const uint32_t kept = element_slots::Kept(h);
  size_t i = element_slots::Home(h, size);
  for (; ci.slots[i]; i = element_slots::Next(i, size)) {
    const uint64_t entry = ci.slots[i];
    if (element_slots::EntryKept(entry) == kept && ChildHasKey(element_slots::EntryElement(entry), name, index)) break;
  }
  return i;
}

Element* ChildAt(const ChildIndex& ci, size_t at) { return element_slots::EntryElement(ci.slots[at]); }

Element* ChildFind(const ChildIndex& ci, const char* name, int index) {
  return ci.slots.empty() ? nullptr : ChildAt(ci, ChildSlot(ci, name, index));
}

// The slot that holds `child` itself, or none.
bool ChildSlotOf(const ChildIndex& ci, const Element* child, size_t* at) {
  if (ci.slots.empty() || !child) return false;
  *at = ChildSlot(ci, child->name, child->index);
  return ci.slots[*at] && ChildAt(ci, *at) == child;
}

void SetChildPrev(ChildIndex& ci, const Element* child, Element* prev) {
  size_t at;
  if (ci.keeps_prevs && ChildSlotOf(ci, child, &at)) ci.prevs[at] = prev;
}

// Makes the index `slots` slots large, entering every child again; false
// (and the index as it was) on no memory.
bool ChildRehash(ChildIndex& ci, size_t slots) {
  element_slots::SlotArray old;
  std::vector<Element*> oldprevs;
  if (!old.Reset(slots)) return false;
  old.swap(ci.slots);
  oldprevs.swap(ci.prevs);
  if (ci.keeps_prevs) ci.prevs.assign(slots, nullptr);
  for (size_t i = 0; i < old.size(); ++i) {
    if (!old[i]) continue;
    size_t at = ChildHome(ci, old[i]);
    while (ci.slots[at]) at = element_slots::Next(at, slots);
    ci.slots[at] = old[i];
    if (ci.keeps_prevs) ci.prevs[at] = oldprevs[i];
  }
  return true;
}

// Enters `element`, whose predecessor is `prev`, under its name and index;
// one already there stays, unless `replace`. False when the element cannot
// be entered (its address leaves no room for the kept bits, or the index
// is full and cannot grow): the caller drops the index.
bool ChildEnter(ChildIndex& ci, Element* element, Element* prev, bool replace) {
  if (!element_slots::Taggable(element)) return false;
  if (ci.slots.empty() || element_slots::Crowded(ci.count, ci.slots.size())) {
    const size_t grown =
        element_slots::GrownSize(ci.count + 1, std::max(CHILD_INDEX_FIRST_SLOTS, ci.slots.size() + 1));
    // A probe ends at an empty slot, so one always stays free.
    if (!ChildRehash(ci, grown) && ci.count + 2 > ci.slots.size()) return false;
  }
  const size_t at = ChildSlot(ci, element->name, element->index);
  if (!ci.slots[at]) {
    ++ci.count;
  } else if (!replace) {
    if (ChildAt(ci, at) != element) ci.shadowed = true;
    return true;
  }
  ci.slots[at] = element_slots::MakeEntry(ChildHash(element->name, element->index), element);
  if (ci.keeps_prevs) ci.prevs[at] = prev;
  return true;
}

// Takes an unlinked child out of the index, moving later entries of its
// run back so that every entry stays reachable from its home slot; `prev`
// and `next` were the children around it (`prev` is the new tail when it
// was the last). False when the index cannot follow (the caller drops it).
bool ChildRemove(ChildIndex& ci, Element* element, Element* prev, Element* next) {
  size_t i;
  if (ci.shadowed || !ChildSlotOf(ci, element, &i)) return false;
  --ci.count;
  element_slots::EraseAt(
      ci.slots, ci.slots.size(), i, [&](uint64_t entry) { return ChildHome(ci, entry); },
      [&](size_t from, size_t to) {
        if (ci.keeps_prevs) ci.prevs[to] = ci.prevs[from];
      });
  if (ci.tail == element) ci.tail = prev;
  SetChildPrev(ci, next, prev);
  if (element->index < ci.free_from && ci.free_name == (element->name ? element->name : ""))
    ci.free_from = std::max(element->index, 0);
  return true;
}

void DropChildIndex(Element* parent) {
  if (!child_index.empty()) child_index.erase(parent);
}

// Indexes the parent's children anew; with `prevs`, keeping each one's
// predecessor too.
void BuildChildIndex(Element* parent, bool prevs = false) {
  ChildIndex& ci = child_index[parent];
  ci.slots.clear();
  ci.count = 0;
  ci.shadowed = false;
  ci.free_from = 0;
  ci.prevs.clear();
  ci.keeps_prevs = prevs;
  Element* last = nullptr;
  for (Element* c = parent->child; c; c = c->next) {
    if (!ChildEnter(ci, c, last, false)) {
      child_index.erase(parent);
      return;
    }
    last = c;
  }
  ci.tail = last;
}

// The indexed state of a parent, or null when it has none or it no longer
// agrees with the tree.
ChildIndex* UsableChildIndex(Element* parent) {
  if (child_index.empty()) return nullptr;
  auto it = child_index.find(parent);
  if (it == child_index.end()) return nullptr;
  ChildIndex& ci = it->second;
  if (!ci.tail || ci.tail->parent != parent || ci.tail->next) {
    child_index.erase(it);
    return nullptr;
  }
  return &ci;
}

// After `element` (between `prev` and `next`) is unlinked from `parent`,
// its place in the parent's index goes too; deleting many children one by
// one then never makes the index be built again.
void UnindexChild(Element* parent, Element* element, Element* prev, Element* next) {
  ChildIndex* ci = UsableChildIndex(parent);
  if (ci && !ChildRemove(*ci, element, prev, next)) DropChildIndex(parent);
}

// The child before `element` under `parent`, through the index when it
// knows, checked against the tree; else by a walk. False when the element
// is not among the parent's children.
bool FindPrevChild(Element* parent, Element* element, Element** prev) {
  if (parent->child == element) {
    *prev = nullptr;
    return true;
  }
  if (ChildIndex* ci = UsableChildIndex(parent)) {
    size_t at;
    if (!ci->shadowed && ChildSlotOf(*ci, element, &at)) {
      // The kept predecessor, or else the array neighbour before it.
      Element* p = ci->keeps_prevs ? ci->prevs[at]
                   : element->index > 0 ? ChildFind(*ci, element->name, element->index - 1)
                                        : nullptr;
      if (p && p->parent == parent && p->next == element) {
        *prev = p;
        return true;
      }
    }
  }
  *prev = nullptr;
  int walked = 0;
  for (Element* c = parent->child; c; *prev = c, c = c->next, ++walked) {
    if (c != element) continue;
    // A long walk: the next unlink under this parent goes through an index.
    if (walked > CHILD_INDEX_THRESHOLD) BuildChildIndex(parent, true);
    return true;
  }
  return false;
}

// An element about to be freed must not stay in its parent's index.
void ForgetIndexedChild(Element* parent, Element* element) {
  if (child_index.empty()) return;
  auto it = child_index.find(parent);
  if (it == child_index.end()) return;
  ChildIndex& ci = it->second;
  if (ci.tail == element || ChildFind(ci, element->name, element->index) == element) child_index.erase(it);
}

}  // namespace

namespace {
// The parent's index, built now when the parent has grown large without
// one (its children linked by AttachToEnd), so that later look-ups are
// direct; null for a parent with few children.
ChildIndex* LargeParentIndex(Element* parent) {
  if (ChildIndex* ci = UsableChildIndex(parent)) return ci;
  int count = 0;
  for (Element* c = parent->child; c && count <= CHILD_INDEX_THRESHOLD; c = c->next) ++count;
  if (count <= CHILD_INDEX_THRESHOLD) return nullptr;
  BuildChildIndex(parent);
  return UsableChildIndex(parent);
}
}  // namespace

size_t ChildIndexBytes() {
  size_t bytes = 0;
  for (const auto& [parent, ci] : child_index)
    bytes += ci.slots.size() * sizeof(uint64_t) + ci.prevs.capacity() * sizeof(Element*);
  return bytes;
}

bool LookupIndexedChild(Element* parent, const char* name, int index, Element** found) {
  ChildIndex* ci = LargeParentIndex(parent);
  if (!ci) return false;
  Element* c = ChildFind(*ci, name, index);
  *found = c && c->parent == parent ? c : nullptr;
  return true;
}

namespace {
// `element` was linked after `last` (null: first).
void IndexAppended(Element* parent, Element* last, Element* element) {
  ChildIndex* ci = UsableChildIndex(parent);
  if (!ci) return;
  if (!ChildEnter(*ci, element, last, false)) {
    DropChildIndex(parent);
    return;
  }
  if (element->next)
    SetChildPrev(*ci, element->next, element);
  else
    ci->tail = element;
}
}  // namespace

int Name(Element* element, const char* text) {
  if (!element || !text || !*text) return 0;
  // The new share is taken before the old one goes: text may be the name itself.
  char* shared = ShareName(text);
  if (!shared) return 0;
  ReleaseName(element->name);
  element->name = shared;
  if (element->parent) DropChildIndex(element->parent);
  return 1;
}

namespace {

// The child of `parent` named `name` with `index`, components included.
Element* ChildWithKey(Element* parent, const char* name, int index) {
  Element* found = nullptr;
  if (LookupIndexedChild(parent, name, index, &found)) return found;
  for (Element* c = parent->child; c; c = c->next)
    if (ChildHasKey(c, name, index)) return c;
  return nullptr;
}

}  // namespace

int RenameElement(Element* element, const char* name, int index, const char* who) {
  if (!element || !name || !*name) return 0;
  if (element->index == index && element->name && std::strcmp(element->name, name) == 0) return 1;
  if (RefusedInDeletedTree(who, element)) return 0;
  ReturnHold hold;
  Element* parent = element->parent;
  if (parent) {
    if (Element* clash = ChildWithKey(parent, name, index)) {
      std::string old = Pathname(element);
      ReportError("%s: cannot rename '%s' to '%s': that element exists\n", who, old.c_str(), Pathname(clash));
      return 0;
    }
  }
  // Every path of the subtree changes: its entries leave the table under
  // the old paths and come back, as many as each had, under the new ones.
  std::vector<std::pair<Element*, int>> entries;
  std::vector<Element*> pending{element};
  while (!pending.empty()) {
    Element* e = pending.back();
    pending.pop_back();
    entries.emplace_back(e, PathTableTakeAll(e));
    for (Element* c = e->child; c; c = c->next) pending.push_back(c);
  }
  if (!Name(element, name)) {
    for (auto& [e, n] : entries)
      while (n-- > 0) ElementHashPut(e);
    return 0;
  }
  element->index = index;
  if (parent) DropChildIndex(parent);
  for (auto& [e, n] : entries)
    while (n-- > 0) ElementHashPut(e);
  return 1;
}

void ReplaceSibling(Element* old) {
  // Its path still reads as before (parent kept) while messages go and
  // DELETE runs; the reaper frees it.
  old->next = nullptr;
  AwaitReaper(old);
  DeleteStage1(old);
}

namespace {
// Links `element` in place of `old` (whose predecessor is `prev`, null when
// first) and sends `old` down the delete path.
int ReplaceChild(Element* parent, Element* prev, Element* old, Element* element) {
  // The warning may be the one past the limit: old goes down the delete
  // path all the same before the return to the top level.
  ReturnHold hold;
  ElementHashRemoveTree(old);
  element->next = old->next;
  if (prev)
    prev->next = element;
  else
    parent->child = element;
  element->parent = parent;
  ChildIndex* ci = UsableChildIndex(parent);
  if (ci && !ChildEnter(*ci, element, prev, true)) {
    DropChildIndex(parent);
    ci = nullptr;
  }
  if (ci) {
    SetChildPrev(*ci, element->next, element);
    if (ci->tail == old) ci->tail = element;
  }
  // A handler may already have unlinked old from the index's point of view.
  old->next = nullptr;
  ReportWarning("overwriting an existing element '%s'\n", Pathname(old));
  ReplaceSibling(old);
  return 2;
}
}  // namespace

int Attach(Element* parent, Element* element) {
  if (!parent || !element) return 0;
  if (!parent->child) {
    DropChildIndex(parent);
    parent->child = element;
    element->parent = parent;
    element->next = nullptr;
    return 0;
  }
  if (ChildIndex* ci = UsableChildIndex(parent)) {
    Element* old = ChildFind(*ci, element->name, element->index);
    if (!old) {
      ci->tail->next = element;
      element->parent = parent;
      element->next = nullptr;
      if (ChildEnter(*ci, element, ci->tail, false))
        ci->tail = element;
      else
        DropChildIndex(parent);
      return 1;
    }
    if (old == element) return 1;
    if (old->parent == parent && old->index == element->index && old->name && element->name &&
        std::strcmp(old->name, element->name) == 0) {
      Element* prev = nullptr;
      if (FindPrevChild(parent, old, &prev)) return ReplaceChild(parent, prev, old, element);
    }
    DropChildIndex(parent);  // disagrees with the tree: fall back to the walk
  }
  Element* prev = nullptr;
  Element* c = parent->child;
  int count = 0;
  for (; c; prev = c, c = c->next, ++count) {
    if (c->index == element->index && c->name && element->name && std::strcmp(c->name, element->name) == 0) break;
  }
  if (c == element) {
    // Already linked here: nothing to replace.
    element->parent = parent;
    return 1;
  }
  if (c) return ReplaceChild(parent, prev, c, element);
  prev->next = element;
  element->parent = parent;
  element->next = nullptr;
  if (count >= CHILD_INDEX_THRESHOLD) BuildChildIndex(parent);
  return 1;
}

int AttachToEnd(Element* parent, Element* last, Element* element) {
  if (!parent || !element) return 0;
  if (last) {
    element->next = last->next;
    last->next = element;
  } else {
    element->next = parent->child;
    parent->child = element;
  }
  element->parent = parent;
  IndexAppended(parent, last, element);
  return 1;
}

namespace {
// Takes `element` (after `prev`) out of its parent's child list and index;
// its `parent` stays set and its `next` is cleared.
void UnlinkChild(Element* parent, Element* element, Element* prev) {
  Element* next = element->next;
  if (prev)
    prev->next = next;
  else
    parent->child = next;
  element->next = nullptr;
  UnindexChild(parent, element, prev, next);
}
}  // namespace

int DetachElement(Element* element) {
  if (!element || !element->parent) return 0;
  Element* prev = nullptr;
  if (!FindPrevChild(element->parent, element, &prev)) return 0;
  UnlinkChild(element->parent, element, prev);
  element->parent = nullptr;
  return 1;
}

namespace {
// The lowest index that no child named `name` has, through the parent's
// index: the search starts where the last one under that name ended, so
// that n children made one by one under a free index cost O(n) in all.
// False when the index cannot answer (none, or children that share a name
// and an index, which the walk below treats in its own way).
bool FreeIndexThroughIndex(Element* parent, const char* name, int* free) {
  ChildIndex* ci = LargeParentIndex(parent);
  if (!ci || ci->shadowed) return false;
  int k = ci->free_name == name ? ci->free_from : 0;
  for (Element* c; (c = ChildFind(*ci, name, k)); ++k) {
    if (c->parent != parent) {
      DropChildIndex(parent);  // disagrees with the tree: fall back to the walk
      return false;
    }
  }
  ci->free_name = name;
  ci->free_from = k;
  *free = k;
  return true;
}
}  // namespace

int FindFreeIndex(Element* parent, const char* name) {
  if (!parent || !name) return 0;
  int free = 0;
  if (FreeIndexThroughIndex(parent, name, &free)) return free;
  std::vector<int> indices;
  int m = 0;
  for (Element* c = parent->child; c; c = c->next) {
    if (!c->name || std::strcmp(c->name, name) != 0) continue;
    indices.push_back(c->index);
    m = std::max(m, c->index);
  }
  int n = static_cast<int>(indices.size());
  if (n == 0) return 0;
  if (n - 1 == m) return n;
  std::sort(indices.begin(), indices.end());
  if (indices[0] != 0) return 0;
  for (int i = 1; i < n; ++i)
    if (indices[static_cast<size_t>(i)] != i) return i;
  std::printf("Unable to find free attach point for child ");
  return n;
}

int GetElementIndex(Element* element) {
  if (!element || !element->parent) return -1;
  int ordinal = 0;
  for (Element* c = element->parent->child; c; c = c->next) {
    if (c == element) return ordinal;
    if (c->name && element->name && std::strcmp(c->name, element->name) == 0) ++ordinal;
  }
  return -1;
}

// ---- Creation ------------------------------------------------------------------------

int CreateAction(Element* element, Element* prototype, Action* action) {
  int failed = 0;
  ElementStack* walk = NewPutElementStack(element);
  ElementStack* pwalk = prototype ? NewPutElementStack(prototype) : nullptr;

  Action local{};
  local.name = const_cast<char*>("CREATE");
  local.type = CREATE;
  local.argc = 2;
  std::string objectname;
  std::string path;
  char* local_argv[3] = {nullptr, nullptr, nullptr};
  local.argv = local_argv;

  auto set_local = [&](Element* e, Element* proto) {
    objectname = e->object && e->object->name ? e->object->name : "";
    path = Pathname(e);
    local_argv[0] = objectname.data();
    local_argv[1] = path.data();
    local.data = e->parent;
    local.passback = reinterpret_cast<char*>(proto);
  };

  if (action) {
    action->passback = reinterpret_cast<char*>(prototype);
    if (CallActionsBaseToSub(element, element->object, action) == 0) failed = 1;
  } else {
    set_local(element, prototype);
    if (CallActionsBaseToSub(element, element->object, &local) == 0) failed = 1;
  }
  if (walk) {
    for (Element* e; (e = NewFastNextElement(TRAVERSE_COMPONENTS, walk));) {
      Element* proto = pwalk ? NewFastNextElement(TRAVERSE_COMPONENTS, pwalk) : nullptr;
      set_local(e, proto);
      if (CallActionsBaseToSub(e, e->object, &local) == 0) failed = 1;
    }
  }
  if (walk) NewFreeElementStack(walk);
  if (pwalk) NewFreeElementStack(pwalk);
  return failed;
}

Element* Create(const char* objectname, const char* name, Element* parent, Action* action, int index) {
  ForbidOnStepThread("Create");
  if (parent && RefusedInDeletedTree("create", parent)) return nullptr;
  // The CREATE handlers' reports wait: the element is made whole, or
  // deleted whole.
  ReturnHold hold;
  object_type* object = GetObject(objectname);
  if (!object) {
    ReportError("could not find object '%s'\n", objectname ? objectname : "");
    return nullptr;
  }
  // Connection records of the projection scheme are shorter than the element
  // header: an element of such a type would be written past its end.
  int connection_class = ClassID("connection");
  if ((connection_class > 0 && ObjectHasClass(object, connection_class)) ||
      (object->size > 0 && object->size < static_cast<int>(sizeof(element_type)))) {
    ReportError("object '%s' describes connection records and cannot be created as an element\n", object->name);
    return nullptr;
  }
  Element* element;
  if (object->defaults) {
    element = CopyElementTree(object->defaults);
    if (!element) {
      std::printf("could not make a copy of defaults");
      return nullptr;
    }
    for (Element* c = element->child; c; c = c->next) c->componentof = element;
    CopyMsgs(object->defaults, element);
  } else {
    if (object->size <= 0) {
      ReportError("zero sized object '%s'\n", objectname);
      return nullptr;
    }
    element = static_cast<Element*>(AllocElementRecord(static_cast<size_t>(object->size)));
    if (!element) {
      ReportError("out of memory\n");
      return nullptr;
    }
  }
  element->object = object;
  if (!Name(element, name)) {
    ReportError("could not assign element name.");
    FreeTree(element);
    return nullptr;
  }
  element->index = index;
  Attach(parent, element);
  if (CreateAction(element, object->defaults, action) == 0) return element;
  if (!DeleteElement(element)) {
    // Never attached (no parent): its DELETE actions still run before it goes.
    DeleteStage1(element);
    FreeTree(element);
  }
  return nullptr;
}

Element* CreateObject(object_type* object, Action* action) {
  ForbidOnStepThread("CreateObject");
  if (!object) return nullptr;
  if (object->size < 1) {
    ReportError("zero sized object'%s'\n", object->name);
    return nullptr;
  }
  Element* record = static_cast<Element*>(AllocElementRecord(static_cast<size_t>(object->size)));
  if (!record) return nullptr;
  int script = 0;
  void* f = GetActionFunc(object, CREATE, &script, nullptr);
  if (f && !script) {
    Action local = {const_cast<char*>("CREATE"), CREATE, nullptr, 0, nullptr, nullptr};
    reinterpret_cast<ActionFunc>(f)(record, action ? action : &local);
  }
  return record;
}

// ---- Deletion ---------------------------------------------------------------------------

namespace {

// `owners`, when given, are the only elements of the subtree whose handlers
// hear of the deletion; the others are plain kernel records (a copy whose
// COPY never ran, so that its fields still point at its source's data).
void DeleteStage1Walk(Element* node, const std::unordered_set<Element*>* owners) {
  for (Element* e = node; e; e = e->next) {
    const bool owner = !owners || owners->count(e);
    e->flags |= ELEMENT_DELETED;
    if (owner) DeleteNotice(e);
    // Nothing the user can reach may lead into the deleted subtree: a child
    // created there would be freed with it while still holding messages.
    if (e == working_element) working_element = root_element;
    for (Element*& s : element_stk)
      if (s == e) s = root_element;
    if (e == recent_element) recent_element = nullptr;
    if (e == recent_connection) recent_connection = nullptr;
    DeleteAllMsgs(e);
    if (e->child) DeleteStage1Walk(e->child, owners);
    if (owner) CallActionsSubToBase(e, e->object, &delete_action);
  }
}

// Every element of the subtree below and including `node` that is not in `owners`.
void CollectNonOwners(Element* node, const std::unordered_set<Element*>& owners, std::unordered_set<Element*>& out) {
  std::vector<Element*> pending{node};
  while (!pending.empty()) {
    Element* e = pending.back();
    pending.pop_back();
    if (!owners.count(e)) out.insert(e);
    for (Element* c = e->child; c; c = c->next) pending.push_back(c);
  }
}

}  // namespace

unsigned long element_deletions = 0;

bool InDeletedTree(const Element* element) {
  for (const Element* e = element; e; e = e->parent)
    if (e->flags & ELEMENT_DELETED) return true;
  return false;
}

bool RefusedInDeletedTree(const char* who, const Element* element) {
  if (!InDeletedTree(element)) return false;
  ReportError("%s: refused: '%s' is being deleted\n", who ? who : "", Pathname(const_cast<Element*>(element)));
  return true;
}

void DeleteStage1(Element* node) {
  ReturnHold hold;
  element_deletions++;
  MarkScheduleStale();
  DeleteStage1Walk(node, nullptr);
  // Connection records of projections that survive may point into the
  // subtree; they go now, while its elements still carry ELEMENT_DELETED and
  // before the reaper frees them.
  DropDeadConnections();
}

int DeleteElement(Element* element) {
  ForbidOnStepThread("DeleteElement");
  if (!element || !element->parent || InDeletedTree(element)) return 0;
  ReturnHold hold;
  Element* prev = nullptr;
  if (!FindPrevChild(element->parent, element, &prev)) return 0;
  ElementHashRemoveTree(element);
  UnlinkChild(element->parent, element, prev);
  AwaitReaper(element);
  DeleteStage1(element);
  return 1;
}

void AbandonCopy(Element* copy, const std::unordered_set<Element*>& owners) {
  if (!copy) return;
  ReturnHold hold;
  if (copy->parent) {
    Element* parent = copy->parent;
    Element* prev = nullptr;
    Element* c = parent->child;
    for (; c && c != copy; prev = c, c = c->next) {
    }
    if (c) {
      ElementHashRemoveTree(copy);
      if (prev)
        prev->next = copy->next;
      else
        parent->child = copy->next;
      DropChildIndex(parent);
    }
  }
  copy->next = nullptr;
  AwaitReaper(copy);
  element_deletions++;
  MarkScheduleStale();
  // The records that own nothing lose their messages first, unannounced to
  // them, so that no handler of theirs runs on data that is not theirs;
  // then the owners go down the ordinary path.
  std::unordered_set<Element*> plain;
  CollectNonOwners(copy, owners, plain);
  for (Element* e : plain) DropAllMsgs(e, plain);
  DeleteStage1Walk(copy, &owners);
  DropDeadConnections();
}

int FreeElement(Element* element) {
  if (!element) return 0;
  DropChildIndex(element);
  if (element->parent) ForgetIndexedChild(element->parent, element);
  DelAllExtFields(element);
  ReleaseName(element->name);
  element->name = nullptr;
  if (element->object && element->object->size > 0)
    ReleaseOwnedTexts(element, static_cast<size_t>(element->object->size));
  FreeElementRecord(element);
  return 1;
}

void FreeTree(Element* element) {
  // Siblings iteratively, children recursively: a long sibling chain does not
  // deepen the stack.
  while (element) {
    Element* next = element->next;
    if (element->child) FreeTree(element->child);
    FreeElement(element);
    element = next;
  }
}

int element_walks = 0;

int ElementReaper() {
  if (delete_list.empty()) return 0;
  // A walk under way may still reach what was deleted: the first reap
  // after it ends frees it.
  if (ElementWalkInProgress()) {
    RequestCleanups();
    return 0;
  }
  // The working schedule's lists may hold what is freed now; they are built
  // again before they are next read, once however many reaps come first.
  MarkScheduleForRebuild();
  std::unordered_set<Element*> doomed(delete_list.begin(), delete_list.end());
  ForgetDoomed(doomed);
  std::vector<Element*> reaped;
  reaped.swap(delete_list);
  for (Element* e : reaped) FreeTree(e);
  return 0;
}

void QuitStage1(Element* node) {
  for (Element* e = node; e; e = e->next) {
    if (e->child) QuitStage1(e->child);
    CallActionsSubToBase(e, e->object, &quit_action);
  }
}

void quitCallback() { QuitStage1(root_element); }

// Frees the whole tree at once and makes a fresh one (deleteall -force).
void CleanTree() {
  // The old tree goes whole and the new one is made before any report
  // past its limit returns to the top level.
  ReturnHold hold;
  // Subtrees deleted earlier hold parent pointers into the old tree: free them first.
  ElementReaper();
  ElementHashRemoveTree(root_element);
  DeleteStage1(root_element);
  Element* old = root_element;
  // The stack and the recent elements must not point into the freed tree;
  // they are pointed at the new root once it exists.
  for (Element*& e : element_stk) e = nullptr;
  recent_element = nullptr;
  recent_connection = nullptr;
  working_element = nullptr;
  // Called by a handler, the old tree may still be walked: it waits for the
  // reaper like any deleted subtree.
  if (ElementWalkInProgress()) {
    AwaitReaper(old);
  } else {
    FreeTree(old);
  }
  root_element = nullptr;
  StartupElements();
  for (Element*& e : element_stk) e = root_element;
}

// ---- The element stack ------------------------------------------------------------------

int push_element(Element* element) {
  if (!element) return 0;
  if (element_stk.size() >= ELEMENT_STACK_SIZE) {
    ReportError("element stack overflow '%s'\n", element->name ? element->name : "");
    return 0;
  }
  element_stk.push_back(element);
  return 1;
}

Element* pop_element() {
  if (element_stk.empty()) {
    ReportError("empty element stack\n");
    return nullptr;
  }
  Element* e = element_stk.back();
  element_stk.pop_back();
  return e;
}

int ElementStackDepth() { return static_cast<int>(element_stk.size()); }
Element* ElementStackAt(int i) { return element_stk[static_cast<size_t>(i)]; }

// ---- Start-up ---------------------------------------------------------------------------------

void StartupElements() {
  // A kernel started anew over a live tree (deleteall frees it first) keeps
  // the old one, as its registries keep their old entries: objects and
  // messages made before may still point into it.
  static std::vector<Element*> earlier_roots;
  if (root_element) earlier_roots.push_back(root_element);
  root_element = Create("neutral", "Root", nullptr, nullptr, 0);
  Enable(root_element);
  working_element = root_element;
  recent_element = root_element;
  recent_connection = nullptr;
  Element* proto = Create("neutral", "proto", root_element, nullptr, 0);
  Block(proto);
  Create("neutral", "output", root_element, nullptr, 0);
  SetClock(0, 1.0);
}
