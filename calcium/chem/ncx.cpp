// The sodium-calcium exchanger current, in a reversal-potential form
// (ncxtype 0) or an energy-barrier form (ncxtype 1).
#include <cmath>

#include "calcium/chem/chem.h"
#include "calcium/chem/chem_struct.h"
#include "shell/debug.h"

namespace {

// Values are stored in the element, so an ion without a message keeps the value it already had.
// That is how fixed sodium concentrations work.
void ReadMessages(exchange_type* x) {
  Msg* m = x->msgin;
  for (unsigned n = x->nmsgin; n && m; --n, m = m->next_in) {
    if (!HasSlots(m, 1)) continue;
    double v = SlotValue(m, 0);
    switch (m->type) {
      case NCX_CAINT: x->Ca_int = v; break;
      case NCX_CAEXT: x->Ca_ext = v; break;
      case NCX_NAINT: x->Na_int = v; break;
      case NCX_NAEXT: x->Na_ext = v; break;
      case NCX_VM: x->Vm = v; break;
      default: break;
    }
  }
}

// The current is zero when Vm equals Vnaca and changes sign there. The logarithm needs both
// calcium concentrations above zero.
void Current0(exchange_type* x) {
  x->Vnaca = (x->naterm - std::log(x->Ca_ext / x->Ca_int)) / x->chi;
  x->I = (x->Vm - x->Vnaca) * x->Gbar * x->caterm;
  x->Gcurrent = x->Gbar * 0.3333333333333333 * x->caterm;
}

// gamma divides the voltage dependence between the two directions. At Vm = 0 both exponentials are
// 1, and the sign of the current is that of naicao - naterm * Ca_int.
void Current1(exchange_type* x) {
  double e1 = std::exp(x->gamma * x->Vm * x->chi);
  double e2 = std::exp((x->gamma - 1) * x->Vm * x->chi);
  x->I = x->Gbar * (e1 * x->naicao - e2 * x->naterm * x->Ca_int) /
         ((x->naterm + x->kmhill) * x->caterm * (1 + x->ksat * e2));
}

// Saturates between 0 and 1, with one half at Ca_int = Kmca. It reads kmhill, so Reset has to set
// that field first.
inline double CaTerm(const exchange_type* x) {
  double c = std::pow(x->Ca_int, x->hill);
  return c / (x->kmhill + c);
}

// caterm, naterm and kmhill hold different quantities in the two forms, so a change of ncxtype
// needs a RESET before the next PROCESS.
void Reset(exchange_type* x) {
  x->chi = CHEM_FARADAY * x->Vunits / (CHEM_GAS * x->T);
  ReadMessages(x);
  if (x->ncxtype == 0) {
    x->kmhill = std::pow(x->Kmca, x->hill);
    x->caterm = CaTerm(x);
    x->naterm = x->stoich * std::log(x->Na_ext / x->Na_int);
    Current0(x);
  } else if (x->ncxtype == 1) {
    x->caterm = x->Ca_ext + x->Kmca;
    x->naterm = std::pow(x->Na_ext, x->stoich);
    x->kmhill = std::pow(x->Kmna, x->stoich);
    x->naicao = std::pow(x->Na_int, x->stoich) * x->Ca_ext;
    Current1(x);
  }
  // Net charge of one calcium ion against stoich sodium ions: a stoich of 3 gives -1.
  x->valence = 2 - x->stoich;
}

void Process(exchange_type* x) {
  ReadMessages(x);
  if (x->ncxtype == 0) {
    x->caterm = CaTerm(x);
    // The sodium term is refreshed only when Na_msg is 1; otherwise the value computed by Reset
    // stays in use.
    if (x->Na_msg == 1) x->naterm = x->stoich * std::log(x->Na_ext / x->Na_int);
    Current0(x);
  } else if (x->ncxtype == 1) {
    if (x->Na_msg == 1) {
      x->naterm = std::pow(x->Na_ext, x->stoich);
      x->naicao = std::pow(x->Na_int, x->stoich) * x->Ca_ext;
    }
    Current1(x);
  }
}

void Check(exchange_type* x) {
  if (CountMsgsIn(x, NCX_CAINT) != 1 || CountMsgsIn(x, NCX_CAEXT) != 1)
    ErrorMessage("ncx", "missing or too many Ca messages", x);
  // Sodium may come from messages or from positive values set on the element; zero would break the
  // logarithm of the ratio in form 0.
  if ((CountMsgsIn(x, NCX_NAINT) != 1 || CountMsgsIn(x, NCX_NAEXT) != 1) && (x->Na_ext <= 0 || x->Na_int <= 0))
    ErrorMessage("ncx", "need Na messages or set Na values internally", x);
  if (CountMsgsIn(x, NCX_VM) != 1) ErrorMessage("ncx", "need 1 and only 1 vm message", x);
}

}  // namespace

int ncx(Element* element, Action* action) {
  exchange_type* x = static_cast<exchange_type*>(element);
  if (debug > 1) ActionHeader("NCX", element, action);
  switch (action->type) {
    case PROCESS: Process(x); break;
    case INIT: x->I = 0; break;
    case RESET: Reset(x); break;
    case CHECK: Check(x); break;
    default: break;
  }
  return 0;
}
