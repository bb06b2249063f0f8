// The 100 clocks: periods that are whole multiples of the simulation step
// (clock 0), and which of them fire in the step being executed.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "kernel/schedule.h"
#include "kernel/wildcard.h"
#include "shell/errors.h"
#include "sys/getopt.h"

double clock_value[NCLOCKS];
short clock_active[NCLOCKS];

namespace {

// The clocks with a period above 0, in number order, so that the test each
// step touches only clocks in use.
int set_clocks[NCLOCKS];
int n_set_clocks = 0;
// The clocks CheckClocks marked active, so that the next step clears only
// those instead of all 100 (nothing else writes clock_active).
int active_clocks[NCLOCKS];
int n_active_clocks = 0;

// How often each set clock fires, worked out from the step and the periods
// it records and worked out again as soon as any of them differs (a period
// may also be written directly, without SetClock): per set clock the number
// of steps between firings, 0 for never (a period no longer above 0).
struct FiringPlan {
  bool made = false;
  double dt = 0.0;
  double period[NCLOCKS];
  int every[NCLOCKS];
  // Every set clock fires on every step or never: the active set is the
  // same each step.
  bool steady = false;
  // The first set clock after clock 0, whose period is the step itself.
  int first_other = 0;
};
FiringPlan plan;
// clock_active holds exactly the active set of a steady plan (which is
// then made).
bool active_is_steady = false;

inline void Activate(int i) {
  clock_active[i] = 1;
  active_clocks[n_active_clocks++] = i;
}

// The periods of a made plan are those of the clocks now.
bool PeriodsHold() {
  if (!(clock_value[0] == plan.dt)) return false;
  for (int k = plan.first_other; k < n_set_clocks; ++k)
    if (!(clock_value[set_clocks[k]] == plan.period[k])) return false;
  return true;
}

bool PlanHolds() { return plan.made && PeriodsHold(); }

[[gnu::noinline]] void MakePlan() {
  const double dt = clock_value[0];
  plan.made = true;
  plan.dt = dt;
  plan.steady = true;
  plan.first_other = n_set_clocks > 0 && set_clocks[0] == 0 ? 1 : 0;
  for (int k = 0; k < n_set_clocks; ++k) {
    const int i = set_clocks[k];
    const double period = clock_value[i];
    plan.period[k] = period;
    int n;
    if (period <= 0.0) {
      n = 0;  // written directly since the last SetClock
    } else if (period * 1.99999999 <= dt || i == 0) {
      n = 1;  // a period below about half a step fires every step
    } else if (dt <= 0.0) {
      // No step size: a step has no finite number of sub-periods, so every
      // set clock fires.
      n = 1;
    } else {
      const double ratio = period / dt + 0.5;
      // Written as "not below" so that a ratio without a value takes the
      // largest count too instead of being converted to an int.
      n = !(ratio < static_cast<double>(INT_MAX)) ? INT_MAX : static_cast<int>(ratio);
      if (n < 1) n = 1;
    }
    plan.every[k] = n;
    if (n > 1) plan.steady = false;
  }
  active_is_steady = false;
}

}  // namespace

void CheckClocksSet() {
  n_set_clocks = 0;
  for (int i = 0; i < NCLOCKS; ++i)
    if (clock_value[i] > 0.0) set_clocks[n_set_clocks++] = i;
  plan.made = false;
  active_is_steady = false;
}

void SetClock(int number, double value) {
  if (number < 0 || number >= NCLOCKS) {
    std::printf("SetClock: bad clock number %d\n", number);
    return;
  }
  clock_value[number] = value;
  CheckClocksSet();
}

double GetClock(int number) {
  if (number < 0 || number >= NCLOCKS) return 0.0;
  return clock_value[number];
}

namespace {

// The active set of this step, from the plan.
void MarkActiveClocks() {
  for (int k = 0; k < n_active_clocks; ++k) clock_active[active_clocks[k]] = 0;
  n_active_clocks = 0;
  for (int k = 0; k < n_set_clocks; ++k) {
    const int n = plan.every[k];
    if (n == 1 || (n > 1 && current_step % n == 0)) Activate(set_clocks[k]);
  }
  active_is_steady = plan.steady;
}

}  // namespace

// The plan made again where it no longer holds, and the active set of the
// step.
[[gnu::noinline]] void UpdateClocks() {
  if (!PlanHolds()) MakePlan();
  if (plan.steady && active_is_steady) return;
  MarkActiveClocks();
}

void CheckClocks() {
  // With one period for all clocks (the usual case) the set of the last
  // step stands while the periods are those it was made from.
  if (active_is_steady && PeriodsHold()) [[likely]]
    return;
  UpdateClocks();
}

void AssignElementClock(Element* element, int clock) {
  if (!element) return;
  int number = clock;
  Action action{};
  action.name = const_cast<char*>("USECLOCK");
  action.type = USECLOCK;
  action.data = &number;
  int result = CallActionFunc(element, &action);
  if (result == 0) return;
  // A handler may have changed the number; an element can only carry 0-31.
  if (number < 0 || number > ELEMENT_CLOCK_MASK) {
    ReportError("useclock: clock %d of '%s' is out of the range 0 to %d\n", number, Pathname(element),
                ELEMENT_CLOCK_MASK);
    return;
  }
  element->flags = static_cast<short>((element->flags & ~ELEMENT_CLOCK_MASK) | number);
}

void ShowClocks(int, char**) {
  std::printf("\nACTIVE CLOCKS\n");
  std::printf("-------------\n");
  for (int i = 0; i < NCLOCKS; ++i)
    if (clock_value[i] != 0.0) std::printf("[%d] : %g\n", i, clock_value[i]);
  std::printf("\n");
}

void do_set_clock(int argc, char** argv) {
  if (!parse_plain(argc, argv, "clock value")) return;
  char* end = nullptr;
  long number = std::strtol(optargv[1], &end, 10);
  double value = std::strtod(optargv[2], nullptr);
  // A word without digits would otherwise read as clock 0, the step itself.
  if (end == optargv[1]) {
    std::printf("%s: bad clock number %s, clocks are numbered 0 to %d\n", argv[0], optargv[1], NCLOCKS - 1);
    return;
  }
  if (number < 0 || number >= NCLOCKS) {
    std::printf("%s: bad clock number %ld, clocks are numbered 0 to %d\n", argv[0], number, NCLOCKS - 1);
    return;
  }
  if (value < 0.0) {
    std::printf("%s: bad clock value %g, clock values are >= 0\n", argv[0], value);
    return;
  }
  // A period without a finite value would make every later time infinite
  // or undefined.
  if (!std::isfinite(value)) {
    std::printf("%s: bad clock value %g, clock values are finite\n", argv[0], value);
    return;
  }
  int n = static_cast<int>(number);
  if (IsSilent() <= 0 && clock_value[n] != 0.0 && clock_value[n] != value)
    std::printf("changing clock [%d] from %g to %g\n", n, clock_value[n], value);
  SetClock(n, value);
}

float do_getclock(int argc, char** argv) {
  if (!parse_plain(argc, argv, "clock-number")) return 0.0f;
  char* end = nullptr;
  long number = std::strtol(optargv[1], &end, 10);
  if (end == optargv[1]) number = -1;
  if (number < 0 || number >= NCLOCKS) {
    ReportError("%s: bad clock number\n", argv[0]);
    return 0.0f;
  }
  return static_cast<float>(clock_value[number]);
}

void do_element_clock(int argc, char** argv) {
  if (!parse_plain(argc, argv, "path clock")) return;
  char* end = nullptr;
  long clock = std::strtol(optargv[2], &end, 10);
  // An element's clock lives in five flag bits: a larger number must not be
  // cut down to its low bits and land silently on another clock.
  if (end == optargv[2] || clock < 0 || clock > ELEMENT_CLOCK_MASK) {
    ReportError("%s: bad clock number %s, elements use clocks 0 to %d\n", argv[0], optargv[2],
                ELEMENT_CLOCK_MASK);
    return;
  }
  ElementList* list = WildcardGetElement(optargv[1], 0);
  for (int i = 0; i < list->count; ++i) AssignElementClock(list->elements[i], static_cast<int>(clock));
  FreeElementList(list);
}
