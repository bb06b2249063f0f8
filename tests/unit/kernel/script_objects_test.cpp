// Script actions share private copies of object types: elements that got
// the same addaction from the same type use one record, and deleteaction on
// one of them gives it a record of its own.
#include <gtest/gtest.h>

#include "kernel/kernel.h"
#include "kernel/script_objects.h"
#include "tests/unit/kernel/kernel_fixture.h"

TEST(ScriptActions, EqualChangesShareOnePrivateCopy) {
  EnsureKernel();
  ClearTree();
  RunCommandLine("create probe /p1");
  RunCommandLine("create probe /p2");
  Element* p1 = GetElement("/p1");
  Element* p2 = GetElement("/p2");
  ASSERT_TRUE(p1 && p2);
  object_type* library = p1->object;
  EXPECT_EQ(RunCommandLine("addaction /p1 PROCESS scriptproc").num(), 1);
  EXPECT_EQ(RunCommandLine("addaction /p2 PROCESS scriptproc").num(), 1);
  ASSERT_NE(p1->object, library);
  EXPECT_EQ(p1->object, p2->object);
  EXPECT_EQ(p1->object->super, library);
  // The script entry is owned by the shared copy, so a -parent call from it
  // reaches the library type.
  ActionList* entry = GetActionListByType(p1->object, PROCESS);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->script, 1);
  EXPECT_EQ(entry->object, p1->object);

  object_type* shared = p2->object;
  EXPECT_EQ(RunCommandLine("deleteaction /p1 PROCESS").num(), 1);
  EXPECT_NE(p1->object, shared);
  EXPECT_EQ(p2->object, shared);
  EXPECT_EQ(GetActionListByType(p2->object, PROCESS)->script, 1);
  // /p1 is back to the library's (permanent) entry, which cannot go.
  EXPECT_EQ(GetActionListByType(p1->object, PROCESS), nullptr);
  EXPECT_EQ(RunCommandLine("deleteaction /p2 PROCESS").num(), 1);
  EXPECT_EQ(RunCommandLine("deleteaction /p2 PROCESS").num(), 0);
}

TEST(ScriptActions, NewNamesAreNumberedInOrder) {
  EnsureKernel();
  ClearTree();
  RunCommandLine("create probe /p");
  int first = nextActionNumber;
  RunCommandLine("addaction /p UNITNEW_A f");
  RunCommandLine("addaction /p UNITNEW_B f");
  RunCommandLine("addaction /p UNITNEW_A g");  // known already: no new number
  ASSERT_NE(GetAction("UNITNEW_A"), nullptr);
  EXPECT_EQ(GetAction("UNITNEW_A")->type, first);
  EXPECT_EQ(GetAction("UNITNEW_B")->type, first + 1);
  EXPECT_EQ(nextActionNumber, first + 2);
}
