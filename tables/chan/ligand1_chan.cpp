// One-state ligand channel, [R] + n[G] <-> [R-G^n]: the activation gate
// opens at rate alpha L^n and closes at beta; an optional inactivation gate
// is voltage-dependent (inact_ss, inact_tau) or ligand-dependent (gamma,
// and delta times L^m). MODULATE messages scale the four rates.
#include <cmath>
#include <cstdio>

#include "kernel/exp_euler.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "shell/debug.h"
#include "tables/chan/chan.h"

namespace {

// Runs a channel whose activation depends on ligand and voltage, with an inactivation gate of
// either kind. ReadMessages first stores the inputs and the four multipliers in the record; the
// rate functions then evaluate, scale and combine the rates, and Output turns the gates into G and
// I. RESET sets the gates in use to their steady state, while PROCESS integrates them over one
// clock step. A gate with power 0 is passed over in both.
enum : int { MSG_VOLTAGE = 0, MSG_LIGAND = 1, MSG_MODULATE = 2 };

double ReadMessages(ligand1_chan_type* c) {
  // The voltage returned starts at 0 on each call, whereas the ligand and the multipliers keep
  // their stored values when no message brings new ones.
  double v = 0.0;
  Msg* m = c->msgin;
  for (unsigned int n = c->nmsgin; n && m; --n, m = m->next_in) {
    switch (m->type) {
      case MSG_VOLTAGE:
        if (!HasSlots(m, 1)) break;
        v = SlotValue(m, 0);
        c->Vm = static_cast<float>(v);
        break;
      case MSG_LIGAND:
        if (HasSlots(m, 1)) c->ligand = static_cast<float>(SlotValue(m, 0));
        break;
      case MSG_MODULATE: {
        if (!HasSlots(m, 2)) break;
        // Truncation turns 2.9 into 2. The range is tested while the index is still a double, so a
        // huge value or a NaN goes to the error branch and is never cast to an array index.
        double which = std::trunc(SlotValue(m, 1));
        double value = SlotValue(m, 0);
        if (which >= 0.0 && which <= 3.0)
          c->modulator[static_cast<int>(which)] = static_cast<float>(value);
        else
          ErrorMessage(" ligand1_chan", "MODULATE names a rate outside 0..3 in", c);
        break;
      }
      default:
        break;
    }
  }
  return v;
}

void ActivationRates(ligand1_chan_type* c, double v) {
  EvalRate(&c->alpha, v);
  EvalRate(&c->beta, v);
  // Scaling in place does not build up over the steps, because EvalRate has just written a fresh
  // rate_const.
  c->alpha.rate_const *= c->modulator[0];
  c->beta.rate_const *= c->modulator[1];
  // Leaves the steady state in act_inf and the total rate in act_tau. With alpha 2, beta 1, ligand
  // 3 and order 1, the total is 2*3 + 1 = 7 and the steady state 1 - 1/7 = 0.857. A beta of 0 is
  // reported as an error, and both fields then keep their former values.
  lig_rate_const(c, &c->act_inf, &c->act_tau, 0, c->alpha.rate_const, c->beta.rate_const, c->ligand, c->rxn_ord);
}

void LigandInactivationRates(ligand1_chan_type* c, double v) {
  EvalRate(&c->gamma, v);
  EvalRate(&c->delta, v);
  c->gamma.rate_const *= c->modulator[2];
  c->delta.rate_const *= c->modulator[3];
  if (debug >= 1)
    std::printf(" ligand1_chan: gamma.rate_const=%f delta=%f \n", c->gamma.rate_const, c->delta.rate_const);
  // The 1 moves the ligand term to the backward rate, so more ligand means more inactivation. With
  // gamma 1, delta 0.5, ligand 2 and order 1, the total rate is 0.5*2 + 1 = 2 and inact_inf is
  // 1/2.
  lig_rate_const(c, &c->inact_inf, &c->inact_rate, 1, c->gamma.rate_const, c->delta.rate_const, c->ligand,
                 c->inact_rxn_ord);
}

void Output(ligand1_chan_type* c) {
  c->G = static_cast<float>(ChanConductance(c->Gbar, c->act, c->act_power, c->inact, c->inact_power));
  c->I = (c->Vm - c->Vr) * c->G;
}

}  // namespace

int ligand1_chan(Element* element, Action* action) {
  ligand1_chan_type* c = static_cast<ligand1_chan_type*>(element);
  if (debug > 1) ActionHeader("ligand1_chan", element, action);
  switch (action->type) {
    case INIT:
      c->activation = 0.0f;
      for (float& m : c->modulator) m = 1.0f;
      break;
    case RESET: {
      // The multipliers return to 1 before the messages are read, so that a MODULATE message
      // present at RESET still counts. PROCESS has no such line, and there a multiplier lasts
      // until another message or a RESET replaces it.
      for (float& m : c->modulator) m = 1.0f;
      double v = ReadMessages(c);
      if (c->act_power != 0.0f) {
        ActivationRates(c, v);
        c->act = c->act_inf;
      }
      if (c->inact_power != 0.0f) {
        if (c->inact_type == 0) {
          c->inact = EvalRate(&c->inact_ss, v);
        } else if (c->inact_type == 1) {
          LigandInactivationRates(c, v);
          c->inact = c->inact_inf;
        }
      }
      Output(c);
      break;
    }
    case PROCESS: {
      double v = ReadMessages(c);
      const int method = c->object->method;
      const double dt = clock_value[c->flags & ELEMENT_CLOCK_MASK];
      float A = 0.0f, B = 0.0f;
      if (c->act_power != 0.0f) {
        // The same steps as ActivationRates, written out so that the trace can print the scaled
        // rates before they are combined. A change to one belongs in the other too.
        EvalRate(&c->alpha, v);
        EvalRate(&c->beta, v);
        c->alpha.rate_const *= c->modulator[0];
        c->beta.rate_const *= c->modulator[1];
        if (debug >= 1)
          std::printf(" ligand1_chan: alpha.rate_const=%f beta=%f \n", c->alpha.rate_const, c->beta.rate_const);
        lig_rate_const(c, &c->act_inf, &c->act_tau, 0, c->alpha.rate_const, c->beta.rate_const, c->ligand,
                       c->rxn_ord);
        // act_tau is a rate, so it multiplies here where a time constant would divide. In the
        // example of 0.857 and 7, A is 6, which is alpha times the ligand term, and B is 7.
        A = c->act_inf * c->act_tau;
        B = c->act_tau;
        c->act = IntegrateMethod(method, c, "act", c->act, A, B, dt);
        if (debug >= 1) std::printf(" ligand1_chan: A=%f B=%f act=%f\n", A, B, c->act);
      }
      if (c->inact_power != 0.0f) {
        if (c->inact_type == 0) {
          float ss = EvalRate(&c->inact_ss, v), tau = EvalRate(&c->inact_tau, v);
          if (tau == 0.0f) {
            c->inact = ss;  // no time constant: the gate follows its steady state
          } else {
            // inact_tau is a true time constant, hence the division.
            A = ss / tau;
            B = 1.0f / tau;
            c->inact = IntegrateMethod(method, c, "inact", c->inact, A, B, dt);
          }
        } else if (c->inact_type == 1) {
          LigandInactivationRates(c, v);
          A = c->inact_inf * c->inact_rate;
          B = c->inact_rate;
          c->inact = IntegrateMethod(method, c, "inact", c->inact, A, B, dt);
        }
        if (debug >= 1) std::printf(" ligand1_chan: A=%f B=%f inact=%f\n", A, B, c->inact);
      }
      Output(c);
      if (debug >= 1)
        std::printf(" ligand1_chan: G=%f, I=%f act = %f inact= %f\n", c->G, c->I, c->act, c->inact);
      break;
    }
    case CHECK:
      // The check counts messages numbered 0 and 1 and expects exactly two, so VOLTAGE and LIGAND
      // must keep those numbers. MODULATE messages are not counted.
      CheckVoltageAndLigand(c, " ligand1_chan");
      break;
    case SAVE2:
      SaveActInact(action, c);
      break;
    case RESTORE2:
      return RestoreActInact(action, c, "ligand1_chan.c");
    default:
      break;
  }
  return 0;
}
