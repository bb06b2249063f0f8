// pulsegen: up to two rectangular pulses per cycle on a baseline, free
// running from time 0, played once per rising edge of the input, or
// repeated while the input (a gate) is on.
#include <cmath>

#include "kernel/library.h"
#include "kernel/schedule.h"
#include "sources/user/user.h"
#include "sources/user/user_struct.h"

namespace {

constexpr int PULSE_INPUT = 0;
constexpr int PULSE_LEVEL = 1;
constexpr int PULSE_WIDTH = 2;
constexpr int PULSE_DELAY = 3;

constexpr short FREE_RUN = 0;
constexpr short TRIGGERED = 1;
constexpr short GATED = 2;

// The field of pulse 1 or 2 a LEVEL, WIDTH or DELAY message addresses; null
// for any other pulse number (the number is truncated toward zero).
float* PulseField(double number, float* first, float* second) {
  double n = std::trunc(number);
  if (n == 1.0) return first;
  if (n == 2.0) return second;
  return nullptr;
}

}  // namespace

int PulseGen(Element* element, Action* action) {
  pulsegen_type* p = static_cast<pulsegen_type*>(element);
  if (debug > 1) ActionHeader("PulseGen", element, action);
  switch (action->type) {
    case PROCESS: {
      // The cycle as the fields stand before this step's messages.
      float T = p->width1 > p->delay2 + p->width2 ? p->delay1 + p->width1 : p->delay1 + p->delay2 + p->width2;
      bool on = false;
      for (Msg* m : MsgsIn(p)) {
        switch (m->type) {
          case PULSE_INPUT:
            // Any nonzero value (not-a-number included) turns the input on.
            if (HasSlots(m, 1) && SlotValue(m, 0) != 0.0) on = true;
            break;
          case PULSE_LEVEL:
          case PULSE_WIDTH:
          case PULSE_DELAY: {
            if (!HasSlots(m, 2)) break;
            float* field = nullptr;
            const char* text = nullptr;
            if (m->type == PULSE_LEVEL) {
              field = PulseField(SlotValue(m, 0), &p->level1, &p->level2);
              text = "Invalid pulse number in LEVEL msg sent to";
            } else if (m->type == PULSE_WIDTH) {
              field = PulseField(SlotValue(m, 0), &p->width1, &p->width2);
              text = "Invalid pulse number in WIDTH msg sent to";
            } else {
              field = PulseField(SlotValue(m, 0), &p->delay1, &p->delay2);
              text = "Invalid pulse number in DELAY msg sent to";
            }
            if (field)
              *field = static_cast<float>(SlotValue(m, 1));
            else
              ErrorMessage("PulseGen", text, p);
            break;
          }
        }
      }
      double now = simulation_time;
      float tau;
      switch (p->trig_mode) {
        case FREE_RUN:
          tau = static_cast<float>(std::fmod(now, static_cast<double>(T)));
          break;
        case TRIGGERED:
          if (on) {
            if (p->previous_input == 0) p->trig_time = static_cast<float>(now);
            tau = static_cast<float>(now - p->trig_time);
            p->previous_input = 1;
          } else {
            tau = p->trig_time < 0.0f ? T : static_cast<float>(now - p->trig_time);
            p->previous_input = 0;
          }
          break;
        case GATED:
          if (on) {
            if (p->previous_input == 0) p->trig_time = static_cast<float>(now);
            tau = static_cast<float>(std::fmod(now - p->trig_time, static_cast<double>(T)));
            p->previous_input = 1;
          } else {
            tau = T;
            p->previous_input = 0;
          }
          break;
        default:
          tau = 0.0f;
          break;
      }
      float level;
      if (std::isnan(tau)) {
        // A cycle of length 0 (all delays and widths 0) has no position.
        level = p->baselevel;
      } else if (p->delay1 > tau || tau >= T) {
        level = p->baselevel;
      } else if (p->delay1 + p->width1 > tau) {
        level = p->level1;
      } else if (p->delay1 + p->delay2 > tau) {
        level = p->baselevel;
      } else {
        level = p->level2;
      }
      p->output = level;
      return 1;
    }
    case RESET:
      p->output = p->baselevel;
      p->trig_time = -1.0f;
      p->previous_input = 0;
      return 1;
  }
  return 0;
}
