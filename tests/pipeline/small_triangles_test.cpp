// Triangles whose bounds fit one column of blocks, small ones and slivers, are drawn by the row
// shaders' column shader rather than walked block by block (unless their edges' values there
// would not fit its 32 bits): on every instruction set, whole or band
// by band, in each depth mode and in one colour or many, every pixel's colour and depth must be the
// walker's.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/d3d8/pipeline/rasterizer.h"
#include "platform/d3d8/pipeline/row_shaders.h"
#include "platform/d3d8/pipeline/vector_target.h"
#include "tests/pipeline/case_random.h"
#include "tests/pipeline/picked_vector_target.h"

namespace swd3d {
namespace {

// Neither side a multiple of the block size: columns of blocks shifted left at the right side,
// a last band cut short at the bottom.
constexpr int kWidth = 45;
constexpr int kHeight = 37;

// Corners within `reach` pixels of a centre anywhere over the target and a little beyond,
// at sub-pixel positions, with depth, 1/w and colours of their own.
ScreenVertex RandomCorner(CaseRandom& random, int cx, int cy, int reach) {
  const int spread = reach * kSubpixelScale;
  ScreenVertex v{};
  v.position.x = cx * kSubpixelScale + random.Between(-spread, spread);
  v.position.y = cy * kSubpixelScale + random.Between(-spread, spread);
  v.position.z = random.Unit();
  v.position.invW = 0.2f + random.Unit();
  v.r = random.Unit();
  v.g = random.Unit();
  v.b = random.Unit();
  return v;
}

struct Frame {
  std::vector<std::uint32_t> color = std::vector<std::uint32_t>(kWidth * kHeight, 0x00102030u);
  std::vector<std::uint16_t> depth = std::vector<std::uint16_t>(kWidth * kHeight, 0x8000);
  RenderTarget Target() { return {color.data(), depth.data(), kWidth, kHeight}; }
};

struct DepthCase {
  const char* name;
  DepthRule rule;
};

constexpr DepthCase kDepthCases[] = {
    {"less-equal, written", {true, true, 0b011}},
    {"greater, not written", {true, false, 0b100}},
    {"not equal, written", {true, true, 0b101}},
    {"off", {false, false, 0}},
};

// Draws the same triangles with `rows` and with `walked` (its table without the column
// shaders), into the whole target and band by band.
void ExpectSamePixels(const RowShaderTable& rows, const DepthCase& depth, bool flat,
                      std::uint32_t seed) {
  RowShaderTable walked = rows;
  for (auto& byColor : walked.column) {
    for (ColumnShader& shader : byColor) shader = nullptr;
  }
  const RasterRows bands[] = {{0, 8}, {8, 24}, {24, 32}, {32, kHeight}};
  Frame columnWhole, walkedWhole, columnBands;
  CaseRandom random(seed);
  int drawn = 0;
  for (int n = 0; n < 1500; ++n) {
    const int cx = random.Between(-2, kWidth + 1);
    const int cy = random.Between(-2, kHeight + 1);
    const int reach = random.Between(1, 7);
    ScreenVertex v[3] = {RandomCorner(random, cx, cy, reach), RandomCorner(random, cx, cy, reach),
                         RandomCorner(random, cx, cy, reach)};
    // Every third a sliver: one corner far above or below, beyond the target as often as not.
    if (n % 3 == 0) v[0].position.y += random.Between(-90, 90) * kSubpixelScale;
    // Every tenth a huge one whose bounds inside the target are a few columns at its right
    // side: its edges' values there are far beyond 32 bits.
    if (n % 10 == 1) {
      v[0].position.x = (kWidth - random.Between(1, 6)) * kSubpixelScale + random.Between(0, 255);
      v[0].position.y = -3000 * kSubpixelScale;
      v[1].position.x = (kWidth - random.Between(1, 6)) * kSubpixelScale + random.Between(0, 255);
      v[1].position.y = 3000 * kSubpixelScale;
      v[2].position.x = 6000 * kSubpixelScale;
      v[2].position.y = random.Between(-3000, 3000) * kSubpixelScale;
    }
    const std::int64_t area = SignedArea2(v[0].position, v[1].position, v[2].position);
    if (area == 0) continue;
    const float flatColor[3] = {v[0].r, v[0].g, v[0].b};
    TriangleSetup t;
    if (!SetupTriangle(v, area, flat ? flatColor : nullptr, kWidth, kHeight, t)) continue;
    ++drawn;
    Rasterize(t, depth.rule, columnWhole.Target(), WholeTarget(columnWhole.Target()), rows);
    Rasterize(t, depth.rule, walkedWhole.Target(), WholeTarget(walkedWhole.Target()), walked);
    for (const RasterRows& band : bands) Rasterize(t, depth.rule, columnBands.Target(), band, rows);
  }
  ASSERT_GT(drawn, 1000);
  for (int k = 0; k < kWidth * kHeight; ++k) {
    const int x = k % kWidth, y = k / kWidth;
    ASSERT_EQ(columnWhole.color[k], walkedWhole.color[k]) << x << "," << y;
    ASSERT_EQ(columnWhole.depth[k], walkedWhole.depth[k]) << x << "," << y;
    ASSERT_EQ(columnBands.color[k], walkedWhole.color[k]) << x << "," << y;
    ASSERT_EQ(columnBands.depth[k], walkedWhole.depth[k]) << x << "," << y;
  }
}

TEST(SmallTriangles, DrawTheWalkersPixelsOnEveryInstructionSet) {
  for (const VectorTarget target : RunnableVectorTargets()) {
    for (const DepthCase& depth : kDepthCases) {
      for (const bool flat : {false, true}) {
        SCOPED_TRACE(testing::Message() << VectorTargetName(target) << ", depth " << depth.name
                                        << (flat ? ", one colour" : ", Gouraud"));
        const pipeline_test::PickedVectorTarget picked(target);
        ExpectSamePixels(ChosenRowShaders(), depth, flat, 17u + static_cast<unsigned>(flat));
      }
    }
  }
}

}  // namespace
}  // namespace swd3d
