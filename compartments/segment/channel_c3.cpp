// channelC3: channelC2 with spontaneous unit events at `frequency` (1/s).
#include "compartments/segment/dual_exponential.h"
#include "compartments/segment/segment.h"
#include "compartments/segment/segment_struct.h"
#include "kernel/random.h"

namespace {
constexpr int C3_VOLTAGE = 0;
constexpr int C3_ACTIVATION = 1;
}  // namespace

int DEBUG_ChannelC3 = 0;

int ChannelC3(Element* element, Action* action) {
  channelC3_type* c = static_cast<channelC3_type*>(element);
  if (debug + DEBUG_ChannelC3 > 1) ActionHeader("ChannelC3", element, action);

  switch (action->type) {
    case PROCESS: {
      const double dt = ElementDt(c);
      double V = 0.0;
      Msg* m = c->msgin;
      for (unsigned int n = c->nmsgin; n && m; --n, m = m->next_in) {
        if (!HasSlots(m, 1)) continue;
        if (m->type == C3_VOLTAGE) V = SlotValue(m, 0);
        else if (m->type == C3_ACTIVATION) c->activation += static_cast<float>(SlotValue(m, 0));
      }
      // One draw every step, whatever the frequency, so that the random
      // sequence other users see does not depend on it.
      float r = Q_RNG();
      if (c->frequency * dt >= r) c->activation += 1.0f;
      dual_exponential::Advance(c);
      c->Ik = (c->Ek - V) * c->Gk;
      return 0;
    }
    case INIT:
      c->activation = 0;
      return 0;
    case RESET:
      dual_exponential::Reset(c);
      return 0;
    case RECALC:
      dual_exponential::Recalc(c, ElementDt(c));
      return 0;
    case CHECK:
      if (!HasMsgIn(c, C3_VOLTAGE)) ErrorMessage("ChannelC3", "No membrane potential.", c);
      dual_exponential::CheckTaus(c, "ChannelC3");
      return 0;
    case SAVE2:
      return dual_exponential::Save(c, action);
    case RESTORE2:
      return dual_exponential::Restore(c, action, "ChannelC3");
    default:
      return 0;
  }
}
