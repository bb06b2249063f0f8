// The conjugate-gradient table: wrapping of coordinates into their interval
// (cases worked by hand for the interval 0 .. 10), the state file of
// 1200 + 228 n bytes restored mid line search into a new element that then
// names the same points, cut files refused, two tables stepped alternately
// each following the path it follows alone, and copies owning their arrays.
#include <gtest/gtest.h>
#include "tests/unit/library_loaded.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/startup.h"
#include "paramsearch/param/param.h"
#include "paramsearch/param/param_struct.h"
#include "shell/errors.h"
#include "shell/interp.h"
#include "shell/shell.h"

namespace {

// Runs paramtableCG searches through shell commands and reads the element's struct between them.
// Start sets up a table and Step gives it one match value and moves it to its next point; Cmd
// keeps the words alive in its own vector while ExecuteFunction uses the pointers into them.
// Points are compared with exact equality, since equal state and equal matches must lead to equal
// points. The element tree is not cleared between tests, so each test uses its own paths, and
// EnsureLibrariesLoaded has to come before the first command.
int Cmd(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return ExecuteFunction(static_cast<int>(words.size()), argv.data());
}

std::vector<char> ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& file, const std::vector<char>& bytes) {
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // RESTORE reads it.
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

using Match = double (*)(const double*);
// Its minimum is 0 at (3, -1), and it is ten times steeper along the second coordinate than along
// the first.
double F(const double* p) { return (p[0] - 3) * (p[0] - 3) + 10 * (p[1] + 1) * (p[1] + 1); }
// The product term couples the two coordinates, which gives the second table a search unlike the
// one on F.
double G(const double* p) { return 3 * (p[0] + 2) * (p[0] + 2) + (p[1] - 1) * (p[1] - 1) + 0.5 * p[0] * p[1]; }

paramtableCG_type* Table(const std::string& path) { return static_cast<paramtableCG_type*>(GetElement(path.c_str())); }

// A table of two additive parameters around (cx, cy) with range 10, started.
paramtableCG_type* Start(const std::string& path, double cx, double cy) {
  // The order matters: TABCREATE sets the number of parameters, initparamCG then fills them by
  // index, and INITSEARCH starts from those values.
  Cmd({"create", "paramtableCG", path});
  Cmd({"call", path, "TABCREATE", "2"});
  Cmd({"initparamCG", path, "0", "0", "10", std::to_string(cx), "x"});
  Cmd({"initparamCG", path, "1", "0", "10", std::to_string(cy), "y"});
  Cmd({"call", path, "INITSEARCH"});
  return Table(path);
}

// One simulation: the match of current, then the next point.
void Step(paramtableCG_type* t, Match f) {
  std::string path = Pathname(t);
  char text[64];
  // Seventeen significant digits bring a double back unchanged from text, so the table receives
  // exactly the value f returned.
  std::snprintf(text, sizeof text, "%.17g", f(t->current));
  Cmd({"call", path, "EVALUATE", text});
  // Has to follow EVALUATE: it replaces current, and the match just handed over belongs to the old
  // point.
  Cmd({"call", path, "UPDATE_PARAMS"});
}

// 25 needs two widths taken off to reach 5, and -15 needs two added. Both ends of the interval
// stay as they are, so 10 does not become 0. An interval of no width, 3 .. 3, returns the 7
// unchanged, and -1.5 in -1 .. 1 moves up by the width 2 to 0.5.
TEST(ParamtableCG, AdjustToRangeWrapsByWholeWidths) {
  struct Case {
    double x, lo, hi, expected;
  };
  for (const Case& c : {Case{12.5, 0, 10, 2.5}, Case{25, 0, 10, 5}, Case{-0.5, 0, 10, 9.5}, Case{-15, 0, 10, 5},
                        Case{10, 0, 10, 10}, Case{0, 0, 10, 0}, Case{3.5, 0, 10, 3.5}, Case{7, 3, 3, 7},
                        Case{-1.5, -1, 1, 0.5}})
    EXPECT_DOUBLE_EQ(adjust_to_range(c.x, c.lo, c.hi), c.expected) << c.x << " in " << c.lo << " .. " << c.hi;
}

TEST(ParamtableCG, RestoredMidLineContinuesWithTheSamePoints) {
  EnsureLibrariesLoaded();
  // Once in the bracketing stage and once in Brent's stage of a line.
  for (short linemin_state : {short{1}, short{2}}) {
    std::string a_path = "/cg_save_" + std::to_string(linemin_state);
    paramtableCG_type* a = Start(a_path, 0, 0);
    int steps = 0;
    // The limit of 500 steps keeps the test from running forever if the wanted stage never comes.
    while (!(a->state == 2 && a->linemin_state == linemin_state) && steps < 500) {
      Step(a, F);
      ++steps;
    }
    ASSERT_EQ(a->state, 2);
    // Saving after another point means the file must also carry what the stage has gathered so
    // far, not just its starting values.
    Step(a, F);  // one point further into the stage
    ASSERT_EQ(a->state, 2);
    Cmd({"call", a_path, "SAVE", "cg_mid.state"});
    EXPECT_EQ(ReadAll("cg_mid.state").size(), 1200u + 228u * 2u);
    std::string b_path = a_path + "_restored";
    Cmd({"create", "paramtableCG", b_path});
    Cmd({"call", b_path, "RESTORE", "cg_mid.state"});
    paramtableCG_type* b = Table(b_path);
    ASSERT_EQ(b->alloced, 1);
    ASSERT_EQ(b->num_params, 2);
    EXPECT_STREQ(b->label[1], "y");
    int k = 0;
    for (; k < 40 && !a->done; ++k) {
      // Both tables are stepped with the same function, so the first value that was not restored
      // correctly shows up as a differing point at step k.
      Step(a, F);
      Step(b, F);
      ASSERT_EQ(a->state, b->state) << k;
      ASSERT_EQ(a->linemin_state, b->linemin_state) << k;
      ASSERT_EQ(a->current[0], b->current[0]) << k;
      ASSERT_EQ(a->current[1], b->current[1]) << k;
      ASSERT_EQ(a->done, b->done) << k;
    }
    // The loop also ends when the search is done, so this makes sure that enough points were
    // compared.
    EXPECT_GE(k, 10) << "the saved line ended too soon to compare";
  }
}

template <class T>
T At(const std::vector<char>& bytes, size_t offset) {
  T v;
  // Copies the bytes because fields in the file are not aligned: the double at offset 50 is an
  // example. Nothing checks the range, so the caller compares the file size first.
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

TEST(ParamtableCG, StateFileFieldsSitAtTheirOffsets) {
  EnsureLibrariesLoaded();
  paramtableCG_type* t = Start("/cg_layout", 0, 0);
  Cmd({"setfield", "/cg_layout", "linemin_tolerance", "2e-5", "tolerance", "3e-4"});
  // Three steps give the iteration number 3 expected below and leave the search in state 1.
  for (int k = 0; k < 3; ++k) Step(t, F);
  Cmd({"call", "/cg_layout", "SAVE", "cg_layout.state"});
  std::vector<char> b = ReadAll("cg_layout.state");
  const size_t n = 2;
  ASSERT_EQ(b.size(), 1200 + 228 * n);
  EXPECT_EQ(At<int>(b, 0), 3);                                // iteration_number
  EXPECT_EQ(At<int>(b, 8), 2);                                // num_params
  EXPECT_EQ(At<short>(b, 12), 1);                             // state: in the gradient
  EXPECT_EQ(At<short>(b, 44), t->deriv_state);                // deriv_state
  EXPECT_EQ(At<double>(b, 50), 0.002);                        // deriv_h_init[0]
  // The terms in n account for the per-parameter arrays lying before a field. For n = 2 this one
  // is at 50 + 16 = 66, tolerance at 946, linemin_tolerance at 1050, range[1] at 1094, label[1] at
  // 1326 and best_match at 1414.
  EXPECT_EQ(At<double>(b, 50 + 8 * n), 1.4);                  // deriv_h_decrease[0]
  EXPECT_EQ(At<double>(b, 850 + 48 * n), 3e-4);               // tolerance
  EXPECT_EQ(At<double>(b, 938 + 56 * n), 2e-5);               // linemin_tolerance
  EXPECT_EQ(At<double>(b, 950 + 68 * n + 8), 10.0);           // range[1]
  EXPECT_EQ(std::string(b.data() + 950 + 148 * n + 80), "y");  // label[1]
  EXPECT_EQ(At<double>(b, 958 + 228 * n), t->best_match);     // best_match
}

TEST(ParamtableCG, CutFilesAreRefusedAndTheTableKept) {
  EnsureLibrariesLoaded();
  paramtableCG_type* a = Start("/cg_cut", 1, 2);
  // Moves the table off its starting point, so that a refused RESTORE which reset it would be
  // noticed.
  for (int k = 0; k < 7; ++k) Step(a, F);
  Cmd({"call", "/cg_cut", "SAVE", "cg_cut.state"});
  std::vector<char> full = ReadAll("cg_cut.state");
  ASSERT_EQ(full.size(), 1656u);
  double before = a->current[0];
  int state = a->state;
  // The first size ends inside the leading fields, the other two are one byte short of and one
  // byte beyond the 1656 of a full file.
  for (size_t size : {size_t{5}, size_t{1655}, size_t{1657}}) {
    std::vector<char> bad = full;
    bad.resize(size, 0);
    WriteAll("cg_bad.state", bad);
    // The count is read anew for each size, so every refusal must report an error of its own.
    int errors = ErrorCount();
    Cmd({"call", "/cg_cut", "RESTORE", "cg_bad.state"});
    EXPECT_GT(ErrorCount(), errors) << size;
    EXPECT_EQ(a->alloced, 1);
    EXPECT_EQ(a->current[0], before);
    EXPECT_EQ(a->state, state);
  }
}

TEST(ParamtableCG, TablesSteppedAlternatelyFollowTheirOwnPaths) {
  EnsureLibrariesLoaded();
  paramtableCG_type* alone = Start("/cg_alone", 0, 0);
  std::vector<double> path;
  // Each step appends two values, so the point after step k sits at path[2 * k] and path[2 * k +
  // 1].
  for (int k = 0; k < 120 && !alone->done; ++k) {
    Step(alone, F);
    path.push_back(alone->current[0]);
    path.push_back(alone->current[1]);
  }
  ASSERT_EQ(alone->done, 1);
  paramtableCG_type* a = Start("/cg_alt_a", 0, 0);
  paramtableCG_type* b = Start("/cg_alt_b", 4, -3);
  for (size_t k = 0; 2 * k < path.size(); ++k) {
    // Table a repeats the recorded run while b, with another centre and function, is stepped in
    // between. Any search state shared by the two would push a off the recorded points.
    Step(a, F);
    Step(b, G);
    ASSERT_EQ(a->current[0], path[2 * k]) << k;
    ASSERT_EQ(a->current[1], path[2 * k + 1]) << k;
  }
  EXPECT_EQ(a->done, 1);
  EXPECT_NEAR(a->best[0], 3.0, 1e-3);
  EXPECT_NEAR(a->best[1], -1.0, 1e-3);
}

TEST(ParamtableCG, CopiesOwnTheirArrays) {
  EnsureLibrariesLoaded();
  paramtableCG_type* a = Start("/cg_orig", 0, 0);
  for (int k = 0; k < 9; ++k) Step(a, F);
  Cmd({"copy", "/cg_orig", "/cg_copy"});
  paramtableCG_type* c = Table("/cg_copy");
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->alloced, 1);
  EXPECT_NE(c->current, a->current);
  EXPECT_NE(c->deriv_matrix, a->deriv_matrix);
  EXPECT_NE(c->label, a->label);
  // Equal points over 20 further steps show that the copy took over the whole search state, not
  // only the current point.
  for (int k = 0; k < 20; ++k) {
    Step(a, F);
    Step(c, F);
    ASSERT_EQ(a->current[0], c->current[0]) << k;
    ASSERT_EQ(a->current[1], c->current[1]) << k;
  }
  Cmd({"delete", "/cg_orig"});
  // Steps the copy once its original is gone, which needs arrays that were not released with the
  // original.
  Step(c, F);
  EXPECT_EQ(c->alloced, 1);
}

}  // namespace
