// tesrinconduct: transmitter Z binds free receptors into a complex R held at
// its equilibrium with K_r; the complex turns into the conducting state H
// (time constant tau_g, s), which closes with tau_h (s); free transmitter
// is cleared with tau_d (s). Gk = gmax H (S).
#include <cmath>
#include <cstdio>

#include "compartments/segment/segment.h"
#include "compartments/segment/segment_step.h"
#include "compartments/segment/segment_struct.h"
#include "kernel/exp_euler.h"
#include "kernel/random.h"

namespace {
constexpr int T_VOLTAGE = 0;
constexpr int T_ACTIVATION = 1;
constexpr int T_RAND_ACTIVATION = 2;  // (probability 1/s, amplitude)

// The smaller root of R^2 - c R + Z (1 - H) = 0, i.e. the complex in
// equilibrium (Z - R)(1 - H - R) = K_r R, written so that it does not
// cancel for small Z. Without transmitter there is no complex.
inline double Complex(double Z, double H, double K_r, double* c) {
  *c = 1.0 - H + Z + K_r;
  const double zr = Z * (1.0 - H);
  if (zr == 0.0) return 0.0;
  return 2.0 * zr / (*c + std::sqrt(*c * *c - 4.0 * zr));
}
}  // namespace

int TesrinConduct(Element* element, Action* action) {
  tesrinconduct_type* t = static_cast<tesrinconduct_type*>(element);
  if (debug > 1) ActionHeader("TesrinConduct", element, action);

  switch (action->type) {
    case PROCESS: {
      const double dt = ElementDt(t);
      double V = 0.0;
      Msg* m = t->msgin;
      for (unsigned int n = t->nmsgin; n && m; --n, m = m->next_in) {
        switch (m->type) {
          case T_VOLTAGE:
            if (HasSlots(m, 1)) V = SlotValue(m, 0);
            break;
          case T_ACTIVATION:
            if (HasSlots(m, 1)) t->activation += static_cast<float>(SlotValue(m, 0));
            break;
          case T_RAND_ACTIVATION: {
            if (!HasSlots(m, 2)) break;
            double probability = SlotValue(m, 0);
            float r = Q_RNG();
            if (probability * dt > r) t->activation += static_cast<float>(SlotValue(m, 1));
            break;
          }
          default:
            break;
        }
      }
      const double Z = t->Z, H = t->H;
      double c;
      const double R = Complex(Z, H, t->K_r, &c);
      // Always exponential Euler: both equations are linear in their own
      // variable once R is held for the step.
      t->Z = IntegrateMethod(EEULER_INT, t, "z", Z, t->activation + R / t->tau_d - R / t->tau_g, 1.0 / t->tau_d, dt);
      t->H = IntegrateMethod(EEULER_INT, t, "h", H, R / t->tau_g, 1.0 / t->tau_h, dt);
      if (debug > 2) std::fprintf(stderr, "%f  %f  %f  %f  %f  %f\n", Z, H, c, R, t->Z, t->H);
      t->Gk = t->gmax * t->H;
      t->Ik = (t->Ek - V) * t->Gk;
      return 0;
    }
    case INIT:
      t->activation = 0;
      return 0;
    case RESET:
      t->activation = 0;
      t->H = 0;
      t->Z = 0;
      t->Gk = 0;
      t->Ik = 0;
      return 0;
    case CHECK:
      if (t->tau_g <= 0 || t->tau_h <= 0 || t->tau_d <= 0)
        ErrorMessage("TesrinConduct", "Invalid tau parameters.", t);
      return 0;
    default:
      return 0;
  }
}
