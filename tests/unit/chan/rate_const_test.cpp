// The rate-constant functions of library chan against values worked by
// hand from their formulas.
#include <gtest/gtest.h>

#include <cmath>

#include "tables/chan/chan.h"

namespace {

float Rate(double v, double min, double max, double v0, double slope, double in_pow, double out_pow, double in_off,
           double out_off) {
  float r = -1.0f;
  vdep_rate_const(&r, v, min, max, v0, slope, in_pow, out_pow, in_off, out_off);
  return r;
}

}  // namespace

TEST(RateConst, VoltageForms) {
  struct Case {
    double v, min, max, v0, slope, in_pow, out_pow, in_off, out_off, expected;
  } cases[] = {
      // sigmoid 1/(1 + exp((v - v0)/slope)) at its midpoint and 5 mV past it
      {-40, 0, 1, -40, -5, 1, -1, 0, 1, 0.5},
      {-35, 0, 1, -40, -5, 1, -1, 0, 1, 1.0 / (1.0 + std::exp(-1.0))},
      // a squared inner term is even in v - v0
      {-38, 0, 1, -40, 2, 2, 1, 0, 0, std::exp(1.0)},
      {-42, 0, 1, -40, 2, 2, 1, 0, 0, std::exp(1.0)},
      // max 0: the constant min
      {123, 7.5, 0, -40, 3, 1, 1, 0, 0, 7.5},
      // min + max (exp(x) + off)^p with offsets
      {0, 1, 2, 0, 1, 1, 2, 0.5, 1, 1 + 2 * std::pow(std::exp(0.5) + 1, 2)},
      // no slope, or a zero inner power: the inner term counts as 0
      {5, 1, 2, 0, 0, 1, 1, 0, 0, 3},
      {5, 1, 2, 0, 1, 0, 1, 0, 0, 3},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Rate(c.v, c.min, c.max, c.v0, c.slope, c.in_pow, c.out_pow, c.in_off, c.out_off), c.expected,
                1e-6 * std::fabs(c.expected) + 1e-7)
        << "v " << c.v << " slope " << c.slope << " in_pow " << c.in_pow;
}

TEST(RateConst, LigandSteadyStateAndRate) {
  struct Case {
    int on_backward;
    double L, order, total, steady;
  } cases[] = {
      {0, 1.0, 1, 3.0, 2.0 / 3.0}, {1, 1.0, 1, 3.0, 2.0 / 3.0}, {0, 0.5, 1, 2.0, 0.5},
      {1, 0.5, 1, 2.5, 0.8},       {0, 0.0, 0, 3.0, 2.0 / 3.0}, {0, 2.0, 2, 9.0, 8.0 / 9.0},
  };
  for (const Case& c : cases) {
    float steady = -1, rate = -1;
    lig_rate_const(nullptr, &steady, &rate, c.on_backward, 2.0, 1.0, c.L, c.order);
    EXPECT_NEAR(rate, c.total, 1e-6) << c.on_backward << " L " << c.L << " n " << c.order;
    EXPECT_NEAR(steady, c.steady, 1e-6) << c.on_backward << " L " << c.L << " n " << c.order;
  }
}

TEST(RateConst, LigandShapes) {
  struct Case {
    int type;
    double L, expected;  // of a parameter with slope 2 and intercept 3, start value 9
  } cases[] = {{1, 0.5, 4.0}, {2, 100.0, 7.0}, {3, 1.0, 0.5}, {0, 1.0, 9.0}, {7, 1.0, 9.0}};
  for (const Case& c : cases) {
    float min = 9, max = 9, v0 = 9, slope = 9;
    cadep_rate_const(nullptr, c.type, &min, &max, &v0, &slope, c.L, 2, 3, 2, 3, 2, 3, 2, 3);
    for (float p : {min, max, v0, slope}) EXPECT_NEAR(p, c.expected, 1e-6) << "type " << c.type;
  }
}
