// The program's own scene, drawn by devices with 2, 3 and 8 threads, gives exactly the colour
// and depth of every pixel that one thread gives, at angles all round the orbit, in the
// program's window and in one whose sides end part-way through a block and a band.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bench/scene_rig.h"

namespace perf {
namespace {

struct Picture {
  std::vector<std::uint32_t> color;
  std::vector<std::uint16_t> depth;
};

constexpr float kAngles[] = {0.0f, 0.9f, 2.2f, 3.5f, 4.7f, 5.95f};

std::vector<Picture> RenderAngles(const RigShape& shape) {
  SceneRig rig(shape);
  EXPECT_TRUE(rig.Ready()) << rig.Problem();
  std::vector<Picture> pictures;
  if (!rig.Ready()) return pictures;
  EXPECT_EQ(rig.RealDevice().DrawThreads(), shape.threads);
  for (const float angle : kAngles) {
    EXPECT_EQ(rig.RenderAt(angle), S_OK);
    Picture p;
    for (int y = 0; y < shape.height; ++y) {
      for (int x = 0; x < shape.width; ++x) {
        p.color.push_back(rig.Screen().Pixel(x, y));
        p.depth.push_back(rig.RealDevice().DepthAt(x, y));
      }
    }
    pictures.push_back(std::move(p));
  }
  return pictures;
}

TEST(SceneThreads, EveryThreadCountDrawsTheOneThreadPicture) {
  for (const auto& [width, height] : {std::pair{kSceneSize, kSceneSize}, std::pair{333, 251}}) {
    const std::vector<Picture> one = RenderAngles({width, height, 1});
    ASSERT_EQ(one.size(), std::size(kAngles));
    for (const int threads : {2, 3, 8}) {
      const std::vector<Picture> many = RenderAngles({width, height, threads});
      ASSERT_EQ(many.size(), one.size());
      for (std::size_t a = 0; a < one.size(); ++a) {
        EXPECT_TRUE(one[a].color == many[a].color)
            << width << " x " << height << ", " << threads << " threads, angle " << kAngles[a];
        EXPECT_TRUE(one[a].depth == many[a].depth)
            << width << " x " << height << ", " << threads << " threads, angle " << kAngles[a];
      }
    }
  }
}

}  // namespace
}  // namespace perf
