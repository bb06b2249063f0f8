// Rate forms and gate steps of the Hodgkin-Huxley channel, against values
// worked by hand from the formulas (SI units: V, 1/s).
#include <gtest/gtest.h>

#include <cmath>

#include "compartments/hh/hh.h"
#include "compartments/hh/hh_struct.h"
#include "kernel/schedule.h"

namespace {

// Squid-axon m gate at 6.3 degrees C in SI units:
//   alpha = 1e5 (V + 0.04)/(1 - exp(-(V + 0.04)/0.01))  -> FORM 3, A = -1e5, B = -0.01, V0 = -0.04
//   beta  = 4e3 exp(-(V + 0.065)/0.018)                 -> FORM 1, A = 4e3, B = -0.018, V0 = -0.065
constexpr float kMA = -1e5f, kMB = -0.01f, kMV0 = -0.04f;
constexpr float kBA = 4e3f, kBB = -0.018f, kBV0 = -0.065f;

}  // namespace

TEST(HHChannel, GateValForms) {
  // FORM 1 at V0 is A; FORM 2 at V0 is A/2.
  EXPECT_FLOAT_EQ(GateVal(1, -0.065f, 4e3f, -0.018f, -0.065f), 4e3f);
  EXPECT_FLOAT_EQ(GateVal(2, -0.035f, 1e3f, -0.01f, -0.035f), 500.0f);
  // FORM 3 at V0 exactly is the limit A B = 1e3 1/s; a hair away the formula
  // itself is used and agrees with the limit.
  EXPECT_FLOAT_EQ(GateVal(3, kMV0, kMA, kMB, kMV0), 1e3f);
  EXPECT_NEAR(GateVal(3, kMV0 + 1e-4f, kMA, kMB, kMV0), 1e3f * 1.005f, 1.0f);
  // 1 uV from V0, u = -1e-4: the rate is A B u/(e^u - 1) = 1000 (1 - u/2) =
  // 1000.05; e^u rounded to a float before the 1 is taken off would leave
  // 1000.00.
  EXPECT_NEAR(GateVal(3, -0.039999f, kMA, kMB, kMV0), 1000.05f, 0.002f);
  EXPECT_EQ(GateVal(7, 0.0f, 1.0f, 1.0f, 0.0f), 0.0f);
}

TEST(HHChannel, SteadyStateOfM) {
  // alpha(-65 mV) = 2.5/(e^2.5 - 1) ms^-1 = 223.56 1/s, beta = 4000 1/s:
  // m_inf = 0.0529325.
  double m = 0;
  hh_evaluate(&m, 3, 1, -0.065, kMA, kMB, kMV0, kBA, kBB, kBV0);
  EXPECT_NEAR(m, 0.0529325, 1e-6);
}

TEST(HHChannel, LinoidFormulaNextToV0) {
  // A hair (1e-12 V) away from V0 the linoid is A (V - V0)/(e^u - 1) as
  // written, with u = (V - V0)/B, not the limit and not a rearranged form.
  double V = static_cast<double>(kMV0) + 1e-12;
  double alpha = kMA * (V - kMV0) / (std::exp((V - kMV0) / kMB) - 1.0);
  double beta = kBA * std::exp((V - kBV0) / kBB);
  double m = 0;
  hh_evaluate(&m, 3, 1, V, kMA, kMB, kMV0, kBA, kBB, kBV0);
  EXPECT_NEAR(m, alpha / (alpha + beta), 1e-12);
}

TEST(HHChannel, UpdateRelaxesToSteadyState) {
  // Exponential Euler with constant rates is exact: X(t) = Xinf + (X0 - Xinf) e^(-(a + b) t).
  clock_value[0] = 1e-5;
  hh_channel_type h{};
  double X = 0.0, Xinf = 0.0;
  hh_evaluate(&Xinf, 3, 1, -0.065, kMA, kMB, kMV0, kBA, kBB, kBV0);
  double a = 1e5 * 0.025 / (std::exp(2.5) - 1.0), b = 4e3;
  hh_update(&h, &X, "X", 0, 3, 1, -0.065, kMA, kMB, kMV0, kBA, kBB, kBV0);
  EXPECT_NEAR(X, Xinf * (1.0 - std::exp(-(a + b) * 1e-5)), 1e-6);
}

TEST(HHChannel, UpdateGuardAboveExponent100) {
  // FORM 2 with u > 100 gives rate 0: with beta 0 too the state stays put
  // (exponential Euler's B = 0 limit is y + A dt = y).
  clock_value[0] = 1e-3;
  hh_channel_type h{};
  double X = 0.25;
  hh_update(&h, &X, "X", 0, 2, 2, 1.01, 1.0f, 0.01f, 0.0f, 1.0f, 0.01f, 0.0f);
  EXPECT_DOUBLE_EQ(X, 0.25);
}
