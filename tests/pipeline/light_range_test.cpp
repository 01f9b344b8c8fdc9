// A point light reaches as far as its range and no farther: a vertex exactly at the range is
// lit, one a hair beyond it is not. The corners here lie exactly 5 from the light in view
// space (offsets (-3, -4, 0), (4, -3, 0) and (0, 3, 4) from it: whole squares, so the distance
// is exact), under a projection that shrinks that space into the view.
#include <cmath>
#include <string>
#include <vector>

#include "tests/pipeline/pipeline_fixture.h"

namespace swd3d::pipeline_test {
namespace {

constexpr int kSize = 16;
constexpr std::uint32_t kClearColor = 0x00123456u;

class LightRange : public PipelineTest {
 protected:
  LightRange() {
    // clip = (x / 8, y / 8, z / 16, 1): the corners below land well inside the view.
    projection_ = ScalingMatrix(1.0f / 8, 1.0f / 8, 1.0f / 16);
    material_ = {};
    material_.Diffuse = Rgba(1.0f, 1.0f, 1.0f);
    SetState(D3DRS_CULLMODE, D3DCULL_NONE);
  }

  // The colour at the middle of the triangle, lit by one white point light at (0, 0, 10).
  std::uint32_t LitColour(float range) {
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = Rgba(1.0f, 1.0f, 1.0f);
    light.Position = {0.0f, 0.0f, 10.0f};
    light.Range = range;
    light.Attenuation0 = 1.0f;
    lights_.clear();
    AddLight(light);
    // Normals point at the light; unnormalized, they saturate the diffuse share.
    const std::vector<XyzNormalVertex> corners = {
        {-3.0f, -4.0f, 10.0f, 3.0f, 4.0f, 0.0f},
        {4.0f, -3.0f, 10.0f, -4.0f, 3.0f, 0.0f},
        {0.0f, 3.0f, 14.0f, 0.0f, -3.0f, -4.0f},
    };
    TestTarget target(kSize, kSize, kClearColor);
    Draw(corners, D3DPT_TRIANGLELIST, 1, target.WithDepth());
    EXPECT_TRUE(target.IsCovered(8, 8));
    return target.ColorAt(8, 8);
  }
};

TEST_F(LightRange, AVertexExactlyAtTheRangeIsLitAndOneBeyondItIsNot) {
  EXPECT_EQ(LitColour(5.0f), 0x00FFFFFFu) << "at the range";
  EXPECT_EQ(LitColour(std::nextafter(5.0f, 6.0f)), 0x00FFFFFFu) << "inside the range";
  EXPECT_EQ(LitColour(std::nextafter(5.0f, 0.0f)), 0x00000000u) << "a hair beyond the range";
  EXPECT_EQ(LitColour(0.0f), 0x00000000u) << "a light of no range";
}

}  // namespace
}  // namespace swd3d::pipeline_test
