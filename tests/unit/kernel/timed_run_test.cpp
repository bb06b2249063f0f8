// The step count of a run by time: ceil(duration / dt), a duration within a
// millionth of a step of a whole number of steps giving that number; runs
// that cannot be counted are refused (-1).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "kernel/schedule.h"

TEST(TimedRun, StepCounts) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double duration, dt;
    int steps;
  } cases[] = {
      {0.3, 0.1, 3},         // 0.3 / 0.1 is 2.9999999999999996 in doubles
      {0.7, 0.1, 7},         // and 6.999999999999999
      {0.25, 0.1, 3},        // not whole: the next step
      {0.1 + 1e-6, 0.1, 2},  // 1e-5 of a step past: another step
      {0.1 + 1e-9, 0.1, 1},  // 1e-8 of a step past: within the tolerance
      {1e3, 1e-5, 100000000},
      {0.0, 0.1, 1},  // one step, as a run of duration 0 always took
      {-2.0, 0.1, 1},
      {1.0, 0.0, -1},  // dt not positive
      {1.0, -0.1, -1},
      {nan, 0.1, -1},
      {inf, 0.1, -1},
      {1.0, 1e-300, -1},  // more steps than an int holds
  };
  for (const Case& c : cases) EXPECT_EQ(TimedRunSteps(c.duration, c.dt), c.steps) << c.duration << " / " << c.dt;
}
