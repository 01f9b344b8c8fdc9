/*
 * Derives a target's half sizes and guard factors once, then uses the half sizes to place clipped
 * vertices on screen.
 */
#include "platform/d3d8/pipeline/viewport.h"

namespace swd3d {

Viewport MakeViewport(int width, int height) {
  Viewport vp{};
  vp.width = width;
  vp.height = height;
  vp.halfWidth = static_cast<float>(width) * 0.5f;
  vp.halfHeight = static_cast<float>(height) * 0.5f;
  // A width of 640 gives halfWidth 320 and guardX 51.2; both sizes must be nonzero for these
  // divisions.
  vp.guardX = kGuardBandPixels / vp.halfWidth;
  vp.guardY = kGuardBandPixels / vp.halfHeight;
  return vp;
}

ScreenPosition ProjectToScreen(double x, double y, double z, double w, const Viewport& viewport) {
  const double invW = 1.0 / w;
  const double sx = (x * invW + 1.0) * viewport.halfWidth;
  const double sy = (1.0 - y * invW) * viewport.halfHeight;
  return {SnapToSubpixel(sx), SnapToSubpixel(sy), static_cast<float>(z * invW),
          static_cast<float>(invW)};
}

}  // namespace swd3d
