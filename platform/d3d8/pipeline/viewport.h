// Viewport stage: perspective division and the mapping of clip space onto the whole target,
// X = (x/w + 1) * W/2, Y = (1 - y/w) * H/2, Z = z/w, with X and Y snapped to sub-pixels.
#pragma once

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

// The screen position of a vertex made by the clipper, which works in double; the vertex
// stage works its own in lanes (vertex_lanes.cpp), in the same operations in float.
ScreenPosition ProjectToScreen(double x, double y, double z, double w, const Viewport& viewport);

}  // namespace swd3d
