// The per-pixel rules of pixel_ops.h for a row of eight pixels at once, in the compilers'
// portable vector types. Colour works in two groups of four 32-bit lanes, depth in one group
// of eight 16-bit lanes. Comparisons yield lanes of all ones (true) or zero. A few steps
// whose portable form compiles poorly use SSE2 directly where it exists (x86-64 always).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/d3d8/pipeline/pixel_ops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace swd3d::lanes {

constexpr int kLanes = 4;
constexpr int kRowLanes = 2 * kLanes;

using F32x4 = float __attribute__((vector_size(16)));
using I32x4 = std::int32_t __attribute__((vector_size(16)));
using U32x4 = std::uint32_t __attribute__((vector_size(16)));
using I64x2 = std::int64_t __attribute__((vector_size(16)));
using U64x2 = std::uint64_t __attribute__((vector_size(16)));
using I16x8 = std::int16_t __attribute__((vector_size(16)));
using U16x8 = std::uint16_t __attribute__((vector_size(16)));

template <typename Lanes, typename Scalar>
Lanes Splat(Scalar v) {
  return Lanes{} + v;
}

// Target rows carry no alignment promise, so lanes move through memcpy.
template <typename Lanes>
Lanes Load(const void* from) {
  Lanes v;
  std::memcpy(&v, from, sizeof v);
  return v;
}

template <typename Lanes>
void Store(void* to, const Lanes& v) {
  std::memcpy(to, &v, sizeof v);
}

// a < b ? a : b and a > b ? a : b, lane by lane: b wherever a is NaN, as SSE's min and max.
inline F32x4 Min(F32x4 a, F32x4 b) {
#if defined(__SSE2__)
  return _mm_min_ps(a, b);
#else
  return a < b ? a : b;
#endif
}

inline F32x4 Max(F32x4 a, F32x4 b) {
#if defined(__SSE2__)
  return _mm_max_ps(a, b);
#else
  return a > b ? a : b;
#endif
}

inline I32x4 ChannelFromScaled(F32x4 scaled) {
  const F32x4 c = Min(Max(scaled, Splat<F32x4>(0.0f)), Splat<F32x4>(255.0f));  // NaN to 0
  return __builtin_convertvector(c + 0.5f, I32x4);
}

inline U32x4 PackRgb(I32x4 r, I32x4 g, I32x4 b) {
  return std::bit_cast<U32x4>(r) << 16 | std::bit_cast<U32x4>(g) << 8 | std::bit_cast<U32x4>(b);
}

// The scaled channels of a row's two lane groups, as ChannelFromScaled turns them into pixels.
struct RowChannels {
  F32x4 r[2], g[2], b[2];
};

#if defined(__SSE2__)
// ChannelFromScaled before its clamp to 0: min(255, x) keeps NaN (minps returns its second
// operand then), and truncation sends NaN, anything below zero and anything too large for
// int32 to zero or below, which the saturating packs turn into 0.
inline __m128i RoundedBelow256(F32x4 scaled) {
  return _mm_cvttps_epi32(_mm_min_ps(Splat<F32x4>(255.0f), scaled) + 0.5f);
}

// Both groups' channels into eight 0x00RRGGBB pixels. Saturating packs clamp each channel to
// a byte; interleaving the bytes then puts blue, green, red and a zero byte into each pixel.
inline void PackRowRgb(const RowChannels& c, U32x4 (&pixels)[2]) {
  const __m128i r16 = _mm_packs_epi32(RoundedBelow256(c.r[0]), RoundedBelow256(c.r[1]));
  const __m128i g16 = _mm_packs_epi32(RoundedBelow256(c.g[0]), RoundedBelow256(c.g[1]));
  const __m128i b16 = _mm_packs_epi32(RoundedBelow256(c.b[0]), RoundedBelow256(c.b[1]));
  const __m128i zero = _mm_setzero_si128();
  const __m128i blueGreen =
      _mm_unpacklo_epi8(_mm_packus_epi16(b16, zero), _mm_packus_epi16(g16, zero));
  const __m128i redZero = _mm_unpacklo_epi8(_mm_packus_epi16(r16, zero), zero);
  pixels[0] = std::bit_cast<U32x4>(_mm_unpacklo_epi16(blueGreen, redZero));
  pixels[1] = std::bit_cast<U32x4>(_mm_unpackhi_epi16(blueGreen, redZero));
}
#else
inline void PackRowRgb(const RowChannels& c, U32x4 (&pixels)[2]) {
  for (int group = 0; group < 2; ++group) {
    pixels[group] = PackRgb(ChannelFromScaled(c.r[group]), ChannelFromScaled(c.g[group]),
                            ChannelFromScaled(c.b[group]));
  }
}
#endif

// Whether any lane, or every lane, of an eight-lane mask is set.
inline bool AnyLane(I16x8 mask) {
#if defined(__SSE2__)
  return _mm_movemask_epi8(std::bit_cast<__m128i>(mask)) != 0;
#else
  const auto halves = std::bit_cast<U64x2>(mask);
  return (halves[0] | halves[1]) != 0;
#endif
}

inline bool AllLanes(I16x8 mask) {
#if defined(__SSE2__)
  return _mm_movemask_epi8(std::bit_cast<__m128i>(mask)) == 0xFFFF;
#else
  const auto halves = std::bit_cast<U64x2>(mask);
  return (halves[0] & halves[1]) == ~std::uint64_t{0};
#endif
}

// Whether each of four pixels lies inside all three edges, from the edges' values at the
// pixels (two pixels per 64-bit lane pair): inside when no value has its sign bit set.
inline I32x4 InsideAllEdges(I64x2 e0Low, I64x2 e0High, I64x2 e1Low, I64x2 e1High, I64x2 e2Low,
                            I64x2 e2High) {
  const U64x2 low = std::bit_cast<U64x2>(e0Low | e1Low | e2Low) >> 63;
  const U64x2 high = std::bit_cast<U64x2>(e0High | e1High | e2High) >> 63;
  const I32x4 outside =
      __builtin_shufflevector(std::bit_cast<I32x4>(low), std::bit_cast<I32x4>(high), 0, 2, 4, 6);
  return outside == 0;
}

// 32-bit lanes of two groups into the 16 bits of one, saturating to the int16 range.
inline I16x8 PackSaturated(I32x4 low, I32x4 high) {
#if defined(__SSE2__)
  return std::bit_cast<I16x8>(
      _mm_packs_epi32(std::bit_cast<__m128i>(low), std::bit_cast<__m128i>(high)));
#else
  constexpr std::int32_t kMin = -32768;
  constexpr std::int32_t kMax = 32767;
  low = low < kMin ? kMin : (low > kMax ? kMax : low);
  high = high < kMin ? kMin : (high > kMax ? kMax : high);
  return __builtin_convertvector(__builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7), I16x8);
#endif
}

// One group's half of an eight-lane mask, as a four-lane mask.
inline I32x4 WidenMask(I16x8 mask, int group) {
#if defined(__SSE2__)
  const __m128i m = std::bit_cast<__m128i>(mask);
  return std::bit_cast<I32x4>(group == 0 ? _mm_unpacklo_epi16(m, m) : _mm_unpackhi_epi16(m, m));
#else
  const I16x8 half = group == 0 ? __builtin_shufflevector(mask, mask, 0, 1, 2, 3, 0, 1, 2, 3)
                                : __builtin_shufflevector(mask, mask, 4, 5, 6, 7, 4, 5, 6, 7);
  return __builtin_convertvector(__builtin_shufflevector(half, half, 0, 1, 2, 3), I32x4);
#endif
}

// Depth in the 16-bit lanes is kept biased by -32768: stored depth d is the int16 d - 32768,
// which orders like d under signed comparison and which saturation clamps to the buffer.
constexpr std::int32_t kDepthBias = 32768;

// DepthFromFixed for the eight pixels, biased.
inline I16x8 BiasedDepth(U32x4 fixedLow, U32x4 fixedHigh) {
  const I32x4 low = std::bit_cast<I32x4>(fixedLow + kDepthFixedHalf) >> kDepthFractionBits;
  const I32x4 high = std::bit_cast<I32x4>(fixedHigh + kDepthFixedHalf) >> kDepthFractionBits;
  return PackSaturated(low - kDepthBias, high - kDepthBias);
}

// Flipping the top bit turns stored depth into its biased form and back.
inline I16x8 BiasStoredDepth(U16x8 stored) {
  return std::bit_cast<I16x8>(stored ^ 0x8000);
}

inline U16x8 UnbiasDepth(I16x8 biased) {
  return std::bit_cast<U16x8>(biased) ^ 0x8000;
}

// DepthRule::passMask spread into one all-or-nothing lane pattern per relation.
struct DepthPassLanes {
  explicit DepthPassLanes(unsigned passMask)
      : less(Spread(passMask & 1u)),
        equal(Spread((passMask >> 1) & 1u)),
        greater(Spread((passMask >> 2) & 1u)) {}

  I16x8 Passes(I16x8 incoming, I16x8 stored) const {
    return ((incoming < stored) & less) | ((incoming == stored) & equal) |
           ((incoming > stored) & greater);
  }

  // The usual rule, D3DCMP_LESSEQUAL, in one comparison.
  static I16x8 PassesLessEqual(I16x8 incoming, I16x8 stored) { return ~(incoming > stored); }

  I16x8 less, equal, greater;

 private:
  static I16x8 Spread(unsigned bit) {
    return Splat<I16x8>(static_cast<std::int16_t>(bit != 0 ? -1 : 0));
  }
};

}  // namespace swd3d::lanes
