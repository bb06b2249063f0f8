// channelB: two explicit first-order stages. Activation arrives as an
// impulse into the first stage Ak, which decays with tau_ak (s) and drives
// the second stage Yk (time constant tau_gk, s) through gain_ak; the
// conductance is Gk = gain_gk Yk (S).
#include "compartments/segment/segment.h"
#include "compartments/segment/segment_step.h"
#include "compartments/segment/segment_struct.h"

namespace {
constexpr int B_VOLTAGE = 0;
constexpr int B_ACTIVATION = 1;
}  // namespace

int DEBUG_ChannelB = 0;

int ChannelB(Element* element, Action* action) {
  channelB_type* c = static_cast<channelB_type*>(element);
  if (debug + DEBUG_ChannelB > 1) ActionHeader("ChannelB", element, action);

  switch (action->type) {
    case PROCESS: {
      const double dt = ElementDt(c);
      double V = 0.0;
      bool have_v = false;
      Msg* m = c->msgin;
      for (unsigned int n = c->nmsgin; n && m; --n, m = m->next_in) {
        if (!HasSlots(m, 1)) continue;
        if (m->type == B_VOLTAGE) {
          V = SlotValue(m, 0);
          have_v = true;
        } else if (m->type == B_ACTIVATION) {
          c->activation += static_cast<float>(SlotValue(m, 0));
        }
      }
      c->Ak = c->Ak - dt * c->Ak / c->tau_ak + c->activation;
      c->Yk = c->Yk + dt * (-c->Yk / c->tau_gk + c->gain_ak * c->Ak);
      c->Gk = c->gain_gk * c->Yk;
      // Without a potential this step the current is left as it was.
      if (have_v) c->Ik = (c->Ek - V) * c->Gk;
      return 0;
    }
    case INIT:
      c->activation = 0;
      return 0;
    case RESET:
      c->activation = 0;
      c->Gk = 0;
      c->Ak = 0;
      c->Yk = 0;
      return 0;
    case CHECK:
      if (c->tau_ak == 0 || c->tau_gk == 0) ErrorMessage("ChannelB", "Invalid tau parameters.", c);
      return 0;
    default:
      return 0;
  }
}
