// Object types, actions and classes: dispatch chains and levels, private
// copies shared through the cache, event delivery, registry queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "tests/unit/kernel/kernel_fixture.h"

namespace {

std::vector<std::string> calls;
int base_result = 1;

int BaseHandler(Element*, Action* a) {
  calls.push_back("base " + std::string(a->name));
  return base_result;
}
int DerivedHandler(Element* e, Action* a) {
  calls.push_back("derived " + std::string(a->name));
  if (a->type == RECALC) {
    // A call on its own element stays at this level.
    Action again{const_cast<char*>("SETUP"), SETUP, nullptr, 0, nullptr, nullptr};
    CallActionFunc(e, &again);
    Action up{const_cast<char*>("SETUP"), SETUP, nullptr, 0, nullptr, nullptr};
    CallElementParentObject(e, &up);
  }
  return 1;
}

class Objects : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureKernel();
    object_type base{};
    base.name = CopyString("t_base");
    base.type = CopyString("element_type");
    base.size = static_cast<int>(sizeof(element_type));
    AddObject(&base);
    object_type* b = GetObject("t_base");
    for (const char* a : {"CREATE", "DELETE", "SETUP"}) AddActionToObject(b, a, reinterpret_cast<void*>(BaseHandler), 0);
    // A derived type: a byte copy of the base whose own entries sit in front.
    object_type derived = *b;
    derived.name = CopyString("t_derived");
    derived.super = b;
    AddObject(&derived);
    object_type* d = GetObject("t_derived");
    for (const char* a : {"CREATE", "DELETE", "SETUP", "RECALC"})
      AddActionToObject(d, a, reinterpret_cast<void*>(DerivedHandler), 0);
  }
  void SetUp() override {
    ClearTree();
    calls.clear();
    base_result = 1;
  }
};

TEST_F(Objects, ChainsRunInTheirDirections) {
  Element* e = Make("t_derived", "d", RootElement());
  std::vector<std::string> created = {"base CREATE", "derived CREATE"};
  EXPECT_EQ(calls, created);
  calls.clear();
  DeleteElement(e);
  std::vector<std::string> deleted = {"derived DELETE", "base DELETE"};
  EXPECT_EQ(calls, deleted);
  ElementReaper();
}

TEST_F(Objects, BaseReturningZeroStopsTheChainAndFailsCreation) {
  base_result = 0;
  EXPECT_EQ(Create("t_derived", "d", RootElement(), nullptr, 0), nullptr);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0], "base CREATE");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "derived CREATE"), 0);
  ElementReaper();
}

TEST_F(Objects, ActiveLevelAndModes) {
  Element* e = Make("t_derived", "d", RootElement());
  calls.clear();
  Action recalc{const_cast<char*>("RECALC"), RECALC, nullptr, 0, nullptr, nullptr};
  EXPECT_EQ(CallActionFunc(e, &recalc), 1);
  // Inside the derived handler: its own level, then the parent level.
  std::vector<std::string> expected = {"derived RECALC", "derived SETUP", "base SETUP"};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(ActiveElement, nullptr);
  EXPECT_EQ(ActiveObject, nullptr);
  EXPECT_EQ(ActiveAction, -1);
  // Outside any handler every mode uses the element's own level.
  calls.clear();
  Action setup{const_cast<char*>("SETUP"), SETUP, nullptr, 0, nullptr, nullptr};
  EXPECT_EQ(CallElementParentObject(e, &setup), 1);
  EXPECT_EQ(calls, std::vector<std::string>{"derived SETUP"});
  Action none{const_cast<char*>("SAVE"), SAVE, nullptr, 0, nullptr, nullptr};
  EXPECT_EQ(CallActionFunc(e, &none), -1);
  EXPECT_EQ(CallElement(e, &none), 0);
  EXPECT_EQ(CallElement(nullptr, &none), 0);
}

TEST_F(Objects, BaseToSubFindsNothingAtTheTopLevel) {
  // The chain stops where the given type has no entry, even if a type further
  // down the super chain would have one.
  Element* e = Make("t_derived", "d", RootElement());
  calls.clear();
  Action reset{const_cast<char*>("RESET"), RESET, nullptr, 0, nullptr, nullptr};
  EXPECT_EQ(CallActionsBaseToSub(e, e->object, &reset), 1);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(CallActionsBaseToSub(e, nullptr, &reset), 1);
}

TEST_F(Objects, IsAAndBaseObject) {
  Element* e = Make("t_derived", "d", RootElement());
  EXPECT_EQ(ElementIsA(e, "t_derived"), 1);
  EXPECT_EQ(ElementIsA(e, "t_base"), 1);
  EXPECT_EQ(ElementIsA(e, "neutral"), 0);
  EXPECT_EQ(ElementIsA(e, "no_such_object"), 0);
  EXPECT_EQ(BaseObject(e), GetObject("t_base"));
  EXPECT_EQ(IsActive(e), 0);  // no handler of its own
}

TEST_F(Objects, PrivateCopiesAreSharedThroughTheCache) {
  Element* e1 = Make("neutral", "e1", RootElement());
  Element* e2 = Make("neutral", "e2", RootElement());
  Element* e3 = Make("neutral", "e3", RootElement());
  object_type* neutral = GetObject("neutral");
  AddClass("t_class", 900);
  for (Element* e : {e1, e2}) {
    object_type* copy = ObjectModify(e->object);
    ASSERT_NE(copy, nullptr);
    ObjectAddClass(copy, 900, 0);
    e->object = ObjectCacheCheck(copy);
  }
  EXPECT_EQ(e1->object, e2->object);
  EXPECT_NE(e1->object, neutral);
  EXPECT_EQ(e1->object->super, neutral);
  EXPECT_TRUE(e1->object->flags & OBJECT_PRIVATE_COPY);
  EXPECT_EQ(CheckClass(e1, 900), 1);
  EXPECT_EQ(CheckClass(e3, 900), 0);
  EXPECT_EQ(e3->object, neutral);
  // A second change to e2 gives it a record of its own; e1 keeps the first,
  // and the copy of a copy still varies the registered type.
  object_type* first = e1->object;
  object_type* copy = ObjectModify(e2->object);
  ObjectAddClass(copy, ClassID("segment"), 0);
  e2->object = ObjectCacheCheck(copy);
  EXPECT_NE(e2->object, first);
  EXPECT_EQ(e1->object, first);
  EXPECT_EQ(e2->object->super, neutral);
}

TEST_F(Objects, EventDelivery) {
  Element* src = Make("neutral", "s", RootElement());
  Element* dst = Make("probe", "p", RootElement());
  Element* deaf = Make("neutral", "n", RootElement());
  Msg* plain = AddMsg(src, dst, 0, 0, nullptr);
  Msg* event = AddMsg(src, dst, -1, 0, nullptr);
  Msg* unheard = AddMsg(src, deaf, -1, 0, nullptr);
  ASSERT_TRUE(plain && event && unheard);
  ProbeLog().clear();
  EXPECT_EQ(CallEventActionWithTime(src, plain, 1.0), -1);
  EXPECT_TRUE(ProbeLog().empty());
  EXPECT_EQ(CallEventActionWithTime(src, event, 2.5), 1);
  EXPECT_EQ(ProbeLog(), std::vector<std::string>{"EVENT /p"});
  EXPECT_EQ(CallEventActionWithTime(src, unheard, 2.5), -1);
}

TEST_F(Objects, ActionRegistry) {
  EXPECT_EQ(GetAction("PROCESS")->type, 0);
  EXPECT_EQ(GetAction("QUIT")->type, 26);
  EXPECT_EQ(GetAction("NO_SUCH_ACTION"), nullptr);
  EXPECT_STREQ(GetActionName(99999), "???");
  AddAction("T_ONE", 5001);
  AddAction("T_TWO", 5001);
  std::string both = GetActionName(5001);
  EXPECT_TRUE(both == "T_ONE , T_TWO" || both == "T_TWO , T_ONE") << both;
  // A name registered again takes the later number.
  AddAction("T_ONE", 5002);
  EXPECT_EQ(GetAction("T_ONE")->type, 5002);
  EXPECT_EQ(AddActionToObject(GetObject("neutral"), "NO_SUCH_ACTION", nullptr, 0), 0);
}

TEST_F(Objects, ClassRegistry) {
  EXPECT_EQ(ClassID("segment"), 2);
  EXPECT_EQ(ClassID("connection"), 5);
  EXPECT_EQ(ClassID("no_such_class"), 0);
  EXPECT_STREQ(GetClassName(2), "segment");
  EXPECT_STREQ(GetClassName(999), "???");
  ClassList a2{2, 0, nullptr}, a1{1, 0, &a2};
  ClassList b1{1, 0, nullptr}, b2{2, 0, &b1};
  ClassList c1{1, 0, nullptr};
  EXPECT_EQ(ClassListEqual(&a1, &b2), 1);  // order does not matter
  EXPECT_EQ(ClassListEqual(&a1, &c1), 0);
  EXPECT_EQ(ClassListEqual(nullptr, nullptr), 1);
  EXPECT_EQ(ClassListEqual(nullptr, &c1), 0);
}

}  // namespace

// Whether a type's records own data: said by its row, or implied by a
// DELETE action (which releases what they own); a private copy made for an
// element-specific change keeps the answer of the type it varies.
TEST_F(Objects, OwnershipComesFromTheRowOrADeleteAction) {
  struct Case {
    const char* name;
    bool owns;
    bool with_delete;
    bool with_copy;
    bool expect_owns;
  };
  const Case cases[] = {
      {"own_plain", false, false, false, false},
      {"own_declared", true, false, true, true},
      {"own_by_delete", false, true, false, true},
  };
  for (const Case& c : cases) {
    ObjectRow row{c.name, "probe_type", static_cast<int>(sizeof(probe_type)), ProbeHandler, c.name, {"segment"}, {}, {}};
    int n = 0;
    row.actions[n++] = {"CREATE"};
    if (c.with_delete) row.actions[n++] = {"DELETE"};
    if (c.with_copy) row.actions[n++] = {"COPY"};
    row.owns = c.owns;
    RegisterObjectTable(&row, 1);
    object_type* o = GetObject(c.name);
    ASSERT_NE(o, nullptr) << c.name;
    EXPECT_EQ(ObjectOwnsData(o) != 0, c.expect_owns) << c.name;
    EXPECT_EQ(ObjectAnswersCopy(o) != 0, c.with_copy) << c.name;
    object_type* variant = ObjectModify(o);
    EXPECT_EQ(ObjectOwnsData(variant) != 0, c.expect_owns) << c.name << " (private copy)";
    ObjectFree(variant);
  }
  EXPECT_FALSE(ObjectOwnsData(nullptr));
  EXPECT_FALSE(ObjectAnswersCopy(nullptr));
}
