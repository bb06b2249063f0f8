// A Hill-type pump moving molecules from one pool to another at
// max_rate c^n/(c^n + half_conc^n) moles per time.
#include "calcium/chem/chem.h"
#include "calcium/chem/chem_struct.h"
#include "shell/debug.h"

namespace {

void Pump(pump_type* p) {
  for (Msg* m : MsgsIn(p)) {
    if (m->type != PUMP_CONC || !HasSlots(m, 1)) continue;
    double cn = HillPower(SlotValue(m, 0), p->power);
    p->moles_in = p->max_rate * CHEM_AVOGADRO * p->units * cn / (cn + p->half_conc_pow);
    p->moles_out = -p->moles_in;
  }
}

}  // namespace

int mmpump2(Element* element, Action* action) {
  pump_type* p = static_cast<pump_type*>(element);
  if (debug > 1) ActionHeader("MMpump2", element, action);
  switch (action->type) {
    case PROCESS:
      Pump(p);
      break;
    case RESET:
      p->half_conc_pow = HillPower(p->half_conc, p->power);
      Pump(p);
      break;
    case INIT:
      p->moles_in = p->moles_out = 0;
      break;
    default:
      break;
  }
  return 0;
}
