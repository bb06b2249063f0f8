// PID: output = gain (e + tau_d de/dt + (1/tau_i) integral e) with
// e = command - sensed, integrated by the trapezoidal rule over the
// element's own step; while the output is held at +-saturation the
// integral does not grow.
#include "kernel/library.h"
#include "kernel/schedule.h"
#include "sources/user/user.h"
#include "sources/user/user_struct.h"

namespace {
constexpr int PID_CMD = 0;
constexpr int PID_SNS = 1;
constexpr int PID_GAIN = 2;
}  // namespace

int PIDcontroller(Element* element, Action* action) {
  PID_type* pid = static_cast<PID_type*>(element);
  if (debug > 1) ActionHeader("PIDcontroller", element, action);
  switch (action->type) {
    case PROCESS: {
      double c = pid->cmd;
      double s = pid->sns;
      for (Msg* m : MsgsIn(pid)) {
        if (!HasSlots(m, 1)) continue;
        switch (m->type) {
          case PID_CMD: c = SlotValue(m, 0); break;
          case PID_SNS: s = SlotValue(m, 0); break;
          case PID_GAIN: pid->gain = static_cast<float>(SlotValue(m, 0)); break;
        }
      }
      double dt = clock_value[pid->flags & ELEMENT_CLOCK_MASK];
      pid->e = c - s;
      pid->e_deriv = (pid->e - pid->e_previous) / dt;
      double increment = dt * 0.5 * (pid->e + pid->e_previous);
      pid->e_integral += increment;
      float inverse_tau_i = 1.0f / pid->tau_i;
      pid->output = pid->gain * (pid->e + pid->tau_d * pid->e_deriv + pid->e_integral * inverse_tau_i);
      if (pid->output > pid->saturation) {
        pid->output = pid->saturation;
        pid->e_integral -= increment;
      } else if (pid->output < -pid->saturation) {
        pid->output = -pid->saturation;
        pid->e_integral -= increment;
      }
      return 1;
    }
    case INIT:
      pid->e_previous = pid->e;
      return 1;
    case RESET:
      pid->output = 0.0;
      pid->e_integral = 0.0;
      pid->e_previous = 0.0;
      return 1;
  }
  return 0;
}
