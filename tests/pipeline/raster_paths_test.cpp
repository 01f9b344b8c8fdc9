// The block rasterizer against the plain reference on random-ish scenes: identical coverage
// and depth, colours within one level.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/d3d8/pipeline/rasterizer.h"
#include "tests/pipeline/pipeline_fixture.h"

namespace swd3d::pipeline_test {
namespace {

constexpr std::uint32_t kClearColor = 0x00123456u;

// A small fixed generator, so scenes are the same on every platform.
class SceneRandom {
 public:
  explicit SceneRandom(std::uint32_t seed) : state_(seed) {}
  float Uniform(float lo, float hi) {
    state_ = state_ * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(state_ >> 8) / 16777216.0f;
  }
  D3DCOLOR Color() {
    state_ = state_ * 1664525u + 1013904223u;
    return 0xFF000000u | (state_ >> 8);
  }

 private:
  std::uint32_t state_;
};

struct Scene {
  const char* name;
  std::uint32_t seed;
  int triangles;
  float spread;    // x and y in [-spread, spread]
  float size;      // corners within this of the triangle's first corner
  float zLo, zHi;  // view z (with the perspective projection) or clip z
  bool perspective;
};

std::vector<XyzDiffuseVertex> MakeTriangles(const Scene& scene) {
  SceneRandom random(scene.seed);
  std::vector<XyzDiffuseVertex> vertices;
  for (int t = 0; t < scene.triangles; ++t) {
    const float cx = random.Uniform(-scene.spread, scene.spread);
    const float cy = random.Uniform(-scene.spread, scene.spread);
    for (int k = 0; k < 3; ++k) {
      vertices.push_back({cx + random.Uniform(-scene.size, scene.size),
                          cy + random.Uniform(-scene.size, scene.size),
                          random.Uniform(scene.zLo, scene.zHi), random.Color()});
    }
  }
  return vertices;
}

void PrintTo(const Scene& s, std::ostream* os) {
  *os << s.name;
}

class RasterPathsTest : public PipelineTest, public ::testing::WithParamInterface<Scene> {
 protected:
  RasterPathsTest() {
    SetState(D3DRS_LIGHTING, FALSE);
    SetState(D3DRS_CULLMODE, D3DCULL_NONE);
    if (GetParam().perspective) projection_ = PerspectiveMatrix(1.0f, 3.0f);
  }

  void Render(const RowShaderTable& rasterizer, TestTarget& target) {
    pipeline_.SetRasterizer(rasterizer);
    const auto vertices = MakeTriangles(GetParam());
    Draw(vertices, D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3), target.WithDepth());
    EXPECT_TRUE(target.GuardsIntact());
  }

  // 37 x 29: blocks of 8 end part-way at the right and bottom.
  static constexpr int kWidth = 37;
  static constexpr int kHeight = 29;
};

TEST_P(RasterPathsTest, GouraudScenesMatchInDepthAndWithinOneLevelInColour) {
  TestTarget blocks(kWidth, kHeight, kClearColor);
  TestTarget reference(kWidth, kHeight, kClearColor);
  Render(ChosenRowShaders(), blocks);
  Render(ReferenceRasterizer(), reference);
  int drawn = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      ASSERT_EQ(blocks.DepthAt(x, y), reference.DepthAt(x, y)) << x << "," << y;
      const std::uint32_t a = blocks.ColorAt(x, y);
      const std::uint32_t b = reference.ColorAt(x, y);
      ASSERT_EQ(a == kClearColor, b == kClearColor) << x << "," << y;
      drawn += a != kClearColor ? 1 : 0;
      for (int shift : {0, 8, 16}) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        EXPECT_LE(std::abs(ca - cb), 1) << x << "," << y;
      }
    }
  }
  EXPECT_GT(drawn, kWidth * kHeight / 8);  // the scene is not trivially empty
}

// Flat shading makes every pixel's colour exact, so which triangle won each pixel (coverage
// and depth order together) must agree exactly; without depth, so must the draw order.
TEST_P(RasterPathsTest, FlatScenesMatchExactly) {
  SetState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  for (DWORD zEnable : {D3DZB_TRUE, D3DZB_FALSE}) {
    SetState(D3DRS_ZENABLE, zEnable);
    TestTarget blocks(kWidth, kHeight, kClearColor);
    TestTarget reference(kWidth, kHeight, kClearColor);
    Render(ChosenRowShaders(), blocks);
    Render(ReferenceRasterizer(), reference);
    EXPECT_EQ(blocks.CoverageRows(), reference.CoverageRows());
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        ASSERT_EQ(blocks.ColorAt(x, y), reference.ColorAt(x, y)) << x << "," << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, RasterPathsTest,
    ::testing::Values(Scene{"LargeOrthographic", 1, 40, 1.2f, 1.5f, 0.0f, 1.0f, false},
                      Scene{"SmallOrthographic", 2, 600, 1.0f, 0.08f, 0.0f, 1.0f, false},
                      // View z from .4 to 4: many triangles cross the near or the far plane.
                      Scene{"PerspectiveThroughNearAndFar", 3, 60, 2.0f, 2.0f, 0.4f, 4.0f, true},
                      // Corners far beyond the target on every side.
                      Scene{"GuardBand", 4, 30, 50.0f, 4000.0f, 0.0f, 1.0f, false}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace swd3d::pipeline_test
