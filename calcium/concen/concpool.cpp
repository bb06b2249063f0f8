// A concentration pool without diffusion (a store, or a well-mixed volume):
// stored fluxes, buffers and the output of store pumps, dC/dt = A - B C.
#include <cmath>

#include "calcium/concen/concen.h"
#include "calcium/concen/concen_struct.h"
#include "kernel/exp_euler.h"
#include "shell/debug.h"

namespace {

// Collects the gains in A (mM/s) and the loss rate in B (1/s) from one walk over the messages,
// then integrates C once. A message with too few slots is passed over.
void Process(concpool_type* p) {
  double A = p->leak, B = 0, Cs = 0;
  Msg* m = p->msgin;
  for (unsigned n = p->nmsgin; n && m; --n, m = m->next_in) {
    switch (m->type) {
      case POOL_CONCEN:
        if (HasSlots(m, 1)) Cs = SlotValue(m, 0);
        break;
      case SHELL_STOREINFLUX:
        // A stored flux in mol/s divided by m^3 gives mM/s, the unit of leak.
        if (HasSlots(m, 1)) A += SlotValue(m, 0) / p->vol;
        break;
      case SHELL_STOREOUTFLUX:
        if (HasSlots(m, 1)) A -= SlotValue(m, 0) / p->vol;
        break;
      case SHELL_BUFFER:
        if (!HasSlots(m, 4)) break;
        // Release from the bound form does not depend on C and goes to A; binding is proportional
        // to C and goes to B.
        A += SlotValue(m, 1) * SlotValue(m, 3);
        B += SlotValue(m, 0) * SlotValue(m, 2);
        break;
      case SHELL_HILLPUMP: {
        // What the pump takes from the shell of the last CONCEN message arrives here.
        if (!HasSlots(m, 3)) break;
        // Cs is still 0 if no CONCEN message came earlier in the chain. With Cs 2, Hill 2 and Kd
        // 4, pw is 4 and the gain is 4 / (4 + 4), half of vmax / vol.
        double pw = std::pow(Cs, SlotValue(m, 2));
        A += pw * SlotValue(m, 0) / p->vol / (SlotValue(m, 1) + pw);
        break;
      }
      default:
        break;
    }
  }
  const int method = p->object->method;
  // Method 0 is exponential Euler and needs a nonzero B, which only BUFFER messages supply here.
  // Otherwise the error is reported and C keeps its value.
  if (B != 0 || method != 0)
    p->C = IntegrateMethod(method, p, "C", p->C, A, B, ConcenDt(p));
  else
    ErrorMessage("concpool", "Exponential Euler method cannot be used unless a BUFFER msg is added.", p);
}

void Recalc(concpool_type* p) {
  const double pi = CONCEN_PI;
  const double r = p->dia / 2.0;
  double ri = r - p->thick;
  // A wall thicker than the radius means a solid body; a negative ri would be squared into a hole.
  if (ri < 0) ri = 0;
  if (p->shape_mode == SHELL && p->len > 0) p->vol = pi * (r * r - ri * ri) * p->len;
  else if (p->shape_mode == SHELL) p->vol = 1.3333333333333333 * pi * (r * r * r - ri * ri * ri);
  else if (p->shape_mode == SLAB) p->vol = pi * r * r * p->thick;
  else if (p->shape_mode == TUBE) p->vol = pi * r * r * p->len;
  // Also covers USERDEF, whose vol is left as the user set it, and a TUBE of length 0.
  if (p->vol < 1e-30) ErrorMessage("concpool", "Invalid vol.", p);
}

void Check(concpool_type* p) {
  if (p->Ceq < 0) ErrorMessage("concpool", "Invalid Ceq.", p);
  bool concen = false;
  for (Msg* m : MsgsIn(p)) {
    if (m->type == POOL_CONCEN) concen = true;
    if (m->type != SHELL_HILLPUMP || !HasSlots(m, 3)) continue;
    if (SlotValue(m, 0) <= 0 || SlotValue(m, 1) < 0 || SlotValue(m, 2) < 1)
      ErrorMessage("concpool", "Incoming pump HILLPUMP msg invalid.", p);
    // Process meets the messages in chain order, so a CONCEN message after the pump would come too
    // late for it.
    if (!concen) ErrorMessage("concpool", "Should receive CONCEN msg before the HILLPUMP msg.", p);
  }
  if (p->len < 0) ErrorMessage("concpool", "Invalid len.", p);
  if (p->shape_mode > TUBE) {
    if (p->vol <= 0) ErrorMessage("concpool", "Invalid vol.", p);
  } else {
    if (p->thick <= 0) ErrorMessage("concpool", "Invalid thick.", p);
    if (p->dia <= 0) ErrorMessage("concpool", "Invalid dia.", p);
  }
}

}  // namespace

int ConcPool(Element* element, Action* action) {
  concpool_type* p = static_cast<concpool_type*>(element);
  if (debug > 1) ActionHeader("ConcPool", element, action);
  switch (action->type) {
    case PROCESS: Process(p); break;
    case INIT: p->prev_C = p->C; break;
    case RESET:
      // Both values start at Ceq, and unlike in a shell the whole geometry is done in one pass.
      p->C = p->prev_C = p->Ceq;
      Recalc(p);
      break;
    case RECALC: Recalc(p); break;
    case CHECK: Check(p); break;
    case SAVE2:
    case RESTORE2: return SaveRestoreC(p, action, "concpool");
    default: break;
  }
  return 0;
}
