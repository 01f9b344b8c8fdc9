#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform/d3d8/pipeline/rasterizer.h"

namespace swd3d {
namespace {

constexpr int kBlockSize = 8;

enum class BlockCoverage { kNone, kPartial, kFull };

std::int64_t EdgeAt(const EdgeFunction& e, int i, int j) {
  return e.a * i + e.b * j + e.c;
}

// Edge functions are linear, so their extremes over a rectangle lie at its corners.
BlockCoverage ClassifyBlock(const EdgeFunction (&edges)[3], int i0, int j0, int i1, int j1) {
  bool full = true;
  for (const EdgeFunction& e : edges) {
    const std::int64_t corner = EdgeAt(e, i0, j0);
    const std::int64_t alongX = e.a * (i1 - i0);
    const std::int64_t alongY = e.b * (j1 - j0);
    const std::int64_t highest =
        corner + std::max<std::int64_t>(alongX, 0) + std::max<std::int64_t>(alongY, 0);
    if (highest < 0) return BlockCoverage::kNone;
    const std::int64_t lowest =
        corner + std::min<std::int64_t>(alongX, 0) + std::min<std::int64_t>(alongY, 0);
    if (lowest < 0) full = false;
  }
  return full ? BlockCoverage::kFull : BlockCoverage::kPartial;
}

// Bit k set when pixel (i0 + k, j) is inside all three edges.
std::uint32_t RowCoverage(const EdgeFunction (&edges)[3], int i0, int j, int count) {
  std::int64_t e0 = EdgeAt(edges[0], i0, j);
  std::int64_t e1 = EdgeAt(edges[1], i0, j);
  std::int64_t e2 = EdgeAt(edges[2], i0, j);
  std::uint32_t mask = 0;
  for (int k = 0; k < count; ++k) {
    mask |= static_cast<std::uint32_t>((e0 | e1 | e2) >= 0) << k;
    e0 += edges[0].a;
    e1 += edges[1].a;
    e2 += edges[2].a;
  }
  return mask;
}

float PlaneAt(const AttributePlane& plane, double di, double dj) {
  return static_cast<float>(plane.atOrigin + plane.dx * di + plane.dy * dj);
}

// Colour of the covered pixels of one row: a constant, or the perspective-correct quotient of
// two planes, both evaluated from the row's first pixel.
struct ConstantColor {
  std::uint32_t color;
  std::uint32_t At(int /*k*/) const { return color; }
};

struct PerspectiveColor {
  float q, r, g, b;
  float dq, dr, dg, db;

  PerspectiveColor(const TriangleSetup& t, int i0, int j) {
    const double di = i0 - t.minX;
    const double dj = j - t.minY;
    q = PlaneAt(t.invW, di, dj);
    r = PlaneAt(t.red, di, dj);
    g = PlaneAt(t.green, di, dj);
    b = PlaneAt(t.blue, di, dj);
    dq = static_cast<float>(t.invW.dx);
    dr = static_cast<float>(t.red.dx);
    dg = static_cast<float>(t.green.dx);
    db = static_cast<float>(t.blue.dx);
  }

  std::uint32_t At(int k) const {
    const float fk = static_cast<float>(k);
    const float w = 1.0f / (q + dq * fk);
    return PackRgb(ChannelFromScaled((r + dr * fk) * w), ChannelFromScaled((g + dg * fk) * w),
                   ChannelFromScaled((b + db * fk) * w));
  }
};

template <typename Color>
void ShadeRow(const TriangleSetup& t, const DepthRule& rule, const RenderTarget& target, int i0,
              int j, std::uint32_t mask, const Color& color) {
  const std::size_t row = static_cast<std::size_t>(j) * target.width + i0;
  std::uint32_t* pixels = target.color + row;
  std::uint16_t* depths = target.depth + (rule.test ? row : 0);
  const std::int64_t z0 = t.depth.atOrigin + t.depth.dx * (i0 - t.minX) + t.depth.dy * (j - t.minY);
  while (mask != 0) {
    const int k = std::countr_zero(mask);
    mask &= mask - 1;
    if (rule.test) {
      const std::uint16_t z = DepthFromFixed(z0 + t.depth.dx * k);
      if (!DepthPasses(rule.passMask, z, depths[k])) continue;
      if (rule.write) depths[k] = z;
    }
    pixels[k] = color.At(k);
  }
}

void ShadeRowOfTriangle(const TriangleSetup& t, const DepthRule& rule, const RenderTarget& target,
                        int i0, int j, std::uint32_t mask) {
  if (t.constantColor) {
    ShadeRow(t, rule, target, i0, j, mask, ConstantColor{t.color});
  } else {
    ShadeRow(t, rule, target, i0, j, mask, PerspectiveColor(t, i0, j));
  }
}

void ShadeBlock(const TriangleSetup& t, const DepthRule& rule, const RenderTarget& target, int i0,
                int j0, int i1, int j1, BlockCoverage coverage) {
  const int count = i1 - i0 + 1;
  const std::uint32_t fullRow = (1u << count) - 1;
  for (int j = j0; j <= j1; ++j) {
    const std::uint32_t mask =
        coverage == BlockCoverage::kFull ? fullRow : RowCoverage(t.edges, i0, j, count);
    if (mask != 0) ShadeRowOfTriangle(t, rule, target, i0, j, mask);
  }
}

}  // namespace

void RasterizeBlocks(const TriangleSetup& t, const DepthRule& depth, const RenderTarget& target) {
  for (int j0 = t.minY; j0 <= t.maxY; j0 += kBlockSize) {
    const int j1 = std::min(j0 + kBlockSize - 1, t.maxY);
    for (int i0 = t.minX; i0 <= t.maxX; i0 += kBlockSize) {
      const int i1 = std::min(i0 + kBlockSize - 1, t.maxX);
      const BlockCoverage coverage = ClassifyBlock(t.edges, i0, j0, i1, j1);
      if (coverage != BlockCoverage::kNone) ShadeBlock(t, depth, target, i0, j0, i1, j1, coverage);
    }
  }
}

}  // namespace swd3d
