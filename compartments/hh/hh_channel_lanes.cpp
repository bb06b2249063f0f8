// The hh_channel's step without tracing. A gate's alpha and beta are taken
// side by side in the two lanes of an SSE2 register (FastExpInRange2), and
// so are the decays of a channel's two gates (ExpEulerStep2), with the same
// operations in each lane as the rule (hh_channel.cpp: GateStep and
// IntegrateMethod's exponential Euler), so that the results are bit for bit
// the rule's. What only the rule handles (an exponent past the forms'
// limits, V at V0 of a linoid, another form, a decay outside the usual
// range, another method) goes the rule's way. Without SSE2 every step takes
// the rule.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "compartments/hh/hh.h"
#include "compartments/hh/hh_channel_parts.h"
#include "compartments/hh/hh_struct.h"
#include "kernel/exp_euler.h"
#include "kernel/library.h"
#include "kernel/schedule.h"

using namespace hh_channel_parts;

namespace {

#if defined(__SSE2__)
#define HH_PAIRED_STEP 1
#if defined(__x86_64__) && defined(__GNUC__)
#define HH_WIDE_STEP 1
#endif

namespace hh_pair {

// Two lanes of a constant, as the 16-byte operand of a packed operation.
struct alignas(16) Lanes {
  double v[2];
};
constexpr Lanes Both(double x) { return {{x, x}}; }
inline __m128d Load(const Lanes& c) { return _mm_load_pd(c.v); }

struct Constants {
  Lanes limit, floor, one;
};
constexpr Constants kConstants = {Both(kMaxExponent), Both(-700.0), Both(1.0)};
// The constants read from memory as they stand: left to itself the
// compiler loads each as one double and copies it into the second lane, two
// instructions where the operand itself would do.
[[gnu::always_inline]] inline const Constants* C() {
  const Constants* c = &kConstants;
  asm("" : "+r"(c));
  return c;
}

// Per lane of a form pair (alpha lane, beta lane), with E = e^u + c:
// form 1, c = 0 and the rate A E; form 2, c = 1 and A 1/E; form 3, c = -1
// and A (V - V0)/E. first is all ones in a form-1 lane, one is 1 in a
// form-2 lane and linoid all ones in a form-3 lane, so that the quotient's
// numerator is (d and linoid) or one. Products by 1 and sums with 0 are
// exact: each lane's rate is the rule's expression. A lane of another form
// (0) has c not a number, and so its rate.
struct Forms {
  Lanes c[16], first[16], one[16], linoid[16];
};
constexpr double kAllOnes = std::bit_cast<double>(~std::uint64_t{0});
constexpr double kC[4] = {std::numeric_limits<double>::quiet_NaN(), 0, 1, -1}, kFirst[4] = {0, kAllOnes, 0, 0},
                 kOne[4] = {0, 0, 1, 0}, kLinoid[4] = {0, 0, 0, kAllOnes};
// Indexed by 4 alpha form + beta form, forms 0..3.
constexpr Forms MakeForms() {
  Forms f{};
  for (int i = 0; i < 16; ++i) {
    const int a = i / 4, b = i % 4;
    f.c[i] = {{kC[a], kC[b]}};
    f.first[i] = {{kFirst[a], kFirst[b]}};
    f.one[i] = {{kOne[a], kOne[b]}};
    f.linoid[i] = {{kLinoid[a], kLinoid[b]}};
  }
  return f;
}
constexpr Forms kForms = MakeForms();

// One rate form's parameters as the record lays them out: FORM, then A, B
// and V0; the beta form's follow the alpha form's 16 bytes on.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(hh_channel_type, X_alpha_B) == offsetof(hh_channel_type, X_alpha_A) + 4);
static_assert(offsetof(hh_channel_type, X_alpha_V0) == offsetof(hh_channel_type, X_alpha_A) + 8);
static_assert(offsetof(hh_channel_type, X_beta_A) == offsetof(hh_channel_type, X_alpha_A) + 16);
static_assert(offsetof(hh_channel_type, X_beta_V0) == offsetof(hh_channel_type, X_alpha_V0) + 16);
static_assert(offsetof(hh_channel_type, Y_alpha_A) == offsetof(hh_channel_type, X_alpha_A) + 32);
static_assert(offsetof(hh_channel_type, X_alpha_A) == offsetof(hh_channel_type, X_alpha_FORM) + 4);
static_assert(offsetof(hh_channel_type, Y_beta_V0) == offsetof(hh_channel_type, X_alpha_A) + 56);

static_assert(offsetof(hh_channel_type, Y) == offsetof(hh_channel_type, X) + 8);
// The eight-lane batch reads each gate's two forms as 32 bytes from its alpha FORM.
static_assert(offsetof(hh_channel_type, X_beta_FORM) == offsetof(hh_channel_type, X_alpha_FORM) + 16);
static_assert(offsetof(hh_channel_type, Y_alpha_FORM) == offsetof(hh_channel_type, X_alpha_FORM) + 32);
static_assert(offsetof(hh_channel_type, Y_beta_FORM) == offsetof(hh_channel_type, X_alpha_FORM) + 48);
static_assert(offsetof(hh_channel_type, Y_beta_V0) + 4 == offsetof(hh_channel_type, X_alpha_FORM) + 64);
#pragma GCC diagnostic pop

// Both rates of a gate (alpha in lane 0, beta in lane 1) at V (both lanes),
// from each form's FORM, A and B (read as one pair of floats) and V0, and in
// *fits all ones in a lane whose exponent u is within -700 < u <= kMaxExponent;
// false for a form outside 0-3. What the rule must take is then either
// outside *fits or a rate that is not a finite number: a lane of form 0, or a
// linoid whose e^u - 1 is 0 (V at V0: 0/0; u below the smallest double:
// d/0), and the decay step, which takes finite rates only, hands it on.
[[gnu::always_inline]] inline bool Rates(int alpha_form, const float* alpha_AB, const float* alpha_V0,
                                         int beta_form, const float* beta_AB, const float* beta_V0, __m128d V,
                                         __m128d* rates, __m128d* fits) {
  const unsigned a = static_cast<unsigned>(alpha_form), b = static_cast<unsigned>(beta_form);
  if ((a | b) > 3) [[unlikely]]
    return false;
  const unsigned i = 4 * a + b;
  const Forms& f = kForms;
  const __m128 AB = _mm_castsi128_ps(_mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha_AB)),
                                                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(beta_AB))));
  const __m128d A = _mm_cvtps_pd(AB);
  const __m128d B = _mm_cvtps_pd(_mm_movehl_ps(AB, AB));
  const __m128d V0 = _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(alpha_V0), _mm_load_ss(beta_V0)));
  const Constants* c = C();
  const __m128d inverse = _mm_div_pd(Load(c->one), B);
  const __m128d d = _mm_sub_pd(V, V0);
  const __m128d u = _mm_mul_pd(d, inverse);
  *fits = _mm_and_pd(_mm_cmple_pd(u, Load(c->limit)), _mm_cmpgt_pd(u, Load(c->floor)));
  const __m128d E = FastExpPlusInRange2(u, Load(f.c[i]));
  const __m128d first = Load(f.first[i]);
  const __m128d numerator = _mm_mul_pd(A, _mm_or_pd(_mm_and_pd(d, Load(f.linoid[i])), Load(f.one[i])));
  *rates = _mm_or_pd(_mm_and_pd(first, _mm_mul_pd(A, E)), _mm_andnot_pd(first, _mm_div_pd(numerator, E)));
  return true;
}

}  // namespace hh_pair
#else
#define HH_PAIRED_STEP 0
#endif

#if HH_PAIRED_STEP
// What the usual step starts from: the voltage from a plain slot,
// exponential Euler, and which gates there are; false where the rule must
// take the step.
struct StepStart {
  double V;
  std::uint32_t xp, yp;  // the powers' bits
  bool has_x, has_y;
};
// *from is where V was read (null: nowhere, V is 0).
[[gnu::always_inline]] inline bool Start(hh_channel_type* h, StepStart* s, const void** from) {
  double V = 0.0;
  *from = nullptr;
  Msg* m = h->msgin;
  for (unsigned int n = h->nmsgin; n && m; --n, m = m->next_in) {
    if (m->type == HH_VOLTAGE && HasSlots(m, 1)) {
      if (!PlainSlotValue(m, 0, &V)) return false;
      *from = MSGSLOT(m)->data;
    }
  }
  if (h->object->method != EEULER_INT) return false;
  s->V = V;
  s->xp = Bits(h->Xpower);
  s->yp = Bits(h->Ypower);
  s->has_x = NonZero(s->xp);
  s->has_y = NonZero(s->yp);
  return s->has_x || s->has_y;
}

// The rest of the usual step from the alphas A and sums alpha + beta B of
// X (lane 0) and Y (lane 1), with y the states (a lone gate's in both
// lanes): the decays, powers 1-4, and then, all being well, the record's
// fields; false having written nothing otherwise.
[[gnu::always_inline]] inline bool Finish(hh_channel_type* h, const StepStart& s, __m128d y, __m128d A, __m128d B) {
  __m128d next;
  if (!ExpEulerStep2(y, A, B, _mm_set1_pd(clock_value[h->flags & ELEMENT_CLOCK_MASK]), &next)) return false;
  const double X = _mm_cvtsd_f64(next), Y = _mm_cvtsd_f64(_mm_unpackhi_pd(next, next));
  double px = 1.0, py = 1.0;
  if (s.has_x && !ProductPower(X, s.xp, &px)) return false;
  if (s.has_y && !ProductPower(Y, s.yp, &py)) return false;
  if (s.has_x) h->X = X;
  if (s.has_y) h->Y = Y;
  double g = h->Gbar;  // times each gate's power, as the rule takes it
  if (s.has_x) g *= px;
  if (s.has_y) g *= py;
  h->Gk = g;
  h->Ik = (h->Ek - s.V) * g;
  return true;
}

// What Finish takes: the states y, the alphas A and the sums B.
struct Decay {
  __m128d y, A, B;
};

// The usual step, with no call in it: Start, each gate's rates in a pair of
// lanes (Rates2), Finish. Anything else returns false having written
// nothing, and the rule takes the step.
[[gnu::always_inline]] inline bool Rates2(const hh_channel_type* h, const StepStart& s, Decay* out) {
  const __m128d V2 = _mm_set1_pd(s.V);
  // Lane 0 is X and lane 1 Y; a lone gate fills both lanes, and the other
  // lane's result is dropped.
  __m128d rx = _mm_setzero_pd(), ry = rx;  // alpha, beta of each gate
  __m128d fx = _mm_castsi128_pd(_mm_set1_epi32(-1)), fy = fx;
  __m128d y = _mm_loadu_pd(&h->X);         // X, Y
  if (s.has_x) {
    if (!hh_pair::Rates(h->X_alpha_FORM, &h->X_alpha_A, &h->X_alpha_V0, h->X_beta_FORM, &h->X_beta_A,
                        &h->X_beta_V0, V2, &rx, &fx))
      return false;
    if (!s.has_y) {
      ry = rx;
      y = _mm_unpacklo_pd(y, y);
    }
  }
  if (s.has_y) {
    if (!hh_pair::Rates(h->Y_alpha_FORM, &h->Y_alpha_A, &h->Y_alpha_V0, h->Y_beta_FORM, &h->Y_beta_A,
                        &h->Y_beta_V0, V2, &ry, &fy))
      return false;
    if (!s.has_x) {
      rx = ry;
      y = _mm_unpackhi_pd(y, y);
    }
  }
  if (_mm_movemask_pd(_mm_and_pd(fx, fy)) != 3) [[unlikely]]
    return false;
  out->y = y;
  out->A = _mm_unpacklo_pd(rx, ry);                     // alpha
  out->B = _mm_add_pd(out->A, _mm_unpackhi_pd(rx, ry));  // alpha + beta
  return true;
}

[[gnu::always_inline]] inline bool PairedRest(hh_channel_type* h, const StepStart& s) {
  Decay d;
  return Rates2(h, s, &d) && Finish(h, s, d.y, d.A, d.B);
}

[[gnu::always_inline]] inline bool PairedStep(hh_channel_type* h) {
  StepStart s;
  const void* from;
  return Start(h, &s, &from) && PairedRest(h, s);
}
#endif

#if HH_WIDE_STEP
namespace hh_quad {

// Entries x and y of a table of form pairs, as lanes 0-1 and 2-3.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d Table(const hh_pair::Lanes* t, unsigned x, unsigned y) {
  return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(t[x].v)), _mm_load_pd(t[y].v), 1);
}

// The four rates of a channel with both gates, X alpha, Y alpha, X beta and
// Y beta in lanes 0-3 of one AVX register (the alphas and the betas each a
// pair of lanes, X then Y, as the decays take them), operation for operation
// the pair code's (each lane bit for bit the rule's), with *fits as there;
// false for a form outside 0-3. The four forms' records lie one after the
// other, 16 bytes each (FORM, A, B, V0), and are read as four rows of floats.
[[gnu::target("avx2"), gnu::always_inline]] inline bool Rates4(const hh_channel_type* h, double V, __m256d* rates,
                                                                __m256d* fits) {
  const unsigned xa = static_cast<unsigned>(h->X_alpha_FORM), xb = static_cast<unsigned>(h->X_beta_FORM),
                 ya = static_cast<unsigned>(h->Y_alpha_FORM), yb = static_cast<unsigned>(h->Y_beta_FORM);
  if ((xa | xb | ya | yb) > 3) [[unlikely]]
    return false;
  const hh_pair::Forms& f = hh_pair::kForms;
  const unsigned ia = 4 * xa + ya, ib = 4 * xb + yb;  // the tables take any two forms as a pair of lanes
  const float* rows = &h->X_alpha_A - 1;  // the X alpha FORM's 4 bytes, then A, B, V0
  const __m128 r0 = _mm_loadu_ps(rows), r1 = _mm_loadu_ps(rows + 8), r2 = _mm_loadu_ps(rows + 4),
               r3 = _mm_loadu_ps(rows + 12);  // X alpha, Y alpha, X beta, Y beta
  const __m128 t0 = _mm_unpacklo_ps(r0, r1), t1 = _mm_unpacklo_ps(r2, r3);  // FORMs, A
  const __m128 t2 = _mm_unpackhi_ps(r0, r1), t3 = _mm_unpackhi_ps(r2, r3);  // B, V0
  const __m256d A = _mm256_cvtps_pd(_mm_movehl_ps(t1, t0));
  const __m256d B = _mm256_cvtps_pd(_mm_movelh_ps(t2, t3));
  const __m256d V0 = _mm256_cvtps_pd(_mm_movehl_ps(t3, t2));
  const __m256d inverse = _mm256_div_pd(_mm256_set1_pd(1.0), B);
  const __m256d dv = _mm256_sub_pd(_mm256_set1_pd(V), V0);
  const __m256d u = _mm256_mul_pd(dv, inverse);
  *fits = _mm256_and_pd(_mm256_cmp_pd(u, _mm256_set1_pd(kMaxExponent), _CMP_LE_OQ),
                        _mm256_cmp_pd(u, _mm256_set1_pd(-700.0), _CMP_GT_OQ));
  const __m256d E = FastExpPlusInRange4(u, Table(f.c, ia, ib));
  const __m256d first = Table(f.first, ia, ib);
  const __m256d numerator =
      _mm256_mul_pd(A, _mm256_or_pd(_mm256_and_pd(dv, Table(f.linoid, ia, ib)), Table(f.one, ia, ib)));
  *rates = _mm256_or_pd(_mm256_and_pd(first, _mm256_mul_pd(A, E)),
                        _mm256_andnot_pd(first, _mm256_div_pd(numerator, E)));
  return true;
}

}  // namespace hh_quad

// Rates2 with a channel's four rates in one AVX register where it has
// both gates.
[[gnu::target("avx2"), gnu::always_inline]] inline bool Rates4(const hh_channel_type* h, const StepStart& s,
                                                                Decay* out) {
  if (!s.has_x || !s.has_y) return Rates2(h, s, out);
  __m256d rates, fits;
  if (!hh_quad::Rates4(h, s.V, &rates, &fits)) return false;
  if (_mm256_movemask_pd(fits) != 15) [[unlikely]]
    return false;
  out->y = _mm_loadu_pd(&h->X);
  out->A = _mm256_castpd256_pd128(rates);                         // alpha
  out->B = _mm_add_pd(out->A, _mm256_extractf128_pd(rates, 1));  // alpha + beta
  return true;
}

[[gnu::target("avx2"), gnu::always_inline]] inline bool WideStep(hh_channel_type* h) {
  StepStart s;
  const void* from;
  Decay d;
  return Start(h, &s, &from) && Rates4(h, s, &d) && Finish(h, s, d.y, d.A, d.B);
}
#endif

#if HH_PAIRED_STEP
// The steps of a few channels taken together: the voltages and rates of
// all of them first, then each one's decay and fields in its turn, so that
// their dependent chains overlap. A channel the usual step does not take,
// one met again in the group, and one whose voltage is read from the record
// of a channel before it in the group (which its own step would have found
// changed already) take the rule's step in their turn.
constexpr int kGroup = 4;

inline bool InRecord(const void* p, const hh_channel_type* h) {
  return reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(h) < sizeof(hh_channel_type);
}

struct PairedRates {
  [[gnu::always_inline]] bool operator()(const hh_channel_type* h, const StepStart& s, Decay* d) const {
    return Rates2(h, s, d);
  }
};

// The batch routines take all of this in (flatten), the wide one's rates
// with AVX2.
template <int K, class Rates>
inline void Group(Element* const* elements, Rates rates) {
  hh_channel_type* h[K];
  StepStart s[K] = {};  // read by Finish only where Start has filled it
  Decay d[K] = {};  // read by Finish only where the rates have filled it
  bool ok[K];
  // Unrolled, each channel's step is straight code with its arrays in
  // registers.
#pragma GCC unroll 4
  for (int k = 0; k < K; ++k) {
    h[k] = static_cast<hh_channel_type*>(elements[k]);
    const void* from;
    ok[k] = Start(h[k], &s[k], &from);
#pragma GCC unroll 4
    for (int j = 0; j < k; ++j)
      if (h[j] == h[k] || InRecord(from, h[j])) ok[k] = false;
    ok[k] = ok[k] && rates(h[k], s[k], &d[k]);
  }
#pragma GCC unroll 4
  for (int k = 0; k < K; ++k)
    if (!ok[k] || !Finish(h[k], s[k], d[k].y, d[k].A, d[k].B)) [[unlikely]]
      RuleStep(h[k]);
}

template <class Rates>
inline void Groups(Element* const* elements, int n, Rates rates) {
  for (; n >= kGroup; n -= kGroup, elements += kGroup) Group<kGroup>(elements, rates);
  switch (n) {
    case 3: Group<3>(elements, rates); break;
    case 2: Group<2>(elements, rates); break;
    case 1: Group<1>(elements, rates); break;
    default: break;
  }
}

#if HH_WIDE_STEP
struct WideRates {
  [[gnu::target("avx2")]] bool operator()(const hh_channel_type* h, const StepStart& s, Decay* d) const {
    return Rates4(h, s, d);
  }
};
#endif

#if HH_WIDE_STEP
// The batch where the processor has AVX-512: a group of four channels is
// worked gate by gate, the two rates of gate X of all four in the eight
// lanes of one register (the alphas in lanes 0-3, the betas in 4-7), those
// of gate Y in another, and then the decays of both gates of all four in a
// third (X in lanes 0-3, Y in 4-7): three exponentials of eight lanes for
// the sixteen rates and eight decays, where the other steps take one per
// channel or per pair. Two groups are worked side by side, operation by
// operation, so that their chains overlap. Each lane does, operation for
// operation, what hh_pair::Rates and ExpEulerStep do for its own rate and
// gate, so each is bit for bit the rule's. The lanes of a gate a channel
// does not have, and the spare lanes of a short group (filled from its last
// channel), are worked as well and their results dropped.
namespace hh_octo {

// The rates of one gate of four channels for each of G groups, rows[4 g + k]
// being where channel k of group g holds the gate's alpha form (FORM, A, B,
// V0, 16 bytes, then the beta form's): alpha of channel k in lane k, beta in
// lane 4 + k, at the voltages V[g] (lanes k and 4 + k). In fits[g] the lanes
// whose form is known and whose exponent is within -700 < u <= kMaxExponent.
template <int G>
[[gnu::target("avx512f,avx512dq"), gnu::always_inline]] inline void Rates(const float* const* rows,
                                                                          const __m512d* V, __m512d* rates,
                                                                          __mmask8* fits) {
  const __m512d zero = _mm512_setzero_pd(), one = _mm512_set1_pd(1.0);
  __m512d A[G], dv[G], u[G], c[G], E[G], sigmoid_one[G];
  __mmask8 first[G], linoid[G];
#pragma GCC unroll 4
  for (int g = 0; g < G; ++g) {
    const float* const* r = rows + 4 * g;
    const __m256 r0 = _mm256_loadu_ps(r[0]), r1 = _mm256_loadu_ps(r[1]), r2 = _mm256_loadu_ps(r[2]),
                 r3 = _mm256_loadu_ps(r[3]);
    // Transposed, each register holds one parameter of the four alphas (low
    // half) and the four betas (high half).
    const __m256 t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpackhi_ps(r0, r1);
    const __m256 t2 = _mm256_unpacklo_ps(r2, r3), t3 = _mm256_unpackhi_ps(r2, r3);
    // FORM is a short: the other two bytes of its four are padding.
    const __m512d form = _mm512_cvtepi32_pd(
        _mm256_and_si256(_mm256_castps_si256(_mm256_shuffle_ps(t0, t2, 0x44)), _mm256_set1_epi32(0xffff)));
    A[g] = _mm512_cvtps_pd(_mm256_shuffle_ps(t0, t2, 0xee));
    const __m512d B = _mm512_cvtps_pd(_mm256_shuffle_ps(t1, t3, 0x44));
    const __m512d V0 = _mm512_cvtps_pd(_mm256_shuffle_ps(t1, t3, 0xee));
    const __m512d inverse = _mm512_div_pd(one, B);
    dv[g] = _mm512_sub_pd(V[g], V0);
    u[g] = _mm512_mul_pd(dv[g], inverse);
    first[g] = _mm512_cmp_pd_mask(form, one, _CMP_EQ_OQ);
    const __mmask8 sigmoid = _mm512_cmp_pd_mask(form, _mm512_set1_pd(2.0), _CMP_EQ_OQ);
    linoid[g] = _mm512_cmp_pd_mask(form, _mm512_set1_pd(3.0), _CMP_EQ_OQ);
    fits[g] = (first[g] | sigmoid | linoid[g]) &
              _mm512_cmp_pd_mask(u[g], _mm512_set1_pd(kMaxExponent), _CMP_LE_OQ) &
              _mm512_cmp_pd_mask(u[g], _mm512_set1_pd(-700.0), _CMP_GT_OQ);
    // As in hh_pair::Rates: E = e^u + c, c 0 (form 1), 1 (form 2) or -1
    // (form 3); the rate A E, or A 1/E, or A (V - V0)/E.
    sigmoid_one[g] = _mm512_mask_blend_pd(sigmoid, zero, one);
    c[g] = _mm512_mask_blend_pd(linoid[g], sigmoid_one[g], _mm512_set1_pd(-1.0));
  }
  FastExpPlusInRange8<G>(u, c, E);
#pragma GCC unroll 4
  for (int g = 0; g < G; ++g) {
    const __m512d numerator = _mm512_mul_pd(A[g], _mm512_mask_blend_pd(linoid[g], sigmoid_one[g], dv[g]));
    rates[g] = _mm512_mask_blend_pd(first[g], _mm512_div_pd(numerator, E[g]), _mm512_mul_pd(A[g], E[g]));
  }
}

}  // namespace hh_octo

// The end of a channel's step from its lanes: the new X and Y, and whether
// the usual step takes each gate; with powers 1-4 its fields are written,
// otherwise (and where Start failed) the rule takes the step.
[[gnu::always_inline]] inline void LaneFinish(hh_channel_type* c, bool ok, const StepStart& t, bool x_usual,
                                              bool y_usual, double X, double Y) {
  double px = 1.0, py = 1.0;
  const bool taken = ok && (!t.has_x || (x_usual && ProductPower(X, t.xp, &px))) &&
                     (!t.has_y || (y_usual && ProductPower(Y, t.yp, &py)));
  if (!taken) [[unlikely]] {
    RuleStep(c);
    return;
  }
  if (t.has_x) c->X = X;
  if (t.has_y) c->Y = Y;
  const double g = c->Gbar * px * py;  // a missing gate's factor 1 is exact
  c->Gk = g;
  c->Ik = (c->Ek - t.V) * g;
}

// N channels (1-8) in the lanes of (N + 3)/4 groups. What the usual step
// does not take (as in Group), a channel met again in the run, one reading
// its voltage from an earlier one's record, and a lane out of the usual
// range take the rule's step in their turn. The lanes are filled and read in
// registers: a vector loaded from scalars just stored would wait for the
// stores to retire.
template <int N>
[[gnu::target("avx512f,avx512dq"), gnu::always_inline]] inline void OctoRun(Element* const* elements) {
  constexpr int G = (N + 3) / 4;
  hh_channel_type* h[N];
  StepStart s[N] = {};
  bool ok[N];
  const float* xrows[4 * G];
  const float* yrows[4 * G];
  __m512d v[G], y[G], dt[G];  // lanes k and 4 + k of group g: channel 4 g + k's
#pragma GCC unroll 8
  for (int g = 0; g < G; ++g) v[g] = y[g] = dt[g] = _mm512_setzero_pd();
#pragma GCC unroll 8
  for (int i = 0; i < N; ++i) {
    hh_channel_type* c = h[i] = static_cast<hh_channel_type*>(elements[i]);
    const void* from;
    ok[i] = Start(c, &s[i], &from);
#pragma GCC unroll 8
    for (int j = 0; j < i; ++j)
      if (h[j] == c || InRecord(from, h[j])) ok[i] = false;
    // Each gate's lanes take its own forms and state whether the channel
    // has the gate or not (what they give for a missing gate, or for a
    // channel the rule takes, is dropped), so that nothing waits on the
    // powers; the last channel fills the spare lanes too.
    const int g = i / 4, k = i % 4;
    const unsigned lanes = i == N - 1 ? (0xfu << k) & 0xfu : 1u << k;
#pragma GCC unroll 4
    for (int j = k; j < 4; ++j) {
      xrows[4 * g + j] = reinterpret_cast<const float*>(&c->X_alpha_FORM);
      yrows[4 * g + j] = reinterpret_cast<const float*>(&c->Y_alpha_FORM);
      if (i != N - 1) break;
    }
    const __mmask8 both = static_cast<__mmask8>(lanes | lanes << 4);
    dt[g] = _mm512_mask_broadcastsd_pd(dt[g], both, _mm_load_sd(&clock_value[c->flags & ELEMENT_CLOCK_MASK]));
    y[g] = _mm512_mask_broadcastsd_pd(y[g], static_cast<__mmask8>(lanes), _mm_load_sd(&c->X));
    y[g] = _mm512_mask_broadcastsd_pd(y[g], static_cast<__mmask8>(lanes << 4), _mm_load_sd(&c->Y));
  }
  // The voltages, on which everything waits, go in as a tree (0 where Start
  // did not finish).
#pragma GCC unroll 4
  for (int g = 0; g < G; ++g) {
    const StepStart* t = s + 4 * g;
    const int n = N - 4 * g < 4 ? N - 4 * g : 4;
    v[g] = _mm512_broadcast_f64x4(
        _mm256_setr_pd(t[0].V, t[n > 1 ? 1 : n - 1].V, t[n > 2 ? 2 : n - 1].V, t[n > 3 ? 3 : n - 1].V));
  }
  __m512d rx[G], ry[G], alpha[G], sum[G], x[G], minus_one[G], E[G], next[G];
  __mmask8 fx[G], fy[G];
  hh_octo::Rates<G>(xrows, v, rx, fx);
  hh_octo::Rates<G>(yrows, v, ry, fy);
  unsigned usual[G];
#pragma GCC unroll 4
  for (int g = 0; g < G; ++g) {
    // The decays: X of the four in lanes 0-3, Y in lanes 4-7.
    alpha[g] = _mm512_shuffle_f64x2(rx[g], ry[g], 0x44);
    sum[g] = _mm512_add_pd(alpha[g], _mm512_shuffle_f64x2(rx[g], ry[g], 0xee));
    // ExpEulerStep's usual case, lane by lane.
    x[g] = _mm512_mul_pd(_mm512_xor_pd(sum[g], _mm512_set1_pd(-0.0)), dt[g]);
    const __mmask8 decays = _mm512_cmp_pd_mask(x[g], _mm512_setzero_pd(), _CMP_LT_OQ) &
                            _mm512_cmp_pd_mask(x[g], _mm512_set1_pd(-700.0), _CMP_GT_OQ);
    // Lane k of X and of Y counts where both its rates and its decay do.
    usual[g] = decays & ((fx[g] & (fx[g] >> 4) & 0xf) | ((fy[g] & (fy[g] >> 4)) << 4));
    minus_one[g] = _mm512_set1_pd(-1.0);
  }
  FastExpPlusInRange8<G>(x, minus_one, E);
#pragma GCC unroll 4
  for (int g = 0; g < G; ++g)
    next[g] = _mm512_add_pd(y[g], _mm512_mul_pd(_mm512_sub_pd(y[g], _mm512_div_pd(alpha[g], sum[g])), E[g]));
#pragma GCC unroll 8
  for (int i = 0; i < N; ++i) {
    const int g = i / 4, k = i % 4;
    LaneFinish(h[i], ok[i], s[i], usual[g] >> k & 1, usual[g] >> (4 + k) & 1,
               _mm512_cvtsd_f64(_mm512_permutexvar_pd(_mm512_set1_epi64(k), next[g])),
               _mm512_cvtsd_f64(_mm512_permutexvar_pd(_mm512_set1_epi64(4 + k), next[g])));
  }
}

// One or two channels, their gates in the four lanes of one group (X and Y
// of the first, then of the second; a single channel twice): both rates of
// all their gates in one register, the decays in four lanes.
template <int K>
[[gnu::target("avx512f,avx512dq"), gnu::always_inline]] inline void PairRun(Element* const* elements) {
  hh_channel_type* h[K];
  StepStart s[K] = {};
  bool ok[K];
#pragma GCC unroll 2
  for (int i = 0; i < K; ++i) {
    hh_channel_type* c = h[i] = static_cast<hh_channel_type*>(elements[i]);
    const void* from;
    ok[i] = Start(c, &s[i], &from);
    if (i == 1 && (h[0] == c || InRecord(from, h[0]))) ok[i] = false;
  }
  hh_channel_type* const last = h[K - 1];
  const float* rows[4] = {reinterpret_cast<const float*>(&h[0]->X_alpha_FORM),
                          reinterpret_cast<const float*>(&h[0]->Y_alpha_FORM),
                          reinterpret_cast<const float*>(&last->X_alpha_FORM),
                          reinterpret_cast<const float*>(&last->Y_alpha_FORM)};
  const double V0 = s[0].V, V1 = s[K - 1].V;  // 0 where Start did not finish
  const __m512d v = _mm512_broadcast_f64x4(_mm256_setr_pd(V0, V0, V1, V1));
  __m512d rates;
  __mmask8 fits;
  hh_octo::Rates<1>(rows, &v, &rates, &fits);
  // ExpEulerStep's usual case, lane by lane, in the low four lanes.
  const __m256d alpha = _mm512_castpd512_pd256(rates);
  const __m256d sum = _mm256_add_pd(alpha, _mm512_extractf64x4_pd(rates, 1));
  const double dt0 = clock_value[h[0]->flags & ELEMENT_CLOCK_MASK], dt1 = clock_value[last->flags & ELEMENT_CLOCK_MASK];
  const __m256d x = _mm256_mul_pd(_mm256_xor_pd(sum, _mm256_set1_pd(-0.0)), _mm256_setr_pd(dt0, dt0, dt1, dt1));
  const unsigned decays = static_cast<unsigned>(_mm256_movemask_pd(
      _mm256_and_pd(_mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_LT_OQ), _mm256_cmp_pd(x, _mm256_set1_pd(-700.0), _CMP_GT_OQ))));
  const unsigned usual = decays & fits & (fits >> 4);
  const __m256d y = _mm256_setr_pd(h[0]->X, h[0]->Y, last->X, last->Y);
  const __m256d next = _mm256_add_pd(y, _mm256_mul_pd(_mm256_sub_pd(y, _mm256_div_pd(alpha, sum)),
                                                      FastExpPlusInRange4(x, _mm256_set1_pd(-1.0))));
  const __m128d first = _mm256_castpd256_pd128(next);
  LaneFinish(h[0], ok[0], s[0], usual & 1, usual >> 1 & 1, _mm_cvtsd_f64(first),
             _mm_cvtsd_f64(_mm_unpackhi_pd(first, first)));
  if constexpr (K == 2) {
    const __m128d second = _mm256_extractf128_pd(next, 1);
    LaneFinish(h[1], ok[1], s[1], usual >> 2 & 1, usual >> 3 & 1, _mm_cvtsd_f64(second),
               _mm_cvtsd_f64(_mm_unpackhi_pd(second, second)));
  }
}
#endif
#endif

[[gnu::always_inline]] inline int ChannelStep(hh_channel_type* h) {
#if HH_PAIRED_STEP
  if (PairedStep(h)) [[likely]]
    return 0;
#endif
  return RuleStep(h);
}

}  // namespace

// The step is taken right here, before anything of the other actions is set
// up; it calls nothing unless the rule must take it.
int HHChannelProcessPaired(Element* element) { return ChannelStep(static_cast<hh_channel_type*>(element)); }

#if HH_WIDE_STEP
[[gnu::target("avx2")]] int HHChannelProcessWide(Element* element) {
  hh_channel_type* h = static_cast<hh_channel_type*>(element);
  if (WideStep(h)) [[likely]]
    return 0;
  return RuleStep(h);
}

bool HHChannelWideStep() {
  static const bool wide = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return wide;
}
[[gnu::target("avx2"), gnu::flatten]] void HHChannelBatchWide(Element* const* elements, int n) {
  Groups(elements, n, WideRates{});
}
#else
int HHChannelProcessWide(Element* element) { return HHChannelProcessPaired(element); }
bool HHChannelWideStep() { return false; }
void HHChannelBatchWide(Element* const* elements, int n) { HHChannelBatchPaired(elements, n); }
#endif

[[gnu::flatten]] void HHChannelBatchPaired(Element* const* elements, int n) {
#if HH_PAIRED_STEP
  Groups(elements, n, PairedRates{});
#else
  for (int i = 0; i < n; ++i) RuleStep(static_cast<hh_channel_type*>(elements[i]));
#endif
}

#if HH_WIDE_STEP
bool HHChannelOctoBatch() {
  static const bool octo = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
  }();
  return octo;
}
// Contraction off: a product and a sum fused into one rounding would not be
// the rule's bits (FastExpPlusInRange8).
[[gnu::target("avx512f,avx512dq"), gnu::flatten, gnu::optimize("fp-contract=off")]] void HHChannelBatchOcto(
    Element* const* elements, int n) {
  // Four channels or more in groups of four; two (and the first two of
  // three) as a pair, whose four gates fill one group; a lone channel as the
  // AVX2 batch takes it, quicker than a group of one.
  for (; n >= 8; n -= 8, elements += 8) OctoRun<8>(elements);
  switch (n) {
    case 7: OctoRun<7>(elements); break;
    case 6: OctoRun<6>(elements); break;
    case 5: OctoRun<5>(elements); break;
    case 4: OctoRun<4>(elements); break;
    case 3:
      PairRun<2>(elements);
      HHChannelBatchWide(elements + 2, 1);
      break;
    case 2: PairRun<2>(elements); break;
    case 1: HHChannelBatchWide(elements, 1); break;
    default: break;
  }
}
#else
bool HHChannelOctoBatch() { return false; }
void HHChannelBatchOcto(Element* const* elements, int n) { HHChannelBatchWide(elements, n); }
#endif

BatchStepFunc HHChannelBatch() {
  if (HHChannelOctoBatch()) return HHChannelBatchOcto;
  return HHChannelWideStep() ? HHChannelBatchWide : HHChannelBatchPaired;
}

DirectStepFunc HHChannelStep() { return HHChannelWideStep() ? HHChannelProcessWide : HHChannelProcessPaired; }

int HHChannelProcess(Element* element) {
  static const DirectStepFunc step = HHChannelStep();
  return step(element);
}
