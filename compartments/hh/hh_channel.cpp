// The Hodgkin-Huxley channel: up to two gates X and Y obeying
//   dX/dt = alpha(V) (1 - X) - beta(V) X,
// with rates of three closed forms, and Gk = Gbar X^Xpower Y^Ypower (S).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "compartments/hh/hh.h"
#include "compartments/hh/hh_struct.h"
#include "kernel/library.h"
#include "kernel/integrate.h"
#include "kernel/schedule.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell_commands.h"

namespace {

constexpr int HH_VOLTAGE = 0;
// Past this exponent the rate forms take their limit instead of evaluating exp.
constexpr double kMaxExponent = 100.0;

// The three rate forms of u = (V - V0)/B: 1, A e^u; 2, A/(e^u + 1);
// 3, A (V - V0)/(e^u - 1), whose limit at V = V0 is A B. Real is the
// precision of V, V - V0 and u (float for the CALC actions, double for
// stepping); e^u is always taken in double, by FastExp when stepping
// (Guarded) and by the library's exp otherwise. Guarded, the stepping code
// takes each form's limit past kMaxExponent instead of overflowing e^u (the
// exponential form is held at its value there). *known is false for another
// form, whose rate is 0.
// Guarded, u is at most kMaxExponent here (or not a number), so FastExp's
// own range test reduces to its lower end.
template <bool Guarded>
inline double Exp(double u) {
  if constexpr (Guarded) {
    if (!(u > -700.0)) [[unlikely]]
      return std::exp(u);
    return FastExpInRange(u);
  }
  return std::exp(u);
}

// invB, when given, is 1/B, which stepping keeps from step to step.
template <bool Guarded, class Real>
[[gnu::always_inline]] inline double RateForm(int form, Real V, float A, float B, float V0, bool* known,
                                              const double* invB = nullptr) {
  *known = true;
  Real u = invB ? static_cast<Real>((V - V0) * *invB) : (V - V0) / B;
  switch (form) {
    case 1:
      if (Guarded && u > kMaxExponent) return A * std::exp(kMaxExponent);
      return A * Exp<Guarded>(static_cast<double>(u));
    case 2:
      if (Guarded && u > kMaxExponent) return 0.0;
      return A / (Exp<Guarded>(static_cast<double>(u)) + 1.0);
    case 3:
      if (V == V0) return A * B;
      if (Guarded && u > kMaxExponent) return 0.0;
      return static_cast<Real>(V - V0) * A / (Exp<Guarded>(static_cast<double>(u)) - 1.0);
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

// 1/B of a rate form, kept with the B it was taken from, so that a B changed
// by any write is seen on the very next step. A record that never stepped
// holds 0 for both. B and the kept one compare bit for bit (which also tells
// -0 from 0), and a kept inverse of 0 is always taken afresh.
[[gnu::always_inline]] inline const double* InverseB(float B, float* seen, double* inv) {
  std::uint32_t b, s;
  std::memcpy(&b, &B, sizeof b);
  std::memcpy(&s, seen, sizeof s);
  std::uint64_t i;
  std::memcpy(&i, inv, sizeof i);
  if (b != s || i == 0) [[unlikely]] {
    *seen = B;
    *inv = 1.0 / static_cast<double>(B);
  }
  return inv;
}

// The kept reciprocals of one gate's two rate forms.
struct GateCache {
  float* alpha_seen;
  double* alpha_inv;
  float* beta_seen;
  double* beta_inv;
};

// One gate's step at V (V) over dt (s): the body of hh_update, inlined into
// the channel's PROCESS, which compiles it once with and once without the
// debugging output.
template <bool Trace>
[[gnu::always_inline]] inline void GateStep(Element* element, double* state, const char* gate, int method,
                                            int alpha_form, int beta_form, double V, float alpha_A, float alpha_B,
                                            float alpha_V0, float beta_A, float beta_B, float beta_V0, double dt,
                                            const GateCache* cache) {
  if (Trace) DebugForms("hh_update", alpha_form, alpha_A, alpha_B, alpha_V0, beta_form, beta_A, beta_B, beta_V0);
  bool known;
  double alpha = RateForm<true>(alpha_form, V, alpha_A, alpha_B, alpha_V0, &known,
                                cache ? InverseB(alpha_B, cache->alpha_seen, cache->alpha_inv) : nullptr);
  if (!known) [[unlikely]]
    std::printf("Warning - hh_update has no functional form for alpha\n");
  double beta = RateForm<true>(beta_form, V, beta_A, beta_B, beta_V0, &known,
                               cache ? InverseB(beta_B, cache->beta_seen, cache->beta_inv) : nullptr);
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
                   beta_B, beta_V0, dt, nullptr);
  else
    GateStep<false>(element, state, gate, method, alpha_form, beta_form, V, alpha_A, alpha_B, alpha_V0, beta_A,
                    beta_B, beta_V0, dt, nullptr);
}

namespace {

// A step of both gates, then the conductance and current.
template <bool Trace>
[[gnu::always_inline]] inline void Process(hh_channel_type* h) {
  const double V = Voltage(h);
  const int method = h->object->method;
  const double dt = clock_value[h->flags & ELEMENT_CLOCK_MASK];
  if (h->Xpower != 0) {
    const GateCache c{&h->X_alpha_Bseen, &h->X_alpha_invB, &h->X_beta_Bseen, &h->X_beta_invB};
    GateStep<Trace>(h, &h->X, "X", method, h->X_alpha_FORM, h->X_beta_FORM, V, h->X_alpha_A, h->X_alpha_B,
                    h->X_alpha_V0, h->X_beta_A, h->X_beta_B, h->X_beta_V0, dt, &c);
  }
  if (h->Ypower != 0) {
    const GateCache c{&h->Y_alpha_Bseen, &h->Y_alpha_invB, &h->Y_beta_Bseen, &h->Y_beta_invB};
    GateStep<Trace>(h, &h->Y, "Y", method, h->Y_alpha_FORM, h->Y_beta_FORM, V, h->Y_alpha_A, h->Y_alpha_B,
                    h->Y_alpha_V0, h->Y_beta_A, h->Y_beta_B, h->Y_beta_V0, dt, &c);
  }
  Conductance(h);
  h->Ik = (h->Ek - V) * h->Gk;
}

[[gnu::noinline]] int ChannelStep(hh_channel_type* h) {
  Process<false>(h);
  return 0;
}

[[gnu::noinline]] int ChannelActions(Element* element, Action* action) {
  hh_channel_type* h = static_cast<hh_channel_type*>(element);
  if (debug > 1) ActionHeader("hh_channel", element, action);

  switch (action->type) {
    case PROCESS:
      if (debug >= 2) [[unlikely]]
        Process<true>(h);
      else
        Process<false>(h);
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
      }
      return r;
    }
    default:
      return 0;
  }
}

}  // namespace

// The step goes straight to its own function, before anything of the other
// actions is set up.
int hh_channel(Element* element, Action* action) {
  if (action->type == PROCESS && debug <= 1) [[likely]]
    return ChannelStep(static_cast<hh_channel_type*>(element));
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
