// The shaders of whole blocks over cells that still hold a clear (see cleared_cells.h): the
// clear's colour and depth are taken as the old pixels' without reading the buffers.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/d3d8/pipeline/cleared_shaders.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "platform/d3d8/pipeline/row_lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace swd3d {
namespace HWY_NAMESPACE {
namespace row_lanes {
namespace {

// Where a block's lanes find the pixels' old colour and depth: in the buffers, in a clear
// still to be written (every lane), or in some lanes the one and in the others the other.
enum class Prior { kBuffers, kCleared, kMixed };

struct ClearLanes {
  HWY_INLINE ClearLanes() {}  // declared, as Row's is

  VI color, depth;
  MI cleared[kChunks];  // where kMixed: the lanes whose columns still hold the clear
};

constexpr unsigned kAllLanes = (1u << kBlockSize) - 1;

// Lane k's mask set where bit k of `bits` is.
HWY_INLINE void LanesOfBits(unsigned bits, MI (&lanes)[kChunks]) {
  const DI di;
  const VI set = hn::Set(di, static_cast<std::int32_t>(bits));
  for (int c = 0; c < kChunks; ++c) {
    const VI bit = hn::Shl(hn::Set(di, 1), hn::Iota(di, static_cast<std::int32_t>(c * kLanes)));
    lanes[c] = hn::Ne(hn::And(set, bit), hn::Zero(di));
  }
}

// A row as ShadeRow draws it over old values that are `kPrior`'s, every lane's colour and
// depth stored: lanes outside the triangle or failing the test store their old values, so
// that the row ends as ShadeRow would have left it had the clear been written.
template <Cover kCover, bool kConstantColor, DepthMode kDepth, Prior kPrior>
HWY_INLINE void ShadeClearedRow(const RowRule& rule, const LaneSteps& s, const ClearLanes& clear,
                                const Row& row, std::uint32_t* pixels, std::uint16_t* depths) {
  const DI di;
  const DU du;
  MI outside[kChunks];
  for (int c = 0; c < kChunks; ++c) {
    if constexpr (kCover == Cover::kWhole) {
      outside[c] = hn::MaskFromVec(hn::Zero(di));
    } else if constexpr (kCover == Cover::kEdges32) {
      outside[c] = OutsideAnEdge32(row, c);
    } else {
      outside[c] = OutsideAnEdge64(s, row, c);
    }
  }
  // A row wholly outside keeps its old values: only the clear's are written.
  if (kCover != Cover::kWhole && EveryLane(outside)) {
    for (int c = 0; c < kChunks; ++c) {
      const MI cleared =
          kPrior == Prior::kMixed ? clear.cleared[c] : hn::MaskFromVec(hn::Set(di, -1));
      if (depths != nullptr) {
        std::uint16_t* at = depths + c * kLanes;
        const VI old = hn::PromoteTo(di, hn::LoadU(D16(), at));
        hn::StoreU(hn::DemoteTo(D16(), Select(cleared, clear.depth, old)), D16(), at);
      }
      std::uint32_t* at = pixels + c * kLanes;
      const VI old = hn::BitCast(di, hn::LoadU(du, at));
      hn::StoreU(hn::BitCast(du, Select(cleared, clear.color, old)), du, at);
    }
    return;
  }
  for (int c = 0; c < kChunks; ++c) {
    MI fail = outside[c];
    if (kDepth != DepthMode::kOff || depths != nullptr) {
      std::uint16_t* at = depths + c * kLanes;
      VI stored = clear.depth;
      if constexpr (kPrior == Prior::kMixed)
        stored = Select(clear.cleared[c], clear.depth, hn::PromoteTo(di, hn::LoadU(D16(), at)));
      VI written = stored;
      if constexpr (kDepth != DepthMode::kOff) {
        const VI z = StoredDepth<kDepth>(rule, row.depth[c]);
        const MI depthFails = DepthFails<kDepth>(rule, z, stored);
        fail = hn::Or(fail, depthFails);
        if (kDepth == DepthMode::kLessEqualWrite || rule.write) written = Select(fail, stored, z);
      }
      hn::StoreU(hn::DemoteTo(D16(), written), D16(), at);
    }
    std::uint32_t* at = pixels + c * kLanes;
    VI old = clear.color;
    if constexpr (kPrior == Prior::kMixed)
      old = Select(clear.cleared[c], clear.color, hn::BitCast(di, hn::LoadU(du, at)));
    const VI colors = RowColors<kConstantColor>(rule, row, c);
    hn::StoreU(hn::BitCast(du, Select(fail, old, colors)), du, at);
  }
}

template <Cover kCover, bool kConstantColor, DepthMode kDepth, Prior kPrior>
HWY_INLINE void ShadeClearedBlockRows(const RowRule& rule, const LaneSteps& s,
                                      const ClearLanes& clear,
                                      const RowStep<kCover, kConstantColor>& step, Row row,
                                      const RenderTarget& target, int i0, int j0, int j1) {
  const auto pitch = static_cast<std::size_t>(target.width);
  const std::size_t first = static_cast<std::size_t>(j0) * pitch + i0;
  std::uint32_t* pixels = target.color + first;
  std::uint16_t* depths = target.depth == nullptr ? nullptr : target.depth + first;
  for (int j = j0; j <= j1; ++j) {
    ShadeClearedRow<kCover, kConstantColor, kDepth, kPrior>(rule, s, clear, row, pixels, depths);
    step.Apply(row);
    pixels += pitch;
    if (depths != nullptr) depths += pitch;
  }
}

// One block down every pixel row of its cells, whose lanes `cleared` (bit k for lane k) still
// hold the clear: which lanes read the buffers is chosen once for the block.
template <Cover kCover, bool kConstantColor, DepthMode kDepth>
HWY_INLINE void ShadeBlockOverCells(const RowRule& rule, const LaneSteps& s, ClearLanes& clear,
                                    unsigned cleared, const RowStep<kCover, kConstantColor>& step,
                                    const Row& row, const RenderTarget& target, int i0, int j0,
                                    int j1) {
  if (cleared == 0) {
    ShadeBlockRows<kCover, kConstantColor, kDepth>(rule, s, step, row, target, i0, j0, j1);
  } else if (cleared == kAllLanes) {
    ShadeClearedBlockRows<kCover, kConstantColor, kDepth, Prior::kCleared>(rule, s, clear, step,
                                                                           row, target, i0, j0, j1);
  } else {
    LanesOfBits(cleared, clear.cleared);
    ShadeClearedBlockRows<kCover, kConstantColor, kDepth, Prior::kMixed>(rule, s, clear, step, row,
                                                                         target, i0, j0, j1);
  }
}

HWY_INLINE ClearLanes ClearOf(const ClearedCells::Row& cells) {
  const DI di;
  ClearLanes clear;
  clear.color = hn::Set(di, static_cast<std::int32_t>(cells.color));
  clear.depth = hn::Set(di, static_cast<std::int32_t>(cells.depth));
  return clear;
}

// ShadeWhollyInside over a row of cells some of whose columns still hold the clear.
template <bool kConstantColor, DepthMode kDepth>
void ShadeWhollyInsideCleared(const TriangleSetup& t, const DepthRule& rule, const LaneSteps& s,
                              const RenderTarget& target, const ClearedCells::Row& cells, int i0,
                              int blocks, int j0, int j1) {
  constexpr std::int64_t kNoEdges[3] = {0, 0, 0};
  const RowRule rowRule(t, rule);
  const RowStep<Cover::kWhole, kConstantColor> step(s, kNoEdges);
  ClearLanes clear = ClearOf(cells);
  for (int n = 0; n < blocks; ++n, i0 += kBlockSize) {
    ShadeBlockOverCells<Cover::kWhole, kConstantColor, kDepth>(
        rowRule, s, clear, cells.TakeBlock(i0), step,
        StartRow<Cover::kWhole, kConstantColor>(t, s, kNoEdges, i0, j0), target, i0, j0, j1);
  }
}

// ShadePartlyInside over a row of cells some of whose columns still hold the clear.
template <Cover kCover, bool kConstantColor, DepthMode kDepth>
void ShadePartlyInsideCleared(const TriangleSetup& t, const DepthRule& rule, const LaneSteps& s,
                              const RenderTarget& target, const std::int64_t (&corner)[3], int i0,
                              int j0, int j1, const ClearedCells::Row& cells) {
  const RowRule rowRule(t, rule);
  const RowStep<kCover, kConstantColor> step(s, corner);
  ClearLanes clear = ClearOf(cells);
  ShadeBlockOverCells<kCover, kConstantColor, kDepth>(
      rowRule, s, clear, cells.TakeBlock(i0), step,
      StartRow<kCover, kConstantColor>(t, s, corner, i0, j0), target, i0, j0, j1);
}

}  // namespace
}  // namespace row_lanes

namespace {

struct Entries {
  template <bool kConstantColor, DepthMode kDepth>
  static void Fill(RowShaderTable& table) {
    using namespace row_lanes;
    RowShaders(&row)[2] = table.shaders[kConstantColor ? 1 : 0][static_cast<int>(kDepth)];
    row[0].whollyInsideCleared = row[1].whollyInsideCleared =
        ShadeWhollyInsideCleared<kConstantColor, kDepth>;
    row[0].partlyInsideCleared = ShadePartlyInsideCleared<Cover::kEdges64, kConstantColor, kDepth>;
    row[1].partlyInsideCleared = ShadePartlyInsideCleared<Cover::kEdges32, kConstantColor, kDepth>;
  }
};

}  // namespace

void FillClearedShaders(RowShaderTable& table) {
  ForEachKind<Entries>(table);
}

}  // namespace HWY_NAMESPACE
}  // namespace swd3d
HWY_AFTER_NAMESPACE();
