// The stochastic solver against exact laws, for each of its three methods
// with the default settings (the script-level generator left as it starts),
// by chi-square tests over ten bins of about equal probability. Each test
// prints its chi-square and p, and passes at p > 1e-3; the seeds are fixed,
// so each outcome is the same on every run.
//
// 1. A slow A -> B (kf 0.5, one A) beside a fast C <-> D (kf = kb = 100, 50
//    and 50 molecules), steps of 0.05: the step k at which B appears is
//    geometric, P(k) = s^(k-1) (1 - s) with s = exp(-0.5 0.05), whatever the
//    fast reaction does. The direct method picks the slow reaction only on a
//    draw below 0.5 / 10^4.
// 2. A + E -> B (kf 2, one A) with E a buffered pool of nInit 0.5, redrawn 0
//    or 1 every step of 0.1: B appears at a geometric step with
//    s = (1 + exp(-2 0.1)) / 2, the chance of no event in a step with E
//    equally often 0 or 1.
// 3. Birth-death, X made at 20 per time unit and each molecule lost at 1:
//    the stationary count is Poisson with mean 20, sampled every 8 time
//    units (correlation e^-8).
// 4. 100 reactions A_i <-> B_i of 10 molecules each, kf and kb between 0.5
//    and 3 apart for each: every molecule flips on its own, so nA_i is
//    binomial(10, kb / (kf + kb)) at stationarity. Over samples every 3 time
//    units (correlation at most e^-3), z = (nA - 10 p) / sqrt(10 p (1 - p))
//    has E z^2 = 1 and Var z^2 = 2 + (1 - 6 p (1 - p)) / (10 p (1 - p)): the
//    mean of z^2 lies within 4.5 standard errors of 1. Any rate off or any
//    transition kept at a stale time moves it; with 200 transitions the
//    next-reaction heap is eight levels deep.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/random.h"
#include "kinetics/kin/kin_struct.h"
#include "shell/shell.h"
#include "tests/unit/library_loaded.h"

namespace {

void Cmd(const std::string& line) { RunLine(line); }

void Lines(std::initializer_list<std::string> lines) {
  for (const std::string& l : lines) Cmd(l);
}

double Count(const char* path) { return static_cast<pool_type*>(GetElement(path))->n; }

// Regularized upper incomplete gamma function Q(a, x): the series for the
// lower part below a + 1, a continued fraction (modified Lentz) above.
double GammaQ(double a, double x) {
  if (x <= 0) return 1;
  const double log_front = a * std::log(x) - x - std::lgamma(a);
  if (x < a + 1) {
    double term = 1 / a, sum = term;
    for (int n = 1; n < 1000 && std::fabs(term) > 1e-16 * std::fabs(sum); ++n) {
      term *= x / (a + n);
      sum += term;
    }
    return 1 - sum * std::exp(log_front);
  }
  const double tiny = 1e-300;
  double b = x + 1 - a, c = 1 / tiny, d = 1 / b, h = d;
  for (int i = 1; i < 1000; ++i) {
    double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < tiny) d = tiny;
    c = b + an / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1 / d;
    double step = d * c;
    h *= step;
    if (std::fabs(step - 1) < 1e-16) break;
  }
  return std::exp(log_front) * h;
}

// A discrete law on k = first, first + 1, ...: its probabilities and ten
// bins cut where its distribution function passes 0.1, 0.2, ... 0.9.
struct Law {
  int first;
  std::function<double(int)> p;
  std::vector<int> upper;  // the last value of each bin but the open last one

  Law(int first_value, std::function<double(int)> prob) : first(first_value), p(std::move(prob)) {
    double cdf = 0;
    int k = first;
    for (int cut = 1; cut <= 9; ++cut) {
      while (cdf + p(k) < cut / 10.0) cdf += p(k++);
      cdf += p(k);
      if (upper.empty() || k > upper.back()) upper.push_back(k);
      ++k;
    }
  }
  size_t Bin(int k) const {
    size_t b = 0;
    while (b < upper.size() && k > upper[b]) ++b;
    return b;
  }
  // Values beyond the last cut all fall in the open last bin.
  int Tail() const { return upper.back() + 1; }
};

// The chi-square p of the observed values against the law, printed.
double ChiSquareP(const char* what, int method, const Law& law, const std::vector<int>& values) {
  std::vector<double> expected(law.upper.size() + 1, 0.0);
  double inner = 0;
  for (int k = law.first; k <= law.upper.back(); ++k) {
    expected[law.Bin(k)] += law.p(k);
    inner += law.p(k);
  }
  expected.back() = 1 - inner;
  std::vector<double> seen(expected.size(), 0.0);
  for (int v : values) seen[law.Bin(v)] += 1;
  double chi2 = 0;
  for (size_t b = 0; b < expected.size(); ++b) {
    double e = expected[b] * static_cast<double>(values.size());
    chi2 += (seen[b] - e) * (seen[b] - e) / e;
  }
  const int df = static_cast<int>(expected.size()) - 1;
  const double p = GammaQ(df / 2.0, chi2 / 2);
  std::printf("%s, method %d: chi-square %.2f on %d degrees of freedom, p = %.3g\n", what, method, chi2, df, p);
  return p;
}

Law Geometric(double s) {
  return Law(1, [s](int k) { return std::pow(s, k - 1) * (1 - s); });
}

// Resets and steps until `appeared` holds or the law's open bin is reached;
// gives the step it held at.
int FirstStep(const Law& law, const std::function<bool()>& appeared) {
  Cmd("reset");
  int k = 1;
  for (; k < law.Tail(); ++k) {
    Cmd("step 1");
    if (appeared()) break;
  }
  return k;
}

class GsolveLaws : public testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    EnsureLibrariesLoaded();
    Lines({"create pool /kpool", "addobject kpool /kpool", "create reac /kreac", "addobject kreac /kreac",
           "addtask Simulate /##[CLASS=concentration] -action PROCESS"});
  }
  void TearDown() override {
    Cmd("ce /");
    if (GetElement("/m")) Cmd("delete /m");
    ElementReaper();
  }
  // A kpool with nInit n, a kreac and the messages of reaction r between
  // the named pools (none for an empty name).
  static void Reaction(const std::string& r, std::vector<std::string> subs, std::vector<std::string> prds,
                       const std::string& rates) {
    Cmd("create kreac /m/" + r);
    Cmd("setfield /m/" + r + " " + rates);
    for (auto& s : subs) Lines({"addmsg /m/" + s + " /m/" + r + " SUBSTRATE n", "addmsg /m/" + r + " /m/" + s + " REAC A B"});
    for (auto& p : prds) Lines({"addmsg /m/" + p + " /m/" + r + " PRODUCT n", "addmsg /m/" + r + " /m/" + p + " REAC B A"});
  }
  void Model(double dt, std::initializer_list<std::pair<const char*, const char*>> pools) {
    Lines({"setclock 0 " + std::to_string(dt), "create neutral /m", "create gsolve /m/g",
           "setfield /m/g method " + std::to_string(GetParam())});
    for (auto& [name, fields] : pools) Lines({std::string("create kpool /m/") + name, std::string("setfield /m/") + name + " " + fields});
    Cmd("ce /m");
  }
};

TEST_P(GsolveLaws, SlowReactionBesideFastOneFiresAtGeometricSteps) {
  Cmd("randseed 1001");
  Model(0.05, {{"A", "nInit 1"}, {"B", "nInit 0"}, {"C", "nInit 50"}, {"D", "nInit 50"}});
  Reaction("slow", {"A"}, {"B"}, "kf 0.5 kb 0");
  Reaction("fast", {"C"}, {"D"}, "kf 100 kb 100");
  const Law law = Geometric(std::exp(-0.5 * 0.05));
  std::vector<int> steps;
  for (int run = 0; run < 300; ++run) steps.push_back(FirstStep(law, [] { return Count("/m/B") > 0; }));
  EXPECT_GT(ChiSquareP("slow beside fast", GetParam(), law, steps), 1e-3);
}

TEST_P(GsolveLaws, BufferedPoolRedrawnEveryStepChangesTheRateAtOnce) {
  Cmd("randseed 2002");
  Model(0.1, {{"A", "nInit 1"}, {"B", "nInit 0"}, {"E", "nInit 0.5 slave_enable 4"}});
  Reaction("r", {"A", "E"}, {"B"}, "kf 2 kb 0");
  const Law law = Geometric((1 + std::exp(-2 * 0.1)) / 2);
  std::vector<int> steps;
  for (int run = 0; run < 1600; ++run) steps.push_back(FirstStep(law, [] { return Count("/m/B") > 0; }));
  EXPECT_GT(ChiSquareP("buffered partner", GetParam(), law, steps), 1e-3);
}

TEST_P(GsolveLaws, BirthDeathIsPoissonAtStationarity) {
  Cmd("randseed 3003");
  Model(1, {{"X", "nInit 20"}});
  Reaction("birth", {}, {"X"}, "kf 20 kb 0");
  Reaction("death", {"X"}, {}, "kf 1 kb 0");
  const double mean = 20;
  const Law law(0, [mean](int k) { return std::exp(k * std::log(mean) - mean - std::lgamma(k + 1.0)); });
  Cmd("reset");
  Cmd("step 20");
  std::vector<int> counts;
  for (int i = 0; i < 1000; ++i) {
    Cmd("step 8");
    counts.push_back(static_cast<int>(Count("/m/X")));
  }
  EXPECT_GT(ChiSquareP("birth-death", GetParam(), law, counts), 1e-3);
}

TEST_P(GsolveLaws, ManyReversibleReactionsEachKeepTheirBinomialLaw) {
  Cmd("randseed 4004");
  Model(1, {});
  const int reactions = 100, molecules = 10;
  std::vector<double> p_a;
  for (int i = 0; i < reactions; ++i) {
    const double kf = 0.5 + 2.5 * std::fmod(i * 0.618034, 1.0), kb = 0.5 + 2.5 * std::fmod(0.5 + i * 0.414214, 1.0);
    const std::string a = "a" + std::to_string(i), b = "b" + std::to_string(i);
    Lines({"create kpool /m/" + a, "setfield /m/" + a + " nInit " + std::to_string(molecules), "create kpool /m/" + b});
    char rates[64];
    std::snprintf(rates, sizeof rates, "kf %.17g kb %.17g", kf, kb);
    Reaction("r" + std::to_string(i), {a}, {b}, rates);
    p_a.push_back(kb / (kf + kb));
  }
  Cmd("reset");
  Cmd("step 12");
  double sum = 0, var = 0;
  int samples = 0;
  for (int s = 0; s < 100; ++s) {
    Cmd("step 3");
    for (int i = 0; i < reactions; ++i) {
      const double p = p_a[static_cast<size_t>(i)], npq = molecules * p * (1 - p);
      const double z = (Count(("/m/a" + std::to_string(i)).c_str()) - molecules * p) / std::sqrt(npq);
      sum += z * z;
      var += 2 + (1 - 6 * p * (1 - p)) / npq;
      ++samples;
    }
  }
  const double mean = sum / samples, se = std::sqrt(var) / samples;
  std::printf("binomial pairs, method %d: mean z^2 %.4f, standard error %.4f\n", GetParam(), mean, se);
  EXPECT_NEAR(mean, 1.0, 4.5 * se);
}

INSTANTIATE_TEST_SUITE_P(Methods, GsolveLaws, testing::Values(1, 2, 3),
                         [](const testing::TestParamInfo<int>& info) { return "Method" + std::to_string(info.param); });

TEST(ChiSquare, UpperGammaMatchesClosedForms) {
  // Q(1, x) = e^-x; Q(1/2, x) = erfc(sqrt x); for 9 degrees of freedom
  // Q(9/2, x/2) = erfc(sqrt(x/2)) + sqrt(2x/pi) e^(-x/2) (1 + x/3 + x^2/15 + x^3/105).
  for (double x : {0.3, 2.0, 9.0, 40.0}) {
    EXPECT_NEAR(GammaQ(1, x), std::exp(-x), 1e-12);
    EXPECT_NEAR(GammaQ(0.5, x), std::erfc(std::sqrt(x)), 1e-12);
    const double h = x / 2;
    const double q9 = std::erfc(std::sqrt(h)) +
                      std::sqrt(2 * x / M_PI) * std::exp(-h) * (1 + x / 3 + x * x / 15 + x * x * x / 105);
    EXPECT_NEAR(GammaQ(4.5, h), q9, 1e-12);
  }
}

}  // namespace
