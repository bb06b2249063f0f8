// The stepping exponential against the library's: within 2 units in the last
// place over the range the gates and compartments use, and the library's own
// value outside it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "kernel/fast_exp.h"

namespace {

// Distance in representable doubles between two positive finite values.
std::int64_t UlpDistance(double a, double b) {
  std::int64_t ia, ib;
  std::memcpy(&ia, &a, sizeof ia);
  std::memcpy(&ib, &b, sizeof ib);
  return ia > ib ? ia - ib : ib - ia;
}

TEST(FastExp, WithinTwoUlpsOverTheSteppingRange) {
  std::int64_t worst = 0;
  // A dense sweep, plus the points next to every table step and to zero.
  for (double x = -699.9; x < 699.9; x += 0.000713) worst = std::max(worst, UlpDistance(FastExp(x), std::exp(x)));
  for (int k = -2000; k <= 2000; ++k) {
    double x = k * std::log(2.0) / 128.0;
    for (double d : {-1e-12, 0.0, 1e-12, std::log(2.0) / 256.0, -std::log(2.0) / 256.0})
      worst = std::max(worst, UlpDistance(FastExp(x + d), std::exp(x + d)));
  }
  for (double x : {0.0, -0.0, 1e-300, -1e-300, 0x1p-20, -0x1p-20, 1.0, -1.0})
    worst = std::max(worst, UlpDistance(FastExp(x), std::exp(x)));
  EXPECT_LE(worst, 2);
  EXPECT_EQ(FastExp(0.0), 1.0);
}

TEST(FastExp, OutsideTheRangeIsTheLibrarysValue) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double x : {700.0, 709.0, 710.0, -700.0, -745.0, -746.0, 1e300, -1e300, inf, -inf})
    EXPECT_EQ(FastExp(x), std::exp(x)) << x;
  EXPECT_TRUE(std::isnan(FastExp(std::nan(""))));
}

}  // namespace
