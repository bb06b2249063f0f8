// Passive and active cables under the solver, against solutions computed
// here: the backward-Euler ladder at the same step (a tridiagonal solve),
// the exact continuous-time ladder (its cosine eigenmodes), the discrete
// and continuum steady states; and an HH cable's spike arrival against the
// same cable at a ten times smaller step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/unit/hsolve/hines_fixture.h"

using namespace hines_test;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRM = 4.0, kRA = 1.0, kCM = 0.01;  // ohm m^2, ohm m, F/m^2
constexpr double kLength = 1e-3, kDia = 1e-6;       // m
constexpr double kEm = -0.065, kInject = 1e-10;     // V, A
// The resting potential and the current as the compartments hold them.
const double kRest = static_cast<float>(kEm), kInjected = static_cast<float>(kInject);

// An unbranched sealed cable of n compartments, 0.1 nA into c0; with hh,
// squid-axon channels in every compartment and the leak that keeps -65 mV.
void Cable(const std::string& cell, int n, bool hh) {
  Start();
  const double len = kLength / n, area = kPi * kDia * len;
  Cmd(do_create, {"create", "neutral", cell});
  for (int i = 0; i < n; ++i) {
    const std::string c = cell + "/c" + std::to_string(i);
    Params p{kRM / area, kCM * area, kRA * len / (kPi * kDia * kDia / 4), hh ? -0.054387 : kEm, kEm,
             i == 0 ? kInject : 0.0};
    Compartment(c, "compartment", p);
    if (i > 0) Join(cell + "/c" + std::to_string(i - 1), c, false);
    if (!hh) continue;
    const std::string na = c + "/Na", k = c + "/K";
    Cmd(do_create, {"create", "hh_channel", na});
    Cmd(do_set, {"setfield", na, "Ek", "0.05", "Gbar", Num(1200 * area), "Xpower", "3", "Ypower", "1",
                 "X_alpha_FORM", "3", "X_alpha_A", "-1e5", "X_alpha_B", "-0.01", "X_alpha_V0", "-0.04",
                 "X_beta_FORM", "1", "X_beta_A", "4e3", "X_beta_B", "-0.018", "X_beta_V0", "-0.065",
                 "Y_alpha_FORM", "1", "Y_alpha_A", "70", "Y_alpha_B", "-0.02", "Y_alpha_V0", "-0.065",
                 "Y_beta_FORM", "2", "Y_beta_A", "1e3", "Y_beta_B", "-0.01", "Y_beta_V0", "-0.035"});
    Cmd(do_create, {"create", "hh_channel", k});
    Cmd(do_set, {"setfield", k, "Ek", "-0.077", "Gbar", Num(360 * area), "Xpower", "4", "Ypower", "0",
                 "X_alpha_FORM", "3", "X_alpha_A", "-1e4", "X_alpha_B", "-0.01", "X_alpha_V0", "-0.055",
                 "X_beta_FORM", "1", "X_beta_A", "125", "X_beta_B", "-0.08", "X_beta_V0", "-0.065"});
    for (const std::string& ch : {na, k}) {
      Cmd(do_add_msg, {"addmsg", c, ch, "VOLTAGE", "Vm"});
      Cmd(do_add_msg, {"addmsg", ch, c, "CHANNEL", "Gk", "Ek"});
    }
  }
}

// Clock, tasks (channels before the solver), SETUP and RESET.
Hsolve* SolveCable(const std::string& cell, double dt, bool crank = false) {
  Cmd(do_clear_schedule, {"deletetasks"});
  if (crank) {
    Cmd(do_create, {"create", "hsolve", cell + "/solve"});
    Cmd(do_set_method, {"setmethod", cell + "/solve", "11"});
  }
  Cmd(do_set_clock, {"setclock", "0", Num(dt)});
  Cmd(do_add_schedule, {"addtask", "Simulate", cell + "/##[CLASS=channel]", "-action", "PROCESS"});
  Cmd(do_add_schedule, {"addtask", "Simulate", cell + "/##[CLASS=hsolver]", "-action", "PROCESS"});
  Hsolve* h = Solver(cell);
  Cmd(do_reset, {"reset"});
  return h;
}

double Vm(const std::string& cell, int i) {
  return static_cast<compartment_type*>(GetElement((cell + "/c" + std::to_string(i)).c_str()))->Vm;
}

// The ladder's parameters as the compartments hold them (single precision).
struct Ladder {
  int n;
  double Rm, Cm, Ra;
  explicit Ladder(int n_) : n(n_) {
    const double len = kLength / n, area = kPi * kDia * len;
    Rm = static_cast<float>(kRM / area);
    Cm = static_cast<float>(kCM * area);
    Ra = static_cast<float>(kRA * len / (kPi * kDia * kDia / 4));
  }
  // One backward-Euler step of the deviation u = V - Em.
  std::vector<double> Step(const std::vector<double>& u, double dt) const {
    std::vector<double> a(n), d(n), c(n), b(n);
    const double k = dt / Cm;
    for (int i = 0; i < n; ++i) {
      int neighbours = (i > 0) + (i < n - 1);
      a[i] = i > 0 ? -k / Ra : 0.0;
      c[i] = i < n - 1 ? -k / Ra : 0.0;
      d[i] = 1 + k / Rm + neighbours * k / Ra;
      b[i] = u[i] + (i == 0 ? k * kInjected : 0.0);
    }
    return Tridiagonal(a, d, c, b);
  }
  // The exact deviation at compartment i, time t, from rest: the cosine
  // modes of the sealed ladder, cos(pi k (i + 1/2)/n), each relaxing at its
  // own rate 1/(Rm Cm) + 4 sin^2(pi k/2n)/(Ra Cm).
  double Exact(int i, double t) const {
    double sum = 0;
    for (int k = 0; k < n; ++k) {
      const double norm = k == 0 ? n : n / 2.0;
      const double phi0 = std::cos(kPi * k * 0.5 / n), phii = std::cos(kPi * k * (i + 0.5) / n);
      const double s = std::sin(kPi * k / (2.0 * n));
      const double mu = 1 / (Rm * Cm) + 4 * s * s / (Ra * Cm);
      sum += phi0 / norm * phii * (1 - std::exp(-mu * t)) / mu;
    }
    return kInjected / Cm * sum;
  }
};

}  // namespace

TEST(Cable, TransientIsTheBackwardEulerLadderAndNearTheExactOne) {
  const int n = 1000;
  const double dt = 5e-5;
  Cable("/cable", n, false);
  SolveCable("/cable", dt);
  Ladder ladder(n);
  std::vector<double> u(n, 0.0);
  double worst_be = 0, worst_exact = 0, worst_exact_late = 0;
  for (int step = 1; step <= 5000; ++step) {
    Cmd(do_simulate, {"step", "1"});
    u = ladder.Step(u, dt);
    for (int i : {0, n - 1}) {
      const double got = Vm("/cable", i) - kRest;
      // 1e-6 of the deflection, and a few rounding steps of Vm (which the
      // solver works in) for the far end's first, tiny deflections.
      worst_be = std::max(worst_be, std::fabs(got - u[i]) / (1e-6 * std::fabs(u[i]) + 1e-12));
      if (step > 200 && step % 10 != 0) continue;
      const double e = std::fabs(got - ladder.Exact(i, step * dt));
      worst_exact = std::max(worst_exact, e);
      if (step * dt >= 5e-3) worst_exact_late = std::max(worst_exact_late, e);
    }
  }
  EXPECT_LT(worst_be, 1.0);
  // Backward Euler's own error at 50 us: largest at the injection site in
  // the first steps (0.58 mV after one step), under 0.1 mV from 5 ms on.
  EXPECT_LT(worst_exact, 6e-4);
  EXPECT_LT(worst_exact_late, 1e-4);
  // The far end has risen nearly all of its 108 mV.
  EXPECT_NEAR(Vm("/cable", n - 1) - kRest, ladder.Exact(n - 1, 0.25), 1e-5);
  EXPECT_GT(Vm("/cable", n - 1) - kRest, 0.107);
}

TEST(Cable, ReadInPlaceDuringARunGivesTheCurrentVm) {
  // The solver steps on its own (as inside a run, with no command between
  // steps); a display about to read compartments in place gives the kernel's
  // notice first, and then finds every one at the present step.
  const int n = 20;
  const double dt = 5e-5;
  Cable("/read", n, false);
  Hsolve* h = SolveCable("/read", dt);
  Ladder ladder(n);
  std::vector<double> u(n, 0.0);
  Action* process = GetAction("PROCESS");
  for (int step = 1; step <= 3; ++step) {
    CallElement(h, process);
    u = ladder.Step(u, dt);
  }
  HsolvedReadNotice(GetElement("/read/c11"));
  for (int i : {0, 11, n - 1}) EXPECT_NEAR(Vm("/read", i) - kRest, u[i], 1e-9 * std::fabs(u[0])) << i;
}

TEST(Cable, SteadyStateIsTheDiscreteLadderAndTheContinuum) {
  const int n = 100;
  Cable("/sealed", n, false);
  // Backward Euler with a step of 250 membrane time constants reaches the
  // fixed point of the ladder within a few steps.
  SolveCable("/sealed", 10.0);
  Cmd(do_simulate, {"step", "20"});
  Ladder ladder(n);
  std::vector<double> a(n), d(n), c(n), b(n, 0.0);
  for (int i = 0; i < n; ++i) {
    a[i] = i > 0 ? -1 / ladder.Ra : 0;
    c[i] = i < n - 1 ? -1 / ladder.Ra : 0;
    d[i] = 1 / ladder.Rm + ((i > 0) + (i < n - 1)) / ladder.Ra;
  }
  b[0] = kInjected;
  std::vector<double> u = Tridiagonal(a, d, c, b);
  // The sealed continuum: u(x) = I Rinf cosh((L - x)/lambda)/sinh(L/lambda).
  const double lambda = std::sqrt(kRM * kDia / (4 * kRA)), rinf = kRA * lambda / (kPi * kDia * kDia / 4);
  for (int i = 0; i < n; ++i) {
    const double got = Vm("/sealed", i) - kRest;
    EXPECT_NEAR(got, u[i], 1e-6 * u[i]) << i;
    const double x = (i + 0.5) * kLength / n;
    const double continuum = kInject * rinf * std::cosh((kLength - x) / lambda) / std::sinh(kLength / lambda);
    EXPECT_NEAR(got, continuum, 0.01 * continuum) << i;
  }
}

namespace {

// Time (s) at which the far end first rises through 0 V, by linear
// interpolation between steps; -1 when it does not within t_end.
double Arrival(const std::string& cell, int n, double dt, double t_end, bool crank = false) {
  Cable(cell, n, true);
  SolveCable(cell, dt, crank);
  double before = Vm(cell, n - 1);
  const int steps = static_cast<int>(std::lround(t_end / dt));
  for (int s = 1; s <= steps; ++s) {
    Cmd(do_simulate, {"step", "1"});
    double now = Vm(cell, n - 1);
    if (before < 0 && now >= 0) return (s - 1 + before / (before - now)) * dt;
    before = now;
  }
  return -1;
}

}  // namespace

TEST(Cable, HHCableFiresAndConducts) {
  // Crank-Nicolson: backward Euler is first order in the step, and its
  // arrival at 50 us is 2.2% later than at 5 us.
  const double coarse = Arrival("/hh1", 1000, 5e-5, 0.01, true);
  const double fine = Arrival("/hh2", 1000, 5e-6, 0.01, true);
  ASSERT_GT(fine, 0) << "no spike reached the far end";
  ASSERT_GT(coarse, 0);
  EXPECT_NEAR(coarse, fine, 0.01 * fine) << "coarse " << coarse << " fine " << fine;
  // Conduction over 1 mm of 1 um axon at about a quarter of a metre per second.
  EXPECT_GT(fine, 2e-3);
}
