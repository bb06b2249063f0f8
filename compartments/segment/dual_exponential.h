// The dual-exponential channels (channelC, channelC2, channelC3): two
// first-order stages in series,
//   dX/dt = activation - X/tau1,   dY/dt = X - Y/tau2,   Gk = norm Y,
// each advanced exactly over one step for an input held constant in it.
// norm scales the peak of the response to an input of unit area to gmax.
#pragma once

#include <cmath>
#include <numbers>

#include "compartments/segment/segment_step.h"
#include "kernel/random.h"

namespace dual_exponential {

// Step constants and norm from dt (s) and the record's tau1, tau2 (s) and gmax (S).
template <class Rec>
void Recalc(Rec* c, double dt) {
  const double x2 = std::exp(-dt / c->tau1);
  const double y2 = std::exp(-dt / c->tau2);
  c->xconst1 = c->tau1 * (1.0 - x2);
  c->xconst2 = x2;
  c->yconst1 = c->tau2 * (1.0 - y2);
  c->yconst2 = y2;
  if (c->tau1 == c->tau2) {
    // The alpha function t e^(-t/tau) peaks at tau with the value tau/e.
    c->norm = static_cast<float>(c->gmax * std::numbers::e / c->tau1);
    return;
  }
  // Peak time tp of tau1 tau2/(tau1 - tau2) (e^(-t/tau1) - e^(-t/tau2)).
  const float product = c->tau1 * c->tau2;
  const float difference = c->tau1 - c->tau2;
  const float tp = static_cast<float>(product * std::log(static_cast<double>(c->tau1 / c->tau2)) / difference);
  const float q1 = tp / c->tau1;
  const float q2 = tp / c->tau2;
  c->norm = static_cast<float>(c->gmax * static_cast<double>(difference) /
                               (static_cast<double>(product) * (std::exp(-q1) - std::exp(-q2))));
}

// One step of the two stages from the summed activation; Y uses X as it
// was before this step, so it lags X by one step.
template <class Rec>
void Advance(Rec* c) {
  const double x0 = c->X;
  c->X = c->activation * c->xconst1 + x0 * c->xconst2;
  c->Y = x0 * c->yconst1 + c->Y * c->yconst2;
  c->Gk = c->norm * c->Y;
}

template <class Rec>
void Reset(Rec* c) {
  c->activation = 0;
  c->Gk = 0;
  c->X = 0;
  c->Y = 0;
  Recalc(c, ElementDt(c));
}

template <class Rec>
void CheckTaus(Rec* c, const char* handler) {
  if (c->tau1 <= 0 || c->tau2 <= 0) ErrorMessage(handler, "Invalid tau parameters.", c);
}

template <class Rec>
int Save(Rec* c, Action* action) {
  double values[3] = {c->Gk, c->X, c->Y};
  SaveDoubles(action, values, 3);
  return 0;
}

template <class Rec>
int Restore(Rec* c, Action* action, const char* handler) {
  double values[3];
  int r = RestoreDoubles(action, values, 3, handler, c);
  if (r == 0) {
    c->Gk = values[0];
    c->X = values[1];
    c->Y = values[2];
  }
  return r;
}

// The message types a channel reads; kNone for an input it does not have.
inline constexpr int kNone = 1 << 16;  // beyond every message type number
struct Inputs {
  int voltage;            // (V)
  int activation;         // (amplitude)
  int random_activation;  // (probability 1/s, amplitude)
};

// The handler the three channels share. A record with a current (Ik, Ek)
// gets Ik = (Ek - V) Gk (A) each step; one with a frequency (1/s) gets
// spontaneous unit events at that rate.
template <class Rec>
int Handle(Rec* c, Action* action, const char* handler, Inputs in) {
  switch (action->type) {
    case PROCESS: {
      const double dt = ElementDt(c);
      [[maybe_unused]] double V = 0.0;
      Msg* m = c->msgin;
      for (unsigned int n = c->nmsgin; n && m; --n, m = m->next_in) {
        if (m->type == in.voltage) {
          if (HasSlots(m, 1)) V = SlotValue(m, 0);
        } else if (m->type == in.activation) {
          if (HasSlots(m, 1)) c->activation += static_cast<float>(SlotValue(m, 0));
        } else if (m->type == in.random_activation && HasSlots(m, 2)) {
          double probability = SlotValue(m, 0);
          float r = Q_RNG();
          if (probability * dt >= r) c->activation += static_cast<float>(SlotValue(m, 1));
        }
      }
      if constexpr (requires { c->frequency; }) {
        // One draw every step, whatever the frequency, so that the random
        // sequence other users see does not depend on it.
        float r = Q_RNG();
        if (c->frequency * dt >= r) c->activation += 1.0f;
      }
      Advance(c);
      if constexpr (requires { c->Ik; }) c->Ik = (c->Ek - V) * c->Gk;
      return 0;
    }
    case INIT:
      c->activation = 0;
      return 0;
    case RESET:
      Reset(c);
      return 0;
    case RECALC:
      Recalc(c, ElementDt(c));
      return 0;
    case CHECK:
      if (in.voltage != kNone && !HasMsgIn(c, in.voltage)) ErrorMessage(handler, "No membrane potential.", c);
      CheckTaus(c, handler);
      return 0;
    case SAVE2:
      return Save(c, action);
    case RESTORE2:
      return Restore(c, action, handler);
    default:
      return 0;
  }
}

}  // namespace dual_exponential
