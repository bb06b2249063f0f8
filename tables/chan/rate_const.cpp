// The rate-constant functions of the chan library's channels and the check of
// their voltage and ligand messages.
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "kernel/kernel.h"
#include "shell/debug.h"
#include "tables/chan/chan.h"

namespace {

// A record without a slope or a power says so once, not at every
// evaluation of every step. Records are told by where they keep their rate;
// after any deletion that place may hold a new record, so all are told
// again.
bool FirstNotice(const float* rate) {
  static std::unordered_set<const float*> told;
  static unsigned long stamp = 0;
  if (stamp != ElementDeletions()) {
    told.clear();
    stamp = ElementDeletions();
  }
  return told.insert(rate).second;
}

}  // namespace

int vdep_rate_const(float* rate, double v, double min, double max, double v0, double slope, double in_exp_power,
                    double out_exp_power, double in_exp_offset, double out_exp_offset) {
  if (debug >= 2)
    std::printf(" vdep_rate_const: min=%f max=%f in_exp=%f out_exp=%f in_offset=%f out_offset=%f v0=%f slope=%f \n",
                min, max, in_exp_power, out_exp_power, in_exp_offset, out_exp_offset, v0, slope);
  // Where the inner term is undefined (no slope, or a zero power) it is
  // taken as 0, the exponential then being exp(in_exp_offset).
  float x = 0.0f;
  if (slope == 0.0) {
    if (FirstNotice(rate)) std::puts(" vdep_rate_const: slope = 0");
  } else if (in_exp_power == 0.0) {
    if (FirstNotice(rate)) std::puts(" vdep_rate_const: in_exp = 0");
  } else {
    double u = (v - v0) / slope;
    x = static_cast<float>(in_exp_power == 1.0 ? u : std::pow(u, in_exp_power));
  }
  float y = static_cast<float>(in_exp_offset) + x;
  double r = min + max * std::pow(std::exp(static_cast<double>(y)) + out_exp_offset, out_exp_power);
  *rate = static_cast<float>(r);
  if (debug >= 2) std::printf("rate_const = %f\n", *rate);
  return 0;
}

int cadep_rate_const(Element* /*element*/, int type, float* min, float* max, float* v0, float* slope, double L,
                     double min_slp, double min_int, double max_slp, double max_int, double v0_slp, double v0_int,
                     double slope_slp, double slope_int) {
  auto shape = [type, L](float* p, double slp, double in) {
    switch (type) {
      case 1: *p = static_cast<float>(in + slp * L); break;
      case 2: *p = static_cast<float>(in + slp * std::log10(L)); break;
      case 3: *p = static_cast<float>(slp * L / (in + L)); break;
      default: break;
    }
  };
  shape(min, min_slp, min_int);
  shape(max, max_slp, max_int);
  shape(v0, v0_slp, v0_int);
  shape(slope, slope_slp, slope_int);
  if (debug >= 2)
    std::printf(" rate_const: type, min, max, slp, v0 = %d %f %f %f %f \n", type, *min, *max, *slope, *v0);
  return 0;
}

void lig_rate_const(Element* element, float* steady, float* rate, int ligand_on_backward, double forward,
                    double backward, double ligand, double order) {
  float F = static_cast<float>(forward), K = static_cast<float>(backward);
  float L = static_cast<float>(ligand), n = static_cast<float>(order);
  if (K == 0.0f) {
    ErrorMessage("lig_rate_const", "backward rate const is 0", element);
    return;
  }
  // L^n; a negative order has no meaning here and counts as order 0.
  float Ln;
  if (n < 0.0f) {
    ErrorMessage("lig_rate_const", "rxn_ord < 0", element);
    Ln = 1.0f;
  } else if (n == 0.0f) {
    Ln = 1.0f;
  } else if (n == 1.0f) {
    Ln = L;
  } else {
    Ln = static_cast<float>(std::pow(L, n));
  }
  float total, ss;
  if (!ligand_on_backward) {
    total = F * Ln + K;
    ss = 1.0f - K / total;
  } else {
    total = K * Ln + F;
    ss = F / total;
  }
  *rate = total;
  *steady = ss;
}

void CheckVoltageAndLigand(Element* channel, const char* where) {
  constexpr int kVoltage = 0, kLigand = 1;
  int n = 0;
  for (Msg* m : MsgsIn(channel))
    if (m->type == kVoltage || m->type == kLigand) ++n;
  if (n != 2) ErrorMessage(where, "Missing v or ligand msg.", channel);
}
