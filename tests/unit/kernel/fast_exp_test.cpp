// The stepping exponential against the library's: within 2 units in the last
// place over the range the gates and compartments use, and the library's own
// value outside it; e^x - 1 against the library's expm1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>


#include "kernel/fast_exp.h"

namespace {

constexpr int kEntries = sizeof fast_exp_detail::kPow2 / sizeof fast_exp_detail::kPow2[0];

// Distance in representable doubles between two finite values of one sign.
std::int64_t UlpDistance(double a, double b) {
  std::int64_t ia, ib;
  std::memcpy(&ia, &a, sizeof ia);
  std::memcpy(&ib, &b, sizeof ib);
  return ia > ib ? ia - ib : ib - ia;
}

struct Worst {
  std::int64_t ulps = 0;
  double x = 0.0;
  void Check(double x_) {
    std::int64_t d = UlpDistance(FastExp(x_), std::exp(x_));
    if (d > ulps) ulps = d, x = x_;
  }
};

// Rate forms take e^u for u = (V - V0)/B, held within -100..100 by their
// guards; decay factors take e^(-B dt) for B dt up to 40 (beyond that the
// factor is 0 to the last bit). Both swept densely, a step of about half a
// table interval (ln2/2048 = 3.4e-4), and the whole range more thinly.
TEST(FastExp, WithinTwoUlpsOverTheRangesTheModelsUse) {
  struct Sweep {
    double from, to, step;
  };
  for (Sweep s : {Sweep{-100.0, 100.0, 0.000173}, Sweep{-40.0, 0.0, 0.0000713}, Sweep{-699.9, 699.9, 0.00713}}) {
    Worst w;
    for (double x = s.from; x < s.to; x += s.step) w.Check(x);
    EXPECT_LE(w.ulps, 2) << "sweep " << s.from << ".." << s.to << ", worst at " << w.x;
  }
  EXPECT_EQ(FastExp(0.0), 1.0);
  EXPECT_EQ(FastExp(-0.0), 1.0);
}

// The table's boundaries: next to x = (m + 1/2) ln2/N (N entries), where the rounding
// of m changes and the remainder r is largest (either side), and at
// x = m ln2/N, where r is 0 and the result is the table entry, for every
// entry in a few powers of two (m div N) from the bottom of the range to
// its top, those around 0 among them.
TEST(FastExp, WithinTwoUlpsAtEveryTableBoundary) {
  const double step = std::log(2.0) / kEntries;
  Worst w;
  for (int power : {-1010, -50, -2, -1, 0, 1, 2, 50, 1009}) {
    for (int i = 0; i < kEntries; ++i) {
      const double m = static_cast<double>(kEntries) * power + i;
      const double mid = (m + 0.5) * step;
      w.Check(mid);
      w.Check(std::nextafter(mid, -1e9));
      w.Check(std::nextafter(mid, 1e9));
      w.Check(m * step);
    }
  }
  EXPECT_LE(w.ulps, 2) << "worst at " << w.x;
}

// Each table entry is 2^(i/N) to the nearest double: checked against the
// long double exp2, whose own error (some 2^-63 relative) is far below half a
// unit of a double.
TEST(FastExp, TableEntriesAreCorrectlyRounded) {
  using fast_exp_detail::kPow2;
  for (int i = 0; i < kEntries; ++i) {
    const long double exact = std::exp2(static_cast<long double>(i) / kEntries);
    const long double half_ulp = std::ldexp(0.5L, std::ilogb(kPow2[i]) - 52);
    EXPECT_LE(std::fabs(static_cast<long double>(kPow2[i]) - exact), half_ulp * (1 + 1e-9L)) << "entry " << i;
  }
  EXPECT_EQ(kPow2[0], 1.0);
}

// At the range's edges: just inside the fast path and just outside it, where
// std::exp takes over, and the values that are not numbers or are infinite.
TEST(FastExp, AtTheRangeEdgesAndOutsideTheLibrarysValue) {
  Worst w;
  for (double x : {std::nextafter(700.0, 0.0), std::nextafter(-700.0, 0.0), 699.5, -699.5, 0x1p-20, -0x1p-20,
                   1e-300, -1e-300, std::numeric_limits<double>::denorm_min()})
    w.Check(x);
  EXPECT_LE(w.ulps, 2) << "worst at " << w.x;
  const double inf = std::numeric_limits<double>::infinity();
  for (double x : {700.0, 709.0, 710.0, -700.0, -745.0, -746.0, 1e300, -1e300, inf, -inf})
    EXPECT_EQ(FastExp(x), std::exp(x)) << x;
  EXPECT_TRUE(std::isnan(FastExp(std::nan(""))));
}

// e^x - 1: within 2 units in the last place of the larger of 1 and e^x,
// within 3e-13 relative, and within a unit for |x| below 1.4e-5, over the
// decay exponents, the rate exponents and around 0 (the table boundaries
// nearest 0 at +-ln2/4096 among them).
TEST(FastExp, MinusOneAgainstTheLibrarysExpm1) {
  double worst_units = 0.0, worst_relative = 0.0;
  auto check = [&](double x) {
    const double got = FastExpMinusOneInRange(x), want = std::expm1(x);
    const double unit = std::ldexp(1.0, std::ilogb(std::max(1.0, std::exp(x))) - 52);
    worst_units = std::max(worst_units, std::fabs(got - want) / unit);
    if (want != 0.0) worst_relative = std::max(worst_relative, std::fabs(got - want) / std::fabs(want));
  };
  for (double x = -40.0; x < 0.0; x += 0.000913) check(x);
  for (double x = -100.0; x < 100.0; x += 0.00731) check(x);
  for (double x = -1e-3; x < 1e-3; x += 1.37e-7) check(x);
  EXPECT_LE(worst_units, 2.0);
  EXPECT_LE(worst_relative, 3e-13);

  std::int64_t worst_tiny = 0;
  for (double x = -1.4e-5; x < 1.4e-5; x += 1.13e-9)
    if (x != 0.0) worst_tiny = std::max(worst_tiny, UlpDistance(FastExpMinusOneInRange(x), std::expm1(x)));
  for (double x : {1e-300, -1e-300, 0x1p-30, -0x1p-30, std::numeric_limits<double>::denorm_min()})
    worst_tiny = std::max(worst_tiny, UlpDistance(FastExpMinusOneInRange(x), std::expm1(x)));
  EXPECT_LE(worst_tiny, 1);
  EXPECT_EQ(FastExpMinusOneInRange(0.0), 0.0);
  EXPECT_EQ(FastExpMinusOneInRange(-699.9), -1.0);
}

// e^x + 1 against the library's exp plus 1, computed in long double so that
// the reference itself is rounded once: within 2 units in the last place of
// e^x + 1 over the rate exponents and around 0, and 1 where e^x is below
// half a unit of 1.
TEST(FastExp, PlusOneWithinTwoUlps) {
  std::int64_t worst = 0;
  double worst_x = 0.0;
  auto check = [&](double x) {
    const double want = static_cast<double>(std::exp(static_cast<long double>(x)) + 1.0L);
    const std::int64_t d = UlpDistance(FastExpPlusOneInRange(x), want);
    if (d > worst) worst = d, worst_x = x;
  };
  for (double x = -100.0; x < 100.0; x += 0.000731) check(x);
  for (double x = -1e-3; x < 1e-3; x += 1.37e-7) check(x);
  for (double x : {-699.9, -40.0, -37.5, 0.0, 1e-300, 699.9}) check(x);
  EXPECT_LE(worst, 2) << "worst at " << worst_x;
  EXPECT_EQ(FastExpPlusOneInRange(0.0), 2.0);
  EXPECT_EQ(FastExpPlusOneInRange(-699.9), 1.0);
}

#if defined(__SSE2__)
// e^x + c with c 0, 1 or -1 in each lane is, lane for lane, the scalar
// FastExpInRange, FastExpPlusOneInRange or FastExpMinusOneInRange of that
// lane's x, to the bit, for every pairing of the three.
TEST(FastExp, TwoLanesPlusAConstantAreEachLanesOwn) {
  double (*const scalar[3])(double) = {FastExpInRange, FastExpPlusOneInRange, FastExpMinusOneInRange};
  const double constants[3] = {0.0, 1.0, -1.0};
  int mismatches = 0;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      auto same = [&](double x0, double x1) {
        alignas(16) double got[2];
        _mm_store_pd(got, FastExpPlusInRange2(_mm_set_pd(x1, x0), _mm_set_pd(constants[b], constants[a])));
        const double want[2] = {scalar[a](x0), scalar[b](x1)};
        return std::memcmp(got, want, sizeof got) == 0;
      };
      for (double x = -100.0; x < 100.0; x += 0.0173) mismatches += !same(x, 0.61 * x + 0.3);
      for (double x : {699.9, -699.9, 0.0, -0.0, 1e-300, -1e-9}) mismatches += !same(x, -x);
    }
  EXPECT_EQ(mismatches, 0);
}

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] void PlusInRange4(const double x[4], const double c[4], double out[4]) {
  _mm256_storeu_pd(out, FastExpPlusInRange4(_mm256_loadu_pd(x), _mm256_loadu_pd(c)));
}

// Four lanes are each the two-lane function's (and so the scalar one's) of
// their own x and c, to the bit, where the processor has AVX2.
TEST(FastExp, FourLanesPlusAConstantAreEachLanesOwn) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
  double (*const scalar[3])(double) = {FastExpInRange, FastExpPlusOneInRange, FastExpMinusOneInRange};
  const double constants[3] = {0.0, 1.0, -1.0};
  int mismatches = 0;
  for (double x = -100.0; x < 100.0; x += 0.0371)
    for (int k = 0; k < 3; ++k) {
      const double xs[4] = {x, -0.7 * x, 0.3 * x + 1e-9, x == 0 ? 699.9 : -699.9};
      const int forms[4] = {k, (k + 1) % 3, (k + 2) % 3, k};
      double cs[4], got[4];
      for (int i = 0; i < 4; ++i) cs[i] = constants[forms[i]];
      PlusInRange4(xs, cs, got);
      for (int i = 0; i < 4; ++i) {
        const double want = scalar[forms[i]](xs[i]);
        mismatches += std::memcmp(&got[i], &want, sizeof want) != 0;
      }
    }
  EXPECT_EQ(mismatches, 0);
}

// Two registers of eight lanes at once, with contraction off as the callers
// compile them.
[[gnu::target("avx512f,avx512dq"), gnu::optimize("fp-contract=off")]] void PlusInRange8(const double x[16],
                                                                                        const double c[16],
                                                                                        double out[16]) {
  __m512d xs[2] = {_mm512_loadu_pd(x), _mm512_loadu_pd(x + 8)}, cs[2] = {_mm512_loadu_pd(c), _mm512_loadu_pd(c + 8)};
  __m512d got[2];
  FastExpPlusInRange8<2>(xs, cs, got);
  _mm512_storeu_pd(out, got[0]);
  _mm512_storeu_pd(out + 8, got[1]);
}

// Sixteen lanes, eight in each of two registers worked side by side, are
// each the scalar function's of their own x and c, to the bit, where the
// processor has AVX-512: each lane's table entry comes from its own index,
// whatever the others'.
TEST(FastExp, EightLanesPlusAConstantAreEachLanesOwn) {
  if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512dq")) GTEST_SKIP() << "no AVX-512";
  double (*const scalar[3])(double) = {FastExpInRange, FastExpPlusOneInRange, FastExpMinusOneInRange};
  const double constants[3] = {0.0, 1.0, -1.0};
  int mismatches = 0;
  for (double x = -100.0; x < 100.0; x += 0.0371) {
    double xs[16], cs[16], got[16];
    int forms[16];
    for (int i = 0; i < 16; ++i) {
      // Lanes far apart and next to each other, the range's ends among them.
      xs[i] = i == 15 ? (x < 0 ? -699.9 : 699.9) : (i % 2 ? -1.0 : 1.0) * (0.13 * i + 1) * x * 0.5 + 1e-9 * i;
      forms[i] = (i + static_cast<int>(x * 10 + 1000)) % 3;
      cs[i] = constants[forms[i]];
    }
    PlusInRange8(xs, cs, got);
    for (int i = 0; i < 16; ++i) {
      const double want = scalar[forms[i]](xs[i]);
      mismatches += std::memcmp(&got[i], &want, sizeof want) != 0;
    }
  }
  EXPECT_EQ(mismatches, 0);
}
#endif

// Both lanes at once give each lane's own FastExpInRange and
// FastExpMinusOneInRange, to the bit: over the rate and decay ranges, lanes
// apart and equal, and at the range edges.
TEST(FastExp, TwoLanesAreEachLanesOwn) {
  auto same = [](double x0, double x1) {
    alignas(16) double e[2], m[2];
    _mm_store_pd(e, FastExpInRange2(_mm_set_pd(x1, x0)));
    _mm_store_pd(m, FastExpMinusOneInRange2(_mm_set_pd(x1, x0)));
    const double want[4] = {FastExpInRange(x0), FastExpInRange(x1), FastExpMinusOneInRange(x0),
                            FastExpMinusOneInRange(x1)};
    return std::memcmp(e, want, sizeof e) == 0 && std::memcmp(m, want + 2, sizeof m) == 0;
  };
  int mismatches = 0;
  for (double x = -100.0; x < 100.0; x += 0.00137) mismatches += !same(x, -0.37 * x - 1.0);
  for (double x = -40.0; x < 0.0; x += 0.00071) mismatches += !same(x, x);
  for (double x : {699.9, -699.9, 0.0, -0.0, 1e-300})
    mismatches += !same(x, -x);
  EXPECT_EQ(mismatches, 0);
}
#endif

}  // namespace
