// nernst: E = constant ln(Cout/Cin), constant = scale (R/F) (T + 273.15)/z,
// R/F in V/K and T in degrees Celsius; scale 1 gives volts, 1e3 millivolts.
#include <cmath>

#include "kernel/library.h"
#include "sources/devices/devices.h"
#include "sources/devices/devices_struct.h"

namespace {

constexpr double kROverF = 8.6171458e-5;  // V/K

void Constant(nernst_type* n) {
  n->constant = static_cast<float>(n->scale * kROverF * (n->T + 273.15) / n->valency);
}

void Potential(nernst_type* n) {
  float ratio = n->Cout / n->Cin;
  n->E = static_cast<float>(n->constant * std::log(ratio));
}

// Stores the CIN and COUT messages (and TEMP when `temperature`); with
// `recompute`, each TEMP message also renews the constant at once.
void ReadMessages(nernst_type* n, bool temperature, bool recompute) {
  for (Msg* m : MsgsIn(n)) {
    if (!HasSlots(m, 1)) continue;
    switch (m->type) {
      case NERNST_CIN: n->Cin = static_cast<float>(SlotValue(m, 0)); break;
      case NERNST_COUT: n->Cout = static_cast<float>(SlotValue(m, 0)); break;
      case NERNST_TEMP:
        if (!temperature) break;
        n->T = static_cast<float>(SlotValue(m, 0));
        if (recompute) Constant(n);
        break;
    }
  }
}

}  // namespace

int Nernst(Element* element, Action* action) {
  nernst_type* n = static_cast<nernst_type*>(element);
  if (debug > 1) ActionHeader("Nernst", element, action);
  switch (action->type) {
    case PROCESS:
      ReadMessages(n, true, true);
      Potential(n);
      return 1;
    case RESET:
      ReadMessages(n, true, false);
      Constant(n);
      Potential(n);
      return 1;
    case CHECK:
      ReadMessages(n, false, false);
      if (n->valency == 0) ErrorMessage("Nernst", "Invalid ionic valency z.", n);
      if (n->Cin == 0.0f) ErrorMessage("Nernst", "Invalid intracellular ionic concentration.", n);
      if (n->Cout == 0.0f) ErrorMessage("Nernst", "Invalid extracellular ionic concentration.", n);
      if (n->scale <= 0.0f) ErrorMessage("Nernst", "Invalid scale parameter.", n);
      return 1;
  }
  return 0;
}
