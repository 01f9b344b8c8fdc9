// Every instruction set this processor runs draws the same pixels to the bit. In one process,
// the program's own scene at angles round the orbit and the lane-tail cases are drawn through
// each of them, and every colour and depth buffer must equal the best instruction set's.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/SceneGeometry.h"
#include "bench/scene_rig.h"
#include "platform/d3d8/pipeline/vector_target.h"
#include "platform/d3d8/vertex_buffer.h"
#include "tests/perf/shadow_device.h"
#include "tests/pipeline/lane_tail_cases.h"
#include "tests/pipeline/picked_vector_target.h"

namespace perf {
namespace {

using swd3d::VectorTarget;
namespace pt = swd3d::pipeline_test;

struct Buffers {
  std::vector<std::uint32_t> color;
  std::vector<std::uint16_t> depth;
};

// The first pixel where two renders differ, or success.
::testing::AssertionResult SameBuffers(const Buffers& expected, const Buffers& actual, int width) {
  if (expected.color.size() != actual.color.size()) return ::testing::AssertionFailure() << "size";
  for (std::size_t i = 0; i < expected.color.size(); ++i) {
    if (expected.color[i] != actual.color[i] || expected.depth[i] != actual.depth[i]) {
      return ::testing::AssertionFailure()
             << "at " << i % width << "," << i / width << ": colour " << std::hex
             << expected.color[i] << " / " << actual.color[i] << ", depth " << std::dec
             << expected.depth[i] << " / " << actual.depth[i];
    }
  }
  return ::testing::AssertionSuccess();
}

class EveryVectorTarget : public pt::LaneTailScene {
 protected:
  // The scene as the device drew it, through the block copy of a shadow device on `target`.
  Buffers RenderScene(float angle, VectorTarget target) {
    const auto* buffer = static_cast<const swd3d::VertexBuffer*>(rig_.Window().VertexBuffer);
    const swd3d::VertexStream stream{buffer->Data(), sizeof(SceneVertex), kSceneFvf};
    ShadowDevice shadow(rig_.RealDevice(), stream, target);
    rig_.Interpose(&shadow);
    EXPECT_EQ(rig_.RenderAt(angle), S_OK);
    rig_.Interpose(nullptr);
    EXPECT_TRUE(shadow.Followed());
    EXPECT_EQ(shadow.DrawsCopied(), 4);
    return {shadow.Blocks().Colors(), shadow.Blocks().Depths()};
  }

  Buffers RenderCase(const pt::DrawCase& c, const pt::CaseVertices& v, VectorTarget target) {
    pt::TestTarget picture(pt::kCaseWidth, pt::kCaseHeight, pt::kCaseClearColor);
    const pt::PickedVectorTarget picked(target);
    pipeline_.TakeChosenVectorTarget();
    DrawWhole(c, v, swd3d::ChosenRowShaders(), picture);
    EXPECT_TRUE(picture.GuardsIntact());
    Buffers b;
    for (int y = 0; y < pt::kCaseHeight; ++y) {
      for (int x = 0; x < pt::kCaseWidth; ++x) {
        b.color.push_back(picture.ColorAt(x, y));
        b.depth.push_back(picture.DepthAt(x, y));
      }
    }
    return b;
  }

  SceneRig rig_;
};

TEST_F(EveryVectorTarget, DrawsTheSceneAndTheLaneTailCasesToTheBit) {
  ASSERT_TRUE(rig_.Ready()) << rig_.Problem();
  const std::vector<VectorTarget> targets = swd3d::RunnableVectorTargets();
  // At least the best instruction set and the portable one, which is last.
  ASSERT_GE(targets.size(), 2u);
  EXPECT_EQ(targets.front(), swd3d::BestVectorTarget());
  EXPECT_EQ(targets.back(), swd3d::PortableVectorTarget());

  for (const float angle : {0.0f, 1.1f, 2.3f, 3.6f, 4.9f}) {
    const Buffers best = RenderScene(angle, targets.front());
    for (std::size_t k = 1; k < targets.size(); ++k) {
      EXPECT_TRUE(SameBuffers(best, RenderScene(angle, targets[k]), kSceneSize))
          << swd3d::VectorTargetName(targets[k]) << " at orbit angle " << angle;
    }
  }

  int drawn = 0;
  for (const DWORD shadeMode : {D3DSHADE_GOURAUD, D3DSHADE_FLAT}) {
    SetState(D3DRS_SHADEMODE, shadeMode);
    for (const D3DPRIMITIVETYPE type : pt::kCaseTypes) {
      for (const UINT vertexCount : pt::kCaseVertexCounts) {
        for (const UINT startVertex : pt::kCaseStartVertices) {
          const pt::DrawCase c = {type, vertexCount, startVertex};
          const pt::CaseVertices v = pt::MakeVertices(c);
          const Buffers best = RenderCase(c, v, targets.front());
          for (std::size_t k = 1; k < targets.size(); ++k) {
            EXPECT_TRUE(SameBuffers(best, RenderCase(c, v, targets[k]), pt::kCaseWidth))
                << swd3d::VectorTargetName(targets[k]) << ", " << pt::Describe(c, shadeMode);
          }
          for (const std::uint32_t pixel : best.color) drawn += pixel != pt::kCaseClearColor;
        }
      }
    }
  }
  EXPECT_GT(drawn, 0);
}

}  // namespace
}  // namespace perf
