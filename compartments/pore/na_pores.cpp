// Napores: a finite population of sodium pores with three independent m
// gates (rates alpha_m, beta_m, 1/s, per gate) and one h gate (alpha_h,
// beta_h). State m<k>h<j> has k open m gates and the h gate open (j = 1) or
// closed (j = 0); m3h1 conducts with Gmax (S).
#include "compartments/pore/pore.h"
#include "compartments/pore/pore_step.h"
#include "compartments/pore/pore_struct.h"
#include "kernel/library.h"

namespace {

struct NaRates {
  double am, bm, ah, bh;
};

NaRates Rates(const Na_pore_type* p) {
  const double V = p->Vk;
  return {RATE(V, p->malpha_A, p->malpha_B, p->malpha_C, p->malpha_D, p->malpha_F),
          RATE(V, p->mbeta_A, p->mbeta_B, p->mbeta_C, p->mbeta_D, p->mbeta_F),
          RATE(V, p->halpha_A, p->halpha_B, p->halpha_C, p->halpha_D, p->halpha_F),
          RATE(V, p->hbeta_A, p->hbeta_B, p->hbeta_C, p->hbeta_D, p->hbeta_F)};
}

void Conductance(Na_pore_type* p) {
  p->No = p->m3h1;
  p->Gk = static_cast<float>(p->No) * p->Gmax;
  p->Ik = static_cast<float>((p->Ek - p->Vk) * p->Gk);
}

// State indices in the order the step visits them.
enum { M0H1, M1H1, M2H1, M3H1, M3H0, M2H0, M1H0, M0H0, NSTATES };

void Step(Na_pore_type* p, double dt) {
  const NaRates r = Rates(p);
  const double am = r.am, bm = r.bm, ah = r.ah, bh = r.bh;
  int* const count[NSTATES] = {&p->m0h1, &p->m1h1, &p->m2h1, &p->m3h1,
                               &p->m3h0, &p->m2h0, &p->m1h0, &p->m0h0};
  int old[NSTATES];
  for (int s = 0; s < NSTATES; ++s) old[s] = *count[s];
  int next[NSTATES] = {};
  using pore_step::Exits;
  const Exits exits[NSTATES] = {
      {2, {M0H0, M1H1}, {bh, 3 * am}},                     // m0h1
      {3, {M0H1, M1H0, M2H1}, {bm, bh, 2 * am}},           // m1h1
      {3, {M1H1, M2H0, M3H1}, {2 * bm, bh, am}},           // m2h1
      {2, {M2H1, M3H0}, {3 * bm, bh}},                     // m3h1
      {2, {M2H0, M3H1}, {3 * bm, ah}},                     // m3h0
      {3, {M1H0, M2H1, M3H0}, {2 * bm, ah, am}},           // m2h0
      {3, {M0H0, M1H1, M2H0}, {bm, ah, 2 * am}},           // m1h0
      {2, {M1H0, M0H1}, {3 * am, ah}},                     // m0h0
  };
  for (int s = 0; s < NSTATES; ++s) pore_step::MoveState(s, old[s], exits[s], dt, next);
  for (int s = 0; s < NSTATES; ++s) *count[s] = next[s];
}

// Binomial m gates at their equilibrium share, and the h gate open in its
// own equilibrium share alpha_h/(alpha_h + beta_h), the share the step
// relaxes to.
void SteadyState(Na_pore_type* p) {
  const NaRates r = Rates(p);
  const double pm = r.am / (r.am + r.bm), qm = 1.0 - pm;
  const double s = r.ah / (r.ah + r.bh);
  const double N = p->Nt;
  const double binomial[4] = {qm * qm * qm, 3 * pm * qm * qm, 3 * pm * pm * qm, pm * pm * pm};
  int* const open[4] = {&p->m0h1, &p->m1h1, &p->m2h1, &p->m3h1};
  int* const closed[4] = {&p->m0h0, &p->m1h0, &p->m2h0, &p->m3h0};
  int sum = 0;
  for (int k = 0; k < 4; ++k) {
    *open[k] = pore_step::Expected(N * s * binomial[k]);
    *closed[k] = pore_step::Expected(N * (1.0 - s) * binomial[k]);
    sum += *open[k] + *closed[k];
  }
  if (sum < p->Nt) p->m0h1 += p->Nt - sum;
}

}  // namespace

int NaPorePop(Element* element, Action* action) {
  Na_pore_type* p = static_cast<Na_pore_type*>(element);
  if (debug > 1) ActionHeader("NaPorePop", element, action);

  switch (action->type) {
    case PROCESS:
      p->Vk = pore_step::Voltage(p, p->Vk);
      Step(p, pore_step::ElementDt(p));
      Conductance(p);
      return 0;
    case RESET:
      p->Vk = pore_step::Voltage(p, p->Vk);
      SteadyState(p);
      Conductance(p);
      return 0;
    default:
      return 0;
  }
}
