// randomize_value, the randomisation of delays and weights: each kind keeps
// its deviates within its bounds (uniform within +-a, Gaussian within
// maxdev, exponential within max), relative deviates scale and absolute
// ones add, results of 0 or less become 0, and settings that no deviate
// can meet leave the value as it was instead of drawing forever.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/random.h"
#include "synapses/newconn/newconn.h"

namespace {

struct Case {
  short kind, absolute;
  double a, b;
  float value;
  float lo, hi;  // every result within [lo, hi]
};

}  // namespace

TEST(RandomizeValue, BoundsOfEachKind) {
  const Case cases[] = {
      {0, 0, 5.0, 5.0, -0.5f, -0.5f, -0.5f},       // none: untouched, even negative
      {1, 0, 0.5, 0.0, 0.002f, 0.001f, 0.003f},    // value (1 + d), |d| <= 0.5
      {1, 1, 0.001, 0.0, 0.002f, 0.001f, 0.003f},  // value + d
      {2, 1, 1.0, 0.25, 2.0f, 1.75f, 2.25f},       // Gaussian cut at maxdev
      {2, 0, 0.1, 0.0, -0.001f, -0.001f, -0.001f}, // maxdev below 1e-8: untouched
      {3, 1, 0.5, 1.0, 1.0f, 1.0f, 2.0f},          // exponential, d in [0, max]
      {3, 1, 0.5, 0.0, 1.0f, 1.0f, 1.0f},          // max 0: no deviate fits, untouched
      {3, 1, 0.5, -2.0, 1.0f, 1.0f, 1.0f},         // negative max likewise
      {1, 1, 10.0, 0.0, 0.5f, 0.0f, 10.5f},        // below 0 becomes 0
  };
  for (const Case& c : cases) {
    RandomSettings r;
    r.kind = c.kind;
    r.absolute = c.absolute;
    r.a = c.a;
    r.b = c.b;
    bool some_zero = false;
    for (int i = 0; i < 2000; ++i) {
      float v = c.value;
      randomize_value(&v, r);
      ASSERT_GE(v, c.lo - 1e-7f) << c.kind << " " << c.a << " " << c.b;
      ASSERT_LE(v, c.hi + 1e-7f) << c.kind << " " << c.a << " " << c.b;
      if (v == 0.0f) some_zero = true;
    }
    if (c.kind == 1 && c.a == 10.0) {
      EXPECT_TRUE(some_zero);  // half the deviates fall below -0.5
    }
  }
  // A Gaussian bound far inside the spread still ends (few deviates meet it).
  RandomSettings tight;
  tight.kind = 2;
  tight.absolute = 1;
  tight.a = 1.0;
  tight.b = 1e-6;
  float v = 3.0f;
  randomize_value(&v, tight);
  EXPECT_NEAR(v, 3.0f, 1e-5f);
}
