// e^x for the stepping code: the rate functions and decay factors of
// every gate and compartment call it several times a step, and the library
// call costs as much as the arithmetic.
//
// x = (k/2048) ln 2 + r with |r| at most ln2/4096, and
//   e^x = 2^(k div 2048) 2^((k mod 2048)/2048) e^r,
// the middle factor from a table of correctly rounded values (16 KB) and
// e^r - 1 from its Taylor polynomial r + r^2/2 + r^3/6, whose truncation is
// below r^4/24 <= 3.5e-17 relative (a third of a unit in the last place at
// most); times the table value, it is added to that value last. A table
// this size is what lets the polynomial stop at r^3: with 128 entries it
// took r^5, four operations more, two of them on the dependent chain. The
// table entry's rounding and the last addition's are each at most half a
// unit, so the result is within 2 units in the last place of std::exp (1
// unit in a sweep of 10^8 points); outside |x| < 700 and for NaN it is
// std::exp's own.
//
// 2^(k div 2048) goes into the exponent bits of the table entry by integer
// addition: k sits in the low bits of x 2048/ln2 + 1.5 2^52, so shifting
// those bits left by 41 lays k div 2048 on the exponent field and k mod 2048
// just below it, which the table (kAdjusted) has already taken off.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "kernel/fast_exp_table.h"

namespace fast_exp_detail {

inline constexpr int kShiftBits = 52 - kTableBits;
inline constexpr double kScale = 0x1.71547652b82fep+11;  // 2048/ln 2
// ln2/2048 in two parts: the leading 32 bits, so that k kLn2Hi is exact for
// |k| < 2^21 (|x| < 700 gives |k| < 2068248), and the rest.
inline constexpr double kLn2Hi = 0x1.62e42fee00000p-12;
inline constexpr double kLn2Lo = 0x1.a39ef35793c76p-44;
inline constexpr double kShift = 0x1.8p52;  // adding it rounds to an integer

// kPow2[i] with i << kShiftBits taken off its bits (kept as a double, which
// the two-lane code loads as one).
struct AdjustedTable {
  double entry[1 << kTableBits];
  constexpr AdjustedTable() : entry{} {
    for (int i = 0; i < (1 << kTableBits); ++i)
      entry[i] = std::bit_cast<double>(std::bit_cast<std::uint64_t>(kPow2[i]) -
                                       (static_cast<std::uint64_t>(i) << kShiftBits));
  }
};
inline constexpr AdjustedTable kAdjusted{};

// e^x = scale + w for |x| < 700: scale = 2^(k/2048) and w = scale (e^r - 1),
// taken as scale r + (scale r) r (1/2 + r/6) so that the table value is
// multiplied in while the polynomial is still being formed: from r to e^x
// are five dependent operations, where scale + scale (r + r^2 (1/2 + r/6))
// takes six.
[[gnu::always_inline]] inline void Split(double x, double* scale, double* w) {
  const double kd = x * kScale + kShift;
  const std::uint64_t ki = std::bit_cast<std::uint64_t>(kd);
  const double k = kd - kShift;                    // round(x 2048/ln2)
  const double r = (x - k * kLn2Hi) - k * kLn2Lo;  // x - k kLn2Hi is exact
  const double entry = kAdjusted.entry[ki & ((1u << kTableBits) - 1)];
  const double s = std::bit_cast<double>(std::bit_cast<std::uint64_t>(entry) + (ki << kShiftBits));
  const double sr = s * r;
  *scale = s;
  *w = sr + (sr * r) * (0.5 + r * (1.0 / 6));
}

}  // namespace fast_exp_detail

// FastExp for a caller that knows |x| < 700.
[[gnu::always_inline]] inline double FastExpInRange(double x) {
  double scale, w;
  fast_exp_detail::Split(x, &scale, &w);
  return scale + w;
}

// e^x - 1 for |x| < 700, as w + (scale - 1): within 2 units in the last
// place of the larger of 1 and e^x, within 3e-13 relative, and within a
// unit in the last place for |x| below 1.4e-5 (there the table value is 1,
// and the result is the polynomial itself, whose truncation is below half a
// unit). scale - 1 is exact near x = 0, where the cancellation would be.
[[gnu::always_inline]] inline double FastExpMinusOneInRange(double x) {
  double scale, w;
  fast_exp_detail::Split(x, &scale, &w);
  return w + (scale - 1.0);
}

// e^x + 1 for |x| < 700, as w + (scale + 1): within 2 units in the last
// place of e^x + 1 (scale + 1 is rounded once, the sum once more).
[[gnu::always_inline]] inline double FastExpPlusOneInRange(double x) {
  double scale, w;
  fast_exp_detail::Split(x, &scale, &w);
  return w + (scale + 1.0);
}

inline double FastExp(double x) {
  if (!(std::fabs(x) < 700.0)) [[unlikely]]
    return std::exp(x);
  return FastExpInRange(x);
}

#if defined(__SSE2__)
#include <emmintrin.h>

namespace fast_exp_detail {

// The constants in both lanes, each the 16-byte operand of a packed
// operation.
struct alignas(16) Lanes {
  double v[2];
};
struct PairConstants {
  Lanes scale, shift, ln2hi, ln2lo, half, sixth, one, index;
};
// index: the low kTableBits bits of each lane, as a double's bits.
inline constexpr double kIndexMask = std::bit_cast<double>((std::uint64_t{1} << kTableBits) - 1);
inline constexpr PairConstants kPair = {{{kScale, kScale}}, {{kShift, kShift}}, {{kLn2Hi, kLn2Hi}},
                                        {{kLn2Lo, kLn2Lo}}, {{0.5, 0.5}},       {{1.0 / 6, 1.0 / 6}},
                                        {{1.0, 1.0}},       {{kIndexMask, kIndexMask}}};
// The constants read from memory as they stand: left to itself the compiler
// loads each as one double and copies it into the second lane, two
// instructions where the operand itself would do.
[[gnu::always_inline]] inline const PairConstants* Pair() {
  const PairConstants* c = &kPair;
  asm("" : "+r"(c));
  return c;
}
[[gnu::always_inline]] inline __m128d Load(const Lanes& c) { return _mm_load_pd(c.v); }

// Split in both lanes, operation for operation.
[[gnu::always_inline]] inline void Split2(__m128d x, const PairConstants* c, __m128d* scale, __m128d* w) {
  const __m128d kd = _mm_add_pd(_mm_mul_pd(x, Load(c->scale)), Load(c->shift));
  const __m128d k = _mm_sub_pd(kd, Load(c->shift));
  const __m128d r = _mm_sub_pd(_mm_sub_pd(x, _mm_mul_pd(k, Load(c->ln2hi))), _mm_mul_pd(k, Load(c->ln2lo)));
  const __m128i ki = _mm_castpd_si128(kd);
  const __m128i index = _mm_and_si128(ki, _mm_castpd_si128(Load(c->index)));
  // Unsigned, the indices need no sign extension to address the table.
  const unsigned i0 = static_cast<unsigned>(_mm_cvtsi128_si32(index));
  const unsigned i1 = static_cast<unsigned>(_mm_extract_epi16(index, 4));
  const __m128d entries = _mm_loadh_pd(_mm_load_sd(&kAdjusted.entry[i0]), &kAdjusted.entry[i1]);
  const __m128d s = _mm_castsi128_pd(_mm_add_epi64(_mm_castpd_si128(entries), _mm_slli_epi64(ki, kShiftBits)));
  const __m128d sr = _mm_mul_pd(s, r);
  *scale = s;
  *w = _mm_add_pd(sr, _mm_mul_pd(_mm_mul_pd(sr, r), _mm_add_pd(Load(c->half), _mm_mul_pd(r, Load(c->sixth)))));
}

}  // namespace fast_exp_detail

// FastExpInRange and FastExpMinusOneInRange in both lanes of an SSE2
// register, operation for operation, so that each lane is bit for bit the
// scalar function of its own x (|x| < 700).
[[gnu::always_inline]] inline __m128d FastExpInRange2(__m128d x) {
  __m128d scale, w;
  fast_exp_detail::Split2(x, fast_exp_detail::Pair(), &scale, &w);
  return _mm_add_pd(scale, w);
}

// e^x + c in both lanes, c being 0, 1 or -1 in each: w + (scale + c), lane
// for lane FastExpInRange (c = 0), FastExpPlusOneInRange (1) or
// FastExpMinusOneInRange (-1) of its own x, to the bit.
[[gnu::always_inline]] inline __m128d FastExpPlusInRange2(__m128d x, __m128d c) {
  __m128d scale, w;
  fast_exp_detail::Split2(x, fast_exp_detail::Pair(), &scale, &w);
  return _mm_add_pd(w, _mm_add_pd(scale, c));
}

[[gnu::always_inline]] inline __m128d FastExpMinusOneInRange2(__m128d x) {
  const fast_exp_detail::PairConstants* c = fast_exp_detail::Pair();
  __m128d scale, w;
  fast_exp_detail::Split2(x, c, &scale, &w);
  return _mm_add_pd(w, _mm_sub_pd(scale, fast_exp_detail::Load(c->one)));
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// The AVX-512 conversions start from an undefined register, which this
// compiler takes for a value that may be used uninitialized once inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

namespace fast_exp_detail {

// The table entries of four indices (each below 2^kTableBits).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d Entries4(__m256i index) {
  const __m128i low = _mm256_castsi256_si128(index), high = _mm256_extracti128_si256(index, 1);
  const unsigned i0 = static_cast<unsigned>(_mm_cvtsi128_si32(low)),
                 i1 = static_cast<unsigned>(_mm_extract_epi16(low, 4)),
                 i2 = static_cast<unsigned>(_mm_cvtsi128_si32(high)),
                 i3 = static_cast<unsigned>(_mm_extract_epi16(high, 4));
  const __m128d e01 = _mm_loadh_pd(_mm_load_sd(&kAdjusted.entry[i0]), &kAdjusted.entry[i1]);
  const __m128d e23 = _mm_loadh_pd(_mm_load_sd(&kAdjusted.entry[i2]), &kAdjusted.entry[i3]);
  return _mm256_insertf128_pd(_mm256_castpd128_pd256(e01), e23, 1);
}

}  // namespace fast_exp_detail

// FastExpPlusInRange2 in four lanes of an AVX register, for code compiled
// for processors with AVX2 (the caller checks): operation for operation, so
// that each lane is bit for bit the two-lane function's, and so the scalar
// one's, of its own x and c.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d FastExpPlusInRange4(__m256d x, __m256d c) {
  using namespace fast_exp_detail;
  const __m256d kd = _mm256_add_pd(_mm256_mul_pd(x, _mm256_set1_pd(kScale)), _mm256_set1_pd(kShift));
  const __m256d k = _mm256_sub_pd(kd, _mm256_set1_pd(kShift));
  const __m256d r = _mm256_sub_pd(_mm256_sub_pd(x, _mm256_mul_pd(k, _mm256_set1_pd(kLn2Hi))),
                                  _mm256_mul_pd(k, _mm256_set1_pd(kLn2Lo)));
  const __m256i ki = _mm256_castpd_si256(kd);
  const __m256d entries = Entries4(_mm256_and_si256(ki, _mm256_set1_epi64x((1 << kTableBits) - 1)));
  const __m256d s =
      _mm256_castsi256_pd(_mm256_add_epi64(_mm256_castpd_si256(entries), _mm256_slli_epi64(ki, kShiftBits)));
  const __m256d sr = _mm256_mul_pd(s, r);
  const __m256d w = _mm256_add_pd(
      sr, _mm256_mul_pd(_mm256_mul_pd(sr, r),
                        _mm256_add_pd(_mm256_set1_pd(0.5), _mm256_mul_pd(r, _mm256_set1_pd(1.0 / 6)))));
  return _mm256_add_pd(w, _mm256_add_pd(s, c));
}

// The same in eight lanes of an AVX-512 register (the caller checks for
// AVX512F and AVX512DQ), for G registers at once: each operation is taken
// for all G before the next, so that their chains run side by side. Those
// processors fuse a product and a sum into one rounding where the compiler
// may contract them, which would change the bits: a caller compiles with
// contraction off (optimize("fp-contract=off") on the outermost function it
// is inlined into).
template <int G>
[[gnu::target("avx512f,avx512dq"), gnu::always_inline]] inline void FastExpPlusInRange8(const __m512d* x,
                                                                                       const __m512d* c,
                                                                                       __m512d* out) {
  using namespace fast_exp_detail;
  __m512d kd[G], r[G], s[G], sr[G];
  __m512i ki[G];
#pragma GCC unroll 4
  for (int g = 0; g < G; ++g) kd[g] = _mm512_add_pd(_mm512_mul_pd(x[g], _mm512_set1_pd(kScale)), _mm512_set1_pd(kShift));
#pragma GCC unroll 4
  for (int g = 0; g < G; ++g) {
    ki[g] = _mm512_castpd_si512(kd[g]);
    const __m512i index = _mm512_and_si512(ki[g], _mm512_set1_epi64((1 << kTableBits) - 1));
    // Eight lanes looked up as two fours: cheaper here than the gather
    // instruction.
    const __m512d entries = _mm512_insertf64x4(_mm512_castpd256_pd512(Entries4(_mm512_castsi512_si256(index))),
                                               Entries4(_mm512_extracti64x4_epi64(index, 1)), 1);
    s[g] = _mm512_castsi512_pd(_mm512_add_epi64(_mm512_castpd_si512(entries), _mm512_slli_epi64(ki[g], kShiftBits)));
  }
#pragma GCC unroll 4
  for (int g = 0; g < G; ++g) {
    const __m512d k = _mm512_sub_pd(kd[g], _mm512_set1_pd(kShift));
    r[g] = _mm512_sub_pd(_mm512_sub_pd(x[g], _mm512_mul_pd(k, _mm512_set1_pd(kLn2Hi))),
                         _mm512_mul_pd(k, _mm512_set1_pd(kLn2Lo)));
  }
#pragma GCC unroll 4
  for (int g = 0; g < G; ++g) sr[g] = _mm512_mul_pd(s[g], r[g]);
#pragma GCC unroll 4
  for (int g = 0; g < G; ++g) {
    const __m512d w = _mm512_add_pd(
        sr[g], _mm512_mul_pd(_mm512_mul_pd(sr[g], r[g]),
                             _mm512_add_pd(_mm512_set1_pd(0.5), _mm512_mul_pd(r[g], _mm512_set1_pd(1.0 / 6)))));
    out[g] = _mm512_add_pd(w, _mm512_add_pd(s[g], c[g]));
  }
}
#endif

