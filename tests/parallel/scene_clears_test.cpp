// The program's scene on the device, whose whole clears are written cell by cell as the frame
// covers them, against a copy of its draws on the block rasterizer with clears written at once.
#include <gtest/gtest.h>

#include <utility>

#include "app/SceneGeometry.h"
#include "bench/scene_rig.h"
#include "platform/d3d8/vertex_buffer.h"
#include "tests/perf/shadow_device.h"

namespace perf {
namespace {

// The device leaves its clears to be written cell by cell as the frame covers them, the copy
// writes them at once: several frames in a row (each starting from the last one's buffers) at
// every thread count, in the program's window and in one whose sides end part-way through a
// block and a band.
TEST(SceneClears, FramesMatchTheCopyClearedAtOnceAtEveryThreadCount) {
  for (const auto& [width, height] : {std::pair{kSceneSize, kSceneSize}, std::pair{333, 251}}) {
    for (const int threads : {1, 2, 3, 8}) {
      SceneRig rig({width, height, threads});
      ASSERT_TRUE(rig.Ready()) << rig.Problem();
      const auto* buffer = static_cast<const swd3d::VertexBuffer*>(rig.Window().VertexBuffer);
      ShadowDevice shadow(rig.RealDevice(), {buffer->Data(), sizeof(SceneVertex), kSceneFvf});
      rig.Interpose(&shadow);
      for (const float angle : {0.3f, 2.9f, 5.1f}) {
        ASSERT_EQ(rig.RenderAt(angle), S_OK);
        ASSERT_TRUE(shadow.Followed());
        const ShadowTarget& eager = shadow.Blocks();
        for (int y = 0; y < height; ++y) {
          for (int x = 0; x < width; ++x) {
            ASSERT_EQ(eager.ColorAt(x, y), rig.Screen().Pixel(x, y))
                << width << " x " << height << ", " << threads << " threads, angle " << angle
                << ", at " << x << "," << y;
            ASSERT_EQ(eager.DepthAt(x, y), rig.RealDevice().DepthAt(x, y))
                << width << " x " << height << ", " << threads << " threads, angle " << angle
                << ", at " << x << "," << y;
          }
        }
      }
      rig.Interpose(nullptr);
    }
  }
}

}  // namespace
}  // namespace perf
