// Random spike source: events at a mean rate (1/s), none within abs_refract
// (s) of the last one. The per-step probability uses the rate corrected for
// the dead time, rate/(1 - abs_refract rate), so that the mean rate is the
// requested one.
#include <cmath>
#include <cstring>

#include "kernel/library.h"
#include "kernel/random.h"
#include "kernel/schedule.h"
#include "shell/builtins.h"
#include "synapses/newconn/newconn.h"
#include "synapses/newconn/newconn_struct.h"

int DEBUG_Randomspike = 0;

namespace {

constexpr float kSetBound = 1e-7f;

inline double ClockDt(const Element* e) { return clock_value[e->flags & ELEMENT_CLOCK_MASK]; }

// realrate from rate and abs_refract; `bound` is the least dead-time
// fraction left over that the correction accepts.
void Correct(Randomspike_type* r, float bound) {
  float x = 1.0f - r->abs_refract * r->rate;
  if (x <= bound) {
    ErrorMessage("Randomspike", "Rate is too high compared to abs_refract", r);
    r->realrate = r->rate;
  } else {
    r->realrate = r->rate / x;
  }
}

void Process(Randomspike_type* r) {
  if (r->reset) r->state = r->reset_value;
  for (Msg* m : MsgsIn(r)) {
    if (m->type == RANDOMSPIKE_RATE && HasSlots(m, 1)) {
      r->rate = static_cast<float>(SlotValue(m, 0));
      Correct(r, 0.0f);
    } else if (m->type == RANDOMSPIKE_MINMAX && HasSlots(m, 2)) {
      r->min_amp = static_cast<float>(SlotValue(m, 0));
      r->max_amp = static_cast<float>(SlotValue(m, 1));
    }
  }
  if (r->abs_refract > simulation_time - r->lastevent) return;
  float p = static_cast<float>(r->realrate * ClockDt(r));
  if (p < 1.0f) {
    float u = Q_RNG();
    if (!(p >= u)) return;
  }
  r->lastevent = static_cast<float>(simulation_time);
  if (r->min_amp == r->max_amp) r->state = r->min_amp;
  else r->state = Q_RNG() * (r->max_amp - r->min_amp) + r->min_amp;
  SendSpikeEvents(r);
}

void Reset(Randomspike_type* r) {
  r->state = r->reset_value;
  if (r->rate <= 0.0f) {
    r->lastevent = 0.0f;
    r->realrate = 0.0f;
    return;
  }
  float u;
  do {
    u = Q_RNG();
  } while (u == 0.0f);
  float period = 1.0f / r->rate;
  // A negative time, so that the time since the last event seen at time 0
  // is exponential with mean 1/rate: a random phase of the dead time.
  r->lastevent = static_cast<float>(std::log(static_cast<double>(u)) * period);
}

}  // namespace

int Randomspike(Element* element, Action* action) {
  Randomspike_type* r = static_cast<Randomspike_type*>(element);
  if (debug + DEBUG_Randomspike > 1) ActionHeader("Randomspike", element, action);
  switch (action->type) {
    case INIT:
      // Nothing to clear; the default schedule sends INIT every step.
      return 1;
    case PROCESS:
      Process(r);
      return 1;
    case RESET:
      Reset(r);
      return 1;
    case SET: {
      if (action->argc < 2 || !action->argv || !action->argv[0]) return 0;
      const char* field = action->argv[0];
      if (std::strcmp(field, "rate") == 0) r->rate = Atof(action->argv[1]);
      else if (std::strcmp(field, "abs_refract") == 0) r->abs_refract = Atof(action->argv[1]);
      else return 0;
      Correct(r, kSetBound);
      return 1;
    }
    default:
      InvalidAction("Randomspike", element, action);
      return 1;
  }
}
