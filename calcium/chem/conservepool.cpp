// A pool of conserved molecules: the total less the amounts in every other
// form, as a concentration (type 0) or a quantity (otherwise).
#include "calcium/chem/chem.h"
#include "calcium/chem/chem_struct.h"
#include "shell/debug.h"

namespace {

// Scales with the current volume and with VolUnitConv, which Reset computes, so RESET has to run
// before the first PROCESS.
inline double Molecules(const conserve_type* c, double conc) {
  return c->volume * c->VolUnitConv * conc * CHEM_AVOGADRO * c->units;
}

// Sums the other forms first and subtracts afterwards, so the order of CONC and MOLES messages
// does not matter.
void Process(conserve_type* c) {
  double Csum = 0, Msum = 0;
  Msg* m = c->msgin;
  for (unsigned n = c->nmsgin; n && m; --n, m = m->next_in) {
    if (!HasSlots(m, 1)) continue;
    switch (m->type) {
      case CONSERVE_CONC: Csum += SlotValue(m, 0); break;
      case CONSERVE_MOLES: Msum += SlotValue(m, 0); break;
      case CONSERVE_VOLUME:
        c->volume = SlotValue(m, 0);
        // The total concentration is what stays fixed when the volume changes, so the total
        // quantity is derived again: twice the volume gives twice Qtot.
        c->Qtot = Molecules(c, c->Ctot);
        break;
      default: break;
    }
  }
  // An empty pool leaves here because the quantity branch below divides by the volume.
  if (c->volume == 0) {
    c->Conc = c->quantity = 0;
    return;
  }
  // Each type subtracts only its own sum: Msum for quantities, Csum for concentrations. The other
  // representation is then derived from the result.
  if (c->type != 0) {
    c->quantity = c->Qtot - Msum;
    c->Conc = c->quantity / (CHEM_AVOGADRO * c->units) / (c->VolUnitConv * c->volume);
  } else {
    c->Conc = c->Ctot - Csum;
    c->quantity = Molecules(c, c->Conc);
  }
  // The floor resets both fields, so concentration and quantity still describe the same pool.
  if (c->Conc < c->Cmin) {
    c->Conc = c->Cmin;
    c->quantity = Molecules(c, c->Cmin);
  }
}

void Reset(conserve_type* c) {
  // The volume has to be read before anything else, since every amount below is scaled by it.
  for (Msg* m : MsgsIn(c))
    if (m->type == CONSERVE_VOLUME && HasSlots(m, 1)) c->volume = SlotValue(m, 0);
  c->VolUnitConv = c->Dunits * c->Dunits * c->Dunits;
  if (c->volume == 0) {
    c->Qtot = c->quantity = c->Conc = 0;
    return;
  }
  const double V = c->VolUnitConv * c->volume;
  if (c->type == 0) {
    c->Conc = c->Cinit;
    c->Qtot = c->Ctot * V * CHEM_AVOGADRO * c->units;
    c->quantity = V * c->Cinit * CHEM_AVOGADRO * c->units;
  } else if (c->type == 1) {
    // Ctot is derived from Qtot only while it is zero; a positive Ctot takes precedence and Qtot
    // is recomputed from it.
    if (c->Ctot == 0) c->Ctot = c->Qtot / (c->units * CHEM_AVOGADRO) / V;
    if (c->Ctot > 0) c->Qtot = c->Ctot * V * CHEM_AVOGADRO * c->units;
    c->quantity = c->Qinit;
    c->Conc = c->Qinit / (c->units * CHEM_AVOGADRO) / V;
  }
}

void Check(conserve_type* c) {
  int nvol = CountMsgsIn(c, CONSERVE_VOLUME);
  int nconc = CountMsgsIn(c, CONSERVE_CONC);
  int nmoles = CountMsgsIn(c, CONSERVE_MOLES);
  if (nvol > 1) {
    ErrorMessage("conservepool", "too many volume messages", c);
  } else if (nvol == 1) {
    if (c->type == 0 || nconc > 0) ErrorMessage("conservepool", "must use quantity with variable volume", c);
  } else {
    if (c->volume <= 0) ErrorMessage("conservepool", "Invalid Vol.", c);
    if (nconc > 0 && nmoles > 0) ErrorMessage("conservepool", "Can't mix quant and conc messages", c);
  }
}

}  // namespace

int conservepool(Element* element, Action* action) {
  conserve_type* c = static_cast<conserve_type*>(element);
  if (debug > 1) ActionHeader("conserverpool", element, action);
  switch (action->type) {
    case PROCESS: Process(c); break;
    case INIT: c->previous_state = c->Conc; break;
    case RESET: Reset(c); break;
    case CHECK: Check(c); break;
    default: break;
  }
  return 0;
}
