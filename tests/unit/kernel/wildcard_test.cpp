// Wildcard paths on a small tree: every row gives a path text and the list
// of full paths it must expand to, in order. The expected lists follow the
// expansion rules by hand: children in child order, "##" in pre-order, a
// component without brackets admits only index 0, a bracket replaces that
// default, paths of a comma list in text order with duplicates kept.
//
// /wt/cell holds, in creation order:
//   soma     wildbase  Vm -0.07  x 0
//   soma[1]  wildbase  Vm -0.05  x 5
//   soma[2]  wildchan  Vm  0.01  x 10
//   soma[3]  wildchan  Vm  0     x 15
//   soma[4]  neutral             x 20
//   dend     wildchan  Vm -0.06       with a child spine (neutral)
//   dend1, dend_long, dxxd, dendd  (neutral)
// wildchan derives from wildbase and carries the class "wildclass".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/wildcard.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "tests/unit/kernel/kernel_fixture.h"

namespace {

// Elements of both registered types, wildbase and wildchan, have this layout. Neutral elements do
// not, so a cast to wild_type is only valid after the type has been checked.
struct wild_type : element_type {
  float Vm;
};

// AddClass and ObjectAddClass must be given the same number, since it is what links the class name
// in a [CLASS=...] test to the object type.
constexpr int WILDCLASS = 90;

// Registers an element type laid out as wild_type. The record filled here is a local, so the
// pointer handed back is looked up by name after AddObject, and the links that need the object's
// final address are set on that one.
object_type* register_wild(const char* name) {
  object_type rec{};
  rec.name = CopyString(name);
  rec.type = CopyString("wild_type");
  rec.size = sizeof(wild_type);
  AddDefaultFieldList(&rec);
  // Zeroed memory of the full wild_type size, matching rec.size, so Vm starts at 0 in the
  // defaults.
  rec.defaults = static_cast<Element*>(std::calloc(1, sizeof(wild_type)));
  AddObject(&rec);
  object_type* obj = GetObject(name);
  obj->defaults->object = obj;
  obj->defaults->name = CopyString(name);
  return obj;
}

// Runs one shell command from a line split at blanks. There is no quoting, so an argument cannot
// hold a blank. The argv pointers refer to the strings in words, which therefore must not change
// until the command has returned.
void run(const std::string& line) {
  std::vector<std::string> words;
  size_t p = 0;
  while (p < line.size()) {
    size_t q = line.find(' ', p);
    if (q == std::string::npos) q = line.size();
    // Drops the empty piece between two blanks: in "a  b" the second blank is found at p itself,
    // so q equals p and nothing is added.
    if (q > p) words.push_back(line.substr(p, q - p));
    p = q + 1;
  }
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  // The closing null is not counted in the argument count passed below.
  argv.push_back(nullptr);
  ResetErrors();
  ScriptValue v = ExecuteCommand(static_cast<int>(words.size()), argv.data());
  FreeScriptValue(&v);
}

// The tree is built once and shared by the tests of this suite, so a test that changes an element
// has to put it back before it ends.
class WildcardTree : public ::testing::Test {
 protected:
  // Relative paths below start at the root, wherever another test left the
  // working element.
  void SetUp() override { SetWorkingElement(RootElement()); }
  // Order matters here: the field table and the two types come first, then the parent type and
  // class, and only then the create commands that use them.
  static void SetUpTestSuite() {
    EnsureKernel();
    wild_type probe{};
    const int nodims[4] = {0, 0, 0, 0};
    InfoStructBegin("wild_type", sizeof(wild_type));
    // The offset is measured on a real object because wild_type adds a member to a base that has
    // its own, a layout for which offsetof is only conditionally supported.
    InfoAddField("wild_type", "Vm", "float",
                 static_cast<int>(reinterpret_cast<char*>(&probe.Vm) - reinterpret_cast<char*>(&probe)),
                 sizeof(float), 0, 0, 0, nodims);
    InfoStructEnd("wild_type");
    object_type* base = register_wild("wildbase");
    object_type* chan = register_wild("wildchan");
    // This link is what sets ISA apart from OBJECT in the table below: [ISA=wildbase] also takes
    // the wildchan elements, [OBJECT=wildbase] only soma and soma[1].
    chan->super = base;
    AddClass("wildclass", WILDCLASS);
    ObjectAddClass(chan, WILDCLASS, 1);

    testing::internal::CaptureStdout();
    run("create neutral /wt");
    run("create neutral /wt/cell");
    // Row order is creation order, which the expected lists depend on. The vm of a neutral row is
    // a filler and is not stored.
    struct Kid {
      const char* type;
      const char* name;
      float vm, x;
    } kids[] = {
        {"wildbase", "soma", -0.07f, 0},   {"wildbase", "soma[1]", -0.05f, 5}, {"wildchan", "soma[2]", 0.01f, 10},
        {"wildchan", "soma[3]", 0, 15},    {"neutral", "soma[4]", 0, 20},      {"wildchan", "dend", -0.06f, 0},
        {"neutral", "dend1", 0, 0},        {"neutral", "dend_long", 0, 0},     {"neutral", "dxxd", 0, 0},
        {"neutral", "dendd", 0, 0},
    };
    for (const Kid& k : kids) {
      std::string path = std::string("/wt/cell/") + k.name;
      run(std::string("create ") + k.type + " " + path);
      Element* e = GetElement(path.c_str());
      ASSERT_NE(e, nullptr) << path;
      e->x = k.x;
      // A neutral element has no room for Vm, so writing it there would go past the element's own
      // fields.
      if (std::string(k.type) != "neutral") static_cast<wild_type*>(e)->Vm = k.vm;
    }
    run("create neutral /wt/cell/dend/spine");
    testing::internal::GetCapturedStdout();
  }

  // Gives the full paths in list order, duplicates included. The count is read without a null
  // check, so WildcardGetElement must return a list even when nothing matches, as for the empty
  // text or "nosuch". The names are copied out before the list is freed.
  static std::vector<std::string> expand(const std::string& text, int flags = 0) {
    ElementList* list = WildcardGetElement(text.c_str(), flags);
    std::vector<std::string> out;
    for (int i = 0; i < list->count; ++i) out.push_back(Pathname(list->elements[i]));
    FreeElementList(list);
    return out;
  }
};

using Paths = std::vector<std::string>;

// Brackets on one component must all hold. For "soma[][x>=5][x<15]" the empty bracket lifts the
// index 0 default, leaving x values 0, 5, 10, 15 and 20; the two tests then keep 5 and 10, which
// are soma[1] and soma[2]. In "#/.." each of the six index 0 children leads to the same parent, so
// the cell is listed six times.
TEST_F(WildcardTree, ExpansionTable) {
  const std::string c = "/wt/cell/";
  const Paths all_kids = {c + "soma",    c + "soma[1]", c + "soma[2]",   c + "soma[3]", c + "soma[4]",
                          c + "dend",    c + "dend1",   c + "dend_long", c + "dxxd",    c + "dendd"};
  const Paths index0 = {c + "soma", c + "dend", c + "dend1", c + "dend_long", c + "dxxd", c + "dendd"};
  struct Row {
    std::string text;
    Paths expected;
  } rows[] = {
      {c + "#", index0},
      {c + "#[]", all_kids},
      {c + "[]", all_kids},
      {c + "soma[2-4]", {c + "soma[2]", c + "soma[3]", c + "soma[4]"}},
      {c + "soma[]", {c + "soma", c + "soma[1]", c + "soma[2]", c + "soma[3]", c + "soma[4]"}},
      {c + "soma[3]", {c + "soma[3]"}},
      {c + "##",
       {c + "soma", c + "dend", c + "dend/spine", c + "dend1", c + "dend_long", c + "dxxd", c + "dendd"}},
      {c + "##[TYPE=wildchan]", {c + "soma[2]", c + "soma[3]", c + "dend"}},
      {c + "##[OBJECT=wildbase]", {c + "soma", c + "soma[1]"}},
      {c + "#[TYPE!=neutral]", {c + "soma", c + "soma[1]", c + "soma[2]", c + "soma[3]", c + "dend"}},
      {c + "#[TYPE<>neutral]", {c + "soma", c + "soma[1]", c + "soma[2]", c + "soma[3]", c + "dend"}},
      {c + "#[ISA=wildbase]", {c + "soma", c + "soma[1]", c + "soma[2]", c + "soma[3]", c + "dend"}},
      {c + "#[ISA!=wildbase]", {c + "soma[4]", c + "dend1", c + "dend_long", c + "dxxd", c + "dendd"}},
      {c + "#[CLASS=wildclass]", {c + "soma[2]", c + "soma[3]", c + "dend"}},
      // Vm of soma[3] is 0, above -0.055; neutral elements have no Vm and fail.
      {c + "#[Vm>-0.055]", {c + "soma[1]", c + "soma[2]", c + "soma[3]"}},
      {c + "#[Vm<=-0.06]", {c + "soma", c + "dend"}},
      {c + "soma[][x>=5][x<15]", {c + "soma[1]", c + "soma[2]"}},
      {c + "#[x=20]", {c + "soma[4]"}},
      {c + "#[x!=0]", {c + "soma[1]", c + "soma[2]", c + "soma[3]", c + "soma[4]"}},
      {c + "dend#[]", {c + "dend", c + "dend1", c + "dend_long", c + "dendd"}},
      {c + "#d", {c + "dend", c + "dxxd", c + "dendd"}},
      {c + "d??d[]", {c + "dend", c + "dxxd"}},
      {c + "soma," + c + "soma", {c + "soma", c + "soma"}},
      {c + "soma,", {c + "soma"}},
      {c + "soma, " + c + "dend", {c + "soma"}},
      {c + "dend/spine/..", {c + "dend"}},
      {c + "#/..", {"/wt/cell", "/wt/cell", "/wt/cell", "/wt/cell", "/wt/cell", "/wt/cell"}},
      {"wt/cell/soma[1-2]", {c + "soma[1]", c + "soma[2]"}},
      {"/wt//cell/dend/", {c + "dend"}},
      {"/..", {}},
      {"", {}},
      {c + "nosuch", {}},
  };
  // Comparing whole vectors checks order and repeats as well as membership.
  for (const Row& row : rows) EXPECT_EQ(expand(row.text), row.expected) << row.text;
}

TEST_F(WildcardTree, BlockedSubtrees) {
  // proto is blocked from start-up.
  Paths with = expand("/#[]", 0);
  // Flag 1 leaves out blocked elements reached through a bare "#" or "##". A component that spells
  // out part of the name, as "/pro#" and "/proto" do below, still finds the blocked element.
  Paths without = expand("/#[]", 1);
  EXPECT_NE(std::find(with.begin(), with.end(), "/proto"), with.end());
  EXPECT_EQ(std::find(without.begin(), without.end(), "/proto"), without.end());
  EXPECT_EQ(expand("/pro#", 1), Paths{"/proto"});
  EXPECT_EQ(expand("/proto", 1), Paths{"/proto"});
  Block(GetElement("/wt/cell/dend"));
  EXPECT_EQ(expand("/wt/cell/##[TYPE=wildchan]", 1), (Paths{"/wt/cell/soma[2]", "/wt/cell/soma[3]"}));
  // Undoes the block, as the tree is shared with the other tests.
  Enable(GetElement("/wt/cell/dend"));
}

// "^" stands for the recent element itself: the result lies in /wt/cell although the text before
// it names only /wt.
TEST_F(WildcardTree, RecentElement) {
  SetRecentElement(GetElement("/wt/cell/dxxd"));
  EXPECT_EQ(expand("/wt/^"), Paths{"/wt/cell/dxxd"});
}

// Checks both the list that comes back and the message printed on the way. The message is searched
// for within the output, so other text around it does no harm.
TEST_F(WildcardTree, ReportedProblems) {
  struct Row {
    std::string text;
    Paths expected;
    std::string message;
  } rows[] = {
      {"/wt/cell/#[CLASS=nosuch]", {}, "invalid class 'nosuch'.\n"},
      // No operator: the test is dropped and the default index 0 test applies.
      {"/wt/cell/dend#[Vm]",
       {"/wt/cell/dend", "/wt/cell/dend1", "/wt/cell/dend_long", "/wt/cell/dendd"},
       "illegal operator in the path specification 'Vm'\n"},
      {"/wt/cell/soma[x]", {"/wt/cell/soma"}, "illegal operator in the path specification ']'\n"},
      {"/wt/cell/soma]", {}, "missing '[' delimiter\n"},
      // Parsing goes on at the early "[": index 1 and index 2 are both required.
      {"/wt/cell/soma[1[2]", {}, "missing ']' delimiter\n"},
  };
  for (const Row& row : rows) {
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    ResetErrors();
    Paths got = expand(row.text);
    // The capture ends before the checks, so that a failure report reaches the real output.
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(got, row.expected) << row.text;
    EXPECT_NE(out.find(row.message), std::string::npos) << row.text << "\n" << out;
  }
  // The class message goes out once per component, not once per element.
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  ResetErrors();
  expand("/wt/cell/#[CLASS=nosuch]");
  std::string out = testing::internal::GetCapturedStdout();
  // Equal first and last positions mean there is no second message. That the message appears at
  // all is checked by the first row above.
  EXPECT_EQ(out.find("invalid class"), out.rfind("invalid class"));
}

// The edge rows fix exact behaviour: "#" may stand for nothing, so "dd" fits "d#d" and an empty
// name fits "#"; "d" fits "d#d" too. A change to the matcher must keep these results.
TEST(Wildcard, MatchWildcardTable) {
  struct Row {
    const char* name;
    const char* pattern;
    int match;
  } rows[] = {
      {"dend", "dend#", 1},     {"dend_long", "dend#", 1}, {"den", "dend#", 0},    {"xdend", "#dend", 1},
      {"dend", "d#d", 1},       {"dd", "d#d", 1},          {"d", "d#d", 1},        {"ab#c", "ab#c", 1},
      {"abxc", "a#c", 1},       {"dan?", "d?n?", 1},       {"dann", "d?n?", 0},    {"dxnx", "d?n?", 0},
      {"dend", "d??d", 1},      {"dendd", "d??d", 0},      {"a#c", "a?c", 1},      {"soma", "soma", 1},
      {"som", "soma", 0},       {"", "#", 1},              {"x", "?", 1},          {"xy", "?", 0},
  };
  for (const Row& r : rows) EXPECT_EQ(MatchWildcard(r.name, r.pattern), r.match) << r.name << " " << r.pattern;
}

TEST(Wildcard, OperatorsAndIdentifiers) {
  struct Row {
    const char* text;
    int op;
    const char* rest;
  } rows[] = {
      {">5", PATH_OP_GT, "5"},  {"<5", PATH_OP_LT, "5"}, {">=5", PATH_OP_GE, "5"}, {"<=5", PATH_OP_LE, "5"},
      {"=5", PATH_OP_EQ, "5"},  {"!=5", PATH_OP_NE, "5"}, {"<>5", PATH_OP_NE, "5"}, {"&5", PATH_OP_AND, "5"},
      {"!5", -1, "5"},          {"]", -1, "]"},          {"", -1, ""},            {"  =a", PATH_OP_EQ, "a"},
  };
  for (const Row& r : rows) {
    const char* p = r.text;
    EXPECT_EQ(LocateOp(&p), r.op) << r.text;
    // When no operator is found only the -1 is checked, not where the pointer ends up.
    if (r.op >= 0) {
      EXPECT_STREQ(p, r.rest) << r.text;
    }
  }
  std::string ident;
  EXPECT_STREQ(GetIdent("Vm>=1]", ident), ">=1]");
  EXPECT_EQ(ident, "Vm");
  // "&" does not end an identifier, although LocateOp reads it as an operator when it comes first.
  EXPECT_STREQ(GetIdent("a&b]", ident), "]");
  EXPECT_EQ(ident, "a&b");
  std::string comp;
  EXPECT_STREQ(LocalPath("a/b/c", comp), "b/c");
  EXPECT_EQ(comp, "a");
  // A null return marks the last component; otherwise the result points just past the first slash.
  EXPECT_EQ(LocalPath("c", comp), nullptr);
}

}  // namespace
