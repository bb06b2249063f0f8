// SynE_object, electrical synaptic transmission: Ik = (Vpre - Vpost) Gbar
// (A) between the low-pass filtered pre- and postsynaptic potentials,
// optionally passing one sign only.
#include <cmath>

#include "kernel/library.h"
#include "kernel/schedule.h"
#include "synapses/newconn/newconn.h"
#include "synapses/newconn/newconn_struct.h"

namespace {

// SynE dispatches on the action, and PROCESS hands over to Process, which reads the two potentials
// from the messages, moves the filtered Vpre and Vpost towards them and derives Ik from the
// filtered pair. Vpre and Vpost carry over from step to step, so they are what SAVE2 and RESTORE2
// handle, while Ik is worked out afresh in each step.
constexpr int SYNE_VOLTAGE = 0, SYNE_POSTVOLTAGE = 1;

inline double ClockDt(const Element* e) { return clock_value[e->flags & ELEMENT_CLOCK_MASK]; }

void Process(SynE_type* s) {
  double dt = ClockDt(s);
  double pre = 0.0, post = 0.0;
  for (Msg* m : MsgsIn(s)) {
    if (!HasSlots(m, 1)) continue;
    if (m->type == SYNE_VOLTAGE) pre = SlotValue(m, 0);
    else if (m->type == SYNE_POSTVOLTAGE) post = SlotValue(m, 0);
  }
  // Exact decay over one step for an input held constant: with dt = TauPre, k1 is 0.368 and Vpre
  // covers 63.2% of the way to pre.
  double k1 = std::exp(-dt / s->TauPre);
  s->Vpre = s->Vpre * k1 + pre * (1.0 - k1);
  double k2 = std::exp(-dt / s->TauPost);
  s->Vpost = s->Vpost * k2 + post * (1.0 - k2);
  s->Ik = (s->Vpre - s->Vpost) * s->Gbar;
  // A rectify of 1 keeps only positive current and -1 only negative; other values let both signs
  // through.
  if ((s->rectify == 1.0 && s->Ik < 0.0) || (s->rectify == -1.0 && s->Ik > 0.0)) s->Ik = 0.0;
}

}  // namespace

int SynE(Element* element, Action* action) {
  SynE_type* s = static_cast<SynE_type*>(element);
  if (debug > 1) ActionHeader("SynE", element, action);
  switch (action->type) {
    case INIT:
      s->Ik = 0.0;
      break;
    case PROCESS:
      Process(s);
      break;
    case RESET:
      s->Gk = s->Gbar;
      s->Ik = 0.0;
      break;
    case CHECK: {
      bool pre = false, post = false;
      for (Msg* m : MsgsIn(s)) {
        if (m->type == SYNE_VOLTAGE) pre = true;
        if (m->type == SYNE_POSTVOLTAGE) post = true;
      }
      if (!pre) ErrorMessage("SynE", "No presynaptic membrane potential.", element);
      if (!post) ErrorMessage("SynE", "No postsynaptic membrane potential.", element);
      if (s->Gbar < 0.0) ErrorMessage("SynE", "Gbar must be >= 0.", element);
      break;
    }
    case SAVE2: {
      double v[2] = {s->Vpre, s->Vpost};
      SaveDoubles(action, v, 2);
      break;
    }
    case RESTORE2: {
      double v[2];
      int left = RestoreDoubles(action, v, 2, "SynE", element);
      // A non-zero result leaves before v is copied, so the old potentials stay.
      if (left) return left;
      s->Vpre = v[0];
      s->Vpost = v[1];
      break;
    }
    default:
      InvalidAction("SynE", element, action);
      break;
  }
  return 0;
}
