// site: passes its activation on as a current, Ik = activation.
#include "compartments/segment/segment.h"
#include "compartments/segment/segment_struct.h"
#include "kernel/library.h"

namespace {
constexpr int SITE_ACTIVATION = 1;
}  // namespace

int DEBUG_Site = 0;

int Site(Element* element, Action* action) {
  site_type* s = static_cast<site_type*>(element);
  if (debug + DEBUG_Site > 1) ActionHeader("Site", element, action);

  switch (action->type) {
    case PROCESS: {
      // The registered ACTIVATION message adds to the activation, as it does
      // for the channels, so that the message type has an effect.
      Msg* m = s->msgin;
      for (unsigned int n = s->nmsgin; n && m; --n, m = m->next_in)
        if (m->type == SITE_ACTIVATION && HasSlots(m, 1)) s->activation += static_cast<float>(SlotValue(m, 0));
      s->Ik = s->activation;
      return 0;
    }
    case INIT:
    case RESET:
      s->activation = 0;
      return 0;
    default:
      return 0;
  }
}
