// Clip codes: one bit per clipping plane a clip-space vertex lies outside of. A triangle whose
// vertices share a bit is wholly outside; one whose codes are all zero needs no clipping.
#pragma once

#include <emmintrin.h>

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

// Codes of four clip-space vertices, one per lane. A lane is finite exactly when subtracting it
// from itself gives 0 (infinity - infinity and NaN - NaN are NaN).
inline __m128i ComputeClipCodes(const Vec4Lanes& c, const Viewport& viewport) {
  const __m128 zero = _mm_setzero_ps();
  auto finite = [zero](__m128 v) { return _mm_cmpeq_ps(_mm_sub_ps(v, v), zero); };
  const __m128 allFinite =
      _mm_and_ps(_mm_and_ps(finite(c.x), finite(c.y)), _mm_and_ps(finite(c.z), finite(c.w)));
  const __m128 gx = _mm_mul_ps(_mm_set1_ps(viewport.guardX), c.w);
  const __m128 gy = _mm_mul_ps(_mm_set1_ps(viewport.guardY), c.w);
  // -(guard * w) is the product with the negated guard, exactly.
  const __m128 minusGx = _mm_mul_ps(_mm_set1_ps(-viewport.guardX), c.w);
  const __m128 minusGy = _mm_mul_ps(_mm_set1_ps(-viewport.guardY), c.w);
  auto bit = [](__m128 outside, std::uint32_t b) {
    return _mm_and_si128(_mm_castps_si128(outside), _mm_set1_epi32(static_cast<int>(b)));
  };
  __m128i code = bit(_mm_cmplt_ps(c.z, zero), kClipNear);
  code = _mm_or_si128(code, bit(_mm_cmpgt_ps(c.z, c.w), kClipFar));
  code = _mm_or_si128(code, bit(_mm_cmplt_ps(c.x, minusGx), kClipLeft));
  code = _mm_or_si128(code, bit(_mm_cmpgt_ps(c.x, gx), kClipRight));
  code = _mm_or_si128(code, bit(_mm_cmplt_ps(c.y, minusGy), kClipBottom));
  code = _mm_or_si128(code, bit(_mm_cmpgt_ps(c.y, gy), kClipTop));
  code = _mm_or_si128(code, bit(_mm_cmplt_ps(c.w, _mm_set1_ps(kMinClipW)), kClipW));
  const __m128i finiteMask = _mm_castps_si128(allFinite);
  return _mm_or_si128(_mm_and_si128(finiteMask, code),
                      _mm_andnot_si128(finiteMask, _mm_set1_epi32(kClipNonFinite)));
}

}  // namespace swd3d
