// Voltage-dependent channel built from separate gate elements: the gates
// send their states, and Gk = gbar (prod of MULTGATE m^p + prod of ADDGATE m^p).
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "compartments/hh/hh.h"
#include "compartments/hh/hh_struct.h"
#include "kernel/library.h"
#include "shell/shell_commands.h"

namespace {

// Turns incoming messages into a channel conductance and current. RESET scans the messages and
// leaves VDEP_ADDGATE_FLAG for Compute, which both PROCESS and RESET run, so a RESET has to follow
// any change in the ADDGATE connections. Ik and Gk are saved and restored; gbar, Ek and the
// potential are not.
enum : int { VC_VOLTAGE = 0, VC_MULTGATE = 1, VC_ADDGATE = 2, VC_GMAX = 3, VC_EK = 4 };

void Compute(vdep_channel_type* c) {
  double P = 1.0;
  // Q starts as the empty product 1 if ADDGATE messages exist; otherwise it must be 0, or an extra
  // gbar would be added. With one MULTGATE of state 0.5 and power 3 and gbar 2, Gk is (0.125 + 0)
  // * 2 = 0.25, not 2.25.
  double Q = (c->flags & VDEP_ADDGATE_FLAG) ? 1.0 : 0.0;
  Msg* m = c->msgin;
  for (unsigned int n = c->nmsgin; n && m; --n, m = m->next_in) {
    if (!HasSlots(m, m->type == VC_MULTGATE || m->type == VC_ADDGATE ? 2 : 1)) continue;
    switch (m->type) {
      case VC_VOLTAGE: c->activation = static_cast<float>(SlotValue(m, 0)); break;
      case VC_MULTGATE: P *= GatePower(SlotValue(m, 0), SlotValue(m, 1)); break;
      case VC_ADDGATE: Q *= GatePower(SlotValue(m, 0), SlotValue(m, 1)); break;
      case VC_GMAX: c->gbar = static_cast<float>(SlotValue(m, 0)); break;
      case VC_EK: c->Ek = static_cast<float>(SlotValue(m, 0)); break;
      default: break;
    }
  }
  c->Gk = (P + Q) * c->gbar;
  c->Ik = static_cast<float>(c->Ek - c->activation) * c->Gk;
}

// The two values of a saved record; the counts returned are what the
// kernel has to skip to stay aligned in the file.
int Restore(vdep_channel_type* c, Action* action) {
  FILE* f = static_cast<FILE*>(action->data);
  int32_t count = 0;
  if (!f || fread(&count, sizeof count, 1, f) != 1) count = 0;
  if (count != 2) {
    ErrorMessage("Vdep_channel", "Invalid savedata length", c);
    return count;
  }
  double values[2];
  size_t got = fread(values, sizeof(double), 2, f);
  // Nothing is stored until both values are in; a file that ends after one leaves 2 - 1 = 1.
  if (got < 2) {
    ErrorMessage("Vdep_channel", "Invalid savedata", c);
    return 2 - static_cast<int>(got);
  }
  c->Ik = values[0];
  c->Gk = values[1];
  return 0;
}

}  // namespace

int VDepChannel(Element* element, Action* action) {
  vdep_channel_type* c = static_cast<vdep_channel_type*>(element);
  if (debug > 1) ActionHeader("VDepChannel", element, action);

  switch (action->type) {
    case PROCESS:
      Compute(c);
      return 0;
    case RESET: {
      c->Ik = 0.0;
      c->Gk = 0.0;
      // Cleared first, so a flag left by ADDGATE messages since removed does not survive.
      c->flags = static_cast<short>(c->flags & ~VDEP_ADDGATE_FLAG);
      for (Msg* m : MsgsIn(c))
        if (m->type == VC_ADDGATE) c->flags = static_cast<short>(c->flags | VDEP_ADDGATE_FLAG);
      Compute(c);
      return 0;
    }
    case SAVE2: {
      double values[2] = {c->Ik, c->Gk};
      SaveDoubles(action, values, 2);
      return 0;
    }
    case RESTORE2:
      return Restore(c, action);
    default:
      return 0;
  }
}
