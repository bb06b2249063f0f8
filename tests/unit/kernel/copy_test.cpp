// Copying and moving subtrees: the detached tree copy, the COPY chain, the
// copy and move commands, and replacement of same-named siblings through the
// delete path (run under the sanitizer build to catch any dangling use).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/buffer_struct.h"
#include "kernel/copy.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "tests/unit/kernel/kernel_fixture.h"

namespace {

// Logs "COPY <source path> -> <copy name[index]>"; fails on a source named
// "bad". The copy may still be detached, so only its own name is shown.
int CopyProbe(Element* e, Action* action) {
  if (action->type != COPY) return ProbeHandler(e, action);
  auto* copy = static_cast<Element*>(action->data);
  ProbeLog().push_back(std::string("COPY ") + Pathname(e) + " -> " + (copy && copy->name ? copy->name : "?") +
                       "[" + std::to_string(copy ? copy->index : -1) + "]");
  return std::strcmp(e->name, "bad") != 0;
}

void Command(void (*command)(int, char**), std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  command(static_cast<int>(words.size()), argv.data());
}

std::vector<std::string> ChildNames(Element* parent) {
  std::vector<std::string> names;
  for (Element* c = parent->child; c; c = c->next)
    names.push_back(std::string(c->name) + (c->index ? "[" + std::to_string(c->index) + "]" : ""));
  return names;
}

class Copying : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureKernel();
    static bool registered = false;
    if (!registered) {
      registered = true;
      RegisterProbe("copyprobe", CopyProbe);
      AddActionToObject(GetObject("copyprobe"), "COPY", reinterpret_cast<void*>(CopyProbe), 0);
      AddActionToObject(GetObject("copyprobe"), "DELETEMSGIN", reinterpret_cast<void*>(CopyProbe), 0);
      AddActionToObject(GetObject("copyprobe"), "DELETEMSGOUT", reinterpret_cast<void*>(CopyProbe), 0);
    }
    ClearTree();
  }
  void TearDown() override { ElementReaper(); }
};

TEST_F(Copying, TreeCopyIsDetachedWithOwnNamesAndComponents) {
  Element* root = RootElement();
  Element* a = Make("neutral", "a", root, 2);
  Element* p = Make("neutral", "p", a);
  Element* q = Make("neutral", "q", a);
  Make("neutral", "r", p);
  p->componentof = a;  // a component of its parent
  q->componentof = p;  // composite elsewhere: not kept in the copy
  a->x = 1.5f;
  a->flags |= ELEMENT_BLOCKED;
  ASSERT_EQ(AddMsg(p, q, 0, 0, nullptr) != nullptr, true);

  Element* c = CopyElementTree(a);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->parent, nullptr);
  EXPECT_EQ(c->next, nullptr);
  EXPECT_EQ(c->index, 2);
  EXPECT_EQ(c->x, 1.5f);
  EXPECT_NE(c->flags & ELEMENT_BLOCKED, 0);
  EXPECT_EQ(c->name, a->name);  // one shared text; renaming either takes a new one
  EXPECT_STREQ(c->name, "a");
  EXPECT_EQ(ChildNames(c), (std::vector<std::string>{"p", "q"}));
  Element* cp = c->child;
  Element* cq = cp->next;
  EXPECT_EQ(cp->parent, c);
  EXPECT_EQ(cp->componentof, c);
  EXPECT_EQ(cq->componentof, nullptr);
  EXPECT_EQ(cp->child->parent, cp);
  EXPECT_EQ(cp->nmsgout, 0u);
  EXPECT_EQ(cp->msgout, nullptr);
  EXPECT_EQ(cq->nmsgin, 0u);
  EXPECT_EQ(ElementHashFind("/a[2]"), a);  // not hashed
  p->componentof = nullptr;
  q->componentof = nullptr;
  FreeTree(c);
}

TEST_F(Copying, ValidHierarchyAndNullArguments) {
  Element* a = Make("neutral", "a", RootElement());
  Element* b = Make("neutral", "b", a);
  EXPECT_EQ(ValidHierarchy(a, a), 0);
  EXPECT_EQ(ValidHierarchy(a, b), 0);
  EXPECT_EQ(ValidHierarchy(RootElement(), b), 0);
  EXPECT_EQ(ValidHierarchy(b, a), 1);
  EXPECT_EQ(CopyElement(nullptr), nullptr);
  EXPECT_EQ(CopyElementTree(nullptr), nullptr);
  EXPECT_EQ(CopyEvents(nullptr), nullptr);
}

TEST_F(Copying, CopyEventsGivesAPrivateArray) {
  Buffer buffer{};
  EXPECT_EQ(CopyEvents(&buffer), nullptr);  // no array yet
  Event events[3] = {{0.1f, 1.0}, {0.2f, 2.0}, {0.3f, 3.0}};
  buffer.size = 3;
  buffer.event_size = sizeof(Event);
  buffer.event = events;
  auto* copy = static_cast<Event*>(CopyEvents(&buffer));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, events);
  EXPECT_EQ(copy[2].time, 0.3f);
  EXPECT_EQ(copy[1].magnitude, 2.0);
  std::free(copy);
}

// Internal messages are made again between the copies, with slots that
// point into the copies; messages leaving the subtree are not copied. The
// COPY chain runs in pre-order on every source element, blocked ones and
// components included, with the corresponding copy in its data.
TEST_F(Copying, CopyReproducesInternalMessagesAndRunsCopyInPreOrder) {
  Element* root = RootElement();
  Element* a = Make("copyprobe", "a", root);
  Element* s = Make("copyprobe", "s", a);
  Element* s1 = Make("copyprobe", "s1", s);
  Element* d = Make("copyprobe", "d", a);
  Element* outside = Make("neutral", "c", root);
  Make("neutral", "b", root);
  s1->flags |= ELEMENT_BLOCKED;
  d->componentof = a;
  Slot slot{&s->x, nullptr};
  AssignSlotFunc(&slot, MSG_SLOT_FLOAT);
  s->x = 4.25f;
  ASSERT_NE(AddMsg(s, d, 3, 1, &slot), nullptr);
  ASSERT_NE(AddMsg(s, outside, 3, 1, &slot), nullptr);
  ProbeLog().clear();

  Command(do_copy, {"copy", "/a", "/b"});
  Element* ca = GetElement("/b/a");
  ASSERT_NE(ca, nullptr);
  EXPECT_EQ(RecentElement(), ca);
  std::vector<std::string> expected = {"COPY /a -> a[0]", "COPY /a/s -> s[0]", "COPY /a/s/s1 -> s1[0]",
                                       "COPY /a/d -> d[0]"};
  EXPECT_EQ(ProbeLog(), expected);

  Element* cs = GetElement("/b/a/s");
  Element* cd = GetElement("/b/a/d");
  ASSERT_NE(cs, nullptr);
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(cs->nmsgout, 1u);
  ASSERT_EQ(cd->nmsgin, 1u);
  Msg* m = cd->msgin;
  EXPECT_EQ(m->src, cs);
  EXPECT_EQ(m->type, 3);
  EXPECT_EQ(MSGPTR(m, 0), static_cast<void*>(&cs->x));
  cs->x = 7.5f;
  EXPECT_EQ(MSGVALUE(m, 0), 7.5);
  EXPECT_EQ(outside->nmsgin, 1u);  // only the original's
  EXPECT_EQ(s->nmsgout, 2u);
  EXPECT_EQ(GetElement("/b/a/s/s1"), cs->child);
  EXPECT_EQ(cd->componentof, ca);
  d->componentof = nullptr;
}

TEST_F(Copying, DestinationsRepeatAndAutoindex) {
  Element* root = RootElement();
  Make("neutral", "a", root);
  Make("neutral", "x", GetElement("/a"));
  Make("neutral", "a", root, 2);
  Element* b = Make("neutral", "b", root);

  Command(do_copy, {"copy", "/a", "/n"});  // new name under the root
  EXPECT_NE(GetElement("/n/x"), nullptr);
  Command(do_copy, {"copy", "/a", "/m[3]"});
  EXPECT_NE(GetElement("/m[3]/x"), nullptr);
  Command(do_copy, {"copy", "/a", "/b", "-repeat", "3"});
  EXPECT_EQ(ChildNames(b), (std::vector<std::string>{"a", "a[1]", "a[2]"}));
  EXPECT_EQ(RecentElement(), GetElement("/b/a[2]"));

  ClearTree();
  Make("neutral", "a", root, 2);
  b = Make("neutral", "b", root);
  Command(do_copy, {"copy", "/a[2]", "/b", "-repeat", "2"});
  EXPECT_EQ(ChildNames(b), (std::vector<std::string>{"a[2]", "a[3]"}));

  ClearTree();
  Make("neutral", "a", root);
  b = Make("neutral", "b", root);
  Command(do_copy, {"copy", "/a", "/b", "-autoindex"});
  Command(do_copy, {"copy", "/a", "/b", "-autoindex", "-repeat", "1"});
  Command(do_copy, {"copy", "/a", "/b", "-autoindex", "-repeat", "2"});  // refused
  EXPECT_EQ(ChildNames(b), (std::vector<std::string>{"a", "a[1]"}));

  Command(do_copy, {"copy", "/a", "/b", "-repeat", "0"});
  EXPECT_EQ(RecentElement(), nullptr);
  EXPECT_EQ(ChildNames(b).size(), 2u);
}

TEST_F(Copying, RefusalsChangeNothing) {
  Element* root = RootElement();
  Element* a = Make("neutral", "a", root);
  Make("neutral", "x", a);
  size_t before = ChildNames(root).size();
  struct Case {
    std::vector<std::string> words;
  } cases[] = {
      {{"copy", "/a", "/a"}},        {{"copy", "/a", "/a/x"}},      {{"copy", "/a", "/a/x/new"}},
      {{"copy", "/nosuch", "/b"}},   {{"copy", "/a", "/zz/q"}},     {{"copy", "/a", "/q[x]"}},
      {{"copy", "/a"}},              {{"move", "/a", "/a/x"}},      {{"move", "/", "/a"}},
      {{"move", "/a", "/a"}},        {{"move", "/a", "/q[1"}},      {{"move", "/nosuch", "/a"}},
  };
  for (Case& c : cases) {
    ResetErrors();  // a dozen refusals would otherwise reach the error limit
    Command(c.words[0] == "copy" ? do_copy : do_move, c.words);
    EXPECT_EQ(ChildNames(root).size(), before) << c.words[1] << " " << (c.words.size() > 2 ? c.words[2] : "");
    EXPECT_EQ(ChildNames(a), (std::vector<std::string>{"x"}));
    EXPECT_EQ(GetElement("/a/x")->parent, a);
  }
}

// A copy that takes the place of a sibling sends it down the delete path:
// messages gone at both ends, DELETE run, freed by the reaper, and nothing
// left pointing at it.
TEST_F(Copying, ReplacedSiblingGoesThroughDeletePath) {
  Element* root = RootElement();
  Make("neutral", "a", root);
  Element* b = Make("neutral", "b", root);
  Element* old = Make("probe", "a", b);
  Element* oldchild = Make("probe", "k", old);
  Element* other = Make("neutral", "o", root);
  ASSERT_NE(AddMsg(other, oldchild, 0, 0, nullptr), nullptr);
  SetWorkingElement(oldchild);
  push_element(old);
  ProbeLog().clear();

  Command(do_copy, {"copy", "/a", "/b"});
  EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"DELETE /b/a/k", "DELETE /b/a"}));
  EXPECT_EQ(other->nmsgout, 0u);
  EXPECT_EQ(WorkingElement(), root);
  EXPECT_EQ(GetElement("/b/a/k"), nullptr);
  EXPECT_NE(GetElement("/b/a"), old);
  ElementReaper();
  EXPECT_EQ(pop_element(), root);
  EXPECT_EQ(ChildNames(b), (std::vector<std::string>{"a"}));
}

// copy /a / gives the copy the source's own name and place: the source's
// messages and COPY actions are taken before it is replaced, and later
// passes copy from the first copy.
TEST_F(Copying, CopyOntoItsOwnSourceKeepsMessagesAndRepeats) {
  Element* root = RootElement();
  Element* a = Make("copyprobe", "a", root);
  Element* s = Make("neutral", "s", a);
  Element* d = Make("neutral", "d", a);
  ASSERT_NE(AddMsg(s, d, 1, 0, nullptr), nullptr);
  ProbeLog().clear();

  Command(do_copy, {"copy", "/a", "/", "-repeat", "2"});
  Element* c0 = GetElement("/a");
  Element* c1 = GetElement("/a[1]");
  ASSERT_NE(c0, nullptr);
  ASSERT_NE(c1, nullptr);
  EXPECT_NE(c0, a);
  for (const char* path : {"/a/d", "/a[1]/d"}) {
    Element* cd = GetElement(path);
    ASSERT_NE(cd, nullptr) << path;
    ASSERT_EQ(cd->nmsgin, 1u) << path;
    EXPECT_EQ(cd->msgin->src, cd->parent->child) << path;
  }
  // COPY ran from the original first, then from its stand-in, before the
  // original went down the delete path.
  std::vector<std::string> expected = {"COPY /a -> a[0]", "DELETE /a", "COPY /a -> a[1]"};
  EXPECT_EQ(ProbeLog(), expected);
  EXPECT_EQ(RecentElement(), c1);
  ElementReaper();
  EXPECT_EQ(GetElement("/a/s")->nmsgout, 1u);
}

TEST_F(Copying, FailedCopyActionDeletesThatCopyOnly) {
  Element* root = RootElement();
  Element* bad = Make("copyprobe", "bad", root);
  Element* b = Make("neutral", "b", root);
  Command(do_copy, {"copy", "/bad", "/b", "-repeat", "2"});
  // The first pass fails already: nothing stays.
  EXPECT_TRUE(ChildNames(b).empty());
  EXPECT_EQ(RecentElement(), nullptr);
  ElementReaper();

  // A failing descendant: the copy holding it is deleted. DELETE runs on the
  // copy whose COPY succeeded, not on the one that refused (it still shares
  // its source's data) nor on any that COPY never reached; of the copied
  // messages only the owner's end hears that they go.
  Element* a = Make("copyprobe", "a", root);
  Element* abad = Make("copyprobe", "bad", a);
  Element* after = Make("copyprobe", "after", a);
  ASSERT_NE(AddMsg(a, abad, 0, 0, nullptr), nullptr);
  ASSERT_NE(AddMsg(abad, after, 0, 0, nullptr), nullptr);
  ProbeLog().clear();
  Command(do_copy, {"copy", "/a", "/b"});
  EXPECT_TRUE(ChildNames(b).empty());
  std::vector<std::string> expected = {"COPY /a -> a[0]", "COPY /a/bad -> bad[0]", "DELETEMSGOUT /b/a",
                                       "DELETE /b/a"};
  EXPECT_EQ(ProbeLog(), expected);
  EXPECT_EQ(bad->parent, root);
  // The source keeps its messages.
  EXPECT_EQ(a->nmsgout, 1u);
  EXPECT_EQ(abad->nmsgin, 1u);
  EXPECT_EQ(abad->nmsgout, 1u);
  EXPECT_EQ(after->nmsgin, 1u);
  ElementReaper();
  EXPECT_EQ(a->msgout->dst, abad);
}

TEST_F(Copying, MoveRelinksRenamesAndKeepsMessages) {
  Element* root = RootElement();
  Element* a = Make("probe", "a", root);
  Element* x = Make("probe", "x", a);
  Element* c = Make("neutral", "c", root);
  Element* b = Make("neutral", "b", root);
  ASSERT_NE(AddMsg(x, c, 0, 0, nullptr), nullptr);
  SetWorkingElement(x);
  ProbeLog().clear();

  Command(do_move, {"move", "/a", "/b"});
  EXPECT_EQ(GetElement("/b/a"), a);
  EXPECT_EQ(GetElement("/b/a/x"), x);
  EXPECT_EQ(GetElement("/a"), nullptr);
  EXPECT_EQ(GetElement("/a/x"), nullptr);
  EXPECT_EQ(c->nmsgin, 1u);
  EXPECT_EQ(c->msgin->src, x);
  EXPECT_EQ(WorkingElement(), x);

  Command(do_move, {"move", "/b/a", "/z[2]"});
  EXPECT_EQ(GetElement("/z[2]"), a);
  EXPECT_EQ(GetElement("/z[2]/x"), x);
  EXPECT_STREQ(a->name, "z");
  EXPECT_EQ(a->index, 2);
  EXPECT_EQ(GetElement("/b/a"), nullptr);
  EXPECT_TRUE(ChildNames(b).empty());
  EXPECT_TRUE(ProbeLog().empty());  // no action runs during a move

  // Onto a same-named sibling: that one is deleted, the moved one stays.
  Element* other = Make("probe", "z", b, 2);
  ProbeLog().clear();
  Command(do_move, {"move", "/z[2]", "/b"});
  EXPECT_EQ(GetElement("/b/z[2]"), a);
  EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"DELETE /b/z[2]"}));
  (void)other;
  ElementReaper();
  EXPECT_EQ(GetElement("/b/z[2]/x"), x);
}

}  // namespace

namespace {
std::vector<std::string>* delete_notices = nullptr;
void NoteDeletion(Element* e) {
  if (delete_notices) delete_notices->push_back(std::string("NOTICE ") + Pathname(e));
}
}  // namespace

// A library's delete hook hears of every element that goes down the delete
// path, parent before children and before any DELETE runs, with its path as
// it was; of an abandoned copy only the copies that own their data.
TEST_F(Copying, DeleteHooksHearOwnersBeforeTheirDelete) {
  static bool added = false;
  if (!added) {
    added = true;
    AddDeleteHook(NoteDeletion);
  }
  std::vector<std::string> notices;
  delete_notices = &notices;
  Element* root = RootElement();
  Element* a = Make("copyprobe", "a", root);
  Make("copyprobe", "x", a);
  ProbeLog().clear();
  DeleteElement(a);
  std::vector<std::string> expected = {"NOTICE /a", "NOTICE /a/x"};
  EXPECT_EQ(notices, expected);
  EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"DELETE /a/x", "DELETE /a"}));
  ElementReaper();

  notices.clear();
  Element* s = Make("copyprobe", "s", root);
  Make("copyprobe", "bad", s);
  Make("neutral", "b", root);
  Command(do_copy, {"copy", "/s", "/b"});
  EXPECT_EQ(notices, (std::vector<std::string>{"NOTICE /b/s"}));
  delete_notices = nullptr;
}
