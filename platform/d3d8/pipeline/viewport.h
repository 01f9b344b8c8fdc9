// Viewport stage: perspective division and the mapping of clip space onto the whole target,
// X = (x/w + 1) * W/2, Y = (1 - y/w) * H/2, Z = z/w, with X and Y snapped to sub-pixels.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "platform/d3d8/pipeline/matrix_math.h"
#include "platform/d3d8/pipeline/target_limits.h"

namespace swd3d {

constexpr int kSubpixelBits = 8;
constexpr std::int32_t kSubpixelScale = 1 << kSubpixelBits;

// Triangles are clipped in x and y only where they leave this many pixels around the target's
// centre; anything inside is left to the rasterizer's bounding box.
constexpr float kGuardBandPixels = 16384.0f;

// Vertices nearer to w = 0 than this are clipped away, so the division by w stays finite.
constexpr float kMinClipW = 1e-6f;

struct Viewport {
  int width;
  int height;
  float halfWidth;
  float halfHeight;
  // A clip-space point is inside the guard band when |x| <= guardX * w and |y| <= guardY * w.
  float guardX;
  float guardY;
};

Viewport MakeViewport(int width, int height);

struct ScreenPosition {
  std::int32_t x;  // pixels * kSubpixelScale
  std::int32_t y;
  float z;     // depth, z / w
  float invW;  // 1 / w, for perspective-correct interpolation
};

// Snapped coordinates never pass this bound; geometry inside the guard band stays well within.
constexpr float kMaxScreenCoordinate = 32768.0f;

// Round half away from zero; NaN lands on the lower bound instead of reaching the conversion.
template <typename T>
std::int32_t SnapToSubpixel(T pixels) {
  constexpr T kLimit = kMaxScreenCoordinate;
  T v = pixels;
  if (!(v > -kLimit)) v = -kLimit;
  if (v > kLimit) v = kLimit;
  const T scaled = v * static_cast<T>(kSubpixelScale);
  return static_cast<std::int32_t>(scaled + (scaled >= 0 ? T(0.5) : T(-0.5)));
}

// SnapToSubpixel in lanes: max returns its second operand for NaN, and the sign bit of the
// scaled value picks -0.5 or 0.5 (-0 takes -0.5, which truncates to 0 all the same).
inline __m128i SnapLanesToSubpixel(__m128 pixels) {
  const __m128 limit = _mm_set1_ps(kMaxScreenCoordinate);
  const __m128 clamped = _mm_min_ps(_mm_max_ps(pixels, _mm_sub_ps(_mm_setzero_ps(), limit)), limit);
  const __m128 scaled = _mm_mul_ps(clamped, _mm_set1_ps(static_cast<float>(kSubpixelScale)));
  const __m128 sign = _mm_and_ps(scaled, _mm_set1_ps(-0.0f));
  return _mm_cvttps_epi32(_mm_add_ps(scaled, _mm_or_ps(_mm_set1_ps(0.5f), sign)));
}

// Screen positions of four clip-space vertices, one per lane, as (X, Y, Z, 1/w) lanes; X and Y
// hold the snapped integers. Meaningful only in lanes with w >= kMinClipW.
inline Vec4Lanes ProjectToScreen(const Vec4Lanes& clip, const Viewport& viewport) {
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 invW = _mm_div_ps(one, clip.w);
  const __m128 x =
      _mm_mul_ps(_mm_add_ps(_mm_mul_ps(clip.x, invW), one), _mm_set1_ps(viewport.halfWidth));
  const __m128 y =
      _mm_mul_ps(_mm_sub_ps(one, _mm_mul_ps(clip.y, invW)), _mm_set1_ps(viewport.halfHeight));
  return {_mm_castsi128_ps(SnapLanesToSubpixel(x)), _mm_castsi128_ps(SnapLanesToSubpixel(y)),
          _mm_mul_ps(clip.z, invW), invW};
}

// The same for a vertex made by the clipper, which works in double.
ScreenPosition ProjectToScreen(double x, double y, double z, double w, const Viewport& viewport);

}  // namespace swd3d
