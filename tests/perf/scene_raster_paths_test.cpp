// The program's scene drawn with the block rasterizer and with the reference rasterizer agrees:
// the same depth at every pixel (so the same surface wins everywhere), the same pixels of the
// sphere, and colours within one level, at angles all round the orbit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "app/SceneGeometry.h"
#include "bench/scene_rig.h"
#include "platform/d3d8/vertex_buffer.h"
#include "tests/perf/shadow_device.h"

namespace perf {
namespace {

int Channel(std::uint32_t pixel, int shift) {
  return static_cast<int>((pixel >> shift) & 0xFFu);
}

// The sphere's material has no blue and nothing else in the scene lacks it: the room is grey
// (at least the ambient 32) and the cone blue.
bool IsSpherePixel(std::uint32_t pixel) {
  return Channel(pixel, 0) == 0;
}

class SceneRasterPaths : public ::testing::TestWithParam<float> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rig_.Ready()) << rig_.Problem();
    const auto* buffer = static_cast<const swd3d::VertexBuffer*>(rig_.Window().VertexBuffer);
    const swd3d::VertexStream stream{buffer->Data(), sizeof(SceneVertex), kSceneFvf};
    shadow_ = std::make_unique<ShadowDevice>(rig_.RealDevice(), stream);
    rig_.Interpose(shadow_.get());
    ASSERT_EQ(rig_.RenderAt(GetParam()), S_OK);
    ASSERT_TRUE(shadow_->Followed());
    ASSERT_EQ(shadow_->DrawsCopied(), 4);  // room, the cone's two fans, sphere
  }

  void TearDown() override { rig_.Interpose(nullptr); }

  SceneRig rig_;
  std::unique_ptr<ShadowDevice> shadow_;
};

// Without this the comparison below could be of some other scene than the one the device drew.
TEST_P(SceneRasterPaths, BlockCopyIsExactlyThePictureTheDevicePresented) {
  const ShadowTarget& blocks = shadow_->Blocks();
  for (int y = 0; y < kSceneSize; ++y) {
    for (int x = 0; x < kSceneSize; ++x) {
      ASSERT_EQ(blocks.ColorAt(x, y), rig_.Screen().Pixel(x, y)) << x << "," << y;
      ASSERT_EQ(blocks.DepthAt(x, y), rig_.RealDevice().DepthAt(x, y)) << x << "," << y;
    }
  }
}

TEST_P(SceneRasterPaths, ReferenceHasTheSameDepthAndSphereAndColoursWithinOneLevel) {
  const ShadowTarget& blocks = shadow_->Blocks();
  const ShadowTarget& reference = shadow_->Reference();
  int spherePixels = 0;
  for (int y = 0; y < kSceneSize; ++y) {
    for (int x = 0; x < kSceneSize; ++x) {
      ASSERT_EQ(blocks.DepthAt(x, y), reference.DepthAt(x, y)) << x << "," << y;
      const std::uint32_t a = blocks.ColorAt(x, y);
      const std::uint32_t b = reference.ColorAt(x, y);
      ASSERT_EQ(IsSpherePixel(a), IsSpherePixel(b)) << x << "," << y;
      spherePixels += IsSpherePixel(a) ? 1 : 0;
      for (int shift : {0, 8, 16}) {
        ASSERT_LE(std::abs(Channel(a, shift) - Channel(b, shift)), 1)
            << x << "," << y << " channel at bit " << shift;
      }
    }
  }
  // A sphere of radius 0.25 about 2.5 from the eye spans some 4000 pixels.
  EXPECT_GT(spherePixels, 1000);
}

INSTANTIATE_TEST_SUITE_P(OrbitAngles, SceneRasterPaths,
                         ::testing::Values(0.0f, 0.8f, 1.6f, 2.4f, 3.2f, 4.0f, 4.8f, 5.6f));

}  // namespace
}  // namespace perf
