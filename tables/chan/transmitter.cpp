// A transmitter concentration that arrives all at once at `delay` and then
// decays exponentially (time constant tau_fall) or linearly (over tau_fall).
#include <cmath>

#include "kernel/library.h"
#include "kernel/schedule.h"
#include "shell/debug.h"
#include "tables/chan/chan.h"

int transmitter(Element* element, Action* action) {
  transmitter_type* t = static_cast<transmitter_type*>(element);
  if (debug > 1) ActionHeader("transmitter", element, action);
  switch (action->type) {
    case RESET:
      t->trans_conc = 0.0f;
      break;
    case PROCESS: {
      float e = static_cast<float>(simulation_time - t->delay);
      if (!(e >= 0.0f)) {
        t->trans_conc = 0.0f;
      } else if (t->decay_type == 0) {
        t->trans_conc = static_cast<float>(t->peak * std::exp(-e / t->tau_fall));
      } else if (t->decay_type == 1) {
        t->trans_conc = (1.0f - e / t->tau_fall) * t->peak;
      }
      if (t->trans_conc < 0.0f) t->trans_conc = 0.0f;
      break;
    }
    default:
      break;
  }
  return 0;
}
