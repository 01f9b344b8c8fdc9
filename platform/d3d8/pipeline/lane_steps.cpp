/*
 * Tabulates how far a triangle's edge, depth and colour values move per pixel along a block row
 * and from one row to the next. EdgeStepsFit32 runs first, since its answer decides which edge
 * tables are filled; the others are left unwritten, as are the colour and 1/w steps of a
 * constant-colour triangle.
 */
#include "platform/d3d8/pipeline/lane_steps.h"

namespace swd3d {
namespace {

bool EdgeStepsFit32(const TriangleSetup& t) {
  constexpr std::int64_t kLimit = std::int64_t{1} << 30;
  for (const EdgeFunction& e : t.edges) {
    const std::int64_t a = e.a < 0 ? -e.a : e.a;
    const std::int64_t b = e.b < 0 ? -e.b : e.b;
    // The limit is 2^30 / 16 = 2^26 per coefficient, so 8 steps of a plus 8 of b stay below 2^30.
    if (a >= kLimit / (2 * kBlockSize) || b >= kLimit / (2 * kBlockSize)) return false;
  }
  return true;
}

}  // namespace

void MakeLaneSteps(const TriangleSetup& t, LaneSteps& s) {
  s.edgesFit32 = EdgeStepsFit32(t);
  for (int k = 0; k < kBlockSize; ++k) {
    // Depth wraps modulo 2^32 by rule (see DepthFromFixed), so its steps may too.
    s.depth[k] = static_cast<std::uint32_t>(t.depth.dx * k);
    if (!t.constantColor) {
      s.q[k] = static_cast<float>(t.invW.dx * k);
      s.r[k] = static_cast<float>(t.red.dx * k);
      s.g[k] = static_cast<float>(t.green.dx * k);
      s.b[k] = static_cast<float>(t.blue.dx * k);
    }
    for (int e = 0; e < 3; ++e) {
      const auto along = static_cast<std::uint64_t>(t.edges[e].a * k);
      if (s.edgesFit32) {
        s.edge32[e][k] = static_cast<std::int32_t>(along);
      } else {
        // A step of -3 splits into low 0xFFFFFFFD and high -1.
        s.edgeLow[e][k] = static_cast<std::uint32_t>(along);
        s.edgeHigh[e][k] = static_cast<std::int32_t>(along >> 32);
      }
    }
  }
  for (int e = 0; e < 3; ++e) {
    s.edgeDown[e] = t.edges[e].b;
    // Only falling directions count: a = -3 and b = 2 give -21, reached at the row's last pixel.
    s.blockLowest[e] = (t.edges[e].a < 0 ? t.edges[e].a * (kBlockSize - 1) : 0) +
                       (t.edges[e].b < 0 ? t.edges[e].b * (kBlockSize - 1) : 0);
  }
  s.depthDown = static_cast<std::uint32_t>(t.depth.dy);
  if (!t.constantColor) {
    s.qDown = static_cast<float>(t.invW.dy);
    s.rDown = static_cast<float>(t.red.dy);
    s.gDown = static_cast<float>(t.green.dy);
    s.bDown = static_cast<float>(t.blue.dy);
  }
}

}  // namespace swd3d
