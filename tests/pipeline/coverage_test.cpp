// Which pixels a triangle covers: sample points at integer pixel coordinates, the top-left
// rule on shared edges, and the three ways of assembling triangles.
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/pipeline/pipeline_fixture.h"

namespace swd3d::pipeline_test {
namespace {

constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;

struct CoverageCase {
  const char* name;
  std::vector<std::array<float, 2>> corners;  // screen pixels, clockwise on the screen
  std::vector<std::string> expected;          // 16 x 8, '#' covered
};

void PrintTo(const CoverageCase& c, std::ostream* os) {
  *os << c.name;
}

class CoverageTest : public PipelineTest, public ::testing::WithParamInterface<CoverageCase> {};

TEST_P(CoverageTest, CoversExactlyTheHandWorkedPixels) {
  TestTarget target(16, 8);
  DrawScreenTriangles(GetParam().corners, 0.5f, kWhite, target.WithDepth());
  EXPECT_EQ(target.CoverageRows(), GetParam().expected);
  EXPECT_TRUE(target.GuardsIntact());
}

INSTANTIATE_TEST_SUITE_P(
    HandWorked, CoverageTest,
    ::testing::Values(
        // Top edge y = 0 and left edge x = 0 keep their samples, the hypotenuse x + y = 4
        // (a right edge) does not.
        CoverageCase{
            "TopAndLeftEdgesIncluded",
            {{0, 0}, {4, 0}, {0, 4}},
            {"####............", "###.............", "##..............", "#...............",
             "................", "................", "................", "................"}},
        // The other half of the same square: it takes the hypotenuse, not x = 4 or y = 4.
        CoverageCase{
            "ComplementTakesSharedHypotenuse",
            {{4, 0}, {4, 4}, {0, 4}},
            {"................", "...#............", "..##............", ".###............",
             "................", "................", "................", "................"}},
        // Samples on the diagonal (a right edge) and on y = 4 (a bottom edge) stay out.
        CoverageCase{
            "RightAndBottomEdgesExcluded",
            {{0, 0}, {4, 4}, {0, 4}},
            {"................", "#...............", "##..............", "###.............",
             "................", "................", "................", "................"}},
        // Apex at the bottom: row 5 from x = 5 up to the right edge's x = 9, row 6 from 6 to
        // 8, and the apex sample (7, 7) lies on the right edge too.
        CoverageCase{
            "ApexOnRightEdgeExcluded",
            {{5, 5}, {9, 5}, {7, 7}},
            {"................", "................", "................", "................",
             "................", ".....####.......", "......##........", "................"}},
        // A quarter-pixel sliver whose top edge runs along the samples of row 2.
        CoverageCase{
            "SliverOnSampleRow",
            {{0, 2}, {12, 2}, {0, 2.25f}},
            {"................", "................", "############....", "................",
             "................", "................", "................", "................"}},
        CoverageCase{
            "SliverBetweenSampleRows",
            {{0, 2.25f}, {12, 2.25f}, {0, 2.75f}},
            {"................", "................", "................", "................",
             "................", "................", "................", "................"}},
        CoverageCase{
            "SubPixelTriangleWithoutSample",
            {{2.25f, 2.25f}, {2.75f, 2.25f}, {2.25f, 2.75f}},
            {"................", "................", "................", "................",
             "................", "................", "................", "................"}},
        CoverageCase{
            "SubPixelTriangleAroundOneSample",
            {{2.75f, 2.75f}, {3.5f, 2.75f}, {2.75f, 3.5f}},
            {"................", "................", "................", "...#............",
             "................", "................", "................", "................"}},
        // Its samples (3, 2), (3, 3) and (4, 3) all lie on its right or bottom edges.
        CoverageCase{
            "SamplesOnlyOnRightAndBottomEdges",
            {{2.5f, 1.5f}, {4, 3}, {2.5f, 3}},
            {"................", "................", "................", "................",
             "................", "................", "................", "................"}}),
    [](const auto& test) { return std::string(test.param.name); });

// Each triangle drawn into its own target; the per-pixel sum tells how often it was drawn.
class SharedEdgeTest : public PipelineTest {
 protected:
  std::vector<int> CoverageCounts(int width, int height,
                                  const std::vector<std::vector<std::array<float, 2>>>& triangles) {
    std::vector<int> counts(static_cast<std::size_t>(width) * height, 0);
    for (const auto& triangle : triangles) {
      TestTarget target(width, height);
      DrawScreenTriangles(triangle, 0.5f, kWhite, target.ColorOnly());
      EXPECT_TRUE(target.GuardsIntact());
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) counts[y * width + x] += target.IsCovered(x, y) ? 1 : 0;
      }
    }
    return counts;
  }
};

TEST_F(SharedEdgeTest, FullScreenPairCoversEveryPixelOnce) {
  // 13 x 11 leaves partial blocks at the right and bottom.
  const int w = 13;
  const int h = 11;
  const float fw = w;
  const float fh = h;
  const auto counts =
      CoverageCounts(w, h, {{{0, 0}, {fw, 0}, {0, fh}}, {{fw, 0}, {fw, fh}, {0, fh}}});
  for (int i = 0; i < w * h; ++i) EXPECT_EQ(counts[i], 1) << "pixel " << i % w << "," << i / w;
}

// Convex quads with corners off the sample grid, split along one diagonal: every sample
// strictly inside the quad is drawn exactly once, and none is drawn twice anywhere.
TEST_F(SharedEdgeTest, SplitQuadsHaveNoGapsOrOverlaps) {
  const std::vector<std::array<std::array<float, 2>, 4>> quads = {
      {{{1.3f, 0.7f}, {14.2f, 1.9f}, {12.6f, 7.4f}, {0.4f, 6.1f}}},
      {{{0.0f, 0.0f}, {15.0f, 2.0f}, {9.0f, 8.0f}, {1.0f, 5.0f}}},  // diagonal through samples
      {{{7.9f, 0.1f}, {15.9f, 3.8f}, {8.1f, 7.9f}, {0.2f, 4.1f}}},
  };
  for (const auto& q : quads) {
    const auto counts = CoverageCounts(16, 8, {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}});
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 16; ++x) {
        bool strictlyInside = true;
        for (int k = 0; k < 4; ++k) {
          const auto& a = q[k];
          const auto& b = q[(k + 1) % 4];
          const double px = x;
          const double py = y;
          const double cross = (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]);
          strictlyInside = strictlyInside && cross > 1e-3;
        }
        const int n = counts[y * 16 + x];
        EXPECT_LE(n, 1) << x << "," << y;
        if (strictlyInside) {
          EXPECT_EQ(n, 1) << x << "," << y;
        }
      }
    }
  }
}

struct AssemblyCase {
  const char* name;
  D3DPRIMITIVETYPE type;
  std::vector<std::array<float, 2>> corners;  // clip-space x, y
  UINT primitives;
};

void PrintTo(const AssemblyCase& c, std::ostream* os) {
  *os << c.name;
}

class AssemblyTest : public PipelineTest, public ::testing::WithParamInterface<AssemblyCase> {};

// The screen is one quad in every form; with counter-clockwise triangles culled (the default)
// a triangle assembled with the wrong winding would leave its half empty.
TEST_P(AssemblyTest, FillsTheScreenWithClockwiseTriangles) {
  const AssemblyCase& c = GetParam();
  std::vector<XyzDiffuseVertex> vertices;
  for (const auto& p : c.corners) vertices.push_back({p[0], p[1], 0.5f, kWhite});
  SetState(D3DRS_LIGHTING, FALSE);
  TestTarget target(8, 8);
  Draw(vertices, c.type, c.primitives, target.WithDepth());
  EXPECT_EQ(target.CoveredCount(), 64);
}

INSTANTIATE_TEST_SUITE_P(
    ListStripFan, AssemblyTest,
    ::testing::Values(
        AssemblyCase{
            "List", D3DPT_TRIANGLELIST, {{-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}, {-1, -1}}, 2},
        // Top-left, top-right, bottom-left, bottom-right: the second triangle runs
        // bottom-left, top-right, bottom-right once its first two vertices are swapped.
        AssemblyCase{"Strip", D3DPT_TRIANGLESTRIP, {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}, 2},
        AssemblyCase{"Fan", D3DPT_TRIANGLEFAN, {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}}, 2}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PipelineTest, DrawStartsAtTheGivenVertex) {
  SetState(D3DRS_LIGHTING, FALSE);
  // Vertices 0-2 would cover the whole left half; the draw starts at 3, the top-left quarter.
  const std::vector<XyzDiffuseVertex> vertices = {{-1, 1, 0.5f, kWhite},  {0, 1, 0.5f, kWhite},
                                                  {-1, -1, 0.5f, kWhite}, {-1, 1, 0.5f, kWhite},
                                                  {0, 1, 0.5f, kWhite},   {-1, 0, 0.5f, kWhite}};
  TestTarget target(8, 8);
  Draw(vertices, D3DPT_TRIANGLELIST, 1, target.WithDepth(), 3);
  EXPECT_EQ(target.CoverageRows()[0], "####....");
  EXPECT_EQ(target.CoverageRows()[3], "#.......");
  EXPECT_EQ(target.CoveredCount(), 4 + 3 + 2 + 1);
}

}  // namespace
}  // namespace swd3d::pipeline_test
