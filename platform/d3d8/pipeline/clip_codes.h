// Clip codes: one bit per clipping plane a clip-space vertex lies outside of. A triangle whose
// vertices share a bit is wholly outside; one whose codes are all zero needs no clipping.
#pragma once

#include <emmintrin.h>

#include <array>
#include <cstdint>

#include "platform/d3d8/pipeline/viewport.h"

namespace swd3d {

enum ClipBit : std::uint32_t {
  kClipNear = 1u << 0,    // z < 0
  kClipFar = 1u << 1,     // z > w
  kClipLeft = 1u << 2,    // x < -guardX * w
  kClipRight = 1u << 3,   // x > guardX * w
  kClipBottom = 1u << 4,  // y < -guardY * w
  kClipTop = 1u << 5,     // y > guardY * w
  kClipW = 1u << 6,       // w < kMinClipW
  kClipPlaneBits = (1u << 7) - 1,
  // Not a plane: the vertex has a NaN or infinite coordinate and its triangles are dropped.
  kClipNonFinite = 1u << 7,
};

// The planes as two lane-wise comparisons of (x, y, z, w), each bound a multiple of w:
//   below: x < -guardX * w, y < -guardY * w, z < 0, w < kMinClipW  (0 * w + kMinClipW)
//   above: x > guardX * w,  y > guardY * w,  z > w                 (the w lane is unused)
// Negating guardX before the product gives exactly -(guardX * w), so each test is the plain one.
struct ClipBounds {
  __m128 belowScale;
  __m128 belowOffset;
  __m128 aboveScale;
};

inline ClipBounds MakeClipBounds(const Viewport& viewport) {
  return {_mm_setr_ps(-viewport.guardX, -viewport.guardY, 0.0f, 0.0f),
          _mm_setr_ps(0.0f, 0.0f, 0.0f, kMinClipW),
          _mm_setr_ps(viewport.guardX, viewport.guardY, 1.0f, 0.0f)};
}

namespace clip_detail {

// Clip bits for each 4-bit mask of lanes (x, y, z, w) that failed a comparison.
constexpr std::array<std::uint32_t, 16> BitsOfLanes(std::uint32_t x, std::uint32_t y,
                                                    std::uint32_t z, std::uint32_t w) {
  std::array<std::uint32_t, 16> bits{};
  for (unsigned mask = 0; mask < 16; ++mask) {
    bits[mask] = ((mask & 1u) ? x : 0u) | ((mask & 2u) ? y : 0u) | ((mask & 4u) ? z : 0u) |
                 ((mask & 8u) ? w : 0u);
  }
  return bits;
}

inline constexpr std::array<std::uint32_t, 16> kBelowBits =
    BitsOfLanes(kClipLeft, kClipBottom, kClipNear, kClipW);
inline constexpr std::array<std::uint32_t, 16> kAboveBits =
    BitsOfLanes(kClipRight, kClipTop, kClipFar, 0u);

}  // namespace clip_detail

// `clip` holds (x, y, z, w). A lane is finite exactly when subtracting it from itself gives 0
// (infinity - infinity and NaN - NaN are NaN).
inline std::uint32_t ComputeClipCode(__m128 clip, const ClipBounds& bounds) {
  const int finite = _mm_movemask_ps(_mm_cmpeq_ps(_mm_sub_ps(clip, clip), _mm_setzero_ps()));
  if (finite != 0xF) return kClipNonFinite;
  const __m128 w = _mm_shuffle_ps(clip, clip, _MM_SHUFFLE(3, 3, 3, 3));
  const __m128 below = _mm_add_ps(_mm_mul_ps(w, bounds.belowScale), bounds.belowOffset);
  const __m128 above = _mm_mul_ps(w, bounds.aboveScale);
  const int belowMask = _mm_movemask_ps(_mm_cmplt_ps(clip, below));
  const int aboveMask = _mm_movemask_ps(_mm_cmpgt_ps(clip, above));
  return clip_detail::kBelowBits[static_cast<unsigned>(belowMask)] |
         clip_detail::kAboveBits[static_cast<unsigned>(aboveMask)];
}

}  // namespace swd3d
