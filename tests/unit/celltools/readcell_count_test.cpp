// readcell's count of the compartments a file makes. The bound is lowered
// here from a million to 1000, so that the files stay small; the counts are
// worked by hand: -split N makes N compartments of every cylindrical line,
// a sphere line makes one, and a copied prototype brings its own
// compartments along.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "celltools/tools/tools.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "tests/unit/celltools/cell_globals.h"

namespace {

void LoadOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  EnsureCellGlobals();
  Element* library = Create("neutral", "library", RootElement(), nullptr, 0);
  Create("compartment", "compartment", library, nullptr, 0);
  // A prototype of three compartments: its root and two below it.
  Element* triple = Create("compartment", "triple", library, nullptr, 0);
  Create("compartment", "a", triple, nullptr, 0);
  Create("compartment", "b", GetElement("/library/triple/a"), nullptr, 0);
  SetElement(triple, "dia", "1e-6");
  SetElement(triple, "len", "1e-5");
}

// A chain of n lines of 10 um, each the child of the one before.
std::string Chain(const std::string& prefix, int n) {
  std::string text = "*relative\n";
  for (int i = 0; i < n; ++i)
    text += prefix + std::to_string(i) + (i == 0 ? " none" : " .") + " 0 0 10 2\n";
  return text;
}

struct Read {
  std::string out;
  int warnings;
};

Read ReadCell(const std::string& text, const std::string& cell, const char* split) {
  {
    std::ofstream f("count.p");
    f << text;
  }
  std::vector<std::string> words{"readcell", "count.p", cell};
  if (split) words.insert(words.end(), {"-split", split});
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int before = WarningCount();
  testing::internal::CaptureStdout();
  do_read_cell(static_cast<int>(words.size()), argv.data());
  return {testing::internal::GetCapturedStdout(), WarningCount() - before};
}

}  // namespace

TEST(ReadcellCount, WarnsOnceAboveTheBoundAndStillBuilds) {
  LoadOnce();
  ReaderState().many_compartments = 1000;
  const std::string warned = "readcell: 'count.p' made ";
  struct Case {
    const char* what;
    std::string text;
    const char* split;
    long long made;  // 0: no warning
  } cases[] = {
      {"10 lines of 99 pieces", Chain("d", 10), "99", 0},                     // 990
      {"exactly the bound", Chain("d", 10) + "*spherical\n" + Chain("s", 10), "99", 0},  // 990 + 10
      {"one sphere more", Chain("d", 10) + "*spherical\n" + Chain("s", 11), "99", 1001},
      {"11 lines of 99 pieces", Chain("d", 11), "99", 1089},
      {"in all the cells of the file", Chain("d", 6) + "*start_cell /other\n" + Chain("e", 6), "99", 1188},
      {"prototypes' own compartments", "*compt /library/triple\n" + Chain("t", 334), nullptr, 1002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* path : {"/cell", "/other"})
      if (Element* e = GetElement(path)) DeleteElement(e);
    Read r = ReadCell(c.text, "/cell", c.split);
    if (c.made == 0) {
      EXPECT_EQ(r.warnings, 0);
      EXPECT_EQ(r.out.find(warned), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.warnings, 1);
      const std::string line = warned + std::to_string(c.made) + " compartments, more than 1000\n";
      EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find(warned), r.out.rfind(warned)) << r.out;
    }
  }
  // It is a warning: the cell is built whole.
  EXPECT_NE(GetElement("/cell/t333"), nullptr);
  EXPECT_NE(GetElement("/cell/t333/a/b"), nullptr);
  ReaderState().many_compartments = 1000000;
}
