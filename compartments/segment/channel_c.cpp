// channelC: the dual-exponential conductance without a current of its own.
#include "compartments/segment/dual_exponential.h"
#include "compartments/segment/segment.h"
#include "compartments/segment/segment_struct.h"
#include "kernel/random.h"

namespace {
constexpr int C_ACTIVATION = 0;
constexpr int C_RAND_ACTIVATION = 1;  // (probability 1/s, amplitude)
}  // namespace

int DEBUG_ChannelC = 0;

int ChannelC(Element* element, Action* action) {
  channelC_type* c = static_cast<channelC_type*>(element);
  if (debug + DEBUG_ChannelC > 1) ActionHeader("ChannelC", element, action);

  switch (action->type) {
    case PROCESS: {
      const double dt = ElementDt(c);
      Msg* m = c->msgin;
      for (unsigned int n = c->nmsgin; n && m; --n, m = m->next_in) {
        if (m->type == C_ACTIVATION) {
          if (HasSlots(m, 1)) c->activation += static_cast<float>(SlotValue(m, 0));
        } else if (m->type == C_RAND_ACTIVATION) {
          if (!HasSlots(m, 2)) continue;
          double probability = SlotValue(m, 0);
          float r = Q_RNG();
          if (probability * dt >= r) c->activation += static_cast<float>(SlotValue(m, 1));
        }
      }
      dual_exponential::Advance(c);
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
      dual_exponential::CheckTaus(c, "ChannelC");
      return 0;
    case SAVE2:
      return dual_exponential::Save(c, action);
    case RESTORE2:
      return dual_exponential::Restore(c, action, "ChannelC");
    default:
      return 0;
  }
}
