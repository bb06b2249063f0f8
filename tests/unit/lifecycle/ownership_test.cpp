// Every object type whose records own data (memory, files, widgets, solver
// arrays, registrations) answers COPY, so that a copy never shares what the
// original frees: the check covers each type the program registers,
// including any added later.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "tests/unit/library_loaded.h"

TEST(Ownership, EveryOwningTypeAnswersCopy) {
  EnsureLibrariesLoaded();
  std::vector<std::string> owning, missing;
  for (int i = 0; i < ObjectCount(); ++i) {
    object_type* o = ObjectAt(i);
    if (!ObjectOwnsData(o)) continue;
    owning.emplace_back(o->name);
    if (!ObjectAnswersCopy(o)) missing.emplace_back(o->name);
  }
  // The rule must bite: the libraries hold many owning types.
  EXPECT_GT(owning.size(), 20u);
  EXPECT_EQ(missing, std::vector<std::string>{}) << "owning types without a COPY answer";
}

TEST(Ownership, DeleteActionOrRowDeclarationMarksATypeOwning) {
  EnsureLibrariesLoaded();
  // A type whose DELETE frees its table, one whose DELETE closes its file,
  // and a plain compartment, which owns nothing.
  EXPECT_TRUE(ObjectOwnsData(GetObject("table")));
  EXPECT_TRUE(ObjectOwnsData(GetObject("asc_file")));
  EXPECT_FALSE(ObjectOwnsData(GetObject("compartment")));
  EXPECT_FALSE(ObjectOwnsData(GetObject("neutral")));
}
