// Kpores: a finite population of potassium pores with four independent n
// gates each (opening rate alpha, closing rate beta, 1/s, per gate). A pore
// with k open gates is in state n<k>; n4 conducts with Gmax (S).
#include "compartments/pore/pore.h"
#include "compartments/pore/pore_step.h"
#include "compartments/pore/pore_struct.h"
#include "kernel/library.h"

namespace {

struct KRates {
  double alpha, beta;
};

KRates Rates(const K_pore_type* k) {
  return {RATE(k->Vk, k->alpha_A, k->alpha_B, k->alpha_C, k->alpha_D, k->alpha_F),
          RATE(k->Vk, k->beta_A, k->beta_B, k->beta_C, k->beta_D, k->beta_F)};
}

void Conductance(K_pore_type* k) {
  k->No = k->n4;
  k->Gk = static_cast<float>(k->No) * k->Gmax;
  k->Ik = static_cast<float>((k->Ek - k->Vk) * k->Gk);
}

void Step(K_pore_type* k, double dt) {
  const KRates r = Rates(k);
  const double a = r.alpha, b = r.beta;
  int* const count[5] = {&k->n0, &k->n1, &k->n2, &k->n3, &k->n4};
  const int old[5] = {*count[0], *count[1], *count[2], *count[3], *count[4]};
  int next[5] = {0, 0, 0, 0, 0};
  using pore_step::Exits;
  const Exits exits[5] = {
      {1, {1}, {4 * a}},
      {2, {0, 2}, {b, 3 * a}},
      {2, {1, 3}, {2 * b, 2 * a}},
      {2, {2, 4}, {3 * b, a}},
      {1, {3}, {4 * b}},
  };
  for (int s = 0; s < 5; ++s) pore_step::MoveState(s, old[s], exits[s], dt, next);
  for (int s = 0; s < 5; ++s) *count[s] = next[s];
}

// The binomial distribution of open gates at the present potential.
void SteadyState(K_pore_type* k) {
  const KRates r = Rates(k);
  const double p = r.alpha / (r.alpha + r.beta), q = 1.0 - p;
  const double N = k->Nt;
  k->n0 = pore_step::Expected(N * q * q * q * q);
  k->n1 = pore_step::Expected(4 * N * q * q * q * p);
  k->n2 = pore_step::Expected(6 * N * q * q * p * p);
  k->n3 = pore_step::Expected(4 * N * q * p * p * p);
  k->n4 = pore_step::Expected(N * p * p * p * p);
  const int sum = k->n0 + k->n1 + k->n2 + k->n3 + k->n4;
  if (sum < k->Nt) k->n0 += k->Nt - sum;
}

}  // namespace

int KPorePop(Element* element, Action* action) {
  K_pore_type* k = static_cast<K_pore_type*>(element);
  if (debug > 1) ActionHeader("KPorePop", element, action);

  switch (action->type) {
    case PROCESS:
      k->Vk = pore_step::Voltage(k, k->Vk);
      Step(k, pore_step::ElementDt(k));
      Conductance(k);
      return 0;
    case RESET:
      k->Vk = pore_step::Voltage(k, k->Vk);
      SteadyState(k);
      Conductance(k);
      return 0;
    default:
      return 0;
  }
}
