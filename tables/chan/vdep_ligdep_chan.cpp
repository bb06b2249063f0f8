// Two-gate inf/tau channel whose steady states and time constants depend
// on the voltage and a ligand: separably (voltage record times a ligand
// record at log10 L, type 0) or through shape parameters set from the
// ligand (types 1-3).
#include <cmath>
#include <cstdio>

#include "kernel/exp_euler.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "shell/debug.h"
#include "tables/chan/chan.h"

namespace {

// Runs a channel with two gates, where every steady state and time constant has its own type
// saying how the ligand enters. ReadMessages supplies voltage and ligand; a value is then built in
// three steps: ShapeUpdate sets the curve's parameters from the ligand, VoltageValue evaluates the
// curve, and LigandFactor multiplies in a ligand record. The first and last step exclude each
// other by type. RESET takes the steady state through Steady, PROCESS makes a time step through
// Gate, and Output finishes both with G and I.
enum : int { MSG_VOLTAGE = 0, MSG_LIGAND = 1 };

void ShapeUpdate(vdep_ligdep_chan_type* c, vdep_ligdep_rate_const_type* X, int type, double L, const char* name) {
  // For type 0 the min, max, v0 and slope fields are used as they stand. For types 1 to 3 they are
  // overwritten at each evaluation, so values set there by hand do not last. Under type 1 with
  // v0_int = -20, v0_slp = 5 and ligand 2, v0 becomes -10.
  if (type <= 0) return;
  cadep_rate_const(c, type, &X->min, &X->max, &X->v0, &X->slope, L, X->min_slp, X->min_int, X->max_slp, X->max_int,
                   X->v0_slp, X->v0_int, X->slope_slp, X->slope_int);
  if (debug >= 1)
    std::printf(" vdep_ligdep: %s: min, max, slp, v0 = %f %f %f %f \n", name, X->min, X->max, X->slope, X->v0);
}

float VoltageValue(vdep_ligdep_rate_const_type* X, double v) {
  // The inner power is fixed at 1 and the inner offset at 0, as this record has no fields for
  // them. With power -1, offset 1, min 0 and max 1 the curve is a sigmoid that passes 0.5 at v0.
  vdep_rate_const(&X->rate_const, v, X->min, X->max, X->v0, X->slope, 1.0, X->power, 0.0, X->offset);
  return X->rate_const;
}

void LigandFactor(vdep_ligdep_rate_const_type* X, vdep_rate_const_type* Y, int type, double L, const char* trace) {
  if (type != 0) return;
  // The record is evaluated with log10 of the ligand in the place of a voltage, so its v0 and
  // slope are in decades: a ligand of 0.001 enters as -3.
  EvalRate(Y, std::log(L) / std::log(10.0));
  // trace serves as the format string, so it must hold exactly one %f.
  if (debug >= 1) std::printf(trace, Y->rate_const);
  // The product replaces the voltage value in rate_const. VoltageValue must therefore have run
  // just before, or the factor would be applied twice.
  X->rate_const *= Y->rate_const;
}

// One gate: its steady state and time constant, then a step (a zero time
// constant makes the gate follow its steady state at once).
double Gate(vdep_ligdep_chan_type* c, double state, vdep_ligdep_rate_const_type* ss, int ss_type,
            vdep_rate_const_type* ss_ca, vdep_ligdep_rate_const_type* tau, int tau_type, vdep_rate_const_type* tau_ca,
            double v, double L, const char* name, bool act) {
  // The shape has to be settled before VoltageValue reads it. The steady state and the time
  // constant carry separate types, so one may be separable while the other is not.
  ShapeUpdate(c, ss, ss_type, L, act ? "act_ssv" : "inact_ssv");
  ShapeUpdate(c, tau, tau_type, L, act ? "act_tauv" : "inact_tauv");
  VoltageValue(ss, v);
  VoltageValue(tau, v);
  if (debug >= 1) {
    if (act)
      std::printf(" vdep_ligdep: act_ssv.rate_const = %f act_tauv.rate_const = %f \n", ss->rate_const, tau->rate_const);
    else
      std::printf(" vdep_ligdep: inact_ssv.rate_const = %f inact_tauv.rate_const = %f \n", ss->rate_const,
                  tau->rate_const);
  }
  LigandFactor(ss, ss_ca, ss_type, L, act ? " vdep_ligdep: act_ssca.rate_const = %f \n"
                                          : " vdep_ligdep: inact_ssca.rate_const = %f \n");
  LigandFactor(tau, tau_ca, tau_type, L, act ? " vdep_ligdep:act_tauca.rate_const = %f \n"
                                             : " vdep_ligdep: inact_tauca.rate_const = %f \n");
  if (tau->rate_const == 0.0f) return ss->rate_const;
  // Worked out after both ligand factors, so A and B contain them. With a steady state of 0.6 and
  // a time constant of 3, A is 0.2 and B is 0.333, and their ratio is again 0.6.
  float A = ss->rate_const / tau->rate_const, B = 1.0f / tau->rate_const;
  double dt = clock_value[c->flags & ELEMENT_CLOCK_MASK];
  return IntegrateMethod(c->object->method, c, name, state, A, B, dt);
}

double Steady(vdep_ligdep_chan_type* c, vdep_ligdep_rate_const_type* ss, int type, vdep_rate_const_type* ss_ca,
              double v, double L, bool act) {
  // The steady-state half of Gate, without a time constant or a step. The two must build the value
  // alike, or the gate would drift after a RESET under constant input.
  ShapeUpdate(c, ss, type, L, act ? "act_ssv" : "inact_ssv");
  VoltageValue(ss, v);
  if (debug >= 1)
    std::printf(act ? " vdep_ligdep: act_ssv.rate_const = %f \n" : " vdep_ligdep: inact_ssv.rate_const = %f \n",
                ss->rate_const);
  LigandFactor(ss, ss_ca, type, L, act ? " vdep_ligdep: act_ssca.rate_const = %f \n"
                                       : " vdep_ligdep: inact_ssca.rate_const = %f \n");
  return ss->rate_const;
}

void ReadMessages(vdep_ligdep_chan_type* c, double* v, double* L) {
  *v = 0.0;
  *L = 0.0;
  Msg* m = c->msgin;
  for (unsigned int n = c->nmsgin; n && m; --n, m = m->next_in) {
    // VOLTAGE and LIGAND both carry their value in slot 0, so one test covers them; a message
    // without that slot is passed over.
    if (!HasSlots(m, 1)) continue;
    if (m->type == MSG_VOLTAGE) {
      *v = SlotValue(m, 0);
      c->Vm = static_cast<float>(*v);
    } else if (m->type == MSG_LIGAND) {
      *L = SlotValue(m, 0);
      c->ligand = static_cast<float>(*L);
    }
  }
}

void Output(vdep_ligdep_chan_type* c, double v) {
  c->G = static_cast<float>(ChanConductance(c->Gbar, c->act, c->act_power, c->inact, c->inact_power));
  c->I = static_cast<float>((v - c->Vr) * c->G);
}

}  // namespace

int vdep_ligdep_chan(Element* element, Action* action) {
  vdep_ligdep_chan_type* c = static_cast<vdep_ligdep_chan_type*>(element);
  if (debug > 1) ActionHeader("vdep_ligdep_chan", element, action);
  // Filled by ReadMessages in RESET and PROCESS, the two actions that use them.
  double v, L;
  switch (action->type) {
    case INIT:
      c->activation = 0.0f;
      break;
    case RESET:
      ReadMessages(c, &v, &L);
      // Power 0 switches the gate off, and its state then keeps its earlier value.
      if (c->act_power != 0.0f) c->act = Steady(c, &c->act_ssv, c->act_ss_type, &c->act_ssca, v, L, true);
      if (c->inact_power != 0.0f)
        c->inact = Steady(c, &c->inact_ssv, c->inact_ss_type, &c->inact_ssca, v, L, false);
      Output(c, v);
      break;
    case PROCESS:
      ReadMessages(c, &v, &L);
      if (c->act_power != 0.0f)
        c->act = Gate(c, c->act, &c->act_ssv, c->act_ss_type, &c->act_ssca, &c->act_tauv, c->act_tau_type,
                      &c->act_tauca, v, L, "act", true);
      if (c->inact_power != 0.0f)
        c->inact = Gate(c, c->inact, &c->inact_ssv, c->inact_ss_type, &c->inact_ssca, &c->inact_tauv,
                        c->inact_tau_type, &c->inact_tauca, v, L, "inact", false);
      // Must follow both gates, because G is computed from the act and inact just stored.
      Output(c, v);
      break;
    case CHECK:
      // Relies on VOLTAGE and LIGAND being numbered 0 and 1 here as well.
      CheckVoltageAndLigand(c, " vdep_ligdep_chan");
      break;
    case SAVE2:
      SaveActInact(action, c);
      break;
    case RESTORE2:
      return RestoreActInact(action, c, "vdep_ligdep_chan.c");
    default:
      break;
  }
  return 0;
}
