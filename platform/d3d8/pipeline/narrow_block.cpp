// The shader of a block cut short by the right side of the target: its rows are shaded whole,
// as a block inside the target would be, over a copy of the pixels that are there, and only
// those are written back, so that nothing past the target is touched.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/d3d8/pipeline/narrow_block.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <cstring>

#include "platform/d3d8/pipeline/row_lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace swd3d {
namespace HWY_NAMESPACE {
namespace row_lanes {
namespace {

template <Cover kCover, bool kConstantColor, DepthMode kDepth>
void ShadeNarrow(const TriangleSetup& t, const DepthRule& rule, const LaneSteps& s,
                 const RenderTarget& target, const std::int64_t (&corner)[3], int i0, int j0,
                 int i1, int j1) {
  const auto count = static_cast<std::size_t>(i1 - i0 + 1);
  const int rows = j1 - j0 + 1;
  const auto pitch = static_cast<std::size_t>(target.width);
  const std::size_t first = static_cast<std::size_t>(j0) * pitch + i0;
  // Lanes past the target hold zeros; they lie past the triangle's bounds, so outside it.
  HWY_ALIGN std::uint32_t pixels[kBlockSize * kBlockSize] = {};
  HWY_ALIGN std::uint16_t depths[kBlockSize * kBlockSize] = {};
  const bool hasDepth = target.depth != nullptr;
  for (int j = 0; j < rows; ++j) {
    std::memcpy(pixels + j * kBlockSize, target.color + first + j * pitch, count * 4);
    if (hasDepth) std::memcpy(depths + j * kBlockSize, target.depth + first + j * pitch, count * 2);
  }
  const RowRule rowRule(t, rule);
  const RowStep<kCover, kConstantColor> step(s, corner);
  ShadeRowsAt<kCover, kConstantColor, kDepth>(
      rowRule, s, step, StartRow<kCover, kConstantColor>(t, s, corner, i0, j0), pixels,
      kDepth == DepthMode::kOff ? nullptr : depths, kBlockSize, rows);
  for (int j = 0; j < rows; ++j) {
    std::memcpy(target.color + first + j * pitch, pixels + j * kBlockSize, count * 4);
    if (kDepth != DepthMode::kOff)
      std::memcpy(target.depth + first + j * pitch, depths + j * kBlockSize, count * 2);
  }
}

template <Cover kCover, bool kConstantColor>
void ShadeNarrowWithColor(const TriangleSetup& t, const DepthRule& rule, const LaneSteps& s,
                          const RenderTarget& target, const std::int64_t (&corner)[3], int i0,
                          int j0, int i1, int j1) {
  switch (DepthModeOf(rule)) {
    case DepthMode::kOff:
      return ShadeNarrow<kCover, kConstantColor, DepthMode::kOff>(t, rule, s, target, corner, i0,
                                                                  j0, i1, j1);
    case DepthMode::kLessEqualWrite:
      return ShadeNarrow<kCover, kConstantColor, DepthMode::kLessEqualWrite>(
          t, rule, s, target, corner, i0, j0, i1, j1);
    case DepthMode::kAsRule:
      return ShadeNarrow<kCover, kConstantColor, DepthMode::kAsRule>(t, rule, s, target, corner, i0,
                                                                     j0, i1, j1);
  }
}

template <Cover kCover>
void ShadeNarrowWithCover(const TriangleSetup& t, const DepthRule& rule, const LaneSteps& s,
                          const RenderTarget& target, const std::int64_t (&corner)[3], int i0,
                          int j0, int i1, int j1) {
  if (t.constantColor) {
    ShadeNarrowWithColor<kCover, true>(t, rule, s, target, corner, i0, j0, i1, j1);
  } else {
    ShadeNarrowWithColor<kCover, false>(t, rule, s, target, corner, i0, j0, i1, j1);
  }
}

}  // namespace
}  // namespace row_lanes

void ShadeNarrowBlock(const TriangleSetup& t, const DepthRule& rule, const LaneSteps& s,
                      const RenderTarget& target, const std::int64_t (&corner)[3], int i0, int j0,
                      int i1, int j1) {
  using namespace row_lanes;
  if (s.edgesFit32) {
    ShadeNarrowWithCover<Cover::kEdges32>(t, rule, s, target, corner, i0, j0, i1, j1);
  } else {
    ShadeNarrowWithCover<Cover::kEdges64>(t, rule, s, target, corner, i0, j0, i1, j1);
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace swd3d
HWY_AFTER_NAMESPACE();
