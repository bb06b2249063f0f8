// channelA: the conductance is the activation itself, Gk = activation (S),
// with the current Ik = (Ek - V) Gk (A) at the membrane potential V (V).
#include "compartments/segment/segment.h"
#include "compartments/segment/segment_step.h"
#include "compartments/segment/segment_struct.h"

namespace {
constexpr int A_VOLTAGE = 0;
constexpr int A_ACTIVATION = 1;
}  // namespace

int DEBUG_ChannelA = 0;

int ChannelA(Element* element, Action* action) {
  channelA_type* c = static_cast<channelA_type*>(element);
  if (debug + DEBUG_ChannelA > 1) ActionHeader("ChannelA", element, action);

  switch (action->type) {
    case PROCESS: {
      double V = 0.0;
      Msg* m = c->msgin;
      for (unsigned int n = c->nmsgin; n && m; --n, m = m->next_in) {
        if (!HasSlots(m, 1)) continue;
        if (m->type == A_VOLTAGE) V = SlotValue(m, 0);
        else if (m->type == A_ACTIVATION) c->activation += static_cast<float>(SlotValue(m, 0));
      }
      c->Gk = c->activation;
      c->Ik = static_cast<float>(c->Ek - static_cast<float>(V)) * c->Gk;
      return 0;
    }
    case INIT:
      c->activation = 0;
      return 0;
    case RESET:
      c->activation = 0;
      c->Gk = 0;
      return 0;
    case CHECK:
      if (!HasMsgIn(c, A_VOLTAGE)) ErrorMessage("ChannelA", "No membrane potential.", c);
      return 0;
    default:
      return 0;
  }
}
