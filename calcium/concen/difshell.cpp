// A diffusion shell: the concentration of one ion in a thin compartment that
// gains it from membrane currents and stores, exchanges it with neighbouring
// shells by one-dimensional diffusion, and loses it to buffers and pumps:
// dC/dt = A - B C.
#include <cmath>

#include "calcium/concen/concen.h"
#include "calcium/concen/concen_struct.h"
#include "kernel/exp_euler.h"
#include "shell/debug.h"

namespace {

// Every message adds to a gain A (mM/s), a loss rate B (1/s) or both. C itself changes only after
// the walk, so all the pump terms see the concentration from before this step's update.
void Process(difshell_type* s) {
  double A = s->leak, B = 0;
  const double F = CONCEN_FARADAY;
  Msg* m = s->msgin;
  for (unsigned n = s->nmsgin; n && m; --n, m = m->next_in) {
    switch (m->type) {
      case SHELL_INFLUX:
        // A current divided by valence, Faraday constant and volume gives mM/s: 1e-12 A with val 2
        // and vol 1e-18 m^3 adds about 5.18.
        if (HasSlots(m, 1)) A += SlotValue(m, 0) / (s->val * F * s->vol);
        break;
      case SHELL_OUTFLUX:
        if (HasSlots(m, 1)) A -= SlotValue(m, 0) / (s->val * F * s->vol);
        break;
      case SHELL_FINFLUX:
        if (HasSlots(m, 2)) A += SlotValue(m, 0) * SlotValue(m, 1) / (s->val * F * s->vol);
        break;
      case SHELL_FOUTFLUX:
        if (HasSlots(m, 2)) A -= SlotValue(m, 0) * SlotValue(m, 1) / (s->val * F * s->vol);
        break;
      case SHELL_STOREINFLUX:
        if (HasSlots(m, 1)) A += SlotValue(m, 0) / s->vol;
        break;
      case SHELL_STOREOUTFLUX:
        if (HasSlots(m, 1)) A -= SlotValue(m, 0) / s->vol;
        break;
      case SHELL_DIFF_DOWN:
      case SHELL_DIFF_UP: {
        if (!HasSlots(m, 2)) break;
        // The source of a DIFF_DOWN message lies on the outer side, hence surf_up.
        double face = m->type == SHELL_DIFF_DOWN ? s->surf_up : s->surf_down;
        // Half the sum of the two thicknesses is the distance between the shells' middles, which
        // is where the 2 comes from. With D 2e-10, face 1e-12, both thicknesses 1e-7 and vol
        // 1e-19, k is 2e4 per second. The two lines below then amount to k * (prev_C - C).
        double k = 2 * s->D * face / (SlotValue(m, 1) + s->thick) / s->vol;
        A += k * SlotValue(m, 0);
        B += k;
        break;
      }
      case SHELL_BUFFER:
        if (!HasSlots(m, 4)) break;
        A += SlotValue(m, 1) * SlotValue(m, 3);
        B += SlotValue(m, 0) * SlotValue(m, 2);
        break;
      case SHELL_TAUPUMP:
        if (!HasSlots(m, 2)) break;
        A += SlotValue(m, 0) * SlotValue(m, 1);
        B += SlotValue(m, 0);
        break;
      case SHELL_EQTAUPUMP:
        if (!HasSlots(m, 1)) break;
        // Unlike TAUPUMP, which brings its own resting level in slot 1, this message relaxes C
        // towards the shell's Ceq.
        A += SlotValue(m, 0) * s->Ceq;
        B += SlotValue(m, 0);
        break;
      case SHELL_MMPUMP:
        // The saturating pump is written as a rate that multiplies C, with the old C in the
        // denominator.
        if (HasSlots(m, 2)) B += SlotValue(m, 0) / s->vol / (SlotValue(m, 1) + s->C);
        break;
      case SHELL_HILLPUMP: {
        if (!HasSlots(m, 3)) break;
        double vmax = SlotValue(m, 0), Kd = SlotValue(m, 1), hill = SlotValue(m, 2);
        // One power of C is left out because B is multiplied by C later. With C 2, hill 2 and Kd
        // 4, B is a quarter of vmax / vol and the loss B * C is half of it, just what a pool gains
        // when its Cs is 2. Up to 1.1 the exponent counts as 1 and pow is not needed.
        if (hill > 1.1) B += vmax * std::pow(s->C, hill - 1) / s->vol / (Kd + std::pow(s->C, hill));
        else B += vmax / s->vol / (Kd + s->C);
        break;
      }
      default:
        break;
    }
  }
  const int method = s->object->method;
  // Diffusion, buffers and pumps can make B nonzero; a shell with fluxes alone cannot use method
  // 0, and its C then stays as it was.
  if (B != 0 || method != 0)
    s->C = IntegrateMethod(method, s, "C", s->C, A, B, ConcenDt(s));
  else
    ErrorMessage("difshell", "Exponential Euler method cannot be used unless a BUFFER or PUMP msg is added.", s);
}

void Check(difshell_type* s) {
  if (s->Ceq < 0) ErrorMessage("difshell", "Invalid Ceq.", s);
  if (s->D <= 0) ErrorMessage("difshell", "Invalid D.", s);
  int ndown = 0, nup = 0;
  for (Msg* m : MsgsIn(s)) {
    switch (m->type) {
      case SHELL_DIFF_DOWN: ++ndown; break;
      case SHELL_DIFF_UP: ++nup; break;
      case SHELL_TAUPUMP:
      case SHELL_MMPUMP:
        // In both messages slot 0 is a rate that must be positive and slot 1 a concentration that
        // may be 0.
        if (HasSlots(m, 2) && (SlotValue(m, 0) <= 0 || SlotValue(m, 1) < 0))
          ErrorMessage("difshell", "Incoming pump msg invalid.", s);
        break;
      case SHELL_EQTAUPUMP:
        if (HasSlots(m, 1) && SlotValue(m, 0) <= 0) ErrorMessage("difshell", "Incoming pump EQTAUPUMP msg invalid.", s);
        break;
      default: break;
    }
  }
  // A second message from the same side would count the same face twice in A and B.
  if (ndown > 1 || nup > 1) ErrorMessage("difshell", "Two diffusions sourcs of same type.", s);
  CheckGeometry(s, SHELL_DIFF_DOWN, SHELL_DIFF_UP, "difshell");
}

}  // namespace

int DifShell(Element* element, Action* action) {
  difshell_type* s = static_cast<difshell_type*>(element);
  if (debug > 1) ActionHeader("DifShell", element, action);
  switch (action->type) {
    case PROCESS: Process(s); break;
    // Neighbours read prev_C through their diffusion messages, so it must be set before PROCESS
    // changes C; the exchange then does not depend on which shell is updated first.
    case INIT: s->prev_C = s->C; break;
    case RESET:
      s->C = s->prev_C = s->Ceq;
      // The first pass only computes the shell's own volume and faces; a later RESET or RECALC
      // shrinks each face to that of a smaller neighbour.
      RecalcGeometry(s, "difshell_type", SHELL_DIFF_DOWN, SHELL_DIFF_UP, true, "difshell");
      break;
    case RECALC: RecalcGeometry(s, "difshell_type", SHELL_DIFF_DOWN, SHELL_DIFF_UP, true, "difshell"); break;
    case CHECK: Check(s); break;
    case SAVE2:
    case RESTORE2: return SaveRestoreC(s, action, "difshell");
    default: break;
  }
  return 0;
}
