// The fast message table: runs are contiguous and never move while the table
// grows, and repeated resets reuse the table instead of growing it.
#include <gtest/gtest.h>
#include "tests/unit/library_loaded.h"

#include <vector>

#include "kernel/kernel.h"
#include "kernel/schedule.h"
#include "kernel/startup.h"
#include "kinetics/kin/kin.h"
#include "shell/errors.h"
#include "shell/shell.h"

namespace {

}  // namespace

// The table is emptied first so the counts are exact: 3 entries and then 30000 make 30003.
TEST(FastMsgTable, RunsStayPutWhileTheTableGrows) {
  RestartFastMsgTable();
  double values[3] = {1, 2, 3};
  double* run[3] = {&values[0], &values[1], &values[2]};
  double** first = alloc_msgdata(3, run);
  std::vector<double*> big(30000, &values[1]);
  int errors = ErrorCount();
  double** second = alloc_msgdata(static_cast<int>(big.size()), big.data());
  EXPECT_EQ(ErrorCount(), errors);  // growing is not an error
  EXPECT_GE(FastMsgCapacity(), 30003);
  // Reads through the pointer obtained before the growth. Had the table been moved to a larger
  // block, this pointer would be stale.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(first[i], &values[i]);
  EXPECT_EQ(*second[29999], 2);
  EXPECT_EQ(FastMsgUsed(), 30003);
  // A restart gives up the runs, so first and second must not be used after it.
  RestartFastMsgTable();
  EXPECT_EQ(FastMsgUsed(), 0);
}

TEST(FastMsgTable, RepeatedResetsDoNotGrowIt) {
  EnsureLibrariesLoaded();
  Element* root = RootElement();
  Element* a = Create("pool", "A", root, nullptr, 0);
  Element* b = Create("pool", "B", root, nullptr, 0);
  Element* r = Create("reac", "r", root, nullptr, 0);
  ASSERT_TRUE(a && b && r);
  ElementHashPutTree(a);
  ElementHashPutTree(b);
  ElementHashPutTree(r);
  for (auto* words : {"addmsg /A /r SUBSTRATE n", "addmsg /B /r PRODUCT n", "addmsg /r /A REAC A B",
                      "addmsg /r /B REAC B A"}) {
    std::vector<std::string> w;
    std::string s = words;
    // Splits at single blanks; two in a row would yield an empty word.
    for (size_t i = 0, j; i < s.size(); i = j + 1) {
      j = s.find(' ', i);
      if (j == std::string::npos) j = s.size();
      w.push_back(s.substr(i, j - i));
    }
    std::vector<char*> argv;
    for (auto& x : w) argv.push_back(x.data());
    argv.push_back(nullptr);
    ExecuteCommand(static_cast<int>(w.size()), argv.data());
  }
  SimReset();
  long used = FastMsgUsed();
  EXPECT_EQ(used, 6);  // A: 2 REAC entries, B: 2, r: 1 substrate + 1 product
  // If each reset appended its runs instead of starting over, the table would hold 6 + 6000
  // entries by the end.
  for (int i = 0; i < 1000; ++i) SimReset();
  EXPECT_EQ(FastMsgUsed(), used);
  char word[] = "resetfastmsg";
  char* argv[] = {word, nullptr};
  do_reset_alloc_msgdata(1, argv);
  // Running the command twice in a row must still leave the six entries, neither an emptied table
  // nor a doubled one.
  do_reset_alloc_msgdata(1, argv);
  EXPECT_EQ(FastMsgUsed(), used);
}
