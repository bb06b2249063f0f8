// Mg_block: the voltage- and magnesium-dependent block of another channel's
// conductance G (S):
//   Gk = G / (1 + CMg e^(-V/KMg_B) / KMg_A),
// with CMg the magnesium concentration, KMg_A its dissociation constant at
// V = 0 (same unit) and KMg_B the voltage scale (V).
#include <cmath>

#include "compartments/segment/segment.h"
#include "compartments/segment/segment_step.h"
#include "compartments/segment/segment_struct.h"

int MgBlock(Element* element, Action* action) {
  Mg_block_type* b = static_cast<Mg_block_type*>(element);
  if (debug > 1) ActionHeader("Mg_block", element, action);

  switch (action->type) {
    case PROCESS: {
      double V = 0.0, G = 0.0;
      Msg* m = b->msgin;
      for (unsigned int n = b->nmsgin; n && m; --n, m = m->next_in) {
        if (!HasSlots(m, 1)) continue;
        switch (m->type) {
          case MG_VOLTAGE: V = SlotValue(m, 0); break;
          case MG_CHANNEL1: G = SlotValue(m, 0); break;
          case MG_CHANNEL2:
            G = SlotValue(m, 0);
            if (HasSlots(m, 2)) b->Ek = static_cast<float>(SlotValue(m, 1));
            break;
          case MG_CHARGE: b->Zk = SlotValue(m, 0); break;
          default: break;
        }
      }
      const double e = b->KMg_A * std::exp(V / b->KMg_B);
      b->Gk = G * e / (b->CMg + e);
      b->Ik = (b->Ek - V) * b->Gk;
      return 0;
    }
    case RESET:
      b->Gk = 0;
      return 0;
    case CHECK:
      if (!HasMsgIn(b, MG_VOLTAGE)) ErrorMessage("Mg_block", "No membrane potential.", b);
      return 0;
    default:
      return 0;
  }
}
