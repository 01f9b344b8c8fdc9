// The shaders of whole blocks, a run of them wholly inside a triangle or one partly inside: the
// row shaders every triangle larger than a column of blocks is drawn with.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/d3d8/pipeline/block_shaders.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "platform/d3d8/pipeline/row_lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace swd3d {
namespace HWY_NAMESPACE {
namespace row_lanes {
namespace {

// A block not wholly inside. Each row's lanes are tested against the edges directly, without
// classifying the row first: for small triangles, partly covered rows are the rule.
template <Cover kCover, bool kConstantColor, DepthMode kDepth>
void ShadePartlyInside(const TriangleSetup& t, const DepthRule& rule, const LaneSteps& s,
                       const RenderTarget& target, const std::int64_t (&corner)[3], int i0, int j0,
                       int j1) {
  const RowRule rowRule(t, rule);
  const RowStep<kCover, kConstantColor> step(s, corner);
  ShadeBlockRows<kCover, kConstantColor, kDepth>(
      rowRule, s, step, StartRow<kCover, kConstantColor>(t, s, corner, i0, j0), target, i0, j0, j1);
}

// A run of blocks wholly inside, side by side: the steps from row to row are set up once for
// the run.
template <bool kConstantColor, DepthMode kDepth>
void ShadeWhollyInside(const TriangleSetup& t, const DepthRule& rule, const LaneSteps& s,
                       const RenderTarget& target, int i0, int blocks, int j0, int j1) {
  constexpr std::int64_t kNoEdges[3] = {0, 0, 0};
  const RowRule rowRule(t, rule);
  const RowStep<Cover::kWhole, kConstantColor> step(s, kNoEdges);
  for (int n = 0; n < blocks; ++n, i0 += kBlockSize) {
    ShadeBlockRows<Cover::kWhole, kConstantColor, kDepth>(
        rowRule, s, step, StartRow<Cover::kWhole, kConstantColor>(t, s, kNoEdges, i0, j0), target,
        i0, j0, j1);
  }
}

}  // namespace
}  // namespace row_lanes

namespace {

struct Entries {
  template <bool kConstantColor, DepthMode kDepth>
  static void Fill(RowShaderTable& table) {
    using namespace row_lanes;
    RowShaders(&row)[2] = table.shaders[kConstantColor ? 1 : 0][static_cast<int>(kDepth)];
    row[0].whollyInside = row[1].whollyInside = ShadeWhollyInside<kConstantColor, kDepth>;
    row[0].partlyInside = ShadePartlyInside<Cover::kEdges64, kConstantColor, kDepth>;
    row[1].partlyInside = ShadePartlyInside<Cover::kEdges32, kConstantColor, kDepth>;
  }
};

}  // namespace

void FillBlockShaders(RowShaderTable& table) {
  ForEachKind<Entries>(table);
}

}  // namespace HWY_NAMESPACE
}  // namespace swd3d
HWY_AFTER_NAMESPACE();
