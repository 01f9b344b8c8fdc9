#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "platform/d3d8/pipeline/pixel_lanes.h"
#include "platform/d3d8/pipeline/rasterizer.h"
#if defined(__x86_64__)
#include "platform/d3d8/pipeline/wide_block_avx2.h"
#endif

namespace swd3d {
namespace {

// A block row is two groups of four lanes.
constexpr int kGroups = 2;
constexpr int kBlockSize = kGroups * lanes::kLanes;
static_assert(kBlockSize == kRasterBlockSize);

enum class Coverage { kNone, kPartial, kFull };

std::int64_t EdgeAt(const EdgeFunction& e, int i, int j) {
  return e.a * i + e.b * j + e.c;
}

// Edge functions are linear, so over a rectangle their extremes lie at its corners; `corner`
// holds each edge's value at the top-left one.
Coverage Classify(const EdgeFunction (&edges)[3], const std::int64_t (&corner)[3], int width,
                  int height) {
  bool full = true;
  for (int k = 0; k < 3; ++k) {
    const std::int64_t alongX = edges[k].a * (width - 1);
    const std::int64_t alongY = edges[k].b * (height - 1);
    const std::int64_t highest =
        corner[k] + std::max<std::int64_t>(alongX, 0) + std::max<std::int64_t>(alongY, 0);
    if (highest < 0) return Coverage::kNone;
    const std::int64_t lowest =
        corner[k] + std::min<std::int64_t>(alongX, 0) + std::min<std::int64_t>(alongY, 0);
    if (lowest < 0) full = false;
  }
  return full ? Coverage::kFull : Coverage::kPartial;
}

// What every row of a triangle shares: how each lane's values differ from those at the row's
// first pixel, and how the row's values change from one row to the next.
struct TriangleLanes {
  TriangleLanes(const TriangleSetup& t, const DepthRule& rule) : depthPass(rule.passMask) {
    for (int group = 0; group < kGroups; ++group) {
      for (int lane = 0; lane < lanes::kLanes; ++lane) {
        const int k = group * lanes::kLanes + lane;
        // Depth wraps modulo 2^32 by rule (see DepthFromFixed), so its steps may too.
        depth[group][lane] = static_cast<std::uint32_t>(t.depth.dx * k);
        q[group][lane] = static_cast<float>(t.invW.dx * k);
        r[group][lane] = static_cast<float>(t.red.dx * k);
        g[group][lane] = static_cast<float>(t.green.dx * k);
        b[group][lane] = static_cast<float>(t.blue.dx * k);
        for (int e = 0; e < 3; ++e) edge[e][k / 2][k % 2] = t.edges[e].a * k;
      }
    }
    for (int e = 0; e < 3; ++e) {
      const std::int64_t acrossRow = t.edges[e].a * (kBlockSize - 1);
      rowLowest[e] = std::min<std::int64_t>(acrossRow, 0);
      rowHighest[e] = std::max<std::int64_t>(acrossRow, 0);
      edgeDown[e] = t.edges[e].b;
    }
    depthDown = static_cast<std::uint32_t>(t.depth.dy);
    qDown = static_cast<float>(t.invW.dy);
    rDown = static_cast<float>(t.red.dy);
    gDown = static_cast<float>(t.green.dy);
    bDown = static_cast<float>(t.blue.dy);
  }

  lanes::U32x4 depth[kGroups];
  lanes::F32x4 q[kGroups], r[kGroups], g[kGroups], b[kGroups];
  lanes::I64x2 edge[3][2 * kGroups];
  // How far each edge falls and rises from the first to the last pixel of a full row.
  std::int64_t rowLowest[3], rowHighest[3];
  std::int64_t edgeDown[3];
  std::uint32_t depthDown;
  float qDown, rDown, gDown, bDown;
  lanes::DepthPassLanes depthPass;
};

// The lanes of a triangle, made only when a block needs them: the AVX2 shader has its own.
class TriangleLanesOnDemand {
 public:
  TriangleLanesOnDemand(const TriangleSetup& t, const DepthRule& rule) : t_(t), rule_(rule) {}

  const TriangleLanes& Get() {
    if (!lanes_) lanes_.emplace(t_, rule_);
    return *lanes_;
  }

 private:
  const TriangleSetup& t_;
  const DepthRule& rule_;
  std::optional<TriangleLanes> lanes_;
};

// How far each edge falls and rises from a whole block's top-left pixel to its other corners,
// and how it changes from one block to the next along a row of blocks.
struct BlockReach {
  explicit BlockReach(const TriangleSetup& t) {
    for (int e = 0; e < 3; ++e) {
      const std::int64_t acrossRow = t.edges[e].a * (kBlockSize - 1);
      const std::int64_t downColumn = t.edges[e].b * (kBlockSize - 1);
      lowest[e] = std::min<std::int64_t>(acrossRow, 0) + std::min<std::int64_t>(downColumn, 0);
      highest[e] = std::max<std::int64_t>(acrossRow, 0) + std::max<std::int64_t>(downColumn, 0);
      across[e] = t.edges[e].a * kBlockSize;
    }
  }

  std::int64_t lowest[3], highest[3];
  std::int64_t across[3];
};

// Depth and colour planes at the four pixels of one lane group.
struct GroupValues {
  lanes::U32x4 depth;
  lanes::F32x4 q, r, g, b;

  void StepDown(const TriangleLanes& tl) {
    depth += tl.depthDown;
    q += tl.qDown;
    r += tl.rDown;
    g += tl.gDown;
    b += tl.bDown;
  }
};

// The values of one row: the edges at its first pixel, depth and colour planes at each lane.
// Exact at a block's top-left pixel, then stepped down the block's rows (edges and depth
// exactly, colour planes in float).
struct RowLanes {
  RowLanes(const TriangleSetup& t, const TriangleLanes& tl, int i0, int j0)
      : edge{EdgeAt(t.edges[0], i0, j0), EdgeAt(t.edges[1], i0, j0), EdgeAt(t.edges[2], i0, j0)} {
    const int di = i0 - t.minX;
    const int dj = j0 - t.minY;
    const auto depth =
        static_cast<std::uint32_t>(t.depth.atOrigin + t.depth.dx * di + t.depth.dy * dj);
    const float q = At(t.invW, di, dj);
    const float r = At(t.red, di, dj);
    const float g = At(t.green, di, dj);
    const float b = At(t.blue, di, dj);
    low = {depth + tl.depth[0], q + tl.q[0], r + tl.r[0], g + tl.g[0], b + tl.b[0]};
    high = {depth + tl.depth[1], q + tl.q[1], r + tl.r[1], g + tl.g[1], b + tl.b[1]};
  }

  void StepDown(const TriangleLanes& tl) {
    edge[0] += tl.edgeDown[0];
    edge[1] += tl.edgeDown[1];
    edge[2] += tl.edgeDown[2];
    low.StepDown(tl);
    high.StepDown(tl);
  }

  const GroupValues& Group(int group) const { return group == 0 ? low : high; }

  // Planes of a constant-colour triangle are never set up, so they read as zero.
  static float At(const AttributePlane& plane, int di, int dj) {
    return static_cast<float>(plane.atOrigin + plane.dx * di + plane.dy * dj);
  }

  std::int64_t edge[3];
  GroupValues low;   // pixels 0 to 3
  GroupValues high;  // pixels 4 to 7
};

// Coverage of a row narrower than a block. The edges are copied: were their address taken,
// the row's values could no longer stay in registers.
Coverage ClassifyShortRow(const TriangleSetup& t, const RowLanes& row, int count) {
  const std::int64_t first[3] = {row.edge[0], row.edge[1], row.edge[2]};
  return Classify(t.edges, first, count, 1);
}

// Coverage of a whole block from the edges' values at its top-left pixel.
Coverage ClassifyWholeBlock(const BlockReach& reach, const std::int64_t (&corner)[3]) {
  bool full = true;
  for (int k = 0; k < 3; ++k) {
    if (corner[k] + reach.highest[k] < 0) return Coverage::kNone;
    full = full && corner[k] + reach.lowest[k] >= 0;
  }
  return full ? Coverage::kFull : Coverage::kPartial;
}

// Coverage of a full row, by its two ends.
Coverage ClassifyRow(const TriangleLanes& tl, const RowLanes& row) {
  bool full = true;
  for (int k = 0; k < 3; ++k) {
    if (row.edge[k] + tl.rowHighest[k] < 0) return Coverage::kNone;
    full = full && row.edge[k] + tl.rowLowest[k] >= 0;
  }
  return full ? Coverage::kFull : Coverage::kPartial;
}

// What a triangle's draw decides once for all its pixels, so that the row loop tests neither.
enum class DepthMode { kOff, kLessEqualWrite, kAsRule };

template <bool kConstantColor, DepthMode kDepth>
struct Shading {
  static constexpr bool constantColor = kConstantColor;
  static constexpr DepthMode depth = kDepth;
};

// DepthRule::passMask of D3DCMP_LESSEQUAL: less (bit 0) or equal (bit 1).
constexpr unsigned kLessEqualMask = 0b011;

// Perspective-correct colours of a row's eight pixels: the channel planes divided by the 1/w
// plane. Inlined by force: called once per row, it is the innermost step of the hot loop.
template <bool kConstantColor>
[[gnu::always_inline]] inline void RowColors(const TriangleSetup& t, const RowLanes& row,
                                             lanes::U32x4 (&colors)[kGroups]) {
  if constexpr (kConstantColor) {
    colors[0] = colors[1] = lanes::Splat<lanes::U32x4>(t.color);
  } else {
    lanes::RowChannels channels;
    for (int group = 0; group < kGroups; ++group) {
      const GroupValues& v = row.Group(group);
      const lanes::F32x4 w = 1.0f / v.q;
      channels.r[group] = v.r * w;
      channels.g[group] = v.g * w;
      channels.b[group] = v.b * w;
    }
    lanes::PackRowRgb(channels, colors);
  }
}

[[gnu::always_inline]] inline lanes::I32x4 GroupCoverage(const TriangleLanes& tl,
                                                         const RowLanes& row, int group) {
  const lanes::I64x2* e0 = tl.edge[0] + 2 * group;
  const lanes::I64x2* e1 = tl.edge[1] + 2 * group;
  const lanes::I64x2* e2 = tl.edge[2] + 2 * group;
  return lanes::InsideAllEdges(row.edge[0] + e0[0], row.edge[0] + e0[1], row.edge[1] + e1[0],
                               row.edge[1] + e1[1], row.edge[2] + e2[0], row.edge[2] + e2[1]);
}

// Which of the row's pixels pass the depth test, writing the depth of those that do.
template <DepthMode kDepth>
[[gnu::always_inline]] inline lanes::I16x8 TestRowDepth(const DepthRule& rule,
                                                        const TriangleLanes& tl,
                                                        const RowLanes& row, lanes::I16x8 pass,
                                                        std::uint16_t* depths) {
  if constexpr (kDepth == DepthMode::kOff) {
    return pass;
  } else {
    const lanes::I16x8 z = lanes::BiasedDepth(row.low.depth, row.high.depth);
    const lanes::I16x8 stored = lanes::BiasStoredDepth(lanes::Load<lanes::U16x8>(depths));
    if constexpr (kDepth == DepthMode::kLessEqualWrite) {
      pass &= lanes::DepthPassLanes::PassesLessEqual(z, stored);
    } else {
      pass &= tl.depthPass.Passes(z, stored);
    }
    if (kDepth == DepthMode::kLessEqualWrite || rule.write)
      lanes::Store(depths, lanes::UnbiasDepth(pass ? z : stored));
    return pass;
  }
}

// Eight pixels of a row inside the triangle's bounds: every lane reads and writes back its
// pixel, keeping the old value where the pixel is not covered or fails the depth test. Rows
// where no pixel passes are left untouched, rows where all pass are written without reading.
template <bool kAllCovered, typename S>
[[gnu::always_inline]] inline void ShadeFullRow(const TriangleSetup& t, const DepthRule& rule,
                                                const TriangleLanes& tl, const RowLanes& row,
                                                std::uint32_t* pixels, std::uint16_t* depths) {
  lanes::I16x8 pass = lanes::Splat<lanes::I16x8>(std::int16_t{-1});
  if (!kAllCovered)
    pass = lanes::PackSaturated(GroupCoverage(tl, row, 0), GroupCoverage(tl, row, 1));
  pass = TestRowDepth<S::depth>(rule, tl, row, pass, depths);
  if (!lanes::AnyLane(pass)) return;
  lanes::U32x4 colors[kGroups];
  RowColors<S::constantColor>(t, row, colors);
  if (lanes::AllLanes(pass)) {
    lanes::Store(pixels, colors[0]);
    lanes::Store(pixels + lanes::kLanes, colors[1]);
    return;
  }
  for (int group = 0; group < kGroups; ++group) {
    std::uint32_t* at = pixels + group * lanes::kLanes;
    const lanes::U32x4 old = lanes::Load<lanes::U32x4>(at);
    lanes::Store(at, lanes::WidenMask(pass, group) ? colors[group] : old);
  }
}

// A row cut short by the right side of the target: pixel by pixel, so nothing past it is
// touched.
void ShadeShortRow(const TriangleSetup& t, const DepthRule& rule, const RowLanes& row, int count,
                   std::uint32_t* pixels, std::uint16_t* depths) {
  lanes::U32x4 colorLanes[kGroups];
  if (t.constantColor) {
    RowColors<true>(t, row, colorLanes);
  } else {
    RowColors<false>(t, row, colorLanes);
  }
  std::uint32_t colors[kBlockSize];
  std::uint32_t fixedDepth[kBlockSize];
  for (int group = 0; group < kGroups; ++group) {
    lanes::Store(colors + group * lanes::kLanes, colorLanes[group]);
    lanes::Store(fixedDepth + group * lanes::kLanes, row.Group(group).depth);
  }
  for (int k = 0; k < count; ++k) {
    const std::int64_t e0 = row.edge[0] + t.edges[0].a * k;
    const std::int64_t e1 = row.edge[1] + t.edges[1].a * k;
    const std::int64_t e2 = row.edge[2] + t.edges[2].a * k;
    if ((e0 | e1 | e2) < 0) continue;
    if (rule.test) {
      const std::uint16_t z = DepthFromFixed(fixedDepth[k]);
      if (!DepthPasses(rule.passMask, z, depths[k])) continue;
      if (rule.write) depths[k] = z;
    }
    pixels[k] = colors[k];
  }
}

// Where a block's rows start in the target, and how to get from one row to the next.
struct BlockRows {
  BlockRows(const RenderTarget& target, const DepthRule& rule, int i0, int j0) {
    const std::size_t first = static_cast<std::size_t>(j0) * target.width + i0;
    pixels = target.color + first;
    depths = target.depth + (rule.test ? first : 0);
    pitch = static_cast<std::size_t>(target.width);
    depthPitch = rule.test ? pitch : 0;
  }

  void StepDown() {
    pixels += pitch;
    depths += depthPitch;
  }

  std::uint32_t* pixels;
  std::uint16_t* depths;
  std::size_t pitch, depthPitch;
};

// Eight pixels wide, row by row in lanes.
template <typename S>
void ShadeWideBlock(const TriangleSetup& t, const DepthRule& rule, const TriangleLanes& tl,
                    const RenderTarget& target, int i0, int j0, int j1, Coverage block) {
  BlockRows rows(target, rule, i0, j0);
  RowLanes row(t, tl, i0, j0);
  for (int j = j0; j <= j1; ++j, row.StepDown(tl), rows.StepDown()) {
    const Coverage coverage = block == Coverage::kFull ? block : ClassifyRow(tl, row);
    if (coverage == Coverage::kFull) {
      ShadeFullRow<true, S>(t, rule, tl, row, rows.pixels, rows.depths);
    } else if (coverage == Coverage::kPartial) {
      ShadeFullRow<false, S>(t, rule, tl, row, rows.pixels, rows.depths);
    }
  }
}

// A block cut short by the right side of the target.
void ShadeNarrowBlock(const TriangleSetup& t, const DepthRule& rule, const TriangleLanes& tl,
                      const RenderTarget& target, int i0, int j0, int i1, int j1) {
  const int count = i1 - i0 + 1;
  BlockRows rows(target, rule, i0, j0);
  RowLanes row(t, tl, i0, j0);
  for (int j = j0; j <= j1; ++j, row.StepDown(tl), rows.StepDown()) {
    if (ClassifyShortRow(t, row, count) != Coverage::kNone) {
      ShadeShortRow(t, rule, row, count, rows.pixels, rows.depths);
    }
  }
}

#if defined(__x86_64__)
// Wide blocks go to the AVX2 shader where the processor has it, unless LITROOM_RASTER_SSE2 is
// set (so that the two-group rows can still be checked on such a processor).
bool UseAvx2Rows() {
  static const bool use =
      __builtin_cpu_supports("avx2") != 0 && std::getenv("LITROOM_RASTER_SSE2") == nullptr;
  return use;
}
#else
struct WideBlockSteps {};
#endif

template <typename S>
void ShadeWideBlockOn(const TriangleSetup& t, const DepthRule& depth, TriangleLanesOnDemand& tl,
                      const WideBlockSteps* avx2, const RenderTarget& target,
                      const std::int64_t (&corner)[3], int i0, int j0, int j1, Coverage block) {
#if defined(__x86_64__)
  if (avx2 != nullptr) {
    if (block == Coverage::kFull) {
      avx2->whollyInside(t, depth, *avx2, target, i0, 1, j0, j1);
    } else {
      avx2->partlyInside(t, depth, *avx2, target, corner, i0, j0, j1);
    }
    return;
  }
#endif
  ShadeWideBlock<S>(t, depth, tl.Get(), target, i0, j0, j1, block);
}

// Blocks wholly inside, side by side in a row of blocks, gathered for the AVX2 shader to draw
// together.
struct WholeBlockRun {
  void Add(int i0) {
    if (blocks++ == 0) first = i0;
  }

  void Shade(const TriangleSetup& t, const DepthRule& depth, const WideBlockSteps& avx2,
             const RenderTarget& target, int j0, int j1) {
#if defined(__x86_64__)
    if (blocks > 0) avx2.whollyInside(t, depth, avx2, target, first, blocks, j0, j1);
#endif
    blocks = 0;
  }

  int first = 0;
  int blocks = 0;
};

// How many blocks at the start of a row of blocks lie wholly outside an edge that rises to
// the right, from the edges at the row's first pixel; at least that many, at most `count`.
int BlocksOutsideOnTheLeft(const BlockReach& reach, const std::int64_t (&rowStart)[3], int count) {
  std::int64_t outside = 0;
  for (int k = 0; k < 3; ++k) {
    const std::int64_t shortfall = -(rowStart[k] + reach.highest[k]);
    if (reach.across[k] > 0 && shortfall > 0)
      outside = std::max(outside, shortfall / reach.across[k]);
  }
  return static_cast<int>(std::min<std::int64_t>(outside, count));
}

// Where the columns of blocks start: at the bounds, or as far left of them as keeps the last
// column inside the target, so that no block is cut short by the target's right side (which
// would be drawn pixel by pixel). Pixels left of the bounds are outside the triangle, as those
// right of them.
int FirstBlockColumn(const TriangleSetup& t, int targetWidth) {
  const int columns = (t.maxX - t.minX) / kBlockSize + 1;
  const int overhang = t.minX + columns * kBlockSize - targetWidth;
  return overhang > 0 && overhang <= t.minX ? t.minX - overhang : t.minX;
}

// Rows of blocks start at multiples of the block size, so that a pixel's interpolated values
// (stepped down from its block's first row) never depend on which band of rows is being
// drawn: a band on that grid draws the very pixels the whole target would. Rows above the
// bounds are outside the triangle, so the part of a block above them is never covered.
int FirstBlockRow(const TriangleSetup& t, const RasterRows& rows) {
  return std::max(t.minY - t.minY % kBlockSize, rows.top);
}

template <typename S>
void WalkBlocks(const TriangleSetup& t, const DepthRule& depth, TriangleLanesOnDemand& tl,
                const WideBlockSteps* avx2, const RenderTarget& target, const RasterRows& rows) {
  const BlockReach reach(t);
  const int firstX = FirstBlockColumn(t, target.width);
  const int lastX = t.maxX;
  const int lastY = std::min(t.maxY, rows.bottom - 1);
  const int blocksPerRow = (lastX - firstX) / kBlockSize + 1;
  for (int j0 = FirstBlockRow(t, rows); j0 <= lastY; j0 += kBlockSize) {
    const int j1 = std::min(j0 + kBlockSize - 1, lastY);
    const int height = j1 - j0 + 1;
    std::int64_t corner[3] = {EdgeAt(t.edges[0], firstX, j0), EdgeAt(t.edges[1], firstX, j0),
                              EdgeAt(t.edges[2], firstX, j0)};
    const int skipped = BlocksOutsideOnTheLeft(reach, corner, blocksPerRow);
    for (int k = 0; k < 3; ++k) corner[k] += reach.across[k] * skipped;
    bool reached = false;
    WholeBlockRun run;
    for (int i0 = firstX + skipped * kBlockSize; i0 <= lastX; i0 += kBlockSize) {
      const int i1 = std::min(i0 + kBlockSize - 1, lastX);
      const int width = i1 - i0 + 1;
      const Coverage coverage = width == kBlockSize && height == kBlockSize
                                    ? ClassifyWholeBlock(reach, corner)
                                    : Classify(t.edges, corner, width, height);
      // Along a row of blocks, those not wholly outside an edge form one run: for each edge
      // they are the blocks on one side of a line, and a run is what the three sides share.
      if (coverage == Coverage::kNone && reached) break;
      if (coverage != Coverage::kNone) {
        reached = true;
        if (avx2 != nullptr && coverage == Coverage::kFull && width == kBlockSize) {
          run.Add(i0);
        } else {
          if (avx2 != nullptr) run.Shade(t, depth, *avx2, target, j0, j1);
          if (width == kBlockSize) {
            ShadeWideBlockOn<S>(t, depth, tl, avx2, target, corner, i0, j0, j1, coverage);
          } else if (i0 + kBlockSize <= target.width) {
            // Pixels past the bounds are outside the triangle, so the lanes that reach them
            // only rewrite what is there; the block is still tested row by row.
            ShadeWideBlockOn<S>(t, depth, tl, avx2, target, corner, i0, j0, j1, Coverage::kPartial);
          } else {
            ShadeNarrowBlock(t, depth, tl.Get(), target, i0, j0, i1, j1);
          }
        }
      }
      for (int k = 0; k < 3; ++k) corner[k] += reach.across[k];
    }
    if (avx2 != nullptr) run.Shade(t, depth, *avx2, target, j0, j1);
  }
}

template <bool kConstantColor>
void WalkBlocksWithDepth(const TriangleSetup& t, const DepthRule& depth, TriangleLanesOnDemand& tl,
                         const WideBlockSteps* avx2, const RenderTarget& target,
                         const RasterRows& rows) {
  if (!depth.test) {
    WalkBlocks<Shading<kConstantColor, DepthMode::kOff>>(t, depth, tl, avx2, target, rows);
  } else if (depth.write && depth.passMask == kLessEqualMask) {
    WalkBlocks<Shading<kConstantColor, DepthMode::kLessEqualWrite>>(t, depth, tl, avx2, target,
                                                                    rows);
  } else {
    WalkBlocks<Shading<kConstantColor, DepthMode::kAsRule>>(t, depth, tl, avx2, target, rows);
  }
}

}  // namespace

void RasterizeBlocks(const TriangleSetup& t, const DepthRule& depth, const RenderTarget& target,
                     const RasterRows& rows) {
  TriangleLanesOnDemand tl(t, depth);
  const WideBlockSteps* avx2 = nullptr;
#if defined(__x86_64__)
  WideBlockSteps steps;
  if (UseAvx2Rows()) {
    MakeWideBlockSteps(t, depth, steps);
    avx2 = &steps;
  }
#endif
  if (t.constantColor) {
    WalkBlocksWithDepth<true>(t, depth, tl, avx2, target, rows);
  } else {
    WalkBlocksWithDepth<false>(t, depth, tl, avx2, target, rows);
  }
}

}  // namespace swd3d
