// What the hh_channel's two ways of stepping share: the step as the rule
// takes it (hh_channel.cpp), which the lane steps (hh_channel_lanes.cpp)
// hand whatever they do not take, and the small pieces both read.
#pragma once

#include <cstdint>
#include <cstring>

#include "compartments/hh/hh_struct.h"

namespace hh_channel_parts {

constexpr int HH_VOLTAGE = 0;
// Past this exponent the rate forms take their limit instead of evaluating exp.
constexpr double kMaxExponent = 100.0;

inline std::uint32_t Bits(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// A power counts as 0 for +0 and -0 only; one that is not a number is not 0.
inline bool NonZero(std::uint32_t p) { return (p << 1) != 0; }

// x^p for the gate powers 1-4 (bits p) by products, as GatePower takes
// them; false for any other power.
[[gnu::always_inline]] inline bool ProductPower(double x, std::uint32_t p, double* power) {
  switch (p) {
    case 0x3f800000u: *power = x; return true;  // 1
    case 0x40400000u: *power = x * x * x; return true;  // 3
    case 0x40800000u: {  // 4
      const double x2 = x * x;
      *power = x2 * x2;
      return true;
    }
    case 0x40000000u: *power = x * x; return true;  // 2
    default: return false;
  }
}

// The step as the rule takes it, gate by gate through IntegrateMethod; it
// writes the record's fields whatever the gates' forms, powers and method.
int RuleStep(hh_channel_type* h);

}  // namespace hh_channel_parts
