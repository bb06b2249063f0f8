// Michaelis-Menten kinetics with an explicit enzyme-substrate complex,
// E + S <-> ES -> E + P, the complex integrated here as
// dES/dt = kf E S - (kb + kcat) ES, with optional feedback on one rate.
#include <cstdio>

#include "calcium/chem/chem.h"
#include "calcium/chem/chem_struct.h"
#include "kernel/exp_euler.h"
#include "shell/debug.h"

namespace {

// Divides by the volume, so a caller has to rule out zero first, as the callers in Process do.
// VolUnitConv must already have been set by Reset.
inline double MolesToConc(const enzyme_type* z, double q) {
  return q / (CHEM_AVOGADRO * z->units) / (z->vol * z->VolUnitConv);
}

// Takes in the messages, advances the complex by one step, then derives the outgoing rates from
// the new complex. Rate modifiers start at 1 on each call, so feedback lasts only as long as its
// message arrives.
void Process(enzyme_type* z) {
  const double dt = ChemDt(z);
  double kfmod = 1, kbmod = 1, catmod = 1;
  double S = 0;  // no SUBSTRATE message: no substrate (CHECK reports it)
  Msg* m = z->msgin;
  for (unsigned n = z->nmsgin; n && m; --n, m = m->next_in) {
    switch (m->type) {
      case ENZ_ENZ: {
        if (!HasSlots(m, 1)) break;
        double v = SlotValue(m, 0);
        z->conc = v;
        // For type 1 the message carries a quantity, so the concentration is derived, or set to 0
        // while there is no volume to divide by.
        if (z->type == 1) {
          z->quant = v;
          z->conc = z->vol > 0 ? MolesToConc(z, v) : 0;
        }
        break;
      }
      case ENZ_FEEDBACK: {
        if (!HasSlots(m, 2)) break;
        z->fbconc = SlotValue(m, 0);
        int rc = static_cast<int>(SlotValue(m, 1));
        z->rateconst = rc;
        if (debug > 0) std::printf(" enzyme: fbconc=%f rateconst=%d\n", z->fbconc, rc);
        double g = FeedbackFactor(z->fbconc, z->thresh, z->form, z->pow, z->sign, z->halfmax);
        z->feedback = g;
        // Code 0 modifies binding, 1 unbinding and any other value catalysis. Factors are
        // assigned, not multiplied, so of two messages for the same rate the later one wins.
        if (rc == 0) kfmod = g;
        else if (rc == 1) kbmod = g;
        else catmod = g;
        if (debug > 0) std::printf(" enzyme: kfmod=%f kbmod=%f catmod=%f\n", kfmod, kbmod, catmod);
        break;
      }
      case ENZ_SUBSTRATE:
        if (HasSlots(m, 1)) S = SlotValue(m, 0);
        break;
      case ENZ_RHODOPSIN: {
        if (!HasSlots(m, 4)) break;
        double mrho = SlotValue(m, 0);
        z->vol = SlotValue(m, 1);
        z->SAin = SlotValue(m, 2);
        z->SAout = SlotValue(m, 3);
        // Free enzyme is the incoming total less what the complex held after the previous step:
        // 100 in total with 30 bound leaves 70. The complex is integrated only after this loop.
        z->quant = mrho - z->complex_quant;
        if (z->vol != 0) z->conc = MolesToConc(z, z->quant);
        else if (z->conc > 0) ErrorMessage("enzyme", "vol=0 with non zero enzyme conc", z);
        break;
      }
      case ENZ_VOLUME:
        if (!HasSlots(m, 3)) break;
        z->vol = SlotValue(m, 0);
        z->SAin = SlotValue(m, 1);
        z->SAout = SlotValue(m, 2);
        break;
      default:
        break;
    }
  }
  // The complex is lost by two routes, unbinding and catalysis, so their modified rate constants
  // add up to a single loss rate.
  const double t = z->kb * kbmod + z->kcat * catmod;
  // An exponential Euler step divides by the loss rate, so forward Euler takes over when that rate
  // is practically zero.
  const int method = t < 1e-10 ? FEULER_INT : z->object->method;
  if (z->vol > 0) {
    // Type 0 integrates the concentration and other types the quantity; the field not integrated
    // is then derived, so both agree after the step.
    if (z->type == 0) {
      z->kfsubs = S * z->conc * z->kf * kfmod;
      z->complex_conc = IntegrateMethod(method, z, "complex_conc", z->complex_conc, z->kfsubs, t, dt);
      z->complex_quant = z->vol * z->VolUnitConv * z->complex_conc * CHEM_AVOGADRO * z->units;
    } else {
      z->kfsubs = S * z->quant * z->kf * kfmod;
      z->complex_quant = IntegrateMethod(method, z, "complex_quant", z->complex_quant, z->kfsubs, t, dt);
      z->complex_conc = MolesToConc(z, z->complex_quant);
    }
  } else if (z->vol == 0) {
    z->complex_conc = z->complex_quant = 0;
  } else {
    ErrorMessage("enzyme", "vol<0", z);
  }
  // deltacat is in molecules for either type, whereas kbprod and deltaenz below use the unit of
  // the integrated variable.
  z->deltacat = z->kcat * catmod * z->complex_quant;
  const double X = z->type == 0 ? z->complex_conc : z->complex_quant;
  z->kbprod = z->kb * kbmod * X;
  // Enzyme is freed by both routes: with kb = 2, kcat = 3, no feedback and X = 10, kbprod is 20
  // and deltaenz is 50.
  z->deltaenz = t * X;
}

void Reset(enzyme_type* z) {
  // Volume messages are read first because the initial complex is converted with the volume they
  // bring.
  for (Msg* m : MsgsIn(z)) {
    if (m->type == ENZ_RHODOPSIN && HasSlots(m, 4)) {
      z->vol = SlotValue(m, 1);
      z->SAin = SlotValue(m, 2);
      z->SAout = SlotValue(m, 3);
    } else if (m->type == ENZ_VOLUME && HasSlots(m, 3)) {
      z->vol = SlotValue(m, 0);
      z->SAin = SlotValue(m, 1);
      z->SAout = SlotValue(m, 2);
    }
  }
  z->VolUnitConv = z->Dunits * z->Dunits * z->Dunits;
  // Enzyme amounts are cleared here and filled in again from messages at the next PROCESS; only
  // the complex starts from an initial value.
  z->deltacat = z->deltaenz = z->kbprod = z->kfsubs = z->quant = z->conc = 0;
  if (z->vol == 0) {
    z->complex_conc = z->complex_quant = 0;
  } else if (z->type == 0) {
    z->complex_conc = z->Cinit;
    z->complex_quant = z->VolUnitConv * z->vol * z->Cinit * CHEM_AVOGADRO * z->units;
  } else {
    z->complex_quant = z->Qinit;
    z->complex_conc = z->Qinit / (CHEM_AVOGADRO * z->units) / (z->VolUnitConv * z->vol);
  }
}

void Check(enzyme_type* z) {
  int nrho = CountMsgsIn(z, ENZ_RHODOPSIN);
  int nsubs = CountMsgsIn(z, ENZ_SUBSTRATE);
  int nenz = CountMsgsIn(z, ENZ_ENZ);
  int nvol = CountMsgsIn(z, ENZ_VOLUME);
  // A rhodopsin message brings both the enzyme amount and the volume, so it takes the place of the
  // ENZ and VOLUME messages and may not be combined with them.
  if (nrho > 1) {
    ErrorMessage("enzyme", "too many rhodopsin messages", z);
  } else if (nrho == 1) {
    if (z->type == 0) ErrorMessage("enzyme", "must use quantity with variable volume", z);
    if (nsubs != 1 || nenz > 0) ErrorMessage("enzyme", "incorrect # of enz or subs messages", z);
    if (nvol > 0) ErrorMessage("enzyme", "can't mix rho and volume messages", z);
  } else {
    if (nsubs != 1 || nenz != 1) ErrorMessage("enzyme", "incorrect # of enz or subs messages", z);
    if (nvol > 1) ErrorMessage("enzyme", "more than 1 volume message", z);
    else if (nvol == 1 && z->type == 0) ErrorMessage("enzyme", "must use quantity with variable volume", z);
  }
}

}  // namespace

int enzyme(Element* element, Action* action) {
  enzyme_type* z = static_cast<enzyme_type*>(element);
  if (debug > 1) ActionHeader("enz", element, action);
  switch (action->type) {
    case PROCESS: Process(z); break;
    // Saves whichever variable Process integrates for this type.
    case INIT: z->previous_state = z->type != 0 ? z->complex_quant : z->complex_conc; break;
    case RESET: Reset(z); break;
    case CHECK: Check(z); break;
    default: break;
  }
  return 0;  // SET: the kernel assigns the field
}
