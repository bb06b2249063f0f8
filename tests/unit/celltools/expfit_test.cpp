// The exponential fit, its FMT1 readers, the parameter-table writer and
// the numerical routines under them. The traces are written here from the
// formula V(t) = Erest + Echarge - Vm0 exp(-t/tau0) - Vm1 exp(-t/tau1), so
// the expected time constants are the ones put in; the routines' checks
// use systems solved by hand.
#include <gtest/gtest.h>
#include "tests/unit/library_loaded.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "celltools/tools/nrtools.h"
#include "celltools/tools/tools.h"
#include "kernel/kernel.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/shell.h"

namespace {

// An FMT1 file: header, 12 bytes of position per trace, then the frames.
void WriteFmt1(const std::string& path, float t0, float dt, int type, const std::vector<std::vector<double>>& traces) {
  // Header layout: an 80-byte label, then t0, dt, the trace count and the type at 4 bytes each, 96
  // bytes in all before the positions.
  std::FILE* fp = std::fopen(path.c_str(), "wb");
  // ASSERT_NE returns from this helper alone, so after a failed open the calling test runs on
  // without the file.
  ASSERT_NE(fp, nullptr);
  char label[80] = "test trace";
  std::fwrite(label, 1, 80, fp);
  std::fwrite(&t0, 4, 1, fp);
  std::fwrite(&dt, 4, 1, fp);
  const int n = static_cast<int>(traces.size());
  std::fwrite(&n, 4, 1, fp);
  std::fwrite(&type, 4, 1, fp);
  const float pos[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i) std::fwrite(pos, 4, 3, fp);
  // Frames are interleaved: sample k of every trace is written before sample k + 1 of the first.
  // The length comes from traces[0], so the other traces must be at least as long.
  for (size_t k = 0; k < traces[0].size(); ++k)
    for (const auto& tr : traces) {
      if (type == 4) {
        const float v = static_cast<float>(tr[k]);
        std::fwrite(&v, 4, 1, fp);
      } else if (type == 5) {
        std::fwrite(&tr[k], 8, 1, fp);
      } else if (type == 3) {
        const int v = static_cast<int>(tr[k]);
        std::fwrite(&v, 4, 1, fp);
      } else {
        // Types other than 3, 4 and 5 land here as 2-byte values; the refusal of 16-bit traces is
        // tested through this branch.
        const short v = static_cast<short>(tr[k]);
        std::fwrite(&v, 2, 1, fp);
      }
    }
  std::fclose(fp);
}

std::vector<double> Charging(double erest, double echarge, double vm0, double tau0, double vm1, double tau1, double dt,
                             int n) {
  std::vector<double> v;
  for (int k = 0; k < n; ++k) {
    const double t = k * dt;
    v.push_back(erest + echarge - vm0 * std::exp(-t / tau0) - (vm1 != 0 ? vm1 * std::exp(-t / tau1) : 0.0));
  }
  return v;
}

// do_expfit on the words, its printed output and its result.
struct FitRun {
  std::string out;
  std::string result;
  // Tells a null return apart from a returned string; result is empty in the null case. The tests
  // expect null for refused arguments and the string "failed" for traces that cannot be read.
  bool null = false;
};
FitRun Fit(std::vector<std::string> words) {
  // The command name must go in before the pointers below are taken, since an insertion can move
  // the strings and leave argv dangling.
  words.insert(words.begin(), "expfit");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  // The terminating null is not counted: the argument count passed on is words.size().
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  char* r = do_expfit(static_cast<int>(words.size()), argv.data());
  FitRun run;
  run.out = testing::internal::GetCapturedStdout();
  run.null = r == nullptr;
  if (r) run.result = r;
  return run;
}

// Reading stops at the first token that is not a number, so a result of "failed" gives an empty
// vector and the size checks catch it.
std::vector<double> Numbers(const std::string& text) {
  std::vector<double> v;
  std::istringstream in(text);
  double d;
  while (in >> d) v.push_back(d);
  return v;
}

// The prefix is matched at the start of a line only. An empty prefix matches every line, which
// turns this into a plain line count.
int CountLines(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) ++n;
  return n;
}

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison and not as an error here.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class ExpFit : public ::testing::Test {
 protected:
  void SetUp() override { EnsureLibrariesLoaded(); }
};

TEST_F(ExpFit, RecoversTheTimeConstantsOfTwoExponentials) {
  // Erest -70 mV, a 10 mV charge shared 7 mV / 3 mV by tau 30 ms and 3 ms.
  WriteFmt1("two_exp.dat", 0.0f, 1e-4f, 4, {Charging(-0.07, 0.01, 0.007, 0.03, 0.003, 0.003, 1e-4, 1001)});
  FitRun run = Fit({"two_exp.dat", "-0.07", "0.01"});
  ASSERT_FALSE(run.null) << run.out;
  std::vector<double> s = Numbers(run.result);
  // Order of the result: a1, a2, one value not checked here, then the pairs Vm0, tau0 and Vm1,
  // tau1. Two terms make 3 + 2 * 2 = 7 numbers.
  ASSERT_EQ(s.size(), 7u) << run.result;
  EXPECT_NEAR(s[0], -0.06, 1e-9);  // a1 = Erest + Echarge, held
  EXPECT_NEAR(s[1], -0.01, 1e-9);  // a2 = -Echarge, held
  // Fitted values get 1 % of slack, here 0.0003 s, while the held ones above must agree to 1e-9.
  EXPECT_NEAR(s[4], 0.03, 0.03 * 0.01);
  EXPECT_NEAR(s[6], 0.003, 0.003 * 0.01);
  EXPECT_NEAR(s[3], 0.007, 0.007 * 0.01);
  EXPECT_NEAR(s[5], 0.003, 0.003 * 0.01);
  EXPECT_GT(CountLines(run.out, "Iteration "), 0);
  // The table: Erest, Echarge, chisq on the first line, Vm0, tau0, Vm1 on
  // the second, tau1 on the third.
  EXPECT_NE(run.out.find("Erest  -0.07  Echarge  0.01  chisq  "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nVm0  "), std::string::npos);
  EXPECT_NE(run.out.find("\ntau1  "), std::string::npos);
}

TEST_F(ExpFit, OneTermFitsOnlyItsRate) {
  WriteFmt1("one_exp.dat", 0.0f, 1e-4f, 4, {Charging(-0.07, 0.005, 0.005, 0.01, 0, 1, 1e-4, 801)});
  // A term count of 0 has to behave just like 1: a single exponential and 3 + 2 = 5 numbers.
  for (const char* terms : {"0", "1"}) {
    FitRun run = Fit({"one_exp.dat", "-0.07", "0.005", "-expterms", terms});
    ASSERT_FALSE(run.null);
    std::vector<double> s = Numbers(run.result);
    ASSERT_EQ(s.size(), 5u) << run.result;
    // The tight tolerance shows that the amplitude is fixed from Echarge; only the rate below is
    // given a fitting tolerance.
    EXPECT_NEAR(s[3], 0.005, 1e-12);  // Vm0 = Echarge
    EXPECT_NEAR(s[4], 0.01, 0.01 * 0.01);
    // Five table entries: Erest, Echarge, chisq, then Vm0 and tau0.
    EXPECT_NE(run.out.find("\nVm0  0.005  tau0  "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Vm1"), std::string::npos);
  }
}

TEST_F(ExpFit, TenTermsAreRefusedBeforeAnyFileIsRead) {
  // The file does not exist on purpose. A failed read would return "failed", so a null result with
  // nothing but the refusal printed shows that the term count is checked first.
  FitRun run = Fit({"no_such_file.dat", "-0.07", "0.01", "-expterms", "10"});
  EXPECT_TRUE(run.null);
  EXPECT_EQ(run.out, "Max no of nexpterms is 9. Abandoning.\n");
}

TEST_F(ExpFit, NegativeIterationsGiveExactlyThatManySteps) {
  WriteFmt1("iter.dat", 0.0f, 1e-4f, 4, {Charging(-0.07, 0.01, 0.007, 0.03, 0.003, 0.003, 1e-4, 501)});
  FitRun run = Fit({"iter.dat", "-0.07", "0.01", "-iterations", "-3"});
  ASSERT_FALSE(run.null);
  EXPECT_EQ(CountLines(run.out, "Iteration "), 3);
  EXPECT_NE(run.out.find("Iteration 3, chisq = "), std::string::npos);
  // A positive count is a lower bound, so the fit may go on past 5 steps; only the negative form
  // above fixes the number.
  FitRun more = Fit({"iter.dat", "-0.07", "0.01", "-iterations", "5"});
  EXPECT_GE(CountLines(more.out, "Iteration "), 5);
}

TEST_F(ExpFit, UnreadableTracesFail) {
  // 100 samples at 1 ms end at t = 0.099 s, well before the window from 5 to 6 s used below.
  WriteFmt1("window.dat", 0.0f, 1e-3f, 4, {Charging(-0.07, 0.01, 0.007, 0.03, 0.003, 0.003, 1e-3, 100)});
  // A window after the last sample.
  FitRun run = Fit({"window.dat", "-0.07", "0.01", "-start", "5", "-end", "6"});
  EXPECT_EQ(run.result, "failed");
  EXPECT_NE(run.out.find("Read plot failed"), std::string::npos);
  // 16-bit values are not read.
  WriteFmt1("short.dat", 0.0f, 1e-3f, 2, {std::vector<double>(50, 3.0)});
  EXPECT_EQ(Fit({"short.dat", "-0.07", "0.01"}).result, "failed");
  // The file error goes to stderr while Fit captures stdout; the two streams are captured
  // separately, so the calls can nest.
  testing::internal::CaptureStderr();
  FitRun missing = Fit({"no_such_file.dat", "-0.07", "0.01"});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(missing.result, "failed");
  EXPECT_NE(err.find("file not found : no_such_file.dat"), std::string::npos);
  // Too few words and an unknown option are both usage errors, hence null and not "failed".
  EXPECT_TRUE(Fit({"window.dat", "-0.07"}).null);
  EXPECT_TRUE(Fit({"window.dat", "-0.07", "0.01", "-bogus"}).null);
}

TEST_F(ExpFit, TheTimeAxisStartsAtTheWindowAndMultifileAppends) {
  // Samples at 0.45, 0.55, ... 2.35 s; from -start 0.5 the fit's x are 0.5,
  // 0.6, ... while the samples kept are those from 0.55 on: 19 of them.
  std::vector<double> v;
  // Sample 0 at 0.45 s falls before the start of 0.5 s, which leaves samples 1 to 19.
  for (int k = 0; k < 20; ++k) v.push_back(-0.06 - 0.01 * std::exp(-(0.45 + 0.1 * k) / 0.5));
  WriteFmt1("late.dat", 0.45f, 0.1f, 4, {v});
  // multifile appends, so files left by an earlier run would spoil the line counts of 2 below.
  for (const char* f : {"fit.Erest", "fit.Echarge", "fit.chisq", "fit.Vm0", "fit.tau0"}) std::remove(f);
  for (int i = 0; i < 2; ++i)
    Fit({"late.dat", "-0.07", "0.01", "-start", "0.5", "-expterms", "1", "-expfile", "late.exp", "-file", "fit",
         "multifile"});
  std::istringstream exp(ReadAll("late.exp"));
  std::string line;
  std::vector<double> xs;
  while (std::getline(exp, line)) xs.push_back(Numbers(line).at(0));
  // Two runs still leave 19 lines and not 38: the -expfile output is replaced by each run, unlike
  // the parameter files.
  ASSERT_EQ(xs.size(), 19u);
  EXPECT_NEAR(xs[0], 0.5, 1e-6);
  EXPECT_NEAR(xs[1], 0.6, 1e-6);
  // The empty prefix counts all lines, one for each of the two runs.
  EXPECT_EQ(CountLines(ReadAll("fit.tau0"), ""), 2);
  EXPECT_EQ(CountLines(ReadAll("fit.Erest"), "-0.07"), 2);
}

TEST(Fmt1Readers, TraceSelectionWindowAndThinning) {
  std::vector<double> a, b;
  // The offset of 100 makes each value name its trace and sample: 102 can only be sample 2 of
  // trace 1.
  for (int k = 0; k < 40; ++k) a.push_back(k), b.push_back(100 + k);
  WriteFmt1("pair.dat", 1.0f, 0.5f, 5, {a, b});
  float dt = 0, y[100];
  int n = 0;
  // Trace 1, t in [2, 4]: samples 2..6 (t = 2, 2.5, ..., 4).
  EXPECT_EQ(read_plot2("pair.dat", 1, &dt, y, 100, &n, 2.0, 4.0), 5);
  // Both window ends are included. With t0 = 1 and dt = 0.5, t = 2 is sample (2 - 1) / 0.5 = 2 and
  // t = 4 is sample 6.
  EXPECT_EQ(n, 5);
  EXPECT_FLOAT_EQ(dt, 0.5f);
  EXPECT_FLOAT_EQ(y[0], 102.0f);
  EXPECT_FLOAT_EQ(y[4], 106.0f);
  // The window covers all 40 samples, so here the capacity of 3 is what limits the count.
  EXPECT_EQ(read_plot2("pair.dat", 0, &dt, y, 3, &n, 0.0, 100.0), 3);
  // An interval of 10 steps keeps every 9th sample: m = 0, 9, 18, 27, 36.
  float x[100];
  WriteFmt1("ints.dat", 0.0f, 0.1f, 3, {a});
  EXPECT_EQ(read_plot("ints.dat", 0, x, y, 100, &n, 1.0), 5);
  EXPECT_FLOAT_EQ(y[1], 9.0f);
  EXPECT_NEAR(x[1], 0.9, 1e-5);
  EXPECT_FLOAT_EQ(y[4], 36.0f);
}

TEST(ParameterTable, ModesOfTheWriter) {
  // The errors are chosen for round percentages: 0.15 / 1.5 = 10 % and 0.05 / 0.25 = 20 %.
  float v1 = 1.5f, v2 = 0.25f, e1 = 0.15f, e2 = 0.05f;
  float* values[2] = {&v1, &v2};
  float* errors[2] = {&e1, &e2};
  char n1[] = "tau0", n2[] = "Vm1";
  char* names[2] = {n1, n2};
  std::remove("table.txt");
  spikeparmoutput(values, errors, names, 2, "table.txt", "onefile", "run 1");
  EXPECT_EQ(ReadAll("table.txt"),
            "\nrun 1\ntau0        \t1.5         \t+/-\t0.15        \t(10.0000 %)\n"
            "Vm1         \t0.25        \t+/-\t0.05        \t(20.0000 %)\n\n");
  // Without errors the names and values go on a single line with no +/- columns. The search below
  // starts at the end of the first table, so it also proves that the earlier text was kept.
  spikeparmoutput(values, nullptr, names, 2, "table.txt", "onefileappend", nullptr);
  EXPECT_NE(ReadAll("table.txt").find("(20.0000 %)\n\ntau0\t1.5\tVm1\t0.25\t\n"), std::string::npos);
  // The file must be gone first, or the check that an unknown mode writes nothing could find an
  // old copy.
  std::remove("other.txt");
  spikeparmoutput(values, nullptr, names, 2, "other.txt", "everywhere", nullptr);
  EXPECT_EQ(std::fopen("other.txt", "r"), nullptr);
}

TEST(PairsFile, TextPairsAreRead) {
  EnsureLibrariesLoaded();
  std::FILE* fp = std::fopen("pairs.txt", "w");
  std::fprintf(fp, "0 1\n0.5 2\n1 4\n");
  std::fclose(fp);
  // The reader allocates both arrays and the caller frees them. They are indexed from 0, unlike
  // the arrays of the numerical routines below.
  float *x = nullptr, *y = nullptr;
  EXPECT_EQ(load_file_or_table("pairs.txt", &x, &y), 3);
  EXPECT_FLOAT_EQ(x[1], 0.5f);
  EXPECT_FLOAT_EQ(y[2], 4.0f);
  std::free(x);
  std::free(y);
}

// ---- the numerical routines --------------------------------------------------------------

TEST(Numerics, GaussJordanSolvesAndInverts) {
  // 2x + y = 5, x + 3y = 10: x = 1, y = 3; the inverse is (3 -1; -1 2)/5.
  float** a = matrix(1, 2, 1, 2);
  // Indices run from 1 in both dimensions; b holds one right-hand side as its single column.
  float** b = matrix(1, 2, 1, 1);
  a[1][1] = 2, a[1][2] = 1, a[2][1] = 1, a[2][2] = 3;
  b[1][1] = 5, b[2][1] = 10;
  // gaussj works in place: on success a holds the inverse and b the solution, which is why a is
  // refilled before the next call.
  ASSERT_EQ(gaussj(a, 2, b, 1), 1);
  EXPECT_NEAR(b[1][1], 1.0, 1e-6);
  EXPECT_NEAR(b[2][1], 3.0, 1e-6);
  EXPECT_NEAR(a[1][1], 0.6, 1e-6);
  EXPECT_NEAR(a[1][2], -0.2, 1e-6);
  // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0 and no pivot is
  // left for it.
  a[1][1] = 1, a[1][2] = 2, a[2][1] = 2, a[2][2] = 4;
  testing::internal::CaptureStderr();
  EXPECT_EQ(gaussj(a, 2, b, 1), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("GAUSSJ: Singular Matrix"), std::string::npos);
  free_matrix(b, 1, 2, 1, 1);
  free_matrix(a, 1, 2, 1, 2);
}

// Model callback for mrqmin: returns the value through y and the derivative by each parameter
// through dyda, both parameter arrays counted from 1. The unnamed last argument is the parameter
// count, not needed for a line.
void Line(double x, float a[], float* y, float dyda[], int) {
  *y = static_cast<float>(a[1] + a[2] * x);
  dyda[1] = 1.0f;
  dyda[2] = static_cast<float>(x);
}

TEST(Numerics, MarquardtFitsALineAndChecksItsList) {
  // y = 2 + 3x exactly: the fit must reach it, the covariance of a line fit
  // with unit sigma over x = 1..4 has var(b) = 1/sum((x - 2.5)^2) = 0.2.
  float x[5] = {0, 1, 2, 3, 4}, y[5], sig[5] = {0, 1, 1, 1, 1}, a[3] = {0, 0, 0};
  for (int i = 1; i <= 4; ++i) y[i] = 2.0f + 3.0f * x[i];
  // Element 0 is padding here as in x, y and sig; the list names both parameters as free.
  int lista[3] = {0, 1, 2};
  float** covar = matrix(1, 2, 1, 2);
  float** alpha = matrix(1, 2, 1, 2);
  // A negative alamda makes the first mrqmin call set up a new fit; later calls adjust it and take
  // one trial step each.
  float chisq = 0, alamda = -1;
  ASSERT_EQ(mrqmin(x, y, sig, 4, a, 2, lista, 2, covar, alpha, &chisq, Line, &alamda), 1);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(mrqmin(x, y, sig, 4, a, 2, lista, 2, covar, alpha, &chisq, Line, &alamda), 1);
  // Zero asks for the closing call, which fills covar from the final curvature matrix; before it
  // covar does not hold the covariance.
  alamda = 0;
  ASSERT_EQ(mrqmin(x, y, sig, 4, a, 2, lista, 2, covar, alpha, &chisq, Line, &alamda), 1);
  EXPECT_NEAR(a[1], 2.0, 1e-4);
  EXPECT_NEAR(a[2], 3.0, 1e-4);
  // The squared distances from 2.5 are 2.25, 0.25, 0.25 and 2.25, which sum to 5, and 1/5 = 0.2.
  EXPECT_NEAR(covar[2][2], 0.2, 1e-4);
  // Parameter 1 is listed twice and 2 is missing. alamda goes back to -1 so that the call starts a
  // fresh fit with this list.
  int bad[3] = {0, 1, 1};
  alamda = -1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(mrqmin(x, y, sig, 4, a, 2, bad, 2, covar, alpha, &chisq, Line, &alamda), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Bad LISTA permutation in MRQMIN-1"), std::string::npos);
  free_matrix(alpha, 1, 2, 1, 2);
  free_matrix(covar, 1, 2, 1, 2);
}

float Parabola(float x) { return (x - 2.0f) * (x - 2.0f) + 1.0f; }
float Root2(double x) { return static_cast<float>(x * x - 2.0); }

TEST(Numerics, BrentMinimumAndRoot) {
  float xmin = 0;
  int error = 0;
  // The three abscissas must bracket the minimum, the middle one lowest: f(0) = 5, f(1) = 2, f(5)
  // = 10.
  EXPECT_NEAR(brent(Parabola, &xmin, &error, 0.0, 1.0, 5.0, 1e-4), 1.0, 1e-6);
  // The position is checked more loosely than the value because the curve is flat at its minimum:
  // 1e-3 off in x changes f by only 1e-6.
  EXPECT_NEAR(xmin, 2.0, 1e-3);
  EXPECT_EQ(error, 0);
  // The ends need opposite signs: f(0) = -2 and f(2) = 2.
  EXPECT_NEAR(zbrent(Root2, &error, 0.0, 2.0, 1e-6), std::sqrt(2.0), 1e-5);
  EXPECT_EQ(error, 0);
  testing::internal::CaptureStderr();
  // f(2) = 2 and f(3) = 7 share a sign, so there is no bracket and error must become 1.
  zbrent(Root2, &error, 2.0, 3.0, 1e-6);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Root must be bracketed in ZBRENT"), std::string::npos);
  EXPECT_EQ(error, 1);
}

TEST(Numerics, SplineSecondDerivatives) {
  // y = x^2 with its true end slopes: every second derivative is 2; a line
  // with natural ends has none.
  float x[6] = {0, 0, 1, 2, 3, 4}, y[6], y2[6];
  for (int i = 1; i <= 5; ++i) y[i] = x[i] * x[i];
  // The slope of x^2 is 2x, giving 0 at x = 0 and 8 at x = 4.
  spline(x, y, 5, 0.0, 8.0, y2);
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(y2[i], 2.0, 1e-5) << i;
  for (int i = 1; i <= 5; ++i) y[i] = 1 + 2 * x[i];
  // An end slope of 1e30 is the signal for a natural end, where the second derivative is set to
  // zero.
  spline(x, y, 5, 1e30, 1e30, y2);
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(y2[i], 0.0, 1e-5) << i;
}

TEST(Numerics, RangeAllocatorsAddressTheirIndices) {
  // Both bounds are inclusive, so this holds six floats, v[-2] to v[3]; the sum of the two ends is
  // -2 + 3 = 1.
  float* v = vector(-2, 3);
  for (int i = -2; i <= 3; ++i) v[i] = static_cast<float>(i);
  EXPECT_FLOAT_EQ(v[-2] + v[3], 1.0f);
  free_vector(v, -2, 3);
  // Rows 2 to 4 and columns 1 to 3, so m[4][3] is the very last element.
  double** m = dmatrix(2, 4, 1, 3);
  m[4][3] = 7.0;
  EXPECT_DOUBLE_EQ(m[4][3], 7.0);
  free_dmatrix(m, 2, 4, 1, 3);
  float flat[6] = {1, 2, 3, 4, 5, 6};
  // Row pointers are laid over flat row by row: row 1 is 1 2 3 and row 2 is 4 5 6, hence c[2][1] =
  // 4. The data stays in the local array, so it needs the matching free routine and not
  // free_matrix.
  float** c = convert_matrix(flat, 1, 2, 1, 3);
  EXPECT_FLOAT_EQ(c[2][1], 4.0f);
  free_convert_matrix(c, 1, 2, 1, 3);
}

}  // namespace
