// calculator: applies its SUM, SUBTRACT, MULTIPLY and DIVIDE messages in
// the order they were added to a running value, which starts again from
// output_init on the step after clock `resetclock` fires.
#include <cstdlib>
#include <cstring>

#include "kernel/library.h"
#include "kernel/schedule.h"
#include "shell/builtins.h"
#include "sources/devices/devices.h"
#include "sources/devices/devices_struct.h"

namespace {

constexpr int CALC_SUM = 0;
constexpr int CALC_SUBTRACT = 1;
constexpr int CALC_MULTIPLY = 2;
constexpr int CALC_DIVIDE = 3;

inline bool IsClock(int n) { return n >= 0 && n < NCLOCKS; }

}  // namespace

int CalculatorFunc(Element* element, Action* action) {
  calc_type* calc = static_cast<calc_type*>(element);
  if (debug > 1) ActionHeader("Calculator", element, action);
  switch (action->type) {
    case PROCESS: {
      double a = calc->next_init;
      for (Msg* m : MsgsIn(calc)) {
        if (!HasSlots(m, 1)) continue;
        switch (m->type) {
          case CALC_SUM: a += SlotValue(m, 0); break;
          case CALC_SUBTRACT: a -= SlotValue(m, 0); break;
          case CALC_MULTIPLY: a *= SlotValue(m, 0); break;
          case CALC_DIVIDE: a /= SlotValue(m, 0); break;
        }
      }
      calc->output = a;
      // A resetclock that names no clock never fires (SET refuses one, but
      // the field can be reached in other ways).
      bool fires = IsClock(calc->resetclock) && clock_active[calc->resetclock];
      calc->next_init = fires ? calc->output_init : a;
      return 1;
    }
    case RESET:
      calc->next_init = calc->output = calc->output_init;
      return 1;
    case SET: {
      if (action->argc < 2 || !action->argv || !action->argv[0] || std::strcmp(action->argv[0], "resetclock") != 0)
        return 0;
      char* end = nullptr;
      long n = std::strtol(action->argv[1], &end, 10);
      if (end == action->argv[1] || n < 0 || n >= NCLOCKS) {
        ErrorMessage("Calculator", "resetclock must be a clock number from 0 to 99; not changed for", calc);
        return 1;
      }
      return 0;
    }
    case CREATE:
      return 1;
  }
  return 0;
}
