// The Monte-Carlo step shared by the pore populations.
//
// Each pore of a state with total outgoing rate R (1/s) stays through the
// step with probability e^(-R dt); otherwise it makes one transition, to a
// destination chosen by the destinations' shares of R. The states are
// visited in a fixed order on the counts as they were at the start of the
// step, so the number of draws (one per staying pore, one or two per
// leaving pore) and their use are reproducible for a seed.
#pragma once

#include <cmath>

#include "compartments/pore/pore.h"
#include "kernel/kernel.h"
#include "kernel/library.h"
#include "kernel/schedule.h"

namespace pore_step {

inline double ElementDt(const Element* e) { return clock_value[e->flags & ELEMENT_CLOCK_MASK]; }

// One state's exits: up to three destinations (indices into the count
// array) with their rates, in the order they are tried.
struct Exits {
  int n;
  int to[3];
  double rate[3];
};

// Moves the pores of state `from` (count `count`) into next[].
inline void MoveState(int from, int count, const Exits& x, double dt, int* next) {
  if (count <= 0) return;
  double R = 0.0;
  for (int k = 0; k < x.n; ++k) R += x.rate[k];
  const double stay = std::exp(-R * dt);
  // Shares of R; a rate that is not a number fails every comparison and
  // sends the pore to the last destination.
  const double s0 = x.rate[0] / R;
  const double s01 = s0 + (x.n > 2 ? x.rate[1] / R : 0.0);
  for (int i = 0; i < count; ++i) {
    if (stay >= RAN()) {
      ++next[from];
      continue;
    }
    if (x.n == 1) {
      ++next[x.to[0]];
      continue;
    }
    const double r2 = RAN();
    if (s0 >= r2) ++next[x.to[0]];
    else if (x.n == 2 || r2 < s01) ++next[x.to[1]];
    else ++next[x.to[2]];
  }
}

// The expected number of pores in a state, truncated; a value that is not a
// finite non-negative number (rates that vanish together) counts as none.
inline int Expected(double value) {
  if (!(value >= 0.0) || !(value < 2147483647.0)) return 0;
  return static_cast<int>(value);
}

// The first slot of the last VOLTAGE message, else the old value.
inline float Voltage(Element* e, float old) {
  float v = old;
  Msg* m = e->msgin;
  for (unsigned int n = e->nmsgin; n && m; --n, m = m->next_in)
    if (m->type == 0 && HasSlots(m, 1)) v = static_cast<float>(SlotValue(m, 0));
  return v;
}

}  // namespace pore_step
