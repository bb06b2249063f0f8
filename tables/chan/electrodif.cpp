// The GHK current of one ion species, expressed as the conductance and
// reversal potential a compartment takes from a channel:
//   I = z Pca F chi open X(v),  X = v (ci - ce e^(-chi v))/(1 - e^(-chi v)),
//   chi = z F Vunits/(R T),  Vr = ln(ce/ci)/chi,  pseudoG = I/(v - Vr).
#include <cmath>

#include "kernel/library.h"
#include "kernel/msg.h"
#include "shell/debug.h"
#include "tables/chan/chan.h"

namespace {

enum : int { MSG_CONC_EXT = 0, MSG_CONC_INT = 1, MSG_VOLTAGE = 2, MSG_OPEN_FRACTION = 3 };
constexpr int kFaraday = 96485;   // C/mol
constexpr double kGas = 8.31;     // J/(mol K)

void Compute(GHK_type* g) {
  // Inputs without a message this step keep the values last received.
  float ce = g->conc_ext, ci = g->conc_int, v = g->Vm;
  Msg* m = g->msgin;
  for (unsigned int n = g->nmsgin; n && m; --n, m = m->next_in) {
    switch (m->type) {
      case MSG_CONC_EXT:
        if (HasSlots(m, 1)) g->conc_ext = ce = static_cast<float>(SlotValue(m, 0));
        break;
      case MSG_CONC_INT:
        if (HasSlots(m, 1)) g->conc_int = ci = static_cast<float>(SlotValue(m, 0));
        break;
      case MSG_VOLTAGE:
        if (HasSlots(m, 1)) g->Vm = v = static_cast<float>(SlotValue(m, 0));
        break;
      case MSG_OPEN_FRACTION:
        if (HasSlots(m, 2)) g->open = static_cast<float>(SlotValue(m, 0)) / static_cast<float>(SlotValue(m, 1));
        break;
      default:
        break;
    }
  }
  const float chi = g->chi;
  float E = static_cast<float>(std::exp(static_cast<double>(-v * chi)));
  float X;
  if (std::fabs(v) > 1e-5f)
    X = (ci - ce * E) * v / (1.0f - E);
  else
    X = (ci - ce * E * (1.0f - v * chi)) / (E * chi);
  g->I = static_cast<float>(g->charge) * g->Pca * static_cast<float>(kFaraday) * chi * X * g->open;
  float ratio = g->conc_ext / g->conc_int;
  g->Vr = static_cast<float>(std::log(static_cast<double>(ratio)) / chi);
  g->pseudoG = g->I / (v - g->Vr);
}

}  // namespace

int electrodif(Element* element, Action* action) {
  GHK_type* g = static_cast<GHK_type*>(element);
  if (debug > 1) ActionHeader("electrodif", element, action);
  switch (action->type) {
    case INIT:
      g->open = 1.0f;
      break;
    case RESET: {
      // In double: a charge times the Faraday constant does not fit an int.
      float zF = static_cast<float>(static_cast<double>(g->charge) * kFaraday) * g->Vunits;
      g->chi = static_cast<float>(zF / (g->T * kGas));
      Compute(g);
      break;
    }
    case PROCESS:
      Compute(g);
      break;
    default:
      break;
  }
  return 0;
}
