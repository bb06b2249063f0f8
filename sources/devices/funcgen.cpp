// funcgen: a sine, square or triangle wave of absolute simulation time, or
// a constant.
#include <cmath>

#include "kernel/library.h"
#include "kernel/schedule.h"
#include "sources/devices/devices.h"
#include "sources/devices/devices_struct.h"

namespace {

constexpr int FG_AMPLITUDE = 0;
constexpr int FG_DC_OFFSET = 1;
constexpr int FG_PHASE = 2;
constexpr int FG_FREQUENCY = 3;

constexpr short SINE = 0;
constexpr short SQUARE = 1;
constexpr short TRIANGLE = 2;
constexpr short CONSTANT = 3;

constexpr double kTwoPi = 6.283185307179586;

// Half cycles since time 0: x = 2 F t + phase/180, its whole part (toward
// zero) and whether that is odd, the falling or low half.
struct HalfCycle {
  float x;
  float whole;
  bool odd;
};
// With F = 2, t = 0.3 and P = 90, x is 1.2 + 0.5 = 1.7, whole is 1 and odd is true.
HalfCycle HalfCycles(double F, double t, double P) {
  HalfCycle h{};
  h.x = static_cast<float>(2.0 * F * t + P / 180.0);
  h.whole = std::trunc(h.x);
  // Compared with 0 rather than 1 because fmod keeps the sign: a whole part of -3 leaves -1, which
  // is odd too.
  h.odd = std::fmod(h.whole, 2.0f) != 0.0f;
  return h;
}

}  // namespace

int FunctionGenerator(Element* element, Action* action) {
  funcgen_type* fg = static_cast<funcgen_type*>(element);
  if (debug > 1) ActionHeader("FunctionGenerator", element, action);
  switch (action->type) {
    case PROCESS: {
      // Messages replace these local copies for one step; the element's fields keep their values.
      // The last message of a type wins.
      float A = fg->amplitude, D = fg->dc_offset, P = fg->phase, F = fg->frequency;
      for (Msg* m : MsgsIn(fg)) {
        if (!HasSlots(m, 1)) continue;
        switch (m->type) {
          case FG_AMPLITUDE: A = static_cast<float>(SlotValue(m, 0)); break;
          case FG_DC_OFFSET: D = static_cast<float>(SlotValue(m, 0)); break;
          case FG_PHASE: P = static_cast<float>(SlotValue(m, 0)); break;
          case FG_FREQUENCY: F = static_cast<float>(SlotValue(m, 0)); break;
        }
      }
      double t = simulation_time;
      switch (fg->mode) {
        case SINE:
          // Amplitude is peak to peak, hence the half: A = 2 and D = 1 swing between 0 and 2. Here
          // D is the centre, while for square and triangle it is the low level.
          fg->output = 0.5 * A * std::sin(kTwoPi * (F * t + P / 360.0)) + D;
          break;
        case SQUARE: {
          HalfCycle h = HalfCycles(F, t, P);
          fg->output = h.odd ? D : D + A;
          break;
        }
        case TRIANGLE: {
          HalfCycle h = HalfCycles(F, t, P);
          float f = h.x - h.whole;
          // For x = 1.7, f is 0.7 and the falling half gives 0.3 A + D.
          fg->output = h.odd ? A * (1.0f - f) + D : A * f + D;
          break;
        }
        case CONSTANT:
          fg->output = A;
          break;
      }
      return 1;
    }
    case CHECK: {
      float F = fg->frequency;
      for (Msg* m : MsgsIn(fg))
        if (m->type == FG_FREQUENCY && HasSlots(m, 1)) F = static_cast<float>(SlotValue(m, 0));
      // Constant mode ignores frequency, so it is exempt. The value tested is the one PROCESS
      // would use, messages included.
      if (F <= 0.0f && (fg->mode == SINE || fg->mode == SQUARE || fg->mode == TRIANGLE))
        ErrorMessage("FunctionGenerator", "Invalid frequency.", fg);
      return 1;
    }
    case RESET:
      fg->output = 0.0;
      return 1;
  }
  return 0;
}
