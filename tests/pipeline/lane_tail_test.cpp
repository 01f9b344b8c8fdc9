// The lane-tail cases (lane_tail_cases.h), each rendered three ways: whole with the block
// rasterizer, whole with the reference rasterizer, and as one draw per triangle, whose groups
// never hold another triangle's vertices. Whole draws must agree in coverage and depth and
// within one colour level (exactly under flat shading); the per-triangle render takes the same
// steps on the same numbers as the whole block render, so it must match it exactly.
#include <array>
#include <cstdint>
#include <cstdlib>

#include "platform/d3d8/pipeline/rasterizer.h"
#include "tests/pipeline/lane_tail_cases.h"

namespace swd3d::pipeline_test {
namespace {

constexpr int kWidth = kCaseWidth;
constexpr int kHeight = kCaseHeight;
constexpr std::uint32_t kClearColor = kCaseClearColor;

// every kind it claims to.
struct TriangleTally {
  int withNaN = 0;
  int crossingNear = 0;
  int behindCamera = 0;
  int outsideOnOneSide = 0;
  int facingEachWay[2] = {0, 0};

  void Add(const CaseVertices& v, const DrawCase& c) {
    for (UINT k = 0; k < TriangleCount(c); ++k) {
      const auto corners = TriangleCorners(c.type, k);
      Placement at[3];
      for (int i = 0; i < 3; ++i) at[i] = v.placements[corners[static_cast<std::size_t>(i)]];
      auto any = [&at](Place p) {
        return at[0].place == p || at[1].place == p || at[2].place == p;
      };
      withNaN += any(Place::kNotANumber) ? 1 : 0;
      crossingNear += any(Place::kNearCrossing) ? 1 : 0;
      behindCamera += any(Place::kBehindCamera) ? 1 : 0;
      const bool allBeyond = at[0].place == Place::kBeyondGuardBand && at[1].place == at[0].place &&
                             at[2].place == at[0].place;
      outsideOnOneSide += allBeyond && at[1].side == at[0].side && at[2].side == at[0].side ? 1 : 0;
      if (at[0].place == Place::kVisible && at[1].place == Place::kVisible &&
          at[2].place == Place::kVisible) {
        ++facingEachWay[WindsOneWay(v, c, corners) ? 0 : 1];
      }
    }
  }

  // The sign of the projected triangle's area, whichever way round the cull mode counts it.
  static bool WindsOneWay(const CaseVertices& v, const DrawCase& c,
                          const std::array<UINT, 3>& corners) {
    float x[3], y[3];
    for (int i = 0; i < 3; ++i) {
      const auto& p = v.stream[c.startVertex + corners[static_cast<std::size_t>(i)]];
      x[i] = p.x / p.z;
      y[i] = p.y / p.z;
    }
    return (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]) > 0.0f;
  }
};

// Coverage and depth identical, each colour channel within `tolerance`; the first difference
// found is named.
::testing::AssertionResult SameImage(const TestTarget& a, const TestTarget& b, int tolerance) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t ca = a.ColorAt(x, y);
      const std::uint32_t cb = b.ColorAt(x, y);
      if (a.IsCovered(x, y) != b.IsCovered(x, y) || a.DepthAt(x, y) != b.DepthAt(x, y)) {
        return ::testing::AssertionFailure()
               << "at " << x << "," << y << ": colour " << std::hex << ca << " / " << cb
               << ", depth " << std::dec << a.DepthAt(x, y) << " / " << b.DepthAt(x, y);
      }
      for (int shift : {0, 8, 16}) {
        const int da = static_cast<int>((ca >> shift) & 0xFFu);
        const int db = static_cast<int>((cb >> shift) & 0xFFu);
        if (std::abs(da - db) > tolerance) {
          return ::testing::AssertionFailure()
                 << "at " << x << "," << y << ": colour " << std::hex << ca << " / " << cb;
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

class LaneTailTest : public LaneTailScene {
 protected:
  // Returns whether the whole block render drew anything.
  bool CheckCase(const DrawCase& c, const CaseVertices& v, int tolerance) {
    TestTarget blocks(kWidth, kHeight, kClearColor);
    TestTarget reference(kWidth, kHeight, kClearColor);
    TestTarget onePerTriangle(kWidth, kHeight, kClearColor);
    DrawWhole(c, v, ChosenRowShaders(), blocks);
    DrawWhole(c, v, ReferenceRasterizer(), reference);
    DrawOnePerTriangle(c, v, onePerTriangle);
    EXPECT_TRUE(blocks.GuardsIntact());
    EXPECT_TRUE(reference.GuardsIntact());
    EXPECT_TRUE(onePerTriangle.GuardsIntact());
    EXPECT_TRUE(SameImage(blocks, onePerTriangle, 0)) << "whole draw against one per triangle";
    EXPECT_TRUE(SameImage(blocks, reference, tolerance)) << "blocks against the reference";
    return blocks.CoveredCount() > 0;
  }
};

TEST_F(LaneTailTest, PartlyFilledGroupsDrawAsOneTrianglePerDrawAndAsTheReference) {
  int cases = 0;
  int drawnCases = 0;
  TriangleTally tally;
  for (const DWORD shadeMode : {D3DSHADE_GOURAUD, D3DSHADE_FLAT}) {
    SetState(D3DRS_SHADEMODE, shadeMode);
    for (const D3DPRIMITIVETYPE type : kCaseTypes) {
      for (const UINT vertexCount : kCaseVertexCounts) {
        for (const UINT startVertex : kCaseStartVertices) {
          const DrawCase c = {type, vertexCount, startVertex};
          SCOPED_TRACE(Describe(c, shadeMode));
          const CaseVertices v = MakeVertices(c);
          if (shadeMode == D3DSHADE_GOURAUD) tally.Add(v, c);
          ++cases;
          drawnCases += CheckCase(c, v, shadeMode == D3DSHADE_FLAT ? 0 : 1) ? 1 : 0;
        }
      }
    }
  }
  // The table is not trivially empty and holds every kind of triangle it means to.
  EXPECT_GT(drawnCases, cases / 2);
  EXPECT_GT(tally.withNaN, 0);
  EXPECT_GT(tally.crossingNear, 0);
  EXPECT_GT(tally.behindCamera, 0);
  EXPECT_GT(tally.outsideOnOneSide, 0);
  EXPECT_GT(tally.facingEachWay[0], 0);
  EXPECT_GT(tally.facingEachWay[1], 0);
}

}  // namespace
}  // namespace swd3d::pipeline_test
