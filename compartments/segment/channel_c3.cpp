// channelC3: channelC2 with spontaneous unit events at `frequency` (1/s).
#include "compartments/segment/dual_exponential.h"
#include "compartments/segment/segment.h"
#include "compartments/segment/segment_struct.h"

// Hands each action to dual_exponential::Handle, which on PROCESS sums activation, advances both
// stages, then computes Ik.
int DEBUG_ChannelC3 = 0;

int ChannelC3(Element* element, Action* action) {
  channelC3_type* c = static_cast<channelC3_type*>(element);
  if (debug + DEBUG_ChannelC3 > 1) ActionHeader("ChannelC3", element, action);
  // Random events need no message: Handle draws once per step and adds 1 when frequency * dt
  // reaches the draw.
  return dual_exponential::Handle(c, action, "ChannelC3",
                                  {.voltage = 0, .activation = 1, .random_activation = dual_exponential::kNone});
}
