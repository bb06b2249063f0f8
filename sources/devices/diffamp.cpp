// diffamp: output = gain * ((plus + PLUS inputs) - (minus + MINUS inputs)),
// held within +-saturation.
#include "kernel/library.h"
#include "sources/devices/devices.h"
#include "sources/devices/devices_struct.h"

namespace {
// These numbers must agree with the message rows of diffamp in kDevicesFirst.
constexpr int DIFFAMP_PLUS = 0;
constexpr int DIFFAMP_MINUS = 1;
constexpr int DIFFAMP_GAIN = 2;
}  // namespace

int DifferenceAmp(Element* element, Action* action) {
  diffamp_type* amp = static_cast<diffamp_type*>(element);
  if (debug > 1) ActionHeader("DifferenceAmp", element, action);
  switch (action->type) {
    case PROCESS: {
      // Sums go into locals, so PLUS and MINUS inputs last one step and leave the fields alone. A
      // GAIN message overwrites the field and persists.
      double a = amp->plus;
      double b = amp->minus;
      for (Msg* m : MsgsIn(amp)) {
        if (!HasSlots(m, 1)) continue;
        switch (m->type) {
          case DIFFAMP_PLUS: a += SlotValue(m, 0); break;
          case DIFFAMP_MINUS: b += SlotValue(m, 0); break;
          case DIFFAMP_GAIN: amp->gain = static_cast<float>(SlotValue(m, 0)); break;
        }
      }
      // Computed after the loop, so message order does not matter. With gain 10, a = 1.5 and b =
      // 0.5 the result is 10, held to 5 if saturation is 5.
      amp->output = amp->gain * (a - b);
      if (amp->output > amp->saturation)
        amp->output = amp->saturation;
      else if (amp->output < -amp->saturation)
        amp->output = -amp->saturation;
      return 1;
    }
    case RESET:
      amp->output = 0.0;
      return 1;
  }
  return 0;
}
