// Each instruction set's table of row shaders, filled by the shader families, and the one of
// the instruction set the vector library has chosen.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/d3d8/pipeline/row_shaders.cpp"
#include "platform/d3d8/pipeline/row_shaders.h"

#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "platform/d3d8/pipeline/block_walker.h"
#include "platform/d3d8/pipeline/row_lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace swd3d {
namespace HWY_NAMESPACE {
namespace row_lanes {
namespace {

// Whether the edges' values over one block, and one row past it, fit in 32 bits however far
// the block lies from them (see EdgeCrossesBlock): their rise over a block is below 2^30.
bool EdgeStepsFit32(const TriangleSetup& t) {
  constexpr std::int64_t kLimit = std::int64_t{1} << 30;
  for (const EdgeFunction& e : t.edges) {
    const std::int64_t a = e.a < 0 ? -e.a : e.a;
    const std::int64_t b = e.b < 0 ? -e.b : e.b;
    if (a >= kLimit / (2 * kBlockSize) || b >= kLimit / (2 * kBlockSize)) return false;
  }
  return true;
}

void MakeLaneSteps(const TriangleSetup& t, LaneSteps& s) {
  s.edgesFit32 = EdgeStepsFit32(t);
  // Depth wraps modulo 2^32 by rule (see pixel_ops.h), so its steps may too.
  LaneMultiples32(static_cast<std::uint32_t>(t.depth.dx), s.depth);
  for (int e = 0; e < 3; ++e) {
    if (s.edgesFit32) {
      LaneMultiples32(static_cast<std::uint32_t>(t.edges[e].a), s.edge32[e]);
    } else {
      for (int k = 0; k < kBlockSize; ++k) {
        const auto along = static_cast<std::uint64_t>(t.edges[e].a * k);
        s.edgeLow[e][k] = static_cast<std::uint32_t>(along);
        s.edgeHigh[e][k] = static_cast<std::int32_t>(along >> 32);
      }
    }
    s.edgeDown[e] = t.edges[e].b;
    s.blockLowest[e] = (t.edges[e].a < 0 ? t.edges[e].a * (kBlockSize - 1) : 0) +
                       (t.edges[e].b < 0 ? t.edges[e].b * (kBlockSize - 1) : 0);
  }
  s.depthDown = static_cast<std::uint32_t>(t.depth.dy);
  if (!t.constantColor) MakeColorSteps(t, s);
}

RowShaderTable MakeTable() {
  RowShaderTable table{};
  table.rasterize = RasterizeBlocksInRows;
  table.makeLaneSteps = MakeLaneSteps;
  table.narrowBlock = ShadeNarrowBlock;
  FillBlockShaders(table);
  FillClearedShaders(table);
  FillColumnShaders(table);
  return table;
}

}  // namespace
}  // namespace row_lanes

const RowShaderTable* GetRowShaders() {
  static const RowShaderTable table = row_lanes::MakeTable();
  return &table;
}

}  // namespace HWY_NAMESPACE
}  // namespace swd3d
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace swd3d {

HWY_EXPORT(GetRowShaders);

const RowShaderTable& ChosenRowShaders() {
  return *HWY_DYNAMIC_DISPATCH(GetRowShaders)();
}

}  // namespace swd3d
#endif
