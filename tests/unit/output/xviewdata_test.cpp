// xviewdata headers and frames, and the library's FMT1 reading routines on
// files this test writes byte by byte. Expected grid sizes follow the rule:
// spacing = smallest nonzero |x - x0|, columns - 1 = (xhi - xlo) / spacing
// + 0.5 truncated, rows - 1 = n / columns - 1 (each at least 0).
#include "tests/unit/output/output_fixture.h"

#include <cstdlib>

#include "output/output.h"

namespace {

class Xview : public OutputTest {};

struct GridCase {
  std::vector<float> xs;
  int32_t xmax, ymax;
};

TEST_F(Xview, GridHeaderFromSourcePositions) {
  const GridCase cases[] = {
      {{0, 10, 20, 0, 10, 20, 0, 10, 20}, 2, 2},  // three rows of three, spacing 10
      {{5, 5, 5, 5}, 3, 0},                       // one x: n - 1 columns
      {{0, 1, 3}, 3, 0},                          // 3 / 4 - 1 rows becomes 0
      {{}, 0, 0},                                 // no message
  };
  int run = 0;
  for (const GridCase& c : cases) {
    ClearTree();
    std::string file = "grid" + std::to_string(run++) + ".xv";
    Run("create xviewdata /xv");
    Run("setfield /xv filename " + file);
    for (size_t i = 0; i < c.xs.size(); ++i) {
      std::string src = "/s" + std::to_string(i);
      Run("create compartment " + src);
      Run("setfield " + src + " x " + std::to_string(c.xs[i]) + " Em " + std::to_string(i + 1));
      Run("addmsg " + src + " /xv SAVE Em");
    }
    Run("reset");
    Run("step 10");
    std::vector<unsigned char> b = ReadBytes(file);
    size_t n = c.xs.size();
    ASSERT_EQ(b.size(), 16 + 10 * 4 * n) << file;
    EXPECT_EQ(At<int32_t>(b, 0), c.xmax) << file;
    EXPECT_EQ(At<int32_t>(b, 4), c.ymax) << file;
    EXPECT_EQ(At<float>(b, 8), 0.01f) << file;
    EXPECT_EQ(At<int32_t>(b, 12), 4) << file;
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(At<float>(b, 16 + 4 * (9 * n + i)), float(i + 1)) << file;
  }
}

// A hand-written FMT1 file of n variables: positions (i, 2i, 3i), frame k
// holding k + 10 i for variable i; `n_word` is what goes into the count
// field (the true n unless the test fakes the other byte order).
void WriteFmt1(const std::string& path, int32_t n, int32_t n_word, float dt, int frames) {
  std::ofstream out(path, std::ios::binary);
  char label[80] = {'F', 'M', 'T', '1'};
  out.write(label, 80);
  float start = 0;
  int32_t type = 4;
  out.write(reinterpret_cast<const char*>(&start), 4);
  out.write(reinterpret_cast<const char*>(&dt), 4);
  out.write(reinterpret_cast<const char*>(&n_word), 4);
  out.write(reinterpret_cast<const char*>(&type), 4);
  for (int i = 0; i < n; ++i)
    for (int a = 1; a <= 3; ++a) {
      float v = float(a * i);
      out.write(reinterpret_cast<const char*>(&v), 4);
    }
  for (int k = 0; k < frames; ++k)
    for (int i = 0; i < n; ++i) {
      float v = float(k + 10 * i);
      out.write(reinterpret_cast<const char*>(&v), 4);
    }
}

TEST_F(Xview, ReadingRoutinesFindPositionsAndFrames) {
  WriteFmt1("two.fmt1", 2, 2, 0.1f, 5);
  float* xyz = nullptr;
  int count = 0;
  ASSERT_EQ(ViewGetCoordRoutine("two.fmt1", &xyz, &count), 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(std::vector<float>(xyz, xyz + 6), (std::vector<float>{0, 0, 0, 1, 2, 3}));
  std::free(xyz);

  float values[2] = {-1, -1};
  ASSERT_EQ(ViewGetValuesRoutine("two.fmt1", values, 0.25f), 1);  // 0.25 / 0.1 -> frame 2
  EXPECT_EQ(values[0], 2.0f);
  EXPECT_EQ(values[1], 12.0f);
  EXPECT_EQ(ViewGetValuesRoutine("two.fmt1", values, 0.55f), 0);  // frame 5 of 0 .. 4
  EXPECT_EQ(ViewGetValuesRoutine("two.fmt1", values, -0.3f), 0);
}

TEST_F(Xview, ReadingRoutinesRefuseForeignFiles) {
  // One variable written in the other byte order: its count reads as 2^24.
  WriteFmt1("swapped.fmt1", 1, 1 << 24, 0.1f, 1);
  float* xyz = nullptr;
  int count = 0;
  testing::internal::CaptureStdout();
  int r = ViewGetCoordRoutine("swapped.fmt1", &xyz, &count);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(r, 0);
  EXPECT_EQ(out, "16777216 elements specified! File may be from different architechture.\nFile not read\n");
  float v[1];
  EXPECT_EQ(ViewGetValuesRoutine("swapped.fmt1", v, 0.0f), 0);

  std::ofstream("text.fmt1") << "this is not a data file at all, but it is long enough to hold a label of eighty "
                                "bytes and more";
  testing::internal::CaptureStdout();
  r = ViewGetCoordRoutine("text.fmt1", &xyz, &count);
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(r, 0);
  EXPECT_NE(out.find("file 'text.fmt1' is not a valid FMT1 data file"), std::string::npos);
  ResetErrors();
}

}  // namespace
