// ghk: the Goldman-Hodgkin-Katz constant-field current of one ionic species
// of valency z through a membrane of permeability p:
//   Ik = -p F z x (Cin - Cout e^(-x)) / (1 - e^(-x)),  x = z F Vm/(R T),
// inward positive, with its Nernst potential Ek and chord conductance
// Gk = Ik/(Ek - Vm). Units follow the inputs'.
#include <cmath>
#include <cstdlib>

#include "compartments/segment/segment.h"
#include "compartments/segment/segment_step.h"
#include "compartments/segment/segment_struct.h"

namespace {
constexpr double kFaradayOverR = 11605.364;  // F/R, K/V
constexpr double kFaraday = 96487.0;         // C/mol
constexpr double kZeroCelsius = 273.15;      // K
// Below this |x| the ratio x/(1 - e^-x) is taken as 1/(1 - x/2), which
// avoids 0/0 at Vm = 0.
constexpr double kSmallX = 1e-5;
}  // namespace

int Ghk(Element* element, Action* action) {
  ghk_type* g = static_cast<ghk_type*>(element);
  if (debug > 1) ActionHeader("Ghk", element, action);

  switch (action->type) {
    case PROCESS: {
      g->p = 0;
      Msg* m = g->msgin;
      for (unsigned int n = g->nmsgin; n && m; --n, m = m->next_in) {
        if (!HasSlots(m, 1)) continue;
        switch (m->type) {
          case GHK_CIN: g->Cin = static_cast<float>(SlotValue(m, 0)); break;
          case GHK_COUT: g->Cout = static_cast<float>(SlotValue(m, 0)); break;
          case GHK_VOLTAGE: g->Vm = SlotValue(m, 0); break;
          case GHK_PERMEABILITY: g->p += SlotValue(m, 0); break;
          default: break;
        }
      }
      const double z = g->valency;
      const float ratio = g->Cout / g->Cin;
      g->Ek = static_cast<float>(std::log(static_cast<double>(ratio)) / g->constant);
      const double x = g->constant * g->Vm;
      const double e = std::exp(-x);
      if (std::fabs(x) < kSmallX)
        g->Ik = -z * g->p * kFaraday * (g->Cin - g->Cout * e) / (1.0 - x / 2.0);
      else
        g->Ik = -g->p * kFaraday * z * x * (g->Cin - g->Cout * e) / (1.0 - e);
      if (std::fabs(g->Ek - g->Vm) < 1e-12) {
        g->Gk = 0;
        g->Ik = 0;
      } else {
        g->Gk = g->Ik / (g->Ek - g->Vm);
      }
      return 0;
    }
    case RESET:
      g->constant = static_cast<float>(g->valency * kFaradayOverR / (g->T + kZeroCelsius));
      return 0;
    case CHECK:
      if (g->valency == 0) ErrorMessage("Ghk", "Invalid ionic valency z.", g);
      if (g->Cin < 0) ErrorMessage("Ghk", "Invalid intracellular ionic concentration.", g);
      if (g->Cout < 0) ErrorMessage("Ghk", "Invalid extracellular ionic concentration.", g);
      if (g->T + kZeroCelsius <= 0) ErrorMessage("Ghk", "Invalid temperature parameter.", g);
      if (g->p < 0) ErrorMessage("Ghk", "Invalid permeability parameter.", g);
      return 0;
    default:
      return 0;
  }
}
