// channelC: the dual-exponential conductance without a current of its own.
#include "compartments/segment/dual_exponential.h"
#include "compartments/segment/segment.h"
#include "compartments/segment/segment_struct.h"

// Hands each action to dual_exponential::Handle, whose PROCESS turns incoming activation into the
// conductance Gk.
int DEBUG_ChannelC = 0;

int ChannelC(Element* element, Action* action) {
  channelC_type* c = static_cast<channelC_type*>(element);
  if (debug + DEBUG_ChannelC > 1) ActionHeader("ChannelC", element, action);
  // Message 0 is activation here, not voltage; kNone matches no message and spares CHECK its
  // demand for a potential.
  return dual_exponential::Handle(c, action, "ChannelC",
                                  {.voltage = dual_exponential::kNone, .activation = 0, .random_activation = 1});
}
