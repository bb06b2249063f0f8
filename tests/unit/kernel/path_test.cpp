// Path texts and lookup: Pathname, the component functions, GetTreeCount,
// GetElement's special components and ParseConnection.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "tests/unit/kernel/kernel_fixture.h"

namespace {

class Paths : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureKernel();
    ClearTree();
  }
};

TEST_F(Paths, PathnameForms) {
  Element* a0 = Make("neutral", "a", RootElement(), 0);
  Element* a3 = Make("neutral", "a", RootElement(), 3);
  Element* b = Make("neutral", "b", a3);
  EXPECT_STREQ(Pathname(RootElement()), "/");
  EXPECT_STREQ(Pathname(a0), "/a");
  EXPECT_STREQ(Pathname(b), "/a[3]/b");
  EXPECT_STREQ(Pathname(nullptr), "NULL");
  // 1 + 997 characters plus "/b" reaches 999 or more.
  Element* longname = Make("neutral", std::string(997, 'n').c_str(), RootElement());
  Element* deep = Make("neutral", "b", longname);
  EXPECT_EQ(std::string(Pathname(longname)).size(), 998u);
  EXPECT_STREQ(Pathname(deep), "(pathname too long)");
  // Two results held at once stay valid.
  char* p1 = Pathname(a3);
  char* p2 = Pathname(b);
  EXPECT_STREQ(p1, "/a[3]");
  EXPECT_STREQ(p2, "/a[3]/b");
}

// Indices of every length and sign read as "%d" writes them, also nested,
// and the path so written finds its element again.
TEST_F(Paths, PathnameWritesEveryIndexAsDecimal) {
  const int indices[] = {1, 9, 10, 99, 100, 65536, 999999999, 2147483647, -1, -10, -2147483647 - 1};
  for (int index : indices) {
    Element* outer = Make("neutral", "o", RootElement(), index);
    Element* inner = Make("neutral", "k", outer, index);
    char expect[64];
    std::snprintf(expect, sizeof expect, "/o[%d]/k[%d]", index, index);
    EXPECT_STREQ(Pathname(inner), expect) << index;
    EXPECT_EQ(GetElement(expect), inner) << expect;
  }
}

TEST_F(Paths, ComponentFunctions) {
  EXPECT_STREQ(GetParentComponent("a"), "");
  EXPECT_STREQ(GetParentComponent("/a"), "/");
  EXPECT_STREQ(GetParentComponent("/a/b"), "/a/");
  EXPECT_STREQ(GetParentComponent("a/b"), "a/");
  EXPECT_STREQ(GetBaseComponent("/a/b:Vm"), "b");
  EXPECT_STREQ(GetBaseComponent("/a/"), "");
  EXPECT_STREQ(GetFieldComponent("/a/b:Vm"), "Vm");
  EXPECT_STREQ(GetFieldComponent("/a/b"), "");
  EXPECT_STREQ(GetPathComponent("/a/b:Vm"), "/a/b");
  EXPECT_EQ(GetIndexComponent("x[12]"), 12);
  EXPECT_EQ(GetIndexComponent("x"), 0);
  int index = -1;
  EXPECT_STREQ(GetNameAndIndex("soma[4]", &index), "soma");
  EXPECT_EQ(index, 4);
  // Texts longer than any fixed buffer come back whole.
  std::string longtext(500, 'q');
  EXPECT_EQ(std::string(GetBaseComponent(("/x/" + longtext).c_str())), longtext);
}

TEST_F(Paths, TreeCount) {
  struct Case {
    const char* text;
    int value;
    int ok;
  } cases[] = {{"x", 0, 1},       {"x[2]", 2, 1},  {"x[0]/y", 0, 1}, {"x/y[3]", 0, 1},
               {"x[]", 0, 0},     {"x[-1]", 0, 0}, {"x[a]", 0, 0},   {"x[1", 0, 0},
               {"x[99999999999]", 0, 0}};
  for (const Case& c : cases) {
    int ok = -1;
    EXPECT_EQ(GetTreeCount(c.text, &ok), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
}

TEST_F(Paths, GetElementSpecialComponents) {
  Element* root = RootElement();
  Element* a = Make("neutral", "a", root);
  Element* x = Make("neutral", "x", root);
  Element* b = Make("neutral", "b", a);
  SetWorkingElement(a);
  SetRecentElement(b);
  EXPECT_EQ(GetElement(""), a);
  EXPECT_EQ(GetElement("/"), root);
  EXPECT_EQ(GetElement("/.."), nullptr);
  EXPECT_EQ(GetElement("b/"), b);
  EXPECT_EQ(GetElement("b"), b);
  EXPECT_EQ(GetElement("a//b"), nullptr);
  EXPECT_EQ(GetElement("/a//b"), nullptr);
  EXPECT_EQ(GetElement("x[1"), nullptr);
  EXPECT_EQ(GetElement("x[a]"), nullptr);
  EXPECT_EQ(GetElement("^"), b);
  EXPECT_EQ(GetElement("../x"), x);
  EXPECT_EQ(GetElement("./b/.."), a);
  SetWorkingElement(root);
}

TEST_F(Paths, ComponentsAreFoundOnlyThroughTheHash) {
  Element* cell = Make("neutral", "cell", RootElement());
  Element* part = Make("neutral", "part", cell);
  part->componentof = cell;
  EXPECT_EQ(GetElement("/cell/part"), part);  // the hash holds it
  ElementHashRemove(part);
  EXPECT_EQ(GetElement("/cell/part"), nullptr);  // the walk passes over it
  EXPECT_EQ(GetChildElement(cell, "part", 0), nullptr);
  ElementHashPut(part);
}

TEST_F(Paths, ParseConnection) {
  int first = -1, last = -1;
  ElementList* list = nullptr;
  char t1[] = "/net/syn:3", t2[] = "/net/syn:2-5", t3[] = "/net/syn:#", t4[] = "/net/syn";
  EXPECT_EQ(ParseConnection(t1, &first, &last, &list), 1);
  EXPECT_EQ(first, 3);
  EXPECT_STREQ(t1, "/net/syn");
  EXPECT_EQ(ParseConnection(t2, &first, &last, &list), 2);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 5);
  EXPECT_EQ(ParseConnection(t3, &first, &last, &list), 3);
  EXPECT_EQ(ParseConnection(t4, &first, &last, &list), 0);
}

TEST_F(Paths, ElementListGrowsAndKeepsOrder) {
  ElementList* list = CreateElementList(0);
  Element* root = RootElement();
  for (int i = 0; i < 1000; ++i) AddElementToList(i % 2 ? root : nullptr, list);
  EXPECT_EQ(list->count, 1000);
  EXPECT_GE(list->capacity, 1000);
  EXPECT_EQ(list->elements[999], root);
  EXPECT_EQ(list->elements[998], nullptr);
  EXPECT_EQ(IsElementInList(root, list), 1);
  FreeElementList(list);
  FreeElementList(nullptr);
}


// Lookups among many siblings go through the parent's child index, also for
// a parent whose children were linked without it (AttachToEnd, as copies and
// maps are built) and for paths the hash does not hold (Create alone does
// not enter elements). Every answer must be the walk's: the first child of
// that name and index that the caller may see.
TEST_F(Paths, ChildLookupAmongManySiblings) {
  Element* p = Make("neutral", "many", RootElement());
  const int n = 200;
  Element* last = nullptr;
  std::vector<Element*> kids;
  for (int i = 0; i < n; ++i) {
    Element* c = Create("neutral", i % 2 ? "odd" : "even", nullptr, nullptr, i);
    ASSERT_NE(c, nullptr);
    AttachToEnd(p, last, c);
    last = c;
    kids.push_back(c);
  }
  // A component hidden from everyone but its composite element.
  Element* part = Create("neutral", "part", nullptr, nullptr, 0);
  AttachToEnd(p, last, part);
  part->componentof = p;

  struct Case {
    const char* path;
    Element* expected;
  };
  const Case cases[] = {
      {"/many/even", kids[0]},          {"/many/odd[1]", kids[1]},     {"/many/even[100]", kids[100]},
      {"/many/odd[199]", kids[199]},    {"/many/odd[100]", nullptr},   {"/many/even[200]", nullptr},
      {"/many/none[3]", nullptr},       {"/many/part", nullptr},       {"/many/even[-2]", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(GetElement(c.path), c.expected) << c.path;

  Element* saved = ActiveElement;
  ActiveElement = p;
  EXPECT_EQ(GetChildElement(p, "part", 0), part);
  ActiveElement = saved;

  // Renamed, detached and freshly attached children are answered as they are now.
  Name(kids[10], "ten");
  EXPECT_EQ(GetElement("/many/even[10]"), nullptr);
  EXPECT_EQ(GetElement("/many/ten[10]"), kids[10]);
  ASSERT_EQ(DetachElement(kids[20]), 1);
  EXPECT_EQ(GetElement("/many/even[20]"), nullptr);
  Attach(p, kids[20]);
  EXPECT_EQ(GetElement("/many/even[20]"), kids[20]);
  Element* fresh = Create("neutral", "odd", p, nullptr, 1);  // takes the place of odd[1]
  EXPECT_EQ(GetElement("/many/odd[1]"), fresh);
  ElementReaper();
}

}  // namespace
