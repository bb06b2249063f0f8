// The Monte-Carlo step of the pore populations: how many random numbers a
// step uses and where pores go when the rates vanish or are not numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "compartments/pore/pore_step.h"
#include "kernel/random.h"

namespace {

// The n-th number of the sequence that seed starts.
float NthDraw(long seed, int n) {
  Q_SEEDRNG(seed);
  float u = 0;
  for (int i = 0; i < n; ++i) u = Q_RNG();
  return u;
}

}  // namespace

TEST(PoreStep, ZeroRateKeepsEveryPoreAndDrawsOncePerPore) {
  // e^0 = 1 is at least any number in [0, 1): all 10 pores stay, each after
  // one draw, so the next number is the 11th of the sequence.
  Q_SEEDRNG(5);
  int next[3] = {};
  pore_step::Exits x{2, {1, 2}, {0.0, 0.0}};
  pore_step::MoveState(0, 10, x, 1e-3, next);
  EXPECT_EQ(next[0], 10);
  EXPECT_EQ(next[1] + next[2], 0);
  float after = Q_RNG();
  EXPECT_EQ(after, NthDraw(5, 11));
}

TEST(PoreStep, CertainExitDrawsTwicePerPoreAndSplitsByShares) {
  // R dt = 1e4: every pore leaves (e^-1e4 = 0 < r unless r is 0). With one
  // destination share 1 (the second rate 0) each pore takes the first
  // destination after its two draws: 2 x 7 numbers used.
  Q_SEEDRNG(9);
  int next[3] = {};
  pore_step::Exits x{2, {1, 2}, {1e7, 0.0}};
  pore_step::MoveState(0, 7, x, 1e-3, next);
  EXPECT_EQ(next[1], 7);
  float after = Q_RNG();
  EXPECT_EQ(after, NthDraw(9, 15));
  // A single destination needs no second draw: 7 numbers.
  Q_SEEDRNG(9);
  int one[2] = {};
  pore_step::Exits y{1, {1}, {1e7}};
  pore_step::MoveState(0, 7, y, 1e-3, one);
  EXPECT_EQ(one[1], 7);
  after = Q_RNG();
  EXPECT_EQ(after, NthDraw(9, 8));
}

TEST(PoreStep, RateThatIsNotANumberSendsPoresToTheLastDestination) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  int next[4] = {};
  pore_step::Exits three{3, {1, 2, 3}, {1.0, nan, 1.0}};
  pore_step::MoveState(0, 20, three, 1e-3, next);
  EXPECT_EQ(next[3], 20);
  int two[3] = {};
  pore_step::Exits pair{2, {1, 2}, {nan, 1.0}};
  pore_step::MoveState(0, 20, pair, 1e-3, two);
  EXPECT_EQ(two[2], 20);
}

TEST(PoreStep, ExpectedCountsTruncateAndRefuseNonNumbers) {
  const struct {
    double value;
    int count;
  } cases[] = {{2.999, 2}, {3.0, 3}, {0.0, 0}, {-0.5, 0},
               {std::numeric_limits<double>::quiet_NaN(), 0},
               {std::numeric_limits<double>::infinity(), 0}};
  for (const auto& c : cases) EXPECT_EQ(pore_step::Expected(c.value), c.count) << c.value;
}
