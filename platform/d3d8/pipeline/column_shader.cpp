// The column shader: a whole small or thin triangle whose bounds fit one column of blocks,
// drawn row by row down the column without classifying blocks.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/d3d8/pipeline/column_shader.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "platform/d3d8/pipeline/row_lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace swd3d {
namespace HWY_NAMESPACE {
namespace row_lanes {
namespace {

// The steps of a triangle drawn by ShadeColumn: those of MakeLaneSteps its rows read, with
// every edge in 32 bits.
template <bool kConstantColor>
HWY_INLINE void MakeColumnSteps(const TriangleSetup& t, LaneSteps& s) {
  LaneMultiples32(static_cast<std::uint32_t>(t.depth.dx), s.depth);
  for (int e = 0; e < 3; ++e) {
    LaneMultiples32(static_cast<std::uint32_t>(t.edges[e].a), s.edge32[e]);
    s.edgeDown[e] = t.edges[e].b;
  }
  s.depthDown = static_cast<std::uint32_t>(t.depth.dy);
  if constexpr (!kConstantColor) MakeColorSteps(t, s);
}

// A triangle whose bounds fit one column of blocks, from column i0, rows top to bottom, with
// edges short enough that their values over the column fit in 32 bits (see FitsOneColumn).
// Each row's values are the very ones the block walker's would hold: depth and edges are
// exact integers, evaluated at the first row; the colour planes start afresh at each block's
// first row and are stepped row by row from there, through the rows above `top` too, which
// are not tested.
template <bool kConstantColor, DepthMode kDepth>
void ShadeColumn(const TriangleSetup& t, const DepthRule& rule, const RenderTarget& target, int i0,
                 int top, int bottom) {
  const DF df;
  const DI di;
  const DU du;
  LaneSteps s;
  MakeColumnSteps<kConstantColor>(t, s);
  const RowRule rowRule(t, rule);
  Row row;
  VI edgeDown[3];
  for (int k = 0; k < 3; ++k) {
    const EdgeFunction& e = t.edges[k];
    const VI at = hn::Set(di, static_cast<std::int32_t>(e.a * i0 + e.b * top + e.c));
    for (int c = 0; c < kChunks; ++c)
      row.edgeLanes[k][c] = hn::Add(at, hn::Load(di, s.edge32[k] + c * kLanes));
    edgeDown[k] = hn::Set(di, static_cast<std::int32_t>(e.b));
  }
  const auto depthAt = static_cast<std::uint32_t>(t.depth.atOrigin + t.depth.dx * (i0 - t.minX) +
                                                  t.depth.dy * (top - t.minY)) +
                       kDepthFixedHalf;
  for (int c = 0; c < kChunks; ++c)
    row.depth[c] = hn::Add(hn::Set(du, depthAt), hn::Load(du, s.depth + c * kLanes));
  const VU depthDown = hn::Set(du, s.depthDown);
  // A constant-colour triangle has no colour steps.
  const VF qDown = kConstantColor ? hn::Zero(df) : hn::Set(df, s.qDown);
  const VF rDown = kConstantColor ? hn::Zero(df) : hn::Set(df, s.rDown);
  const VF gDown = kConstantColor ? hn::Zero(df) : hn::Set(df, s.gDown);
  const VF bDown = kConstantColor ? hn::Zero(df) : hn::Set(df, s.bDown);
  const auto stepColors = [&] {
    for (int c = 0; c < kChunks; ++c) {
      row.q[c] = hn::Add(row.q[c], qDown);
      row.r[c] = hn::Add(row.r[c], rDown);
      row.g[c] = hn::Add(row.g[c], gDown);
      row.b[c] = hn::Add(row.b[c], bDown);
    }
  };
  const auto pitch = static_cast<std::size_t>(target.width);
  const std::size_t first = static_cast<std::size_t>(top) * pitch + i0;
  std::uint32_t* pixels = target.color + first;
  std::uint16_t* depths = kDepth == DepthMode::kOff ? nullptr : target.depth + first;
  int j = top;
  for (int j0 = top - top % kBlockSize; j <= bottom; j0 += kBlockSize) {
    if constexpr (!kConstantColor) {
      const BlockStart start = StartOfBlock(t, s, i0, j0);
      for (int c = 0; c < kChunks; ++c) {
        row.q[c] = hn::Add(hn::Set(df, start.planes[0]), hn::Load(df, s.q + c * kLanes));
        row.r[c] = hn::Add(hn::Set(df, start.planes[1]), hn::Load(df, s.r + c * kLanes));
        row.g[c] = hn::Add(hn::Set(df, start.planes[2]), hn::Load(df, s.g + c * kLanes));
        row.b[c] = hn::Add(hn::Set(df, start.planes[3]), hn::Load(df, s.b + c * kLanes));
      }
      for (int above = j0; above < j; ++above) stepColors();
    }
    const int last = std::min(j0 + kBlockSize - 1, bottom);
    for (; j <= last; ++j) {
      ShadeRow<Cover::kEdges32, kConstantColor, kDepth>(rowRule, s, row, pixels, depths);
      for (int k = 0; k < 3; ++k) {
        for (int c = 0; c < kChunks; ++c)
          row.edgeLanes[k][c] = hn::Add(row.edgeLanes[k][c], edgeDown[k]);
      }
      for (int c = 0; c < kChunks; ++c) row.depth[c] = hn::Add(row.depth[c], depthDown);
      if constexpr (!kConstantColor) stepColors();
      pixels += pitch;
      if constexpr (kDepth != DepthMode::kOff) depths += pitch;
    }
  }
}

}  // namespace
}  // namespace row_lanes

namespace {

struct Entries {
  template <bool kConstantColor, DepthMode kDepth>
  static void Fill(RowShaderTable& table) {
    table.column[kConstantColor ? 1 : 0][static_cast<int>(kDepth)] =
        row_lanes::ShadeColumn<kConstantColor, kDepth>;
  }
};

}  // namespace

void FillColumnShaders(RowShaderTable& table) {
  ForEachKind<Entries>(table);
}

}  // namespace HWY_NAMESPACE
}  // namespace swd3d
HWY_AFTER_NAMESPACE();
