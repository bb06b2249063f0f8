// Depth-first walks below an element, in pre-order and child order.
//
// A walk keeps a stack of pending elements: the element to visit next and,
// for each element on the current path that still has a following sibling,
// that sibling. A popped element's next sibling takes the popped slot, so a
// walk needs one slot per level where an element has both a sibling to come
// and children to enter.
#include <cstdio>
#include <vector>

#include "kernel/kernel.h"
#include "shell/errors.h"

struct ElementStack {
  std::vector<Element*> entries;  // room for NEW_STACK_SLOTS, kept between walks
  bool in_use = false;
};

namespace {

constexpr int NEW_STACK_POOL = 100;
constexpr size_t NEW_STACK_SLOTS = 500;
ElementStack new_stacks[NEW_STACK_POOL];

constexpr size_t OLD_STACK_SLOTS = 100;
struct OldStack {
  std::vector<Element*> entries;
  bool in_use = false;
};
// Grows when every stack is busy, so that a new walk never takes over the
// stack of a walk that is still running.
std::vector<OldStack> tree_stk(5);

bool Admitted(Element* e, int flags) {
  return (flags & TRAVERSE_COMPONENTS) || !e->componentof || e->componentof == ActiveElement;
}

bool BlockedUnder(Element* e, int flags) { return (flags & TRAVERSE_SKIP_BLOCKED) && (e->flags & ELEMENT_BLOCKED); }

// One step of a walk on a stack of pending elements: pops, pushes the next
// sibling and the child, and gives the popped element (null at the end).
// `overflow` is the report of a push that finds the stack full; `limit` its room.
template <class Report>
Element* Step(std::vector<Element*>& st, size_t limit, int flags, bool* skip, Report overflow) {
  *skip = false;
  if (st.empty()) return nullptr;
  Element* e = st.back();
  st.pop_back();
  if (!e) {
    st.clear();
    return nullptr;
  }
  if (e->next) st.push_back(e->next);  // takes the popped slot
  if (e->child) {
    if (BlockedUnder(e, flags)) {
      *skip = true;
      return e;
    }
    if (Admitted(e, flags)) {
      if (st.size() >= limit) {
        overflow(e, e->child);
      } else {
        st.push_back(e->child);
      }
    }
  }
  if (BlockedUnder(e, flags) || !Admitted(e, flags)) *skip = true;
  return e;
}

}  // namespace

// ---- Newer family ----------------------------------------------------------------

ElementStack* NewPutElementStack(Element* element) {
  for (ElementStack& s : new_stacks) {
    if (s.in_use) continue;
    s.in_use = true;
    s.entries.clear();
    s.entries.reserve(NEW_STACK_SLOTS);
    s.entries.push_back(element ? element->child : nullptr);
    return &s;
  }
  ReportError("no more free tree stacks\n");
  return nullptr;
}

Element* NewFastNextElement(int flags, ElementStack* stack) {
  if (!stack) return nullptr;
  std::vector<Element*>& st = stack->entries;
  for (;;) {
    bool skip;
    Element* e = Step(st, NEW_STACK_SLOTS, flags, &skip, [&](Element* current, Element*) {
      ReportError("tree stack overflow '%s'\n", Pathname(current));
      st.clear();
    });
    if (!e) return nullptr;
    if (!skip) return e;
  }
}

Element* NewNextElement(int flags, int classid, ElementStack* stack) {
  if (!stack) return nullptr;
  std::vector<Element*>& st = stack->entries;
  for (;;) {
    bool skip;
    Element* e = Step(st, NEW_STACK_SLOTS, flags, &skip, [&](Element*, Element* pushed) {
      ReportError("tree stack overflow '%s'\n", Pathname(pushed));
      st.clear();
    });
    if (!e) return nullptr;
    if (skip) continue;
    if (classid && !CheckClass(e, classid)) continue;
    if ((flags & TRAVERSE_SKIP_BLOCKED) && !(e->object && e->object->function)) continue;
    return e;
  }
}

void NewFreeElementStack(ElementStack* stack) {
  if (!stack) return;
  stack->entries.clear();
  stack->in_use = false;
}

Element* NewTopOfStack(ElementStack* stack) {
  if (!stack || stack->entries.empty()) return nullptr;
  return stack->entries.back();
}

// ---- Older family ------------------------------------------------------------------

int PutElementStack(Element* element) {
  size_t n = 0;
  for (; n < tree_stk.size() && tree_stk[n].in_use; ++n) {
  }
  if (n == tree_stk.size()) tree_stk.emplace_back();
  OldStack& s = tree_stk[n];
  s.in_use = true;
  s.entries.clear();
  s.entries.reserve(OLD_STACK_SLOTS);
  s.entries.push_back(element ? element->child : nullptr);
  return static_cast<int>(n);
}

static OldStack* OldStackAt(int n) {
  if (n < 0 || static_cast<size_t>(n) >= tree_stk.size()) return nullptr;
  return &tree_stk[static_cast<size_t>(n)];
}

int PushElementStack(Element* element, int stack) {
  OldStack* s = OldStackAt(stack);
  if (!element || !s) return 0;
  if (s->entries.size() >= OLD_STACK_SLOTS) {
    ReportError("tree stack overflow '%s'\n", Pathname(element));
    return 0;
  }
  s->entries.push_back(element);
  return 1;
}

Element* PopElementStack(int stack) {
  OldStack* s = OldStackAt(stack);
  if (!s || s->entries.empty()) return nullptr;
  Element* e = s->entries.back();
  s->entries.pop_back();
  return e;
}

Element* TopOfStack(int stack) {
  OldStack* s = OldStackAt(stack);
  if (!s || s->entries.empty()) return nullptr;
  return s->entries.back();
}

Element* NextElement(int flags, int classid, int stack) {
  OldStack* s = OldStackAt(stack);
  if (!s) return nullptr;
  for (;;) {
    bool skip;
    Element* e = Step(s->entries, OLD_STACK_SLOTS, flags, &skip, [&](Element*, Element* pushed) {
      // The push is lost: reported, and the walk goes on without that subtree.
      ReportError("tree stack overflow '%s'\n", Pathname(pushed));
    });
    if (!e) return nullptr;
    if (skip) continue;
    if (classid && !CheckClass(e, classid)) continue;
    return e;
  }
}

Element* FastNextElement(int flags, int stack) { return NextElement(flags, 0, stack); }

void FreeElementStack(int stack) {
  OldStack* s = OldStackAt(stack);
  if (!s) return;
  s->entries.clear();
  s->in_use = false;
}

int ValidElement(Element* element) { return element && element->object ? 1 : 0; }

int CountChildren(int flags, Element* element, int classid) {
  if (!element) return 0;
  int s = PutElementStack(element);
  int n = 0;
  while (NextElement(flags, classid, s)) ++n;
  FreeElementStack(s);
  return n;
}
