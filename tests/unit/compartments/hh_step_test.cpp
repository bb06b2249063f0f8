// The hh_channel's PROCESS on a real element, fed its voltage by a VOLTAGE
// message, against the gate rule as written (hh_update, bit for bit) and
// against exponential Euler worked from the rate formulas with std::exp:
//   X' = Xinf + (X - Xinf) e^(-(a + b) dt),  Xinf = a/(a + b),
// a and b the rate forms A e^u, A/(e^u + 1), A (V - V0)/(e^u - 1),
// u = (V - V0)/B.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "compartments/hh/hh.h"
#include "compartments/hh/hh_struct.h"
#include "kernel/fields.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "hh_test_helpers.h"
#include "tests/unit/library_loaded.h"

namespace {

using hh_test::Command;
using hh_test::Create;
using hh_test::Rate;
using hh_test::SameBits;
using hh_test::SetGate;

// A compartment /hhstep/src whose Vm feeds the channel /hhstep/ch.
struct Rig {
  hh_channel_type* h = nullptr;
  double* Vm = nullptr;
  Rig() {
    EnsureLibrariesLoaded();
    if (!GetElement("/hhstep")) {
      Command(Create, {"create", "neutral", "/hhstep"});
      Command(Create, {"create", "compartment", "/hhstep/src"});
      Command(Create, {"create", "hh_channel", "/hhstep/ch"});
      Command(do_add_msg, {"addmsg", "/hhstep/src", "/hhstep/ch", "VOLTAGE", "Vm"});
    }
    h = static_cast<hh_channel_type*>(GetElement("/hhstep/ch"));
    int type = 0;
    Vm = reinterpret_cast<double*>(GetFieldAdr(GetElement("/hhstep/src"), "Vm", &type));
  }
  // The step to take: through the handler, or one direct step.
  DirectStepFunc step = nullptr;
  void Step() {
    if (step) {
      step(h);
      return;
    }
    Action a{const_cast<char*>("PROCESS"), PROCESS, nullptr, 0, nullptr, nullptr};
    CallActionFunc(h, &a);
  }
};

// body once with each step: the handler's PROCESS, and each direct step
// this processor can take.
template <class F>
void ForEachStep(Rig& rig, F&& body) {
  std::vector<std::pair<const char*, DirectStepFunc>> steps = {{"handler", nullptr},
                                                               {"paired", HHChannelProcessPaired}};
  if (HHChannelWideStep()) steps.push_back({"wide", HHChannelProcessWide});
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    rig.step = step;
    body();
  }
  rig.step = nullptr;
}

// The clock's step, exponential Euler, and the channel's own constants.
void SetChannel(hh_channel_type* h, double dt, float Gbar, float Ek, float Xpower, float Ypower) {
  clock_value[0] = dt;
  h->object->method = 0;
  h->Gbar = Gbar;
  h->Ek = Ek;
  h->Xpower = Xpower;
  h->Ypower = Ypower;
}

// What one step of the rule gives for the channel as it stands.
struct Expected {
  double X, Y, Gk, Ik;
};
Expected Rule(hh_channel_type* h, double V) {
  Expected e{h->X, h->Y, 0, 0};
  const int method = h->object->method;
  if (h->Xpower != 0)
    hh_update(h, &e.X, "X", method, h->X_alpha_FORM, h->X_beta_FORM, V, h->X_alpha_A, h->X_alpha_B, h->X_alpha_V0,
              h->X_beta_A, h->X_beta_B, h->X_beta_V0);
  if (h->Ypower != 0)
    hh_update(h, &e.Y, "Y", method, h->Y_alpha_FORM, h->Y_beta_FORM, V, h->Y_alpha_A, h->Y_alpha_B, h->Y_alpha_V0,
              h->Y_beta_A, h->Y_beta_B, h->Y_beta_V0);
  e.Gk = h->Gbar;
  if (h->Xpower != 0) e.Gk *= GatePower(e.X, h->Xpower);
  if (h->Ypower != 0) e.Gk *= GatePower(e.Y, h->Ypower);
  e.Ik = (h->Ek - V) * e.Gk;
  return e;
}

void ExpectStepIsRule(Rig& rig, const std::string& what) {
  hh_channel_type* h = rig.h;
  h->X = 0.3;
  h->Y = 0.6;
  const Expected e = Rule(h, *rig.Vm);
  rig.Step();
  EXPECT_TRUE(SameBits(h->X, e.X)) << what << ": X " << h->X << " rule " << e.X;
  EXPECT_TRUE(SameBits(h->Y, e.Y)) << what << ": Y " << h->Y << " rule " << e.Y;
  EXPECT_TRUE(SameBits(h->Gk, e.Gk)) << what << ": Gk " << h->Gk << " rule " << e.Gk;
  EXPECT_TRUE(SameBits(h->Ik, e.Ik)) << what << ": Ik " << h->Ik << " rule " << e.Ik;
}

// The rate of the forms with std::exp, with each form's limits past u = 100.
double Formula(const Rate& r, double V) {
  const double d = V - static_cast<double>(r.V0), u = d / r.B;
  switch (r.form) {
    case 1: return u > 100 ? r.A * std::exp(100.0) : r.A * std::exp(u);
    case 2: return u > 100 ? 0.0 : r.A / (std::exp(u) + 1.0);
    case 3:
      if (d == 0) return static_cast<double>(r.A * r.B);
      return u > 100 ? 0.0 : d * r.A / (std::exp(u) - 1.0);
    default: return 0.0;
  }
}

double EulerStep(double x, double a, double b, double dt) {
  const double D = std::exp(-(a + b) * dt);
  return x * D + a / (a + b) * (1.0 - D);
}

}  // namespace

// Every pair of forms (an unknown beta form among them), exponents from 0
// (V at V0) past both limits (|u| to 1e3, and B = 0), both gates, one
// gate, forward Euler: the step is the rule's to the last bit.
TEST(HHStep, MatchesTheRuleBitForBit) {
  Rig rig;
  ForEachStep(rig, [&] {
    hh_channel_type* h = rig.h;
    clock_value[0] = 1e-5;
    h->Gbar = 2e-9f;
    h->Ek = 0.05f;
    const short forms[] = {1, 2, 3, 0};
    const float Bs[] = {-0.01f, 0.018f, 1e-4f, 0.0f};
    const float V0s[] = {-0.04f, -0.065f, 0.02f};
    // -0.04f itself: V at the linoid's V0, where its rate is the limit A B.
    const double Vs[] = {-0.08, -0.04, 0.02, -0.04 + 1e-12, -0.04f};
    for (short method : {0, -1}) {
      h->object->method = method;
      for (int powers = 0; powers < 3; ++powers) {
        h->Xpower = powers == 2 ? 0.0f : 3.0f;
        h->Ypower = powers == 1 ? 0.0f : 1.0f;
        for (short fa : {1, 2, 3})
          for (short fb : forms)
            for (float B : Bs)
              for (float V0 : V0s)
                for (double V : Vs) {
                  *rig.Vm = V;
                  // Y takes the neighbouring forms and parameters, so that
                  // one gate of the pair can leave the usual range alone.
                  SetGate(h, false, {fa, -1e5f, B, V0}, {fb, 4e3f, -0.018f, -0.065f});
                  SetGate(h, true, {static_cast<short>(fa % 3 + 1), 70.0f, -0.02f, V0}, {2, 1e3f, B, -0.035f});
                  ExpectStepIsRule(rig, "method " + std::to_string(method) + " forms " + std::to_string(fa) + "," +
                                            std::to_string(fb) + " B " + std::to_string(B) + " V0 " +
                                            std::to_string(V0) + " V " + std::to_string(V));
                  if (::testing::Test::HasFailure()) return;
                }
      }
    }
    h->object->method = 0;
  });
}

// Decays outside the usual range: a gate whose rates sum to 0 (both past
// their limits), one whose decay exponent is below -40, one whose rates
// are tiny.
TEST(HHStep, DecaysAtTheEdgesMatchTheRule) {
  Rig rig;
  ForEachStep(rig, [&] {
    hh_channel_type* h = rig.h;
    clock_value[0] = 1e-5;
    h->object->method = 0;
    h->Gbar = 1.0f;
    h->Xpower = 1.0f;
    h->Ypower = 2.0f;
    *rig.Vm = 0.0;
    const Rate zero_a{2, 1e3f, 1e-4f, -0.5f}, zero_b{3, -1e5f, 1e-4f, -0.5f};    // u = 5000: both 0
    const Rate fast_a{1, 1e8f, 0.01f, 0.0f}, fast_b{1, 1e8f, -0.01f, 0.0f};      // a + b = 2e8 1/s
    const Rate slow_a{1, 1e-3f, 0.01f, 0.0f}, slow_b{2, 1e-3f, 0.01f, 0.0f};     // (a + b) dt ~ 1.5e-8
    const Rate usual_a{1, 70.0f, -0.02f, -0.065f}, usual_b{2, 1e3f, -0.01f, -0.035f};
    const Rate* pairs[][2] = {{&zero_a, &zero_b}, {&fast_a, &fast_b}, {&slow_a, &slow_b}, {&usual_a, &usual_b}};
    for (auto& x : pairs)
      for (auto& y : pairs) {
        SetGate(h, false, *x[0], *x[1]);
        SetGate(h, true, *y[0], *y[1]);
        ExpectStepIsRule(rig, "edge decays");
      }
  });
}

// Gk = Gbar X^Xpower Y^Ypower for the powers 0-4, a fractional one, -0
// (no gate) and one that is not a number (a gate, and Gk not a number).
TEST(HHStep, PowersMatchTheRule) {
  Rig rig;
  ForEachStep(rig, [&] {
    hh_channel_type* h = rig.h;
    clock_value[0] = 1e-5;
    h->object->method = 0;
    h->Gbar = 3.0f;
    *rig.Vm = -0.05;
    SetGate(h, false, {3, -1e5f, -0.01f, -0.04f}, {1, 4e3f, -0.018f, -0.065f});
    SetGate(h, true, {1, 70.0f, -0.02f, -0.065f}, {2, 1e3f, -0.01f, -0.035f});
    const float powers[] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 1.5f, -0.0f, std::numeric_limits<float>::quiet_NaN()};
    for (float p : powers)
      for (float q : powers) {
        h->Xpower = p;
        h->Ypower = q;
        ExpectStepIsRule(rig, "powers " + std::to_string(p) + " " + std::to_string(q));
      }
    // Neither gate: Gk is Gbar and the states stay.
    h->Xpower = h->Ypower = 0.0f;
    h->X = 0.3;
    h->Y = 0.6;
    rig.Step();
    EXPECT_EQ(h->Gk, 3.0);
    EXPECT_EQ(h->X, 0.3);
    EXPECT_EQ(h->Y, 0.6);
  });
}

// One step of both gates against exponential Euler worked from the rate
// formulas with std::exp, at exponents in range, at V = V0 of a linoid and
// past u = 100 in each form.
TEST(HHStep, OneStepIsExponentialEulerOfTheForms) {
  Rig rig;
  ForEachStep(rig, [&] {
    hh_channel_type* h = rig.h;
    const double dt = 2e-5;
    SetChannel(h, dt, 1.0f, -0.077f, 4.0f, 1.0f);
    struct Case {
      double V;
      Rate xa, xb, ya, yb;
    };
    const Case cases[] = {
        {-0.065, {3, -1e4f, -0.01f, -0.055f}, {1, 125, -0.08f, -0.065f}, {1, 70, -0.02f, -0.065f},
         {2, 1e3f, -0.01f, -0.035f}},
        // V at V0 of the linoid: its rate is A B = 100 1/s.
        {-0.055f, {3, -1e4f, -0.01f, -0.055f}, {1, 125, -0.08f, -0.065f}, {3, 1e3f, 0.1f, -0.055f},
         {2, 1e3f, -0.01f, -0.035f}},
        // u = 150 in X's alpha (a sigmoid: rate 0) and Y's beta (a linoid: 0).
        {0.5, {2, 1e3f, 0.002f, 0.2f}, {1, 125, -0.08f, -0.065f}, {1, 70, -0.02f, -0.065f}, {3, -1e5f, 0.002f, 0.2f}},
        // u = 150 in an exponential: held at A e^100, 2.7e3 1/s for A = 1e-40.
        {0.5, {1, 1e-40f, 0.002f, 0.2f}, {1, 125, -0.08f, -0.065f}, {1, 70, -0.02f, -0.065f},
         {2, 1e3f, -0.01f, -0.035f}},
    };
    for (const Case& c : cases) {
      *rig.Vm = c.V;
      SetGate(h, false, c.xa, c.xb);
      SetGate(h, true, c.ya, c.yb);
      h->X = 0.3;
      h->Y = 0.6;
      rig.Step();
      const double X = EulerStep(0.3, Formula(c.xa, c.V), Formula(c.xb, c.V), dt);
      const double Y = EulerStep(0.6, Formula(c.ya, c.V), Formula(c.yb, c.V), dt);
      EXPECT_NEAR(h->X, X, 1e-12 * std::fabs(X)) << c.V;
      EXPECT_NEAR(h->Y, Y, 1e-12 * std::fabs(Y)) << c.V;
      EXPECT_NEAR(h->Gk, X * X * X * X * Y, 1e-11 * X * X * X * X * Y) << c.V;
      EXPECT_NEAR(h->Ik, (-0.077f - c.V) * h->Gk, 1e-15) << c.V;
    }
  });
}

// Every pairing of the three forms in both gates, over the voltages a spike
// sweeps and right next to each linoid's V0 (at V0 itself its limit A B, in
// single precision as the forms define it; a unit of V away and on to
// 0.1 mV away the formula, whose e^u - 1 cancels there): one step agrees with
// exponential Euler worked in long double from the forms with expl and
// expm1l, to 1e-12 relative.
TEST(HHStep, AgreesWithTheFormsInLongDoubleAcrossVoltagesAndNextToV0) {
  Rig rig;
  ForEachStep(rig, [&] {
    hh_channel_type* h = rig.h;
    const double dt = 2.5e-5;
    SetChannel(h, dt, 1.0f, 0.05f, 3.0f, 1.0f);
    using L = long double;
    auto rate = [](const Rate& r, double V) -> L {
      const L d = static_cast<L>(V) - static_cast<L>(r.V0), u = d / r.B;
      switch (r.form) {
        case 1: return r.A * std::exp(u);
        case 2: return r.A / (std::exp(u) + 1);
        default: return d == 0 ? static_cast<L>(r.A * r.B) : r.A * d / std::expm1(u);
      }
    };
    auto euler = [&](double x, const Rate& a, const Rate& b, double V) -> L {
      const L ra = rate(a, V), s = ra + rate(b, V), inf = ra / s;
      return inf + (x - inf) * std::exp(-s * dt);
    };
    // One parameter set per form for alpha, another for beta (V0s apart).
    const Rate alpha[3] = {{1, 70.0f, -0.02f, -0.065f}, {2, 1e3f, -0.01f, -0.035f}, {3, -1e5f, -0.01f, -0.04f}};
    const Rate beta[3] = {{1, 4e3f, -0.018f, -0.065f}, {2, 1.2e3f, -0.012f, -0.03f}, {3, -1e4f, -0.01f, -0.055f}};
    std::vector<double> Vs;
    for (double V = -0.1; V < 0.06; V += 0.00037) Vs.push_back(V);
    for (const Rate* r : {&alpha[2], &beta[2]}) {
      const double V0 = r->V0;
      Vs.push_back(V0);
      for (double away : {1e-15, 1e-12, 1e-9, 1e-6, 1e-4}) {
        Vs.push_back(V0 + away);
        Vs.push_back(V0 - away);
      }
      Vs.push_back(std::nextafter(V0, 1.0));
      Vs.push_back(std::nextafter(V0, -1.0));
    }
    double worst = 0.0;
    std::string where;
    for (int fa = 0; fa < 3; ++fa)
      for (int fb = 0; fb < 3; ++fb) {
        // Y takes the other pairing, so that each form sits in both lanes.
        SetGate(h, false, alpha[fa], beta[fb]);
        SetGate(h, true, alpha[fb], beta[fa]);
        for (double V : Vs) {
          *rig.Vm = V;
          h->X = 0.3;
          h->Y = 0.6;
          rig.Step();
          const L X = euler(0.3, alpha[fa], beta[fb], V), Y = euler(0.6, alpha[fb], beta[fa], V);
          for (auto [got, want] : {std::pair{h->X, X}, std::pair{h->Y, Y}, std::pair{h->Gk, X * X * X * Y}}) {
            const double e = static_cast<double>(std::fabs((got - want) / want));
            if (!(e <= worst)) {
              worst = e;
              where = "forms " + std::to_string(fa + 1) + "," + std::to_string(fb + 1) + " V " + std::to_string(V);
            }
          }
        }
      }
    EXPECT_LE(worst, 1e-12) << where;
  });
}

// A gate whose alpha has no form: each step, whichever takes it, prints the
// rule's warning once and gives the rule's states.
TEST(HHStep, AlphaWithoutAFormWarnsOncePerStep) {
  Rig rig;
  ForEachStep(rig, [&] {
    hh_channel_type* h = rig.h;
    SetChannel(h, 1e-5, 1.0f, 0.05f, 3.0f, 1.0f);
    *rig.Vm = -0.05;
    for (bool Y : {false, true}) {
      SetGate(h, Y, {0, 1e3f, -0.01f, -0.04f}, {1, 4e3f, -0.018f, -0.065f});
      SetGate(h, !Y, {1, 70.0f, -0.02f, -0.065f}, {2, 1e3f, -0.01f, -0.035f});
      testing::internal::CaptureStdout();
      ExpectStepIsRule(rig, Y ? "Y alpha form 0" : "X alpha form 0");
      std::fflush(stdout);
      const std::string out = testing::internal::GetCapturedStdout();
      // The rule's own step in ExpectStepIsRule warns once, the step once.
      const std::string line = "Warning - hh_update has no functional form for alpha\n";
      EXPECT_EQ(out, line + line) << (Y ? "Y" : "X");
    }
  });
}

// At debug level 2 the step prints its trace: the handler's header, then per
// gate the two rate forms and the state, alpha and alpha + beta before the
// integration.
TEST(HHStep, TracesAtDebugLevelTwo) {
  Rig rig;
  hh_channel_type* h = rig.h;
  clock_value[0] = 1e-5;
  h->object->method = 0;
  h->Xpower = 3.0f;
  h->Ypower = 1.0f;
  const Rate xa{3, -1e5f, -0.01f, -0.04f}, xb{1, 4e3f, -0.018f, -0.065f};
  const Rate ya{1, 70.0f, -0.02f, -0.065f}, yb{2, 1e3f, -0.01f, -0.035f};
  SetGate(h, false, xa, xb);
  SetGate(h, true, ya, yb);
  const double V = -0.065;
  *rig.Vm = V;
  h->X = 0.25;
  h->Y = 0.5;
  std::string expected = "hh_channel : '/hhstep/ch' action 'PROCESS'\n";
  char line[256];
  for (const auto& [gate, a, b, state] : {std::tuple{"X", xa, xb, 0.25}, std::tuple{"Y", ya, yb, 0.5}}) {
    std::snprintf(line, sizeof line, "    hh_update: alpha FORM = %d, A= %f B= %f V0 = %f\n", a.form, a.A, a.B, a.V0);
    expected += line;
    std::snprintf(line, sizeof line, "    hh_update:beta FORM = %d, A= %f B= %f V0 = %f\n", b.form, b.A, b.B, b.V0);
    expected += line;
    const double alpha = Formula(a, V), sum = alpha + Formula(b, V);
    std::snprintf(line, sizeof line, "\t hh_update: ch %s 0 value=%f A=%f B=%f dt=%f \n", gate, state, alpha, sum,
                  1e-5);
    expected += line;
  }
  const int saved = debug;
  debug = 2;
  testing::internal::CaptureStdout();
  rig.Step();
  std::fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  debug = saved;
  EXPECT_EQ(out, expected);
}
