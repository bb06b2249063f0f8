// channelC2: the dual-exponential conductance with its current
// Ik = (Ek - V) Gk (A).
#include "compartments/segment/dual_exponential.h"
#include "compartments/segment/segment.h"
#include "compartments/segment/segment_struct.h"
#include "kernel/random.h"

namespace {
constexpr int C2_VOLTAGE = 0;
constexpr int C2_ACTIVATION = 1;
constexpr int C2_RAND_ACTIVATION = 2;  // (probability 1/s, amplitude)
}  // namespace

int DEBUG_ChannelC2 = 0;

int ChannelC2(Element* element, Action* action) {
  channelC2_type* c = static_cast<channelC2_type*>(element);
  if (debug + DEBUG_ChannelC2 > 1) ActionHeader("ChannelC2", element, action);

  switch (action->type) {
    case PROCESS: {
      const double dt = ElementDt(c);
      double V = 0.0;
      Msg* m = c->msgin;
      for (unsigned int n = c->nmsgin; n && m; --n, m = m->next_in) {
        switch (m->type) {
          case C2_VOLTAGE:
            if (HasSlots(m, 1)) V = SlotValue(m, 0);
            break;
          case C2_ACTIVATION:
            if (HasSlots(m, 1)) c->activation += static_cast<float>(SlotValue(m, 0));
            break;
          case C2_RAND_ACTIVATION: {
            if (!HasSlots(m, 2)) break;
            float r = Q_RNG();
            if (SlotValue(m, 0) * dt >= r) c->activation += static_cast<float>(SlotValue(m, 1));
            break;
          }
          default:
            break;
        }
      }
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
      if (!HasMsgIn(c, C2_VOLTAGE)) ErrorMessage("ChannelC2", "No membrane potential.", c);
      dual_exponential::CheckTaus(c, "ChannelC2");
      return 0;
    case SAVE2:
      return dual_exponential::Save(c, action);
    case RESTORE2:
      return dual_exponential::Restore(c, action, "ChannelC2");
    default:
      return 0;
  }
}
