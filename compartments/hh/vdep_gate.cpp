// Generic voltage-dependent gate: one gating variable m with
//   dm/dt = alpha(V) (1 - m) - beta(V) m,
//   rate(V) = (a + b V)/(c + exp((V + d)/f)),
// a form that covers the exponential, sigmoid and linoid shapes.
#include <cmath>
#include <cstdio>

#include "compartments/hh/hh.h"
#include "compartments/hh/hh_struct.h"
#include "kernel/library.h"
#include "kernel/exp_euler.h"
#include "kernel/schedule.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell_commands.h"

namespace {

// Steps one gating variable towards the balance of its opening and closing rates, or sets it there
// at once. PROCESS takes the potential from messages and either integrates through StepState or,
// for an instantaneous gate, uses SteadyAt; RESET starts the gate at equilibrium. The CALC actions
// evaluate the same rate form at a given voltage and hand the result back as a string held in one
// shared pointer.
constexpr int GATE_VOLTAGE = 0;
constexpr int GATE_EREST = 2;

// One rate; where the denominator vanishes exactly, its limit -b f/c. A
// numerator that is not zero there (beyond `tolerance`) is a real pole and
// is reported under `who`, but the limit is used all the same.
inline double Rate(double V, float a, float b, float c, float d, float f, float tolerance, const char* who,
                   const char* text, Element* element) {
  double N = a + b * V;
  double M = c + std::exp((d + V) / f);
  if (M != 0.0) return N / M;
  if (std::fabs(N) > tolerance) ErrorMessage(who, text, element);
  // Both N and M go to zero here, so the limit is the ratio of their slopes: b over exp((V +
  // d)/f)/f, where the exponential equals -c. For a = 0, b = 1, c = -1, d = 0, f = 1 at V = 0 this
  // gives -1 * 1 / -1 = 1, the limit of V/(exp(V) - 1).
  return -b * f / c;
}

// The string last handed out through passback, shared by the CALC actions of all gates. The next
// such action frees it, so a caller has to use or copy it before then.
char* calc_result = nullptr;

void PassBack(Action* action, double value) {
  FreeString(calc_result);
  calc_result = ftoa(value);
  action->passback = calc_result;
}

}  // namespace

double RateState(Element* element, double V, float a, float b, float c, float d, float f) {
  // The numerator may miss zero by a thousandth of |a| before it is reported, which absorbs
  // rounding in a + b V.
  return Rate(V, a, b, c, d, f, 0.001f * std::fabs(a), "RateState", "alpha divide by zero.", element);
}

double GateSteadyState(Element* element, double V, float aA, float aB, float aC, float aD, float aF, float bA,
                       float bB, float bC, float bD, float bF) {
  float tol = 0.001f * std::fabs(aA);
  double alpha = Rate(V, aA, aB, aC, aD, aF, tol, "GateSteadyState", "alpha divide by zero.", element);
  double beta = Rate(V, bA, bB, bC, bD, bF, tol, "GateSteadyState", "beta divide by zero.", element);
  return alpha / (alpha + beta);
}

namespace {

// The body of GateState, inlined into the gate's PROCESS.
[[gnu::always_inline]] inline double StepState(Element* element, int method, const char* name, double state,
                                               double V, float aA, float aB, float aC, float aD, float aF,
                                               float bA, float bB, float bC, float bD, float bF) {
  float tol = 0.001f * std::fabs(aA);
  double alpha = Rate(V, aA, aB, aC, aD, aF, tol, "GateState", "alpha divide by zero.", element);
  double beta = Rate(V, bA, bB, bC, bD, bF, tol, "GateState", "beta divide by zero.", element);
  double dt = clock_value[element->flags & ELEMENT_CLOCK_MASK];
  // The equation is regrouped as dm/dt = alpha - (alpha + beta) m, so the method gets alpha as the
  // drive and the sum as the decay rate. With alpha 3 and beta 1 the state relaxes to 3/4 at rate
  // 4.
  return IntegrateMethod(method, element, name, state, alpha, alpha + beta, dt);
}

}  // namespace

double GateState(Element* element, int method, const char* name, double state, double V, float aA, float aB,
                 float aC, float aD, float aF, float bA, float bB, float bC, float bD, float bF) {
  return StepState(element, method, name, state, V, aA, aB, aC, aD, aF, bA, bB, bC, bD, bF);
}

namespace {

inline double SteadyAt(vdep_gate_type* g, double V) {
  return GateSteadyState(g, V, g->alpha_A, g->alpha_B, g->alpha_C, g->alpha_D, g->alpha_F, g->beta_A, g->beta_B,
                         g->beta_C, g->beta_D, g->beta_F);
}

}  // namespace

int VDepGate(Element* element, Action* action) {
  vdep_gate_type* g = static_cast<vdep_gate_type*>(element);
  if (debug > 1) ActionHeader("VDepGate", element, action);

  switch (action->type) {
    case PROCESS: {
      Msg* m = g->msgin;
      // The last usable VOLTAGE message wins; with none, the gate goes on from the potential it
      // already holds.
      for (unsigned int n = g->nmsgin; n && m; --n, m = m->next_in)
        if (m->type == GATE_VOLTAGE && HasSlots(m, 1)) g->activation = static_cast<float>(SlotValue(m, 0));
      if (g->instantaneous) {
        g->m = SteadyAt(g, g->activation);
      } else {
        g->m = StepState(g, g->object->method, "m", g->m, g->activation, g->alpha_A, g->alpha_B, g->alpha_C,
                         g->alpha_D, g->alpha_F, g->beta_A, g->beta_B, g->beta_C, g->beta_D, g->beta_F);
      }
      return 0;
    }
    case RESET:
      // VOLTAGE messages are not read here: the gate settles at the last EREST value, or at the
      // stored potential if none arrives.
      for (Msg* m : MsgsIn(g))
        if (m->type == GATE_EREST && m->nslots >= 1) g->activation = static_cast<float>(MSGVALUE(m, 0));
      g->m = SteadyAt(g, g->activation);
      return 0;
    case SAVE2:
      SaveDoubles(action, &g->m, 1);
      return 0;
    case RESTORE2: {
      double value;
      int r = RestoreDoubles(action, &value, 1, "VDepGate", g);
      // A failed restore leaves m as it was and passes the nonzero result on to the kernel.
      if (r == 0) g->m = value;
      return r;
    }
    default:
      return 0;
  }
}

int VDepGate_CALC_MINF(Element* element, Action* action) {
  vdep_gate_type* g = static_cast<vdep_gate_type*>(element);
  double V;
  if (action->argc >= 1 && action->argv) {
    V = Atof(action->argv[0]);
    // Unlike the alpha and beta actions, this one changes the gate: both the stored potential and
    // m move to the requested voltage.
    g->activation = static_cast<float>(V);
  } else {
    ReportError("CALC_MINF action requires voltage argument\n");
    V = g->activation;
  }
  g->m = SteadyAt(g, V);
  PassBack(action, g->m);
  return 0;
}

namespace {

int CalcRate(Element* element, Action* action, bool alpha, const char* name) {
  vdep_gate_type* g = static_cast<vdep_gate_type*>(element);
  // A missing argument is reported, yet the rate at 0 V is still passed back; the gate's own
  // potential is not consulted.
  float V = 0.0f;
  if (action->argc >= 1 && action->argv) {
    V = Atof(action->argv[0]);
  } else {
    ReportError("%s action requires voltage argument\n", name);
  }
  double r = alpha ? RateState(g, V, g->alpha_A, g->alpha_B, g->alpha_C, g->alpha_D, g->alpha_F)
                   : RateState(g, V, g->beta_A, g->beta_B, g->beta_C, g->beta_D, g->beta_F);
  PassBack(action, r);
  return 0;
}

}  // namespace

int VDepGate_CALC_ALPHA(Element* element, Action* action) { return CalcRate(element, action, true, "CALC_ALPHA"); }
int VDepGate_CALC_BETA(Element* element, Action* action) { return CalcRate(element, action, false, "CALC_BETA"); }
