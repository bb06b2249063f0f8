// SynG_object, graded synaptic inhibition: transmitter release grows with
// the presynaptic calcium currents beyond a voltage-dependent shunt A and
// sets Gk = Gbar P^POWER/(C + P^POWER) (S) into the postsynaptic cell.
#include <cmath>

#include "kernel/library.h"
#include "kernel/schedule.h"
#include "synapses/newconn/newconn.h"
#include "synapses/newconn/newconn_struct.h"

namespace {

constexpr int SYNG_VOLTAGE = 0, SYNG_CAF = 1, SYNG_CAS = 2, SYNG_POSTVOLTAGE = 3;

inline double ClockDt(const Element* e) { return clock_value[e->flags & ELEMENT_CLOCK_MASK]; }

void Process(SynG_type* g) {
  double dt = ClockDt(g);
  double Vm = 0.0, post = 0.0, caf = 0.0, cas = 0.0;
  for (Msg* m : MsgsIn(g)) {
    if (!HasSlots(m, 1)) continue;
    switch (m->type) {
      case SYNG_VOLTAGE: Vm = SlotValue(m, 0); break;
      case SYNG_CAF: caf = SlotValue(m, 0); break;
      case SYNG_CAS: cas = SlotValue(m, 0); break;
      case SYNG_POSTVOLTAGE: post = SlotValue(m, 0); break;
      default: break;
    }
  }
  double Ainf = g->A1 + g->A2 / (1.0 + std::exp((Vm + g->A4) * g->A3));
  double k = std::exp(-dt / g->A5);
  g->A = g->A * k + (1.0 - k) * Ainf;
  double drive = caf + cas - g->A;
  if (drive < 0.0) drive = 0.0;
  // Exact step of dP/dt = drive - B P; as B goes to 0 the step tends to
  // drive dt, which is used there instead of 0/0.
  double b = std::exp(-g->B * dt);
  g->P = g->B != 0.0 ? g->P * b + (drive / g->B) * (1.0 - b) : g->P + drive * dt;
  double p = std::pow(g->P, g->POWER);
  double denominator = g->C + p;
  // No calcium factor and no saturation constant: no release, not 0/0.
  g->R = denominator != 0.0 ? p / denominator : 0.0;
  g->Gk = g->Gbar * g->R;
  g->Ik = (g->Ek - post) * g->Gk;
}

}  // namespace

int SynG(Element* element, Action* action) {
  SynG_type* g = static_cast<SynG_type*>(element);
  if (debug > 1) ActionHeader("SynG", element, action);
  switch (action->type) {
    case INIT:
      g->Gk = 0.0;
      break;
    case PROCESS:
      Process(g);
      break;
    case RESET:
      g->Gk = g->Ik = g->A = g->P = g->R = 0.0;
      break;
    case CHECK: {
      bool seen[4] = {};
      for (Msg* m : MsgsIn(g))
        if (m->type >= 0 && m->type < 4) seen[m->type] = true;
      if (!seen[SYNG_VOLTAGE]) ErrorMessage("SynG", "No membrane potential.", element);
      if (!seen[SYNG_CAF]) ErrorMessage("SynG", "No ICaF.", element);
      if (!seen[SYNG_CAS]) ErrorMessage("SynG", "No ICaS.", element);
      if (!seen[SYNG_POSTVOLTAGE]) ErrorMessage("SynG", "No postsynaptic memb. potential.", element);
      if (g->Gbar < 0.0) ErrorMessage("SynG", "Gbar must be >= 0.", element);
      break;
    }
    case SAVE2: {
      double v[2] = {g->A, g->P};
      SaveDoubles(action, v, 2);
      break;
    }
    case RESTORE2: {
      double v[2];
      int left = RestoreDoubles(action, v, 2, "SynG", element);
      if (left) return left;
      g->A = v[0];
      g->P = v[1];
      break;
    }
    default:
      InvalidAction("SynG", element, action);
      break;
  }
  return 0;
}
