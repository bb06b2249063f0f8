// Integration rules for dy/dt = A - B*y.
//
// Expected values are worked by hand from the rules, or from the exact
// solution y(t) = A/B + (y0 - A/B) * exp(-B t).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "kernel/event.h"
#include "kernel/exp_euler.h"
#include "kernel/schedule.h"
#include "shell/errors.h"

namespace {

struct Case {
  int method;
  double y, A, B, dt, expected, tol;
  const char* what;
};

TEST(IntegrateMethod, SingleStepTable) {
  const Case cases[] = {
      // 2 * (1 - exp(-0.1))
      {EEULER_INT, 0.0, 2.0, 1.0, 0.1, 0.19032516392808, 1e-12, "exponential Euler"},
      // any number without a rule of its own is exponential Euler
      {7, 0.0, 2.0, 1.0, 0.1, 0.19032516392808, 1e-12, "unlisted method"},
      {BEULER_INT, 0.0, 2.0, 1.0, 0.1, 0.19032516392808, 1e-12, "hsolve-only method"},
      // B = 0: the limit y + A dt
      {EEULER_INT, 1.0, 2.0, 0.0, 0.1, 1.2, 1e-15, "exponential Euler, B = 0"},
      {FEULER_INT, 0.0, 2.0, 1.0, 0.1, 0.2, 1e-15, "forward Euler"},
      // 0.2 / 1.05
      {TRAPEZOIDAL_INT, 0.0, 2.0, 1.0, 0.1, 0.2 / 1.05, 1e-15, "trapezoid"},
      // RK4 on a linear equation is the 4th-order Taylor polynomial:
      // 2 * (1 - (1 - .1 + .005 - .1^3/6 + .1^4/24)) = 0.190325
      {RK_INT, 0.0, 2.0, 1.0, 0.1, 0.190325, 1e-12, "Runge-Kutta"},
      // the corrector's fixed point c(1 + B dt/2) = (1 - B dt/2) y + A dt is the trapezoid
      {EPC_INT, 0.0, 2.0, 1.0, 0.1, 0.2 / 1.05, 1e-6, "predictor-corrector"},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(IntegrateMethod(c.method, nullptr, nullptr, c.y, c.A, c.B, c.dt), c.expected, c.tol) << c.what;
}

TEST(IntegrateMethod, ExponentialEulerIsExactForConstantCoefficients) {
  double y = 0.3;
  const double A = 5.0, B = 20.0, dt = 0.01;  // 1/s, 1/s, s
  for (int i = 0; i < 100; ++i) y = IntegrateMethod(EEULER_INT, nullptr, nullptr, y, A, B, dt);
  EXPECT_NEAR(y, 0.25 + (0.3 - 0.25) * std::exp(-20.0), 1e-12);
}

// Each path of e^x - 1 and of the exponential-Euler step against the
// library's expm1 and the closed form y + (y - A/B)(e^(-B dt) - 1).
TEST(IntegrateMethod, ExponentialEulerOnEveryPath) {
  const double inf = std::numeric_limits<double>::infinity();
  // below -40 exactly -1 (e^-40 is 4e-18, under half a unit of 1), else
  // within a unit of the larger of 1 and e^x, from the stiff decays to the
  // overflow
  for (double x : {-1e9, -2500.0, -700.5, -40.5, -40.0, -39.9, -0.3, -1e-9, 0.0, 1e-9, 0.7, 699.0, 700.0, 709.0})
    EXPECT_NEAR(ExpMinusOne(x), std::expm1(x), 2.3e-16 * std::max(1.0, std::exp(x))) << x;
  EXPECT_EQ(ExpMinusOne(-41.0), -1.0);
  EXPECT_EQ(ExpMinusOne(-inf), -1.0);
  EXPECT_EQ(ExpMinusOne(inf), inf);
  EXPECT_TRUE(std::isnan(ExpMinusOne(std::nan(""))));

  struct Step {
    double y, A, B, dt;
  };
  // a decay, a stiff one (B dt = 2500: the steady state A/B), a growth
  // (B < 0), B dt very small, dt = 0
  for (Step s : {Step{0.3, 5.0, 20.0, 0.01}, Step{-0.07, 1e-3, 5e4, 5e-2}, Step{0.3, 5.0, -20.0, 0.01},
                 Step{0.3, 5.0, 1e-7, 0.01}, Step{0.3, 5.0, 20.0, 0.0}}) {
    const double want = s.y + (s.y - s.A / s.B) * std::expm1(-s.B * s.dt);
    EXPECT_NEAR(ExpEulerStep(s.y, s.A, s.B, s.dt), want, 1e-15) << s.y << " " << s.A << " " << s.B << " " << s.dt;
  }
  EXPECT_EQ(ExpEulerStep(1.0, 2.0, 0.0, 0.1), 1.0 + 2.0 * 0.1);  // B = 0: forward Euler
  EXPECT_TRUE(std::isnan(ExpEulerStep(1.0, 2.0, std::nan(""), 0.1)));
}

#if defined(__SSE2__)
// Two exponential-Euler steps at once are each lane's own ExpEulerStep, to
// the bit, where both are decays with B dt below 700; anywhere else the
// pair is refused and left as it was.
TEST(IntegrateMethod, TwoLaneExponentialEulerIsEachLanesOwn) {
  struct Lane {
    double y, A, B, dt;
  };
  auto pair = [](Lane a, Lane b, double out[2]) {
    __m128d next = _mm_set1_pd(7.0);
    const bool done = ExpEulerStep2(_mm_set_pd(b.y, a.y), _mm_set_pd(b.A, a.A), _mm_set_pd(b.B, a.B),
                                    _mm_set_pd(b.dt, a.dt), &next);
    _mm_storeu_pd(out, next);
    return done;
  };
  int mismatches = 0;
  for (double Bdt = 1e-12; Bdt <= 690.0; Bdt *= 1.0173) {
    const Lane a{0.3, 5.0, Bdt / 5e-5, 5e-5}, b{0.9, 0.2, Bdt * 30.0, 1.0 / 30};
    double out[2];
    const double want0 = ExpEulerStep(a.y, a.A, a.B, a.dt), want1 = ExpEulerStep(b.y, b.A, b.B, b.dt);
    mismatches += !pair(a, b, out) || std::memcmp(&out[0], &want0, 8) != 0 || std::memcmp(&out[1], &want1, 8) != 0;
  }
  EXPECT_EQ(mismatches, 0);
  const Lane usual{0.3, 5.0, 20.0, 0.01};
  for (Lane odd : {Lane{0.3, 5.0, 0.0, 0.01}, Lane{0.3, 5.0, -20.0, 0.01}, Lane{0.3, 5.0, 1e5, 0.01},
                   Lane{0.3, 5.0, 20.0, 0.0}, Lane{0.3, 5.0, std::nan(""), 0.01}}) {
    double out[2];
    EXPECT_FALSE(pair(usual, odd, out)) << odd.B;
    EXPECT_FALSE(pair(odd, usual, out)) << odd.B;
    EXPECT_EQ(out[0], 7.0);
    EXPECT_EQ(out[1], 7.0);
  }
}
#endif

TEST(IntegrateMethod, PredictorCorrectorStopsWhenItCannotSettle) {
  // B dt = 3 > 2: the corrector diverges and the iteration bound ends it.
  // With y 1, A 0, B 30, dt 0.1 the predictor is p0 = -2 and each correction
  // is c = -0.5 - 1.5 p, whose fixed point is -0.2; after the 1000 iterations
  // of the bound c = -0.2 - 1.8 (-1.5)^1000.
  double y = Euler_Predictor_Corrector(1.0, 0.0, 30.0, 0.1);
  double expected = -0.2 - 1.8 * std::pow(1.5, 1000);
  EXPECT_NEAR(y / expected, 1.0, 1e-9);
}

// A buffer on the stack, large enough for an n-step history.
struct History {
  Buffer b{};
  explicit History(int n) {
    BufferCreate(&b);
    ExpandBuffer(&b, n);
  }
  ~History() { FreeBufferEvents(&b); }
};

// dy/dt = -y from y(0) = 1 to t = 1, with the history filled from the exact
// solution so that no low-order start-up step limits the order.
double AdamsBashforthError(int order, double dt) {
  clock_value[0] = dt;
  History h(order);
  for (int k = order - 1; k >= 1; --k) {
    simulation_time = -k * dt;
    PutEvent(&h.b, BUFFER_WRAP, -std::exp(k * dt));
  }
  double y = 1.0;
  int n = static_cast<int>(std::lround(1.0 / dt));
  for (int j = 0; j < n; ++j) {
    simulation_time = j * dt;
    y = AdamsBashforthStep(&h.b, order, y, -y, dt);
  }
  return std::fabs(y - std::exp(-1.0));
}

TEST(IntegrateMethod, AdamsBashforthConvergenceOrders) {
  ResetErrors();
  for (int order = 2; order <= 5; ++order) {
    double e1 = AdamsBashforthError(order, 0.04);
    double e2 = AdamsBashforthError(order, 0.02);
    double observed = std::log2(e1 / e2);
    EXPECT_NEAR(observed, order, 0.25) << "order " << order << " errors " << e1 << " " << e2;
  }
  simulation_time = 0.0;
  clock_value[0] = 1.0;
}

TEST(IntegrateMethod, AdamsBashforthStartsFromForwardEuler) {
  // dy/dt = -y, y0 = 1, dt = 0.1, worked by hand:
  // FE: 0.9; AB2: 0.9 + .1(1.5(-.9) - .5(-1)) = 0.815;
  // AB3: 0.815 + .1(23(-.815) - 16(-.9) + 5(-1))/12 = 0.737125;
  // AB4: 0.737125 + .1(55(-.737125) - 59(-.815) + 37(-.9) - 9(-1))/24 = 0.6673046875.
  ResetErrors();
  clock_value[0] = 0.1;
  History h(4);
  const double expected[] = {0.9, 0.815, 0.737125, 0.6673046875};
  double y = 1.0;
  for (int j = 0; j < 4; ++j) {
    simulation_time = j * 0.1;
    y = AdamsBashforthStep(&h.b, 4, y, -y, 0.1);
    EXPECT_NEAR(y, expected[j], 1e-12) << "step " << j;
  }
  // After a reset empties the buffer the sequence starts again.
  ClearBuffer(&h.b);
  simulation_time = 0.0;
  EXPECT_NEAR(AdamsBashforthStep(&h.b, 4, 1.0, -1.0, 0.1), 0.9, 1e-12);
  clock_value[0] = 1.0;
}

TEST(IntegrateMethod, GearStartsWithTrapezoidOverOneAndAHalfSteps) {
  // First step: ((1 - B h/2) y + h A) / (1 + B h/2), h = 0.15: 0.3 / 1.075.
  // Next step: y1 is the value just produced, so (4y - y1 + 2hA) / (3(1 + 2hB/3))
  // with y1 = y is (y + 0.2) / 1.1.
  ResetErrors();
  clock_value[0] = 0.1;
  History h(2);
  simulation_time = 0.0;
  double y = GearStep(&h.b, 0.0, 2.0, 1.0, 0.1);
  EXPECT_NEAR(y, 0.3 / 1.075, 1e-12);
  simulation_time = 0.1;
  EXPECT_NEAR(GearStep(&h.b, y, 2.0, 1.0, 0.1), (y + 0.2) / 1.1, 1e-12);
  simulation_time = 0.0;
  clock_value[0] = 1.0;
}

}  // namespace

// ---- history buffers kept as children of real elements ---------------------------

#include "tests/unit/kernel/kernel_fixture.h"

namespace {

TEST(IntegrateHistory, BufferIsABlockedChildFoundAgainAfterDeletion) {
  EnsureKernel();
  ClearTree();
  clock_value[0] = 0.1;
  Element* cell = Make("neutral", "cell", RootElement());
  Element* a = Make("neutral", "a", cell);
  // dy/dt = -y, y0 = 1: forward Euler 0.9, then AB2 0.9 + .1(1.5(-.9) - .5(-1)) = 0.815.
  simulation_time = 0.0;
  double y = IntegrateMethod(AB2_INT, a, "Vm", 1.0, 0.0, 1.0, 0.1);
  EXPECT_NEAR(y, 0.9, 1e-12);
  Element* buffer = GetElement("/cell/a/Vm");
  ASSERT_NE(buffer, nullptr);
  EXPECT_STREQ(buffer->object->name, "passive_buffer");
  EXPECT_TRUE(buffer->flags & ELEMENT_BLOCKED);
  simulation_time = 0.1;
  EXPECT_NEAR(IntegrateMethod(AB2_INT, a, "Vm", y, 0.0, 1.0, 0.1), 0.815, 1e-12);

  // Deleted under the method's feet: the next call makes a fresh, empty one
  // and starts again from forward Euler.
  DeleteElement(buffer);
  ElementReaper();
  simulation_time = 0.2;
  EXPECT_NEAR(IntegrateMethod(AB2_INT, a, "Vm", 1.0, 0.0, 1.0, 0.1), 0.9, 1e-12);
  EXPECT_NE(GetElement("/cell/a/Vm"), nullptr);

  // DirectIntegrate keeps its history under the parent, shared by siblings.
  Element* b = Make("neutral", "b", cell);
  simulation_time = 0.0;
  DirectIntegrate(AB2_INT, a, "shared", 0.0, 1.0, 0.1);
  DirectIntegrate(AB2_INT, b, "shared", 0.0, 1.0, 0.1);
  int n = 0;
  for (Element* c = cell->child; c; c = c->next) n += std::string(c->name) == "shared";
  EXPECT_EQ(n, 1);
  ResetErrors();
  EXPECT_EQ(DirectIntegrate(EEULER_INT, a, "shared", 1.0, 1.0, 0.1), 0.0);  // unavailable there

  ClearTree();
  simulation_time = 0.0;
  clock_value[0] = 1.0;
}

}  // namespace

namespace {

// A child of that name that is no buffer is not taken for one: the method
// falls back to forward Euler rather than reading past the child's record.
TEST(IntegrateHistory, SameNamedChildOfAnotherTypeIsNotUsed) {
  EnsureKernel();
  ClearTree();
  clock_value[0] = 0.1;
  Element* a = Make("neutral", "a", RootElement());
  ASSERT_NE(Make("neutral", "Vm", a), nullptr);
  simulation_time = 0.0;
  // dy/dt = -y, y0 = 1: forward Euler 0.9, and again 0.9 from 1.
  testing::internal::CaptureStdout();
  EXPECT_NEAR(IntegrateMethod(AB2_INT, a, "Vm", 1.0, 0.0, 1.0, 0.1), 0.9, 1e-12);
  simulation_time = 0.1;
  EXPECT_NEAR(IntegrateMethod(AB2_INT, a, "Vm", 1.0, 0.0, 1.0, 0.1), 0.9, 1e-12);
  std::fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("IntegrateMethod: '/a/Vm' is not a passive_buffer; no history is kept\n"), std::string::npos)
      << out;
  EXPECT_EQ(ErrorCount(), 2);
  EXPECT_STREQ(GetElement("/a/Vm")->object->name, "neutral");
  ClearTree();
  simulation_time = 0.0;
  clock_value[0] = 1.0;
}

}  // namespace
