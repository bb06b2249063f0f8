// leakage: a fixed conductance. The conductance is the activation field
// (S), not Gk; Ik = (Ek - V) activation (A).
#include "compartments/segment/segment.h"
#include "compartments/segment/segment_step.h"
#include "compartments/segment/segment_struct.h"

namespace {
constexpr int L_VOLTAGE = 0;
// Numbers the kernel gives to the first two message types a script adds to
// a leakage element: they replace the conductance and the reversal
// potential for the step.
constexpr int L_CONDUCTANCE = 1;
constexpr int L_REVERSAL = 2;
}  // namespace

int DEBUG_Leakage = 0;

int Leakage(Element* element, Action* action) {
  leakage_type* l = static_cast<leakage_type*>(element);
  if (debug + DEBUG_Leakage > 1) ActionHeader("Leakage", element, action);

  switch (action->type) {
    case PROCESS: {
      double V = 0.0;
      double G = l->activation;
      double E = l->Ek;
      Msg* m = l->msgin;
      for (unsigned int n = l->nmsgin; n && m; --n, m = m->next_in) {
        if (!HasSlots(m, 1)) continue;
        switch (m->type) {
          case L_VOLTAGE: V = SlotValue(m, 0); break;
          case L_CONDUCTANCE: G = SlotValue(m, 0); break;
          case L_REVERSAL: E = SlotValue(m, 0); break;
          default: break;
        }
      }
      l->Ik = (E - V) * G;
      return 0;
    }
    case RESET:
      l->Ik = 0;
      return 0;
    case CHECK:
      if (!HasMsgIn(l, L_VOLTAGE)) ErrorMessage("Leakage", "No membrane potential.", l);
      return 0;
    default:
      return 0;
  }
}
