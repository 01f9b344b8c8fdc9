// Clip codes: one bit per clipping plane a clip-space vertex lies outside of. A triangle whose
// vertices share a bit is wholly outside; one whose codes are all zero needs no clipping.
#pragma once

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
  // Not a plane: the vertex has a NaN or infinite coordinate and its triangles are dropped.
  kClipNonFinite = 1u << 7,
};

}  // namespace swd3d
