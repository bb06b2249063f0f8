// The inline steps of exponential Euler, on the fast exponential: included
// only where a step is taken, so that the exponential's table and the vector
// intrinsics reach those files alone.
#pragma once

#include <cmath>

#include "kernel/fast_exp.h"
#include "kernel/integrate.h"

// e^x - 1 for the decay factor of exponential Euler (D = e^(-B dt), and the
// rule as written uses D - 1). Below x = -40, e^x is under half a unit of 1:
// the result is -1, at once (a stiff compartment, B dt in the thousands, is
// common). Up to 700 it is FastExpMinusOneInRange: within 2 units in the
// last place of the larger of 1 and e^x, and to full precision near 0, so
// no separate small-x path is needed. Above that, and for NaN, the
// library's expm1.
[[gnu::always_inline]] inline double ExpMinusOne(double x) {
  if (x < -40.0) return -1.0;
  if (x < 700.0) [[likely]]
    return FastExpMinusOneInRange(x);
  return std::expm1(x);
}

// Exponential Euler: exact for A and B constant through the step,
//   y(dt) = A/B + (y - A/B) e^(-B dt);
// at B = 0 its limit, forward Euler. The usual case, a decay (B dt > 0)
// within range, is tested first and alone.
[[gnu::always_inline]] inline double ExpEulerStep(double y, double A, double B, double dt) {
  const double x = -B * dt;
  if (x < 0.0 && x > -700.0) [[likely]]
    return y + (y - A / B) * FastExpMinusOneInRange(x);
  if (B == 0.0) return y + A * dt;
  return y + (y - A / B) * ExpMinusOne(x);
}

#if defined(__SSE2__)
// ExpEulerStep in both lanes, operation for operation (each lane bit for bit
// its own ExpEulerStep) where both take its usual case, a decay with
// 0 < B dt < 700 (which leaves B = 0 out). False, with *next untouched,
// when either lane is outside that.
[[gnu::always_inline]] inline bool ExpEulerStep2(__m128d y, __m128d A, __m128d B, __m128d dt, __m128d* next) {
  const __m128d x = _mm_mul_pd(_mm_xor_pd(B, _mm_set1_pd(-0.0)), dt);
  const __m128d fits = _mm_and_pd(_mm_cmplt_pd(x, _mm_setzero_pd()), _mm_cmpgt_pd(x, _mm_set1_pd(-700.0)));
  if (_mm_movemask_pd(fits) != 3) [[unlikely]]
    return false;
  *next = _mm_add_pd(y, _mm_mul_pd(_mm_sub_pd(y, _mm_div_pd(A, B)), FastExpMinusOneInRange2(x)));
  return true;
}
#endif

// y one step dt later. element and buffer_name are used only by the methods
// that keep a history (2-5, -100): a blocked "passive_buffer" child of element
// named buffer_name, found once and then remembered. The default method is
// stepped inline in the caller (always, whatever the caller's size), without
// a call or a switch.
[[gnu::always_inline]] inline double IntegrateMethod(int method, Element* element, const char* buffer_name,
                                                     double y, double A, double B, double dt) {
  if (method == EEULER_INT) [[likely]]
    return ExpEulerStep(y, A, B, dt);
  return IntegrateOtherMethod(method, element, buffer_name, y, A, B, dt);
}

