// The generic rate (a + b V)/(c + exp((V + d)/f)) of the vdep gates and its
// limit where the denominator vanishes.
#include <gtest/gtest.h>

#include <cmath>

#include "compartments/hh/hh.h"
#include "compartments/hh/hh_struct.h"
#include "shell/errors.h"

TEST(VDepGate, LinoidAtItsSingularPoint) {
  // The squid m gate's alpha as a linoid: a = -b V0, c = -1, d = -V0, with
  // b = -1e5, V0 = -0.04, f = -0.01. At V = -0.04 the denominator is exactly
  // 0 and the limit -b f/c = b f = 1e3 1/s is returned without a report.
  vdep_gate_type g{};
  int before = ErrorCount();
  double r = RateState(&g, static_cast<double>(-0.04f), -4000.0f, -1e5f, -1.0f, 0.04f, -0.01f);
  EXPECT_NEAR(r, 1e3, 1e-3);
  EXPECT_EQ(ErrorCount(), before);
}

TEST(VDepGate, SteadyStateMatchesHHForm) {
  // beta_m = 4e3 exp(-(V + 0.065)/0.018) is a = 4e3, b = 0, c = 0, d = 0.065, f = 0.018
  // in the reciprocal form: 4e3/exp((V + 0.065)/0.018). m_inf(-65 mV) = 0.0529325.
  vdep_gate_type g{};
  double m = GateSteadyState(&g, -0.065, -4000.0f, -1e5f, -1.0f, 0.04f, -0.01f, 4e3f, 0.0f, 0.0f, 0.065f, 0.018f);
  EXPECT_NEAR(m, 0.0529325, 1e-6);
}
