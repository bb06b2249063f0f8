// channelC2: the dual-exponential conductance with its current
// Ik = (Ek - V) Gk (A).
#include "compartments/segment/dual_exponential.h"
#include "compartments/segment/segment.h"
#include "compartments/segment/segment_struct.h"

int DEBUG_ChannelC2 = 0;

int ChannelC2(Element* element, Action* action) {
  channelC2_type* c = static_cast<channelC2_type*>(element);
  if (debug + DEBUG_ChannelC2 > 1) ActionHeader("ChannelC2", element, action);
  return dual_exponential::Handle(c, action, "ChannelC2",
                                  {.voltage = 0, .activation = 1, .random_activation = 2});
}
