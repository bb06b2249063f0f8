// Two-state ligand channel: R <-> TR1 <-> TR2 -> R with voltage-dependent
// rates, integrated by its own forward Euler step:
//   dTR1/dt = a11 TR1 + a12 TR2 + b1,  dTR2/dt = a21 TR1 + a22 TR2 + b2.
#include <cmath>
#include <cstdio>

#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "shell/debug.h"
#include "tables/chan/chan.h"

namespace {

// Follows the fractions of receptors in states TR1 and TR2; the free fraction is not stored but
// taken as 1 - TR1 - TR2. Common reads the messages and builds the coefficients of the two linear
// equations. RESET solves these for their steady state and PROCESS advances them by one clock
// step, after which Output picks the conducting fraction. Common has to run first in both, since
// the a and b fields are rebuilt from the current inputs.
enum : int { MSG_VOLTAGE = 0, MSG_LIGAND = 1 };

// T^order for the orders the scheme knows: 0 gives 1, above 1 a power,
// anything else the concentration itself.
double LigandTerm(double L, float order) {
  if (order == 0.0f) return 1.0;
  if (order > 1.0f) return std::pow(L, static_cast<double>(order));
  return L;
}

double Common(ligand2_chan_type* c) {
  // Both inputs start at 0 on each call, so one without a message counts as 0 and not as its last
  // value.
  double v = 0.0, L = 0.0;
  Msg* m = c->msgin;
  for (unsigned int n = c->nmsgin; n && m; --n, m = m->next_in) {
    if (!HasSlots(m, 1)) continue;
    if (m->type == MSG_VOLTAGE) {
      v = SlotValue(m, 0);
      c->Vm = static_cast<float>(v);
    } else if (m->type == MSG_LIGAND) {
      L = SlotValue(m, 0);
      c->ligand = static_cast<float>(L);
    }
  }
  double k2f = EvalRate(&c->k2f, v), k2b = EvalRate(&c->k2b, v);
  double k1f = EvalRate(&c->k1f, v), k1b = EvalRate(&c->k1b, v);
  double gamma = EvalRate(&c->gamma, v), delta = EvalRate(&c->delta, v);
  double P1 = LigandTerm(L, c->rxn_ord1), P2 = LigandTerm(L, c->rxn_ord2);
  // Replacing the free receptor by 1 - TR1 - TR2 yields these coefficients: each flow out of the
  // free state leaves a constant in b1 or b2 and the same amount, negated, in both columns of its
  // row.
  c->a11 = static_cast<float>(-k2f * P2 - k1b - k1f * P1);
  c->a12 = static_cast<float>(k2b - k1f * P1);
  c->b1 = static_cast<float>(k1f * P1);
  c->a21 = static_cast<float>(k2f * P2 - delta * P1 * P2);
  c->a22 = static_cast<float>(-k2b - gamma - delta * P1 * P2);
  c->b2 = static_cast<float>(delta * P1 * P2);
  return v;
}

void Output(ligand2_chan_type* c, double v) {
  switch (c->cond_state) {
    case 0: c->G = static_cast<float>((1.0 - c->TR1 - c->TR2) * c->Gbar); break;
    case 1: c->G = static_cast<float>(c->TR1 * c->Gbar); break;
    case 2: c->G = static_cast<float>(c->TR2 * c->Gbar); break;
    // Another cond_state leaves G as it was.
    default: break;
  }
  c->I = static_cast<float>((v - c->Vr) * c->G);
}

}  // namespace

int ligand2_chan(Element* element, Action* action) {
  ligand2_chan_type* c = static_cast<ligand2_chan_type*>(element);
  if (debug > 1) ActionHeader("ligand2_chan", element, action);
  switch (action->type) {
    case INIT:
      c->activation = 0.0f;
      break;
    case RESET: {
      double v = Common(c);
      // Cramer's rule for both derivatives equal to 0, with the products formed in double to limit
      // rounding in the differences. With k1f, k1b, k2f, k2b and both ligand terms 1, and gamma
      // and delta 0, det is 3 and TR1 and TR2 are each 1/3.
      double det = static_cast<double>(c->a11) * c->a22 - static_cast<double>(c->a12) * c->a21;
      c->TR1 = (static_cast<double>(c->a12) * c->b2 - static_cast<double>(c->a22) * c->b1) / det;
      c->TR2 = (static_cast<double>(c->a21) * c->b1 - static_cast<double>(c->a11) * c->b2) / det;
      Output(c, v);
      break;
    }
    case PROCESS: {
      double v = Common(c);
      double dt = clock_value[c->flags & ELEMENT_CLOCK_MASK];
      // Both slopes are taken before either state changes; otherwise d2 would mix the new TR1 with
      // the old TR2.
      double d1 = c->a11 * c->TR1 + c->a12 * c->TR2 + c->b1;
      double d2 = c->a21 * c->TR1 + c->a22 * c->TR2 + c->b2;
      if (debug >= 1) std::printf("2 state: TR1=%f TR2=%f TR1'=%f TR2'=%f\n", c->TR1, c->TR2, d1, d2);
      c->TR1 += d1 * dt;
      c->TR2 += d2 * dt;
      if (debug >= 1) std::printf("After Euler: TR1=%f TR2=%f \n", c->TR1, c->TR2);
      Output(c, v);
      break;
    }
    case CHECK:
      CheckVoltageAndLigand(c, " ligand2_chan");
      break;
    default:
      break;
  }
  return 0;
}
