/*
 * Draws a triangle by testing each pixel of its bounds within the given rows against the three
 * edges, then applying the depth test and writing colour. Depth and colour are computed from the
 * planes at each pixel rather than stepped, so no error builds up along a row. The final rounding
 * and packing come from the shared per-pixel rule.
 */
#include <hwy/highway.h>

#include <algorithm>

#include "platform/d3d8/pipeline/cleared_cells.h"
#include "platform/d3d8/pipeline/pixel_rule-inl.h"
#include "platform/d3d8/pipeline/rasterizer.h"

namespace swd3d {
namespace {

// An edge value of exactly zero counts as inside, as in the sign-bit test of the lanes.
bool Covers(const TriangleSetup& t, int i, int j) {
  for (const EdgeFunction& e : t.edges) {
    if (e.a * i + e.b * j + e.c < 0) return false;
  }
  return true;
}

double PlaneAt(const AttributePlane& plane, int i, int j, const TriangleSetup& t) {
  return plane.atOrigin + plane.dx * (i - t.minX) + plane.dy * (j - t.minY);
}

std::uint32_t ColorAt(const TriangleSetup& t, int i, int j) {
  if (t.constantColor) return t.color;
  // The colour planes are divided by the interpolated invW at each pixel, which makes the colours
  // perspective-correct.
  const double w = 1.0 / PlaneAt(t.invW, i, j, t);
  return HWY_NAMESPACE::PixelColor(static_cast<float>(PlaneAt(t.red, i, j, t) * w),
                                   static_cast<float>(PlaneAt(t.green, i, j, t) * w),
                                   static_cast<float>(PlaneAt(t.blue, i, j, t) * w));
}

std::uint16_t DepthAt(const TriangleSetup& t, int i, int j) {
  const std::int64_t fixed =
      t.depth.atOrigin + t.depth.dx * (i - t.minX) + t.depth.dy * (j - t.minY);
  // The cast keeps the low 32 bits. PixelDepth then rounds: 3.5 units is 57344, plus 8192 is
  // 65536, and shifting by 14 gives 4.
  return HWY_NAMESPACE::PixelDepth(static_cast<std::uint32_t>(fixed));
}

void RasterizeReferenceInRows(const TriangleSetup& t, const DepthRule& depth,
                              const RenderTarget& target, const RasterRows& rows,
                              const RowShaderTable& /*no shaders*/) {
  const int lastY = std::min(t.maxY, rows.bottom - 1);
  const int firstY = std::max(t.minY, rows.top);
  // Kept plain: every cell the bounds meet gets its clear first.
  if (target.cleared != nullptr && firstY <= lastY)
    target.cleared->Settle(t.minX, firstY, t.maxX, lastY);
  // Only rows are clamped here, so minX to maxX must already lie inside the target.
  for (int j = firstY; j <= lastY; ++j) {
    for (int i = t.minX; i <= t.maxX; ++i) {
      if (!Covers(t, i, j)) continue;
      const std::size_t index = static_cast<std::size_t>(j) * target.width + i;
      if (depth.test) {
        const std::uint16_t z = DepthAt(t, i, j);
        if (!HWY_NAMESPACE::PixelDepthPasses(depth.passMask, z, target.depth[index])) continue;
        if (depth.write) target.depth[index] = z;
      }
      target.color[index] = ColorAt(t, i, j);
    }
  }
}

}  // namespace

const RowShaderTable& ReferenceRasterizer() {
  static const RowShaderTable table = {RasterizeReferenceInRows, nullptr, nullptr, {}, {}};
  return table;
}

}  // namespace swd3d
