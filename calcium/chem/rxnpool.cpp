// A reaction pool: each step it gathers its partners' production and
// consumption terms and integrates d[C]/dt = A - B [C], either as a
// concentration (type 0) or as a number of molecules (type 1).
#include <cstdio>

#include "calcium/chem/chem.h"
#include "calcium/chem/chem_struct.h"
#include "kernel/exp_euler.h"
#include "shell/debug.h"

namespace {

// Molecules per concentration unit in the pool's volume.
inline double MoleculesPerConc(const rxnpool_type* p) {
  return p->vol * p->VolUnitConv * CHEM_AVOGADRO * p->units;
}

// Gathers all terms before integrating, with sources kept apart as concentrations and molecules
// until the pool's type decides the common unit.
void Process(rxnpool_type* p) {
  const double dt = ChemDt(p);
  double Aconc = 0, Amoles = 0, B = 0, dV = 0, flux = 0;
  Msg* m = p->msgin;
  for (unsigned n = p->nmsgin; n && m; --n, m = m->next_in) {
    switch (m->type) {
      case RXN0:
        if (HasSlots(m, 1)) Aconc += SlotValue(m, 0);
        break;
      case RXN1:
        if (HasSlots(m, 1)) B += SlotValue(m, 0);
        break;
      case RXN2:
        if (!HasSlots(m, 2)) break;
        Aconc += SlotValue(m, 0);
        // The second slot is a whole loss rate, but B is multiplied by the concentration during
        // integration, so it is divided out here: a loss of 6 at Conc 3 adds 2 to B. An empty pool
        // has nothing to lose and would divide by zero.
        if (p->Conc != 0) B += SlotValue(m, 1) / p->Conc;
        break;
      case RXN2MOLES:
        if (!HasSlots(m, 2)) break;
        Amoles += SlotValue(m, 0);
        if (p->quantity != 0) B += SlotValue(m, 1) / p->quantity;
        break;
      case RXN_CURRENT: {
        if (!HasSlots(m, 2)) break;
        // Inward (negative) current brings molecules in. A charge of 0 is
        // reported by CHECK and carries nothing here.
        double charge = SlotValue(m, 0);
        if (charge == 0) break;
        // Current over charge times Faraday's constant gives moles per time, and Avogadro's number
        // turns that into molecules.
        flux = p->Iunits * SlotValue(m, 1) * CHEM_AVOGADRO / (charge * CHEM_FARADAY);
        Amoles -= flux;
        break;
      }
      case RXN0MOLES:
        if (HasSlots(m, 1)) Amoles += SlotValue(m, 0);
        break;
      case RXN_VOLUME: {
        if (!HasSlots(m, 3)) break;
        double vol = SlotValue(m, 0);
        p->SAin = SlotValue(m, 1);
        p->SAout = SlotValue(m, 2);
        // The change has to be taken before vol is overwritten; the quantity branch uses it to
        // account for added volume.
        dV = vol - p->vol;
        p->vol = vol;
        break;
      }
      default:
        break;
    }
  }
  if (debug > 0)
    std::printf("%s: Aconc= %g, Amoles= %g, B=%g, currentflux=%g\n", p->name, Aconc, Amoles, B, flux);
  // Without volume no concentration can be formed, so the step ends before the divisions below.
  // Any influx is reported, and the pool is emptied only when there is none.
  if (p->vol == 0) {
    if (Aconc != 0 || Amoles != 0) ErrorMessage("rxnpool", "vol=0 with non zero influx", p);
    else p->Conc = p->quantity = 0;
    return;
  }
  // Forward Euler is used when there is practically no loss, because the exponential form divides
  // by B.
  const int method = B < 1e-10 ? FEULER_INT : p->object->method;
  if (p->type == 0) {
    // Molecule sources are converted to concentration here; the type 1 branch converts the other
    // way, so both kinds of message work with either type.
    double A = Aconc + Amoles / (p->vol * p->VolUnitConv) / (p->units * CHEM_AVOGADRO);
    p->Conc = IntegrateMethod(method, p, "concentration", p->Conc, A, B, dt);
    // The floor is applied before the quantity is derived, so the two fields agree.
    if (p->Conc < p->Cmin) p->Conc = p->Cmin;
    p->quantity = MoleculesPerConc(p) * p->Conc;
  } else if (p->type == 1) {
    double A = MoleculesPerConc(p) * Aconc + Amoles;
    p->quantity = IntegrateMethod(method, p, "quantity", p->quantity, A, B, dt);
    // Added volume arrives at the concentration Cinit.
    if (dV > 0 && p->Cinit > 0) p->quantity += p->Cinit * dV * p->VolUnitConv * CHEM_AVOGADRO * p->units;
    // Uses the new volume, so a pool that shrinks keeps its molecules and becomes more
    // concentrated: half the volume doubles Conc, apart from reactions.
    p->Conc = p->quantity / (p->vol * p->VolUnitConv) / (p->units * CHEM_AVOGADRO);
    // Raising Conc to the floor also requires a new quantity, since that is the variable the next
    // step integrates from.
    if (p->Conc < p->Cmin) {
      p->Conc = p->Cmin;
      p->quantity = MoleculesPerConc(p) * p->Cmin;
    }
  }
}

void Reset(rxnpool_type* p) {
  // An incoming volume replaces the stored one before the initial amounts are worked out from it.
  for (Msg* m : MsgsIn(p)) {
    if (m->type != RXN_VOLUME || !HasSlots(m, 3)) continue;
    p->vol = SlotValue(m, 0);
    p->SAin = SlotValue(m, 1);
    p->SAout = SlotValue(m, 2);
  }
  p->VolUnitConv = p->Dunits * p->Dunits * p->Dunits;
  if (p->vol == 0) {
    p->Conc = p->quantity = 0;
  } else if (p->type == 1 && p->Qinit > 0) {
    // For type 1 a positive Qinit takes precedence over Cinit; type 0 ignores Qinit and starts
    // from Cinit.
    p->quantity = p->Qinit;
    p->Conc = p->Qinit / (p->vol * p->VolUnitConv) / (CHEM_AVOGADRO * p->units);
  } else if (p->type == 0 || p->type == 1) {
    p->Conc = p->Cinit;
    p->quantity = MoleculesPerConc(p) * p->Cinit;
  }
}

void Check(rxnpool_type* p) {
  int nvol = CountMsgsIn(p, RXN_VOLUME);
  // One volume message at most, because dV holds only the change made by the last one read. Type 0
  // is refused a variable volume since its integration has no dilution term.
  if (nvol >= 2) ErrorMessage("rxnpool", "too many volume messages", p);
  else if (nvol == 1 && p->type == 0) ErrorMessage("rxnpool", "must use quantity with variable volume", p);
  else if (nvol == 0 && p->vol <= 0) ErrorMessage("rxnpool", "Invalid Vol.", p);
  if (p->Cmin < 0) ErrorMessage("rxnpool", "Invalid Cmin.", p);
  if (p->Cinit < 0) ErrorMessage("rxnpool", "Invalid Cinit.", p);
  if (p->Qinit < 0) ErrorMessage("rxnpool", "Invalid Qinit.", p);
  if (p->len <= 0 || p->radius <= 0) ErrorMessage("rxnpool", "Invalid Length or radius", p);
  // Looks at the charges the messages hold at the time of CHECK; one that becomes zero later is
  // simply skipped by Process.
  for (Msg* m : MsgsIn(p))
    if (m->type == RXN_CURRENT && HasSlots(m, 2) && SlotValue(m, 0) == 0)
      ErrorMessage("rxnpool", "CURRENT message with charge 0", p);
}

}  // namespace

// Shared by the CHECK actions of the other elements here. It counts by type alone and does not
// look at how many slots a message has.
int CountMsgsIn(Element* e, int type) {
  int n = 0;
  for (Msg* m : MsgsIn(e))
    if (m->type == type) ++n;
  return n;
}

int rxnpool(Element* element, Action* action) {
  rxnpool_type* p = static_cast<rxnpool_type*>(element);
  if (debug > 1) ActionHeader("rxnpool", element, action);
  switch (action->type) {
    case PROCESS: Process(p); break;
    // Saves the variable that is integrated, so previous_state is a quantity or a concentration
    // depending on type.
    case INIT: p->previous_state = p->type != 0 ? p->quantity : p->Conc; break;
    case RESET: Reset(p); break;
    case CHECK: Check(p); break;
    case SAVE2: {
      // The order, Conc and then previous_state, has to match RESTORE2 below, which assigns the
      // values by position.
      double values[2] = {p->Conc, p->previous_state};
      SaveDoubles(action, values, 2);
      break;
    }
    case RESTORE2: {
      double values[2];
      int left = RestoreDoubles(action, values, 2, "rxnpool", p);
      // A nonzero result is passed on before any field is assigned, so a failed restore leaves
      // Conc and previous_state as they were.
      if (left) return left;
      p->Conc = values[0];
      p->previous_state = values[1];
      return 0;
    }
    default: break;
  }
  return 0;
}
