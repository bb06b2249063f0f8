// The stepping exponential against the library's: within 2 units in the last
// place over the range the gates and compartments use, and the library's own
// value outside it.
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
// table interval (ln2/128 = 5.4e-3) or less, and the whole range more thinly.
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

#if defined(__SSE2__)
// Both lanes at once give each lane's own FastExpInRange, to the bit: over
// the rate and decay ranges, lanes apart and equal, and at the range edges.
TEST(FastExp, TwoLanesAreEachLanesOwn) {
  auto same = [](double x0, double x1) {
    alignas(16) double out[2];
    _mm_store_pd(out, FastExpInRange2(_mm_set_pd(x1, x0)));
    const double want0 = FastExpInRange(x0), want1 = FastExpInRange(x1);
    return std::memcmp(&out[0], &want0, sizeof want0) == 0 && std::memcmp(&out[1], &want1, sizeof want1) == 0;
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
