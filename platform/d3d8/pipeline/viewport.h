// Viewport stage: perspective division and the mapping of clip space onto the whole target,
// X = (x/w + 1) * W/2, Y = (1 - y/w) * H/2, Z = z/w, with X and Y snapped to sub-pixels.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "platform/d3d8/pipeline/matrix_math.h"

namespace swd3d {

constexpr int kSubpixelBits = 8;
constexpr std::int32_t kSubpixelScale = 1 << kSubpixelBits;

// Targets larger than this are not drawn into: with the guard band below every snapped
// coordinate then stays under 2^15 pixels, so edge functions fit 64-bit integers with room.
constexpr int kMaxTargetSize = 8192;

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

// The viewport mapping in lanes (x, y, z, w): X = (x/w * 1 + 1) * W/2 and Y = (y/w * -1 + 1) * H/2,
// which equal the forms above exactly (1 + -a is 1 - a).
struct ViewportLanes {
  __m128 flip;
  __m128 scale;
};

inline ViewportLanes MakeViewportLanes(const Viewport& viewport) {
  return {_mm_setr_ps(1.0f, -1.0f, 1.0f, 1.0f),
          _mm_setr_ps(viewport.halfWidth, viewport.halfHeight, 1.0f, 1.0f)};
}

// SnapToSubpixel on the x and y lanes: max returns its second operand for NaN, and the sign
// bit of the scaled value picks -0.5 or 0.5 (-0 takes -0.5, which truncates to 0 all the same).
inline __m128i SnapLanesToSubpixel(__m128 pixels) {
  const __m128 limit = _mm_set1_ps(kMaxScreenCoordinate);
  const __m128 clamped = _mm_min_ps(_mm_max_ps(pixels, _mm_sub_ps(_mm_setzero_ps(), limit)), limit);
  const __m128 scaled = _mm_mul_ps(clamped, _mm_set1_ps(static_cast<float>(kSubpixelScale)));
  const __m128 sign = _mm_and_ps(scaled, _mm_set1_ps(-0.0f));
  return _mm_cvttps_epi32(_mm_add_ps(scaled, _mm_or_ps(_mm_set1_ps(0.5f), sign)));
}

// `clip` holds (x, y, z, w) with w >= kMinClipW; coordinates beyond the guard band are clamped,
// never wrapped.
inline ScreenPosition ProjectToScreen(__m128 clip, const ViewportLanes& lanes) {
  const __m128 invW = _mm_div_ps(_mm_set1_ps(1.0f), _mm_shuffle_ps(clip, clip, 0xFF));
  const __m128 ndc = _mm_mul_ps(clip, invW);
  const __m128 pixels =
      _mm_mul_ps(_mm_add_ps(_mm_mul_ps(ndc, lanes.flip), _mm_set1_ps(1.0f)), lanes.scale);
  const __m128i snapped = SnapLanesToSubpixel(pixels);
  return {_mm_cvtsi128_si32(snapped), _mm_cvtsi128_si32(_mm_shuffle_epi32(snapped, 1)),
          _mm_cvtss_f32(_mm_shuffle_ps(ndc, ndc, 2)), _mm_cvtss_f32(invW)};
}

// The same for a vertex made by the clipper, which works in double.
ScreenPosition ProjectToScreen(double x, double y, double z, double w, const Viewport& viewport);

}  // namespace swd3d
