// izcell: the two-variable spiking point neuron
//   dVm/dt = coeff2 Vm^2 + coeff1 Vm + coeff0 - u + I,   du/dt = A (B Vm - u),
// with the reset Vm = C, u = u + D when Vm reaches Vmax. The defaults are
// for volts and seconds. Each step is a second-order Taylor step of both
// variables, so the cell needs no integration method of its own.
#include "compartments/segment/segment.h"
#include "compartments/segment/segment_step.h"
#include "compartments/segment/segment_struct.h"

namespace {
constexpr int IZ_INJECT = 0;
constexpr int IZ_CHANNEL = 1;  // (Gk, Ek)
}  // namespace

int IzCell(Element* element, Action* action) {
  izcell_type* z = static_cast<izcell_type*>(element);

  switch (action->type) {
    case PROCESS: {
      const double dt = ElementDt(z);
      const double V = z->Vm, u = z->u;
      double I = z->inject;
      Msg* m = z->msgin;
      for (unsigned int n = z->nmsgin; n && m; --n, m = m->next_in) {
        if (m->type == IZ_INJECT) {
          if (HasSlots(m, 1)) I += SlotValue(m, 0);
        } else if (m->type == IZ_CHANNEL) {
          if (HasSlots(m, 2)) I += (SlotValue(m, 1) - V) * SlotValue(m, 0);
        }
      }
      const double f = (z->coeff1 + z->coeff2 * V) * V + z->coeff0 - u + I;  // dVm/dt
      const double g = z->A * (z->B * V - u);                                  // du/dt
      const float half_coeff1 = z->coeff1 / 2.0f;
      // Second derivatives: Vm'' = (coeff1 + 2 coeff2 Vm) f - g and
      // u'' = A (B f - g); each gets its Taylor weight dt^2/2.
      z->Vm = V + dt * f * (1.0 + dt * (half_coeff1 + z->coeff2 * V)) - dt * dt * g / 2.0;
      z->u = u + dt * g + 0.5 * z->A * dt * dt * (z->B * f - g);
      if (z->Vm >= z->Vmax) {
        z->state = 1;
        z->Vm = z->C;
        z->u += z->D;
      }
      return 0;
    }
    case INIT:
      z->state = 0;
      return 0;
    case RESET:
      z->Vm = z->C;
      z->u = z->B * z->C;
      return 0;
    default:
      return 0;
  }
}
