// Voltage-dependent channel whose gates are given by steady state and time
// constant: d(act)/dt = (act_ss - act)/act_tau, G = Gbar act^p inact^q.
#include <cstdio>

#include "kernel/exp_euler.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "shell/debug.h"
#include "tables/chan/chan.h"

namespace {

constexpr int MSG_VOLTAGE = 0;

// The voltage of the last VOLTAGE message; without one, the last received.
double ReadVoltage(vdep_chan_type* c) {
  // Starting from the stored Vm lets the channel hold its last voltage through a step without a
  // message.
  double v = c->Vm;
  Msg* m = c->msgin;
  for (unsigned int n = c->nmsgin; n && m; --n, m = m->next_in)
    if (m->type == MSG_VOLTAGE && HasSlots(m, 1)) {
      v = SlotValue(m, 0);
      c->Vm = static_cast<float>(v);
    }
  return v;
}

void Output(vdep_chan_type* c, double v) {
  c->G = static_cast<float>(ChanConductance(c->Gbar, c->act, c->act_power, c->inact, c->inact_power));
  c->I = static_cast<float>((v - c->Vr) * c->G);
}

// One gate step toward ss with time constant tau; a zero time constant
// makes the gate follow its steady state at once.
double Relax(Element* e, int method, const char* name, double state, float ss, float tau, double dt) {
  if (tau == 0.0f) return ss;
  // Rewrites (ss - state)/tau as A - B*state, the form the integrator takes. With ss = 0.5 and tau
  // = 2, A is 0.25 and B is 0.5, and the state settles at A/B = 0.5.
  float A = ss / tau, B = 1.0f / tau;
  return IntegrateMethod(method, e, name, state, A, B, dt);
}

}  // namespace

int inf_tau_chan(Element* element, Action* action) {
  vdep_chan_type* c = static_cast<vdep_chan_type*>(element);
  if (debug > 1) ActionHeader("inf_tau_chan", element, action);
  switch (action->type) {
    case INIT:
      c->activation = 0.0f;
      break;
    case RESET: {
      double v = ReadVoltage(c);
      if (c->act_power != 0.0f) {
        EvalRate(&c->act_ss, v);
        EvalRate(&c->act_tau, v);
        c->act = c->act_ss.rate_const;
      }
      if (c->inact_power != 0.0f) {
        EvalRate(&c->inact_ss, v);
        EvalRate(&c->inact_tau, v);
        c->inact = c->inact_ss.rate_const;
      }
      Output(c, v);
      break;
    }
    case PROCESS: {
      double v = ReadVoltage(c);
      const int method = c->object->method;
      // The masked bits of flags number the clock this element runs on, and dt is that clock's
      // step.
      const double dt = clock_value[c->flags & ELEMENT_CLOCK_MASK];
      if (c->act_power != 0.0f) {
        float ss = EvalRate(&c->act_ss, v), tau = EvalRate(&c->act_tau, v);
        if (debug >= 1)
          std::printf(" inf_tau_chan: act_ss.rate_const = %f act_tau.rate_const = %f \n", ss, tau);
        // Tests tau before dividing, since Relax has not yet dealt with the zero case.
        if (debug >= 1 && tau != 0.0f) std::printf(" inf_tau_chan act: A = %f  B = %f dt = %f\n", ss / tau, 1.0f / tau, dt);
        c->act = Relax(c, method, "act", c->act, ss, tau, dt);
        if (debug >= 1) std::printf("inf_tau_chan: act = %f \n", c->act);
      }
      if (c->inact_power != 0.0f) {
        float ss = EvalRate(&c->inact_ss, v), tau = EvalRate(&c->inact_tau, v);
        if (debug >= 1)
          std::printf(" inf_tau_chan: inact_ss.rate_const = %f inact_tau.rate_const = %f \n", ss, tau);
        c->inact = Relax(c, method, "inact", c->inact, ss, tau, dt);
        if (debug >= 1) std::printf("inf_tau_chan: inact = %f \n", c->inact);
      }
      Output(c, v);
      break;
    }
    case CHECK:
      break;
    case SAVE2:
      SaveActInact(action, c);
      break;
    case RESTORE2:
      // Passes the restore result on to the caller; the other actions end in 0.
      return RestoreActInact(action, c, "inf_tau_chan.c");
    default:
      break;
  }
  return 0;
}
