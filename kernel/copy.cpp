// Copying element subtrees and moving them within the tree.
//
// A copy is made detached and complete (records, names, extended fields,
// child links) before anything of it is linked into the tree, so a failure
// while copying never leaves a half-made element where the tree, the path
// hash or a message could reach it.
#include "kernel/copy.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/buffer_struct.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "kernel/owned_text.h"
#include "kernel/pool.h"
#include "kernel/step_threads.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "sys/getopt.h"

namespace {

// Frees a detached copy that no action has seen yet (no messages, no
// private data of its object type): only the kernel's own parts need going.
void DiscardUnusedCopy(Element* copy) {
  if (!copy) return;
  copy->next = nullptr;
  FreeTree(copy);
}

// The child of `parent` whose subtree holds `element` (it may be the
// element itself); null when the element lies elsewhere.
Element* ChildHolding(Element* parent, Element* element) {
  for (Element* e = element; e; e = e->parent)
    if (e->parent == parent) return e;
  return nullptr;
}

// The destination of copy and move, from the destination text.
struct Destination {
  Element* parent = nullptr;
  bool rename = false;   // the moved or copied root takes name and index below
  std::string name;
  int index = 0;
};

// Resolves `text`: an existing element is the new parent; otherwise its
// parent component (or ".") must exist and the last component gives the
// new name and index. Reports and gives false on failure; `verb` (copy or
// move) names the command in the report of a bad index.
bool ResolveDestination(const char* text, const char* verb, Destination* out) {
  if (Element* existing = GetElement(text)) {
    out->parent = existing;
    out->rename = false;
    return true;
  }
  std::string parenttext = GetParentComponent(text);
  std::string last;
  if (parenttext.empty()) {
    parenttext = '.';
    last = text;
  } else {
    last = text + parenttext.size();
  }
  Element* parent = GetElement(parenttext.c_str());
  if (!parent) {
    ReportError("invalid copy destination '%s'\n", text);
    return false;
  }
  int ok = 1;
  int index = GetTreeCount(last.c_str(), &ok);
  if (!ok) {
    ReportError("missing or bad element index in %s destination path '%s'\n", verb, text);
    return false;
  }
  out->parent = parent;
  out->rename = true;
  out->name = last.substr(0, last.find('['));
  out->index = index;
  return true;
}

// The source and destination words of copy or move (`verb`): the source
// must exist and may not hold the destination. Reports and gives false on
// failure.
bool ResolveSourceAndDestination(const char* verb, const char* srctext, const char* dsttext, Element** source,
                                 Destination* dst) {
  *source = GetElement(srctext);
  if (!*source) {
    ReportError("could not find src element '%s'\n", srctext);
    return false;
  }
  if (!ResolveDestination(dsttext, verb, dst)) return false;
  if (ValidHierarchy(*source, dst->parent) == 0) {
    ReportError("can't %s an element into itself\n", verb);
    return false;
  }
  // A deleted subtree is freed whole: nothing may come out of it or go in.
  if (RefusedInDeletedTree(verb, *source) || RefusedInDeletedTree(verb, dst->parent)) return false;
  return true;
}

Action MakeCopyAction(Element* copy) {
  static char name[] = "COPY";
  Action action{};
  action.name = name;
  action.type = COPY;
  action.data = copy;
  action.argc = 0;
  action.argv = nullptr;
  action.passback = nullptr;
  return action;
}

std::vector<MoveCheck>& MoveChecks() {
  static std::vector<MoveCheck> checks;
  return checks;
}

constexpr const char* COPY_USAGE = "source-element dest-element -repeat # -autoindex";
constexpr const char* MOVE_USAGE = "source-element dest-element";

}  // namespace

// ---- Entry points -----------------------------------------------------------------

Element* CopyElement(Element* element) {
  ForbidOnStepThread("CopyElement");
  if (!element || !element->object || element->object->size < static_cast<int>(sizeof(element_type)))
    return nullptr;
  size_t size = static_cast<size_t>(element->object->size);
  auto* copy = static_cast<Element*>(AllocElementRecord(size));
  if (!copy) return nullptr;
  std::memcpy(static_cast<void*>(copy), element, size);
  copy->nmsgin = 0;
  copy->msgin = nullptr;
  copy->msgintail = nullptr;
  copy->nmsgout = 0;
  copy->msgout = nullptr;
  copy->msgouttail = nullptr;
  copy->next = nullptr;
  copy->child = nullptr;
  copy->parent = nullptr;
  copy->componentof = nullptr;
  // Until they are its own, the copy holds no name or extended fields that
  // freeing it could release from the source.
  copy->name = nullptr;
  copy->extfields = nullptr;
  copy->nextfields = 0;
  if (!CopyExtFields(element, copy)) {
    FreeElementRecord(copy);
    return nullptr;
  }
  ShareOwnedTexts(element, copy, size);
  if (element->name) {
    copy->name = ShareName(element->name);
    if (!copy->name) {
      FreeElement(copy);
      return nullptr;
    }
  }
  return copy;
}

Element* CopyElementTree(Element* element) {
  ForbidOnStepThread("CopyElementTree");
  Element* copy = CopyElement(element);
  if (!copy) return nullptr;
  // Siblings iteratively, children recursively, as the tree is freed.
  Element* last = nullptr;
  for (Element* child = element->child; child; child = child->next) {
    Element* sub = CopyElementTree(child);
    if (!sub) {
      // A partial copy is discarded whole rather than returned with holes.
      FreeTree(copy);
      return nullptr;
    }
    AttachToEnd(copy, last, sub);
    if (child->componentof == element) sub->componentof = copy;
    last = sub;
  }
  return copy;
}

namespace {

// CopyAction, noting in `owners` (when given) each copy whose COPY chain ran
// to success in a type that answers COPY.
int RunCopyActions(Element* source, Element* copy, std::unordered_set<Element*>* owners) {
  if (!source || !copy) return 0;
  ReturnHold hold;
  // Both trees have the same shape, so one explicit stack of pairs walks
  // them in step in pre-order and child order, however deep they are.
  std::vector<std::pair<Element*, Element*>> pending;
  pending.emplace_back(source, copy);
  while (!pending.empty()) {
    auto [s, c] = pending.back();
    pending.pop_back();
    if (!s || !c) return 0;
    Action action = MakeCopyAction(c);
    if (CallActionsBaseToSub(s, s->object, &action) == 0) return 0;
    // Only a type that answers COPY can have made private data for the copy.
    if (owners && ObjectAnswersCopy(s->object)) owners->insert(c);
    // Within the root's subtree only: the root's siblings are not part of it.
    if (s != source && s->next) {
      if (!c->next) return 0;
      pending.emplace_back(s->next, c->next);
    }
    if (s->child) {
      if (!c->child) return 0;
      pending.emplace_back(s->child, c->child);
    }
  }
  return 1;
}

}  // namespace

int CopyAction(Element* source, Element* copy) { return RunCopyActions(source, copy, nullptr); }

int CopyActionOrAbandon(Element* source, Element* copy) {
  std::unordered_set<Element*> owners;
  if (RunCopyActions(source, copy, &owners)) return 1;
  AbandonCopy(copy, owners);
  return 0;
}

void* CopyEvents(Element* element) {
  if (!element) return nullptr;
  auto* buffer = static_cast<Buffer*>(element);
  if (!buffer->event || buffer->size <= 0) return nullptr;
  size_t each = buffer->event_size > 0 ? static_cast<size_t>(buffer->event_size) : sizeof(Event);
  size_t bytes = static_cast<size_t>(buffer->size) * each;
  void* events = std::malloc(bytes);
  if (!events) return nullptr;
  std::memcpy(events, buffer->event, bytes);
  return events;
}

void AddMoveCheck(MoveCheck check) {
  if (check) MoveChecks().push_back(check);
}

int ValidHierarchy(Element* element, Element* other) {
  for (Element* e = other; e; e = e->parent)
    if (e == element) return 0;
  return 1;
}

// ---- Commands ---------------------------------------------------------------------

void do_copy(int argc, char** argv) {
  int repeat = 1;
  bool autoindex = false;
  initopt(argc, argv, COPY_USAGE);
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
    if (std::strcmp(Q_optopt, "-repeat") == 0) {
      // A count beyond an int makes no copies rather than a wrapped number.
      long n = std::strtol(optargv[1], nullptr, 10);
      repeat = n < INT_MIN || n > INT_MAX ? 0 : static_cast<int>(n);
    } else if (std::strcmp(Q_optopt, "-autoindex") == 0) {
      autoindex = true;
    }
  }
  if (status < 0) {
    printoptusage(argc, argv);
    return;
  }
  if (autoindex && repeat != 1) {
    printoptusage(argc, argv);
    std::printf("Cannot combine autoindex with repeat\n");
    return;
  }

  const char* srctext = optargv[1];
  const char* dsttext = optargv[2];
  // Every copy of this command is made whole (records, messages, COPY
  // actions, the replaced sibling deleted) before a report past its limit
  // returns to the top level.
  ReturnHold hold;
  Element* source = nullptr;
  Destination dst;
  if (!ResolveSourceAndDestination("copy", srctext, dsttext, &source, &dst)) return;

  // Texts kept now: the source may be replaced by one of its own copies.
  std::string srcname = source->name ? source->name : "";
  std::string copyname = dst.rename ? dst.name : srcname;
  int base_index = dst.rename ? dst.index : source->index;
  Element* last_copy = nullptr;
  // Copies made by this command, so that running out of memory part way
  // leaves none of them behind.
  const size_t per_copy = static_cast<size_t>(CountChildren(TRAVERSE_COMPONENTS, source, 0)) + 1;
  MemoryCushion cushion(repeat > 0 ? per_copy * static_cast<size_t>(repeat) : 0);
  std::vector<Element*> made;
  Element* unattached = nullptr;  // copied, not yet in the tree
  bool out_of_memory = false;

  try {
    // Taken at once: grown copy by copy, the list would leave its
    // outgrown blocks behind in a large build.
    made.reserve(static_cast<size_t>(repeat > 0 ? repeat : 0));
    for (int i = 0; i < repeat; ++i) {
      // Indices past the largest int cannot be named.
      if (!autoindex && base_index > INT_MAX - i) {
        std::printf("could not copy %s to %s\n", srctext, dsttext);
        last_copy = nullptr;
        break;
      }
      Element* copy = CopyElementTree(source);
      if (!copy) {
        std::printf("could not copy %s to %s\n", srctext, dsttext);
        last_copy = nullptr;
        out_of_memory = true;
        break;
      }
      unattached = copy;
      made.push_back(copy);
      if (dst.rename && !Name(copy, copyname.c_str())) {
        made.pop_back();
        unattached = nullptr;
        DiscardUnusedCopy(copy);
        std::printf("could not copy %s to %s\n", srctext, dsttext);
        last_copy = nullptr;
        break;
      }
      int index = autoindex ? FindFreeIndex(dst.parent, copyname.c_str()) : base_index + i;
      copy->index = index;

      // The sibling this copy will take the place of goes down the delete
      // path in Attach. When that is the source or holds it, the source's
      // messages and COPY actions are taken before the copy replaces it, and
      // the copy, an exact stand-in, is the source of any later pass.
      bool replaces_source = false;
      if (Element* top = ChildHolding(dst.parent, source))
        replaces_source = top->index == index && top->name && copyname == top->name;

      if (replaces_source) {
        CopyMsgs(source, copy);
        if (!CopyActionOrAbandon(source, copy)) {
          SetRecentElement(nullptr);
          FAILED();
          return;
        }
        Attach(dst.parent, copy);
        unattached = nullptr;
        ElementHashPutTree(copy);
        source = copy;
      } else {
        Attach(dst.parent, copy);
        unattached = nullptr;
        ElementHashPutTree(copy);
        CopyMsgs(source, copy);
        if (!CopyActionOrAbandon(source, copy)) {
          SetRecentElement(nullptr);
          FAILED();
          return;
        }
      }
      last_copy = copy;
    }
  } catch (std::bad_alloc&) {
    out_of_memory = true;
  }
  if (out_of_memory) {
    cushion.Release();
    if (unattached) {
      // Memory may run out inside Attach after the copy is linked in: then
      // it is deleted from the tree with the others, never freed in place.
      bool linked = false;
      for (Element* c = dst.parent->child; c && !linked; c = c->next) linked = c == unattached;
      if (!linked) {
        if (!made.empty() && made.back() == unattached) made.pop_back();
        DiscardUnusedCopy(unattached);
      }
    }
    ReportError("copy: out of memory after %zu copies of %s: none is kept\n", made.size(), srctext);
    // In the order made: each is then the first copy in its parent's child list.
    for (Element* e : made) DeleteElement(e);
    SetRecentElement(nullptr);
    FAILED();
    return;
  }
  SetRecentElement(last_copy);
  OK();
}

void do_move(int argc, char** argv) {
  if (!parse_plain(argc, argv, MOVE_USAGE)) return;
  const char* srctext = optargv[1];
  const char* dsttext = optargv[2];
  // The subtree is relinked and entered in the path table again before a
  // report past its limit (the overwrite warning) returns to the top level.
  ReturnHold hold;
  Element* source = nullptr;
  Destination dst;
  if (!ResolveSourceAndDestination("move", srctext, dsttext, &source, &dst)) return;
  for (MoveCheck check : MoveChecks())
    if (!check(source, dst.parent)) return;
  std::string newname = dst.rename ? dst.name : std::string(source->name ? source->name : "");
  int newindex = dst.rename ? dst.index : source->index;

  // A sibling the moved subtree replaces goes down the full delete path in
  // Attach; it cannot hold the source, since the new parent would then lie
  // inside the source.
  Element* oldparent = source->parent;
  ElementHashRemoveTree(source);
  if (!DetachElement(source)) {
    // Still linked where it was: it stays findable by its path.
    ElementHashPutTree(source);
    ReportError("could not move %s to %s\n", srctext, dsttext);
    return;
  }
  if (dst.rename) {
    if (!Name(source, newname.c_str())) {
      // Back under its old parent, so nothing is lost.
      Attach(oldparent, source);
      ElementHashPutTree(source);
      ReportError("could not move %s to %s\n", srctext, dsttext);
      return;
    }
    source->index = newindex;
  }
  Attach(dst.parent, source);
  ElementHashPutTree(source);
  OK();
}
