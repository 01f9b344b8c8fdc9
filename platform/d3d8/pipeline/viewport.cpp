#include "platform/d3d8/pipeline/viewport.h"

namespace swd3d {
namespace {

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

}  // namespace

Viewport MakeViewport(int width, int height) {
  Viewport vp{};
  vp.width = width;
  vp.height = height;
  vp.halfWidth = static_cast<float>(width) * 0.5f;
  vp.halfHeight = static_cast<float>(height) * 0.5f;
  vp.guardX = kGuardBandPixels / vp.halfWidth;
  vp.guardY = kGuardBandPixels / vp.halfHeight;
  return vp;
}

ScreenPosition ProjectToScreen(const Vec4& clip, const Viewport& viewport) {
  const float invW = 1.0f / clip.w;
  const float x = (clip.x * invW + 1.0f) * viewport.halfWidth;
  const float y = (1.0f - clip.y * invW) * viewport.halfHeight;
  return {SnapToSubpixel(x), SnapToSubpixel(y), clip.z * invW, invW};
}

ScreenPosition ProjectToScreen(double x, double y, double z, double w, const Viewport& viewport) {
  const double invW = 1.0 / w;
  const double sx = (x * invW + 1.0) * viewport.halfWidth;
  const double sy = (1.0 - y * invW) * viewport.halfHeight;
  return {SnapToSubpixel(sx), SnapToSubpixel(sy), static_cast<float>(z * invW),
          static_cast<float>(invW)};
}

}  // namespace swd3d
