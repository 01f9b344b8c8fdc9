// Clip codes: one bit per clipping plane a clip-space vertex lies outside of. A triangle whose
// vertices share a bit is wholly outside; one whose codes are all zero needs no clipping.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/d3d8/pipeline/matrix_math.h"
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

inline std::uint32_t ComputeClipCode(const Vec4& c, const Viewport& viewport) {
  if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z) || !std::isfinite(c.w)) {
    return kClipNonFinite;
  }
  const float gx = viewport.guardX * c.w;
  const float gy = viewport.guardY * c.w;
  std::uint32_t code = 0;
  if (c.z < 0.0f) code |= kClipNear;
  if (c.z > c.w) code |= kClipFar;
  if (c.x < -gx) code |= kClipLeft;
  if (c.x > gx) code |= kClipRight;
  if (c.y < -gy) code |= kClipBottom;
  if (c.y > gy) code |= kClipTop;
  if (c.w < kMinClipW) code |= kClipW;
  return code;
}

}  // namespace swd3d
