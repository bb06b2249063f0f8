// Rate and random-number helpers of the pore populations.
#include <cmath>

#include "compartments/pore/pore.h"
#include "kernel/random.h"

double RAN() { return static_cast<double>(Q_RNG()); }

// (a + b V)/(c + e^((d + V)/f)); where the denominator vanishes, its limit.
double RATE(double V, float a, float b, float c, float d, float f) {
  float num = a + b * static_cast<float>(V);
  float expo = (d + static_cast<float>(V)) / f;
  double e = std::exp(static_cast<double>(expo));
  if (static_cast<double>(c) == -e) return -b * f / c;
  return num / (c + e);
}

double POWER(double n, double p) { return std::pow(n, static_cast<double>(static_cast<float>(p))); }
