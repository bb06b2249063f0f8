// The Hodgkin-Huxley channel: up to two gates X and Y obeying
//   dX/dt = alpha(V) (1 - X) - beta(V) X,
// with rates of three closed forms, and Gk = Gbar X^Xpower Y^Ypower (S).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>

#include "compartments/hh/hh.h"
#include "compartments/hh/hh_channel_parts.h"
#include "compartments/hh/hh_struct.h"
#include "kernel/library.h"
#include "kernel/exp_euler.h"
#include "kernel/schedule.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell_commands.h"

using namespace hh_channel_parts;

namespace {

// The three rate forms of u = (V - V0)/B: 1, A e^u; 2, A/(e^u + 1);
// 3, A (V - V0)/(e^u - 1), whose limit at V = V0 is A B. Real is the
// precision of V, V - V0 and u (float for the CALC actions, double for
// stepping). Unguarded (the CALC actions and the steady state), u is
// (V - V0)/B and e^u the library's exp. Guarded (stepping), u is
// (V - V0) (1/B), 1/B taken apart from the voltage so that the step waits
// on a product and not on a quotient; e^u, e^u + 1 and e^u - 1 are each
// FastExp's, the last to full precision near u = 0, so that a linoid next to
// V0 keeps its digits; past kMaxExponent each form takes its limit instead
// of overflowing e^u (the exponential form is held at its value there). A
// linoid whose e^u - 1 is 0 (V at V0, or u below the smallest double) takes
// its limit A B. *known is false for another form, whose rate is 0.
namespace guarded {

// u is at most kMaxExponent here (or not a number), so FastExp's own range
// test reduces to its lower end.
inline double Exp(double u) {
  if (!(u > -700.0)) [[unlikely]]
    return std::exp(u);
  return FastExpInRange(u);
}
inline double ExpPlusOne(double u) {
  if (!(u > -700.0)) [[unlikely]]
    return std::exp(u) + 1.0;
  return FastExpPlusOneInRange(u);
}
inline double ExpMinusOne(double u) {
  if (!(u > -700.0)) [[unlikely]]
    return std::expm1(u);
  return FastExpMinusOneInRange(u);
}

}  // namespace guarded

template <bool Guarded, class Real>
[[gnu::always_inline]] inline double RateForm(int form, Real V, float A, float B, float V0, bool* known) {
  *known = true;
  if constexpr (Guarded) {
    const double d = V - V0, u = d * (1.0 / B);
    switch (form) {
      case 1:
        if (u > kMaxExponent) return A * std::exp(kMaxExponent);
        return A * guarded::Exp(u);
      case 2:
        if (u > kMaxExponent) return 0.0;
        return A / guarded::ExpPlusOne(u);
      case 3: {
        if (V == V0) return A * B;
        if (u > kMaxExponent) return 0.0;
        const double den = guarded::ExpMinusOne(u);
        if (den == 0.0) return A * B;
        return d * A / den;
      }
      default:
        *known = false;
        return 0.0;
    }
  }
  Real u = (V - V0) / B;
  switch (form) {
    case 1: return A * std::exp(static_cast<double>(u));
    case 2: return A / (std::exp(static_cast<double>(u)) + 1.0);
    case 3:
      if (V == V0) return A * B;
      return static_cast<Real>(V - V0) * A / (std::exp(static_cast<double>(u)) - 1.0);
    default:
      *known = false;
      return 0.0;
  }
}

inline void Conductance(hh_channel_type* h) {
  double g = h->Gbar;
  if (h->Xpower != 0) g *= GatePower(h->X, h->Xpower);
  if (h->Ypower != 0) g *= GatePower(h->Y, h->Ypower);
  h->Gk = g;
}

// The first slot of the last VOLTAGE message; 0 without one.
inline double Voltage(hh_channel_type* h) {
  double V = 0.0;
  Msg* m = h->msgin;
  for (unsigned int n = h->nmsgin; n && m; --n, m = m->next_in)
    if (m->type == HH_VOLTAGE && HasSlots(m, 1)) V = SlotValue(m, 0);
  return V;
}

void DebugForms(const char* who, int af, float aA, float aB, float aV0, int bf, float bA, float bB, float bV0) {
  std::printf("    %s: alpha FORM = %d, A= %f B= %f V0 = %f\n", who, af, aA, aB, aV0);
  std::printf("    %s:beta FORM = %d, A= %f B= %f V0 = %f\n", who, bf, bA, bB, bV0);
}

// The text handed back by the last CALC action; `call` copies it.
char* calc_result = nullptr;

void PassBack(Action* action, double value) {
  FreeString(calc_result);
  calc_result = ftoa(value);
  action->passback = calc_result;
}

enum class Calc { MINF, ALPHA, BETA };

int HHCalc(Element* element, Action* action, Calc which, const char* name) {
  hh_channel_type* h = static_cast<hh_channel_type*>(element);
  if (action->argc != 2 || !action->argv) {
    ReportError("usage : %s gate voltage\n", name);
    return 0;
  }
  const char* gate = action->argv[0];
  float V = Atof(action->argv[1]);
  float alpha = 0.0f, beta = 0.0f;
  if (std::strcmp(gate, "X") == 0) {
    alpha = GateVal(h->X_alpha_FORM, V, h->X_alpha_A, h->X_alpha_B, h->X_alpha_V0);
    beta = GateVal(h->X_beta_FORM, V, h->X_beta_A, h->X_beta_B, h->X_beta_V0);
  } else if (std::strcmp(gate, "Y") == 0) {
    alpha = GateVal(h->Y_alpha_FORM, V, h->Y_alpha_A, h->Y_alpha_B, h->Y_alpha_V0);
    beta = GateVal(h->Y_beta_FORM, V, h->Y_beta_A, h->Y_beta_B, h->Y_beta_V0);
  }
  float value;
  switch (which) {
    case Calc::ALPHA: value = alpha; break;
    case Calc::BETA: value = beta; break;
    default: {
      float sum = alpha + beta;
      value = alpha / sum;
      break;
    }
  }
  PassBack(action, value);
  return 0;
}

}  // namespace

float GateVal(int form, float V, float A, float B, float V0) {
  bool known;
  return static_cast<float>(RateForm<false>(form, V, A, B, V0, &known));
}

void hh_evaluate(double* result, int alpha_form, int beta_form, double V, float alpha_A, float alpha_B,
                 float alpha_V0, float beta_A, float beta_B, float beta_V0) {
  if (debug >= 2)
    DebugForms("hh_evaluate", alpha_form, alpha_A, alpha_B, alpha_V0, beta_form, beta_A, beta_B, beta_V0);
  bool known;
  double alpha = RateForm<false>(alpha_form, V, alpha_A, alpha_B, alpha_V0, &known);
  if (!known) std::printf("Warning - hh_update has no functional form for alpha\n");
  double beta = RateForm<false>(beta_form, V, beta_A, beta_B, beta_V0, &known);
  *result = alpha / (alpha + beta);
}

namespace {

// One gate's step at V (V) over dt (s), written as the rule reads: the
// debugging output and hh_update take this way.
template <bool Trace>
[[gnu::always_inline]] inline void GateStep(Element* element, double* state, const char* gate, int method,
                                            int alpha_form, int beta_form, double V, float alpha_A, float alpha_B,
                                            float alpha_V0, float beta_A, float beta_B, float beta_V0, double dt) {
  if (Trace) DebugForms("hh_update", alpha_form, alpha_A, alpha_B, alpha_V0, beta_form, beta_A, beta_B, beta_V0);
  bool known;
  double alpha = RateForm<true>(alpha_form, V, alpha_A, alpha_B, alpha_V0, &known);
  if (!known) [[unlikely]]
    std::printf("Warning - hh_update has no functional form for alpha\n");
  double beta = RateForm<true>(beta_form, V, beta_A, beta_B, beta_V0, &known);
  if (Trace) {
    std::printf("\t hh_update: ");
    std::printf("%s %s %d value=%f A=%f B=%f dt=%f \n", element->name, gate, method, *state, alpha, alpha + beta,
                dt);
  }
  *state = IntegrateMethod(method, element, gate, *state, alpha, alpha + beta, dt);
}

}  // namespace

void hh_update(Element* element, double* state, const char* gate, int method, int alpha_form, int beta_form,
               double V, float alpha_A, float alpha_B, float alpha_V0, float beta_A, float beta_B,
               float beta_V0) {
  const double dt = clock_value[element->flags & ELEMENT_CLOCK_MASK];
  if (debug >= 2)
    GateStep<true>(element, state, gate, method, alpha_form, beta_form, V, alpha_A, alpha_B, alpha_V0, beta_A,
                   beta_B, beta_V0, dt);
  else
    GateStep<false>(element, state, gate, method, alpha_form, beta_form, V, alpha_A, alpha_B, alpha_V0, beta_A,
                    beta_B, beta_V0, dt);
}

namespace {

// Both rates of gate X (Y false) or Y by the rule, with its warning for an
// unknown alpha form.
struct RatePair {
  double alpha, beta;
};
RatePair RuleRates(const hh_channel_type* h, bool Y, double V) {
  bool known;
  RatePair r;
  if (Y) {
    r.alpha = RateForm<true>(h->Y_alpha_FORM, V, h->Y_alpha_A, h->Y_alpha_B, h->Y_alpha_V0, &known);
    if (!known) std::printf("Warning - hh_update has no functional form for alpha\n");
    r.beta = RateForm<true>(h->Y_beta_FORM, V, h->Y_beta_A, h->Y_beta_B, h->Y_beta_V0, &known);
  } else {
    r.alpha = RateForm<true>(h->X_alpha_FORM, V, h->X_alpha_A, h->X_alpha_B, h->X_alpha_V0, &known);
    if (!known) std::printf("Warning - hh_update has no functional form for alpha\n");
    r.beta = RateForm<true>(h->X_beta_FORM, V, h->X_beta_A, h->X_beta_B, h->X_beta_V0, &known);
  }
  return r;
}

// x^p for a gate power p (bits) that is not 0.
inline double Power(double x, std::uint32_t p) {
  double power;
  if (ProductPower(x, p, &power)) return power;
  float f;
  std::memcpy(&f, &p, sizeof f);
  return std::pow(x, static_cast<double>(f));
}

}  // namespace

int hh_channel_parts::RuleStep(hh_channel_type* h) {
  const double V = Voltage(h);
  const int method = h->object->method;
  const double dt = clock_value[h->flags & ELEMENT_CLOCK_MASK];
  double g = h->Gbar;
  const std::uint32_t xp = Bits(h->Xpower), yp = Bits(h->Ypower);
  if (NonZero(xp)) {
    const RatePair r = RuleRates(h, false, V);
    h->X = IntegrateMethod(method, h, "X", h->X, r.alpha, r.alpha + r.beta, dt);
    g *= Power(h->X, xp);
  }
  if (NonZero(yp)) {
    const RatePair r = RuleRates(h, true, V);
    h->Y = IntegrateMethod(method, h, "Y", h->Y, r.alpha, r.alpha + r.beta, dt);
    g *= Power(h->Y, yp);
  }
  h->Gk = g;
  h->Ik = (h->Ek - V) * g;
  return 0;
}

namespace {

// The step with the debugging output: both gates, then the conductance and
// current.
void TracedStep(hh_channel_type* h) {
  const double V = Voltage(h);
  const int method = h->object->method;
  const double dt = clock_value[h->flags & ELEMENT_CLOCK_MASK];
  if (h->Xpower != 0)
    GateStep<true>(h, &h->X, "X", method, h->X_alpha_FORM, h->X_beta_FORM, V, h->X_alpha_A, h->X_alpha_B,
                   h->X_alpha_V0, h->X_beta_A, h->X_beta_B, h->X_beta_V0, dt);
  if (h->Ypower != 0)
    GateStep<true>(h, &h->Y, "Y", method, h->Y_alpha_FORM, h->Y_beta_FORM, V, h->Y_alpha_A, h->Y_alpha_B,
                   h->Y_alpha_V0, h->Y_beta_A, h->Y_beta_B, h->Y_beta_V0, dt);
  Conductance(h);
  h->Ik = (h->Ek - V) * h->Gk;
}

[[gnu::noinline]] int ChannelActions(Element* element, Action* action) {
  hh_channel_type* h = static_cast<hh_channel_type*>(element);
  if (debug > 1) ActionHeader("hh_channel", element, action);

  switch (action->type) {
    case PROCESS:
      if (debug >= 2) [[unlikely]]
        TracedStep(h);
      else
        HHChannelProcessPaired(h);
      return 0;
    case INIT:
      h->activation = 0;
      return 0;
    case RESET: {
      h->activation = 0;
      double V = Voltage(h);
      if (h->Xpower != 0)
        hh_evaluate(&h->X, h->X_alpha_FORM, h->X_beta_FORM, V, h->X_alpha_A, h->X_alpha_B, h->X_alpha_V0,
                    h->X_beta_A, h->X_beta_B, h->X_beta_V0);
      if (h->Ypower != 0)
        hh_evaluate(&h->Y, h->Y_alpha_FORM, h->Y_beta_FORM, V, h->Y_alpha_A, h->Y_alpha_B, h->Y_alpha_V0,
                    h->Y_beta_A, h->Y_beta_B, h->Y_beta_V0);
      Conductance(h);
      return 0;
    }
    case CHECK:
      if (h->nmsgin == 0) ErrorMessage("hh_channel", "Missing v msg.", h);
      return 0;
    case SAVE2: {
      double values[2] = {h->X, h->Y};
      SaveDoubles(action, values, 2);
      return 0;
    }
    case RESTORE2: {
      double values[2];
      int r = RestoreDoubles(action, values, 2, "hh_channel", h);
      if (r == 0) {
        h->X = values[0];
        h->Y = values[1];
        // The conductance the next step hands on follows from the gates:
        // recomputed, the run goes on as it went on from the save.
        Conductance(h);
      }
      return r;
    }
    default:
      return 0;
  }
}

}  // namespace

int HHChannelInit(Element* element) {
  static_cast<hh_channel_type*>(element)->activation = 0;
  return 0;
}

void HHChannelInitBatch(Element* const* elements, int n) {
  for (int i = 0; i < n; ++i) static_cast<hh_channel_type*>(elements[i])->activation = 0;
}

int hh_channel(Element* element, Action* action) {
  if (action->type == PROCESS && debug <= 1) [[likely]]
    return HHChannelProcess(element);
  return ChannelActions(element, action);
}

int hh_channel_CALC_MINF(Element* element, Action* action) {
  return HHCalc(element, action, Calc::MINF, "CALC_MINF");
}
int hh_channel_CALC_ALPHA(Element* element, Action* action) {
  return HHCalc(element, action, Calc::ALPHA, "CALC_ALPHA");
}
int hh_channel_CALC_BETA(Element* element, Action* action) {
  return HHCalc(element, action, Calc::BETA, "CALC_BETA");
}
