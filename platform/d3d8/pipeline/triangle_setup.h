// Triangle setup: winding and culling on the snapped screen positions, then the integer edge
// functions, the pixel bounds and the interpolation planes both rasterizers work from.
#pragma once

#include <cstdint>

#include "device/d3d8types.h"
#include "platform/d3d8/pipeline/viewport.h"

namespace swd3d {

struct ScreenVertex {
  ScreenPosition position;
  float r, g, b;  // lit colour, 0 to 1
};

// Twice the signed area in sub-pixel units; positive when the vertices run clockwise on the
// screen (y grows downwards).
inline std::int64_t SignedArea2(const ScreenPosition& v0, const ScreenPosition& v1,
                                const ScreenPosition& v2) {
  const std::int64_t dx1 = std::int64_t{v1.x} - v0.x;
  const std::int64_t dy1 = std::int64_t{v1.y} - v0.y;
  const std::int64_t dx2 = std::int64_t{v2.x} - v0.x;
  const std::int64_t dy2 = std::int64_t{v2.y} - v0.y;
  return dx1 * dy2 - dy1 * dx2;
}

// Degenerate triangles are always dropped; otherwise by D3DRS_CULLMODE.
inline bool IsCulled(std::int64_t signedArea2, D3DCULL cull) {
  if (signedArea2 == 0) return true;
  if (cull == D3DCULL_CCW) return signedArea2 < 0;
  if (cull == D3DCULL_CW) return signedArea2 > 0;
  return false;
}

// Value at pixel (i, j), whose sample point is (i, j) itself: a * i + b * j + c. The pixel is
// inside when all three values are >= 0; edges that are not top or left edges carry a bias of
// one so that a sample exactly on them belongs to the neighbour instead.
//
// Bit budget. Snapped coordinates lie within +-kMaxScreenCoordinate pixels, +-2^23 sub-pixels,
// so an edge's differences dx and dy stay below 2^24, its coefficients a = -dy * 2^8 and
// b = dx * 2^8 below 2^32, and c = dy * x0 - dx * y0 - bias below 2^48 + 1 in magnitude. The
// rasterizers evaluate pixels with i and j below kMaxTargetSize + 8 < 2^14, so a * i + b * j + c
// stays below 2^46 + 2^46 + 2^48 + 1 < 2^49: far inside 64 bits, with no check needed. (The
// block rows' 32-bit lanes hold only what LaneSteps::edgesFit32 allows.) Eight sub-pixel bits
// because 15 bits of pixels (the guard band with its margin) and 8 below the pixel make 23,
// which the float snap still rounds exactly (floats below 2^23 keep half-units) and which keeps
// the products above inside 64 bits and the plane set-up's doubles exact; 1/256 of a pixel is
// as fine as edges need to be placed.
struct EdgeFunction {
  std::int64_t a, b, c;
};

// value + dx * (i - originX) + dy * (j - originY), with the origin the top-left pixel bound.
struct AttributePlane {
  double atOrigin, dx, dy;
};

struct DepthPlane {
  std::int64_t atOrigin, dx, dy;  // Z * 65535 in kDepthFractionBits fixed point
};

struct TriangleSetup {
  EdgeFunction edges[3];
  int minX, minY, maxX, maxY;  // inclusive pixel bounds inside the target
  DepthPlane depth;
  bool constantColor;
  std::uint32_t color;  // the packed colour when constantColor
  // Perspective-correct colour: channel * 255 / w and 1 / w (both scaled alike) interpolate
  // linearly on the screen; their quotient is the channel.
  AttributePlane invW, red, green, blue;
};

// Fills `out` for a triangle that survived culling (`signedArea2` from SignedArea2, nonzero).
// `flatColor` is the colour of the whole triangle in flat shading, or null for Gouraud.
// Returns false when the triangle's bounds miss every pixel of the target.
bool SetupTriangle(const ScreenVertex (&vertices)[3], std::int64_t signedArea2,
                   const float* flatColor, int width, int height, TriangleSetup& out);

}  // namespace swd3d
