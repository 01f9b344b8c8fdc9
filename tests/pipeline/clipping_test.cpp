// Clipping against the near plane and the guard band, rejection of geometry behind the camera
// or not finite, and perspective-correct interpolation, under a projection with w = view z:
// near 1, far 3, so z/w = 1.5 - 1.5 / view z, X = (x/z + 1) * 8 and Y = (1 - y/z) * 8 on a
// 16 x 16 target.
#include <cstdint>
#include <limits>
#include <vector>

#include "tests/pipeline/pipeline_fixture.h"

namespace swd3d::pipeline_test {
namespace {

constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kClearColor = 0x00123456u;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Unlit, unculled draws into a 16 x 16 target whose guard memory is checked after every draw.
class GuardBandTest : public PipelineTest {
 protected:
  GuardBandTest() : target_(16, 16, kClearColor) {
    SetState(D3DRS_LIGHTING, FALSE);
    SetState(D3DRS_CULLMODE, D3DCULL_NONE);
  }

  void DrawList(const std::vector<XyzDiffuseVertex>& vertices) {
    Draw(vertices, D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3), target_.WithDepth());
    EXPECT_TRUE(target_.GuardsIntact());
  }

  TestTarget target_;
};

// The same under the perspective projection described at the top.
class ClippingTest : public GuardBandTest {
 protected:
  ClippingTest() { projection_ = PerspectiveMatrix(1.0f, 3.0f); }
};

// Corners at view z 1, 2 and .5; the last lies behind the near plane. Unclipped it would
// project to screen (0, 0), (32, 0), (0, 16). Clipped, the third corner is replaced by the
// two points where its edges meet view z = 1: the corner (0, 0) itself and (21.33, 5.33) on
// the edge to (6, 2, 2), at t = 2/3. What remains is the triangle (0, 0), (32, 0),
// (21.33, 5.33): above y = x / 4.
TEST_F(ClippingTest, TriangleCrossingNearPlaneKeepsOnlyItsVisiblePart) {
  DrawList({{-1, 1, 1, kWhite}, {6, 2, 2, kWhite}, {-0.5f, -0.5f, 0.5f, kWhite}});
  EXPECT_TRUE(target_.IsCovered(8, 0));
  EXPECT_TRUE(target_.IsCovered(8, 1));
  EXPECT_TRUE(target_.IsCovered(12, 2));
  EXPECT_TRUE(target_.IsCovered(15, 3));
  EXPECT_FALSE(target_.IsCovered(12, 4));
  EXPECT_FALSE(target_.IsCovered(15, 4));
  EXPECT_FALSE(target_.IsCovered(2, 8));  // inside the unclipped projection
  EXPECT_FALSE(target_.IsCovered(0, 15));
  // On the top edge Z runs linearly from 0 at X = 0 to .75 at X = 32: .1875 at X = 8.
  EXPECT_EQ(target_.DepthAt(8, 0), 12288);  // 12287.8
}

// The polygon left by clipping starts at a vertex of its own making here; flat shading must
// still take the colour of the triangle's first vertex.
TEST_F(ClippingTest, FlatShadingKeepsTheFirstVertexColourAcrossClippedPieces) {
  SetState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  DrawList({{-0.5f, -0.5f, 0.5f, 0xFF0000FFu}, {-1, 1, 1, 0xFFFF0000u}, {6, 2, 2, 0xFF00FF00u}});
  const std::uint32_t blue = 0x0000FFu;
  EXPECT_EQ(target_.ColorAt(8, 0), blue);
  EXPECT_EQ(target_.ColorAt(12, 2), blue);
  EXPECT_EQ(target_.ColorAt(15, 3), blue);
  EXPECT_FALSE(target_.IsCovered(2, 8));
}

TEST_F(ClippingTest, TriangleBehindTheCameraDrawsNothing) {
  // Negative w: a naive division would flip it onto the screen.
  DrawList({{-1, 1, -1, kWhite},
            {1, 1, -1, kWhite},
            {-1, -1, -1, kWhite},
            // Corners on the camera plane, w = 0.
            {-1, 1, 0, kWhite},
            {1, 1, 0, kWhite},
            {-1, -1, 0, kWhite}});
  EXPECT_EQ(target_.CoveredCount(), 0);
}

TEST_F(ClippingTest, TriangleBeyondTheFarPlaneDrawsNothing) {
  DrawList({{-4, 4, 4, kWhite}, {4, 4, 4, kWhite}, {-4, -4, 4, kWhite}});
  EXPECT_EQ(target_.CoveredCount(), 0);
}

TEST_F(ClippingTest, TriangleCrossingFarPlaneIsCutThere) {
  // A floor y = -1 from view z 1.5 to 6: the far plane z = 3 meets it at screen
  // Y = (1 + 1/3) * 8 = 10.67, so rows 11 and below show it and rows 10 and above do not.
  DrawList({{-9, -1, 1.5f, kWhite}, {9, -1, 1.5f, kWhite}, {0, -1, 6, kWhite}});
  EXPECT_TRUE(target_.IsCovered(8, 11));
  EXPECT_TRUE(target_.IsCovered(8, 13));
  EXPECT_FALSE(target_.IsCovered(8, 10));
  // Row 11 is view z 8/3, so z/w = 1.5 - 1.5 * .375 = .9375 (61439.06). The corners at
  // Y = 13.33 snap to 1/256 pixel, and z/w changes by 12288 units per pixel down the floor.
  EXPECT_NEAR(target_.DepthAt(8, 11), 61439, 48);
}

// Interpolation by 1/w: corners black at view z 1 (screen (0, 0)), red at view z 2 (screen
// (32, 0)) and green at view z 1 (screen (0, 16)). At pixel (8, 4) the screen weights are
// .5, .25, .25, so 1/w = .5 + .25 * .5 + .25 = .875 and
//   red   = .25 * .5 / .875 = 1/7  -> 36.4 (linear on the screen would give 63.75)
//   green = .25 / .875      = 2/7  -> 72.9
TEST_F(ClippingTest, ColourIsInterpolatedPerspectiveCorrectly) {
  DrawList({{-1, 1, 1, 0xFF000000u}, {6, 2, 2, 0xFFFF0000u}, {-1, -1, 1, 0xFF00FF00u}});
  EXPECT_EQ(target_.ColorAt(8, 0), 0x240000u);
  EXPECT_EQ(target_.ColorAt(8, 4), 0x244900u);
  // Z is affine on the screen: .25 * .75 at both pixels.
  EXPECT_EQ(target_.DepthAt(8, 4), 12288);
}

TEST_F(GuardBandTest, HugeCoordinatesAreClippedNotClampedOrWrapped) {
  // Screen corners (0, 0), (2e30, 1e30), (0, 16): the right edge y = x / 2 crosses the
  // target. Clamping the far corner to any square limit would turn that edge to y = x.
  DrawList({{-1, 1, 0.5f, kWhite},
            {ClipX(2e30f, 16), ClipY(1e30f, 16), 0.5f, kWhite},
            {-1, -1, 0.5f, kWhite}});
  EXPECT_TRUE(target_.IsCovered(1, 1));
  EXPECT_TRUE(target_.IsCovered(3, 2));
  EXPECT_TRUE(target_.IsCovered(15, 8));
  EXPECT_TRUE(target_.IsCovered(15, 15));
  EXPECT_FALSE(target_.IsCovered(5, 2));
  EXPECT_FALSE(target_.IsCovered(15, 7));
  EXPECT_EQ(target_.DepthAt(15, 15), 32768);
}

TEST_F(GuardBandTest, LargeButGuardedTriangleKeepsItsEdgesExact) {
  // Screen corners (0, 0), (1000, 500), (0, 16), far out but inside the guard band. Its right
  // edge y = x / 2 crosses the target: pixel (x, y) is covered when x < 2y; samples on the
  // edge, like (4, 2), belong to the neighbour.
  DrawList({{-1, 1, 0.5f, kWhite},
            {ClipX(1000, 16), ClipY(500, 16), 0.5f, kWhite},
            {-1, -1, 0.5f, kWhite}});
  EXPECT_TRUE(target_.IsCovered(3, 6));
  EXPECT_TRUE(target_.IsCovered(15, 8));
  EXPECT_FALSE(target_.IsCovered(4, 2));
  EXPECT_FALSE(target_.IsCovered(15, 7));
  EXPECT_EQ(target_.CoveredCount(), (2 + 4 + 6 + 8 + 10 + 12 + 14) + 8 * 16);
}

TEST_F(GuardBandTest, NonFiniteVerticesDropOnlyTheirTriangles) {
  DrawList({{kNaN, 1, 0.5f, kWhite},
            {1, 1, 0.5f, kWhite},
            {-1, -1, 0.5f, kWhite},
            {-1, 1, kInf, kWhite},
            {1, 1, 0.5f, kWhite},
            {-1, -1, 0.5f, kWhite},
            {-1, 1, 0.5f, kWhite},
            {1, 1, 0.5f, kWhite},
            {-1, 0, 0.5f, kWhite}});
  // Only the last triangle: top-left quarter-ish, rows 0..7 narrowing from 16 to 2 pixels.
  EXPECT_TRUE(target_.IsCovered(15, 0));
  EXPECT_TRUE(target_.IsCovered(0, 7));
  EXPECT_FALSE(target_.IsCovered(0, 8));
  EXPECT_EQ(target_.CoveredCount(), 16 + 14 + 12 + 10 + 8 + 6 + 4 + 2);
}

TEST_F(GuardBandTest, OverflowingOrNaNMatricesDrawNothing) {
  const std::vector<XyzDiffuseVertex> quad = {
      {-1, 1, 0.5f, kWhite}, {1, 1, 0.5f, kWhite}, {-1, -1, 0.5f, kWhite}};
  for (float bad : {kNaN, kInf, 3e38f}) {
    world_ = ScalingMatrix(bad, bad, bad);
    DrawList(quad);
  }
  world_ = IdentityMatrix();
  projection_._44 = kNaN;
  DrawList(quad);
  EXPECT_EQ(target_.CoveredCount(), 0);
}

TEST_F(GuardBandTest, NonFiniteLightDataLeavesCoverageAlone) {
  SetState(D3DRS_LIGHTING, TRUE);
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = Rgba(kNaN, kInf, 1e38f);
  light.Ambient = Rgba(kInf, kNaN, -kInf);
  light.Position = {kNaN, 0, -1};
  light.Range = kInf;
  light.Attenuation0 = kNaN;
  AddLight(light);
  D3DLIGHT8 spot = light;
  spot.Type = D3DLIGHT_SPOT;
  spot.Position = {0, 0, -1};
  spot.Direction = {0, 0, 0};
  spot.Attenuation0 = 0;
  spot.Falloff = kNaN;
  AddLight(spot);
  material_.Diffuse = Rgba(kInf, 1, 0);
  const std::vector<XyzNormalVertex> quad = {
      {-1, 1, 0.5f, 0, 0, -1}, {1, 1, 0.5f, 0, 0, -1},  {-1, -1, 0.5f, kNaN, 0, -1},
      {1, 1, 0.5f, 0, 0, -1},  {1, -1, 0.5f, 0, 0, -1}, {-1, -1, 0.5f, kNaN, 0, -1}};
  Draw(quad, D3DPT_TRIANGLELIST, 2, target_.WithDepth());
  EXPECT_TRUE(target_.GuardsIntact());
  EXPECT_EQ(target_.CoveredCount(), 256);
}

}  // namespace
}  // namespace swd3d::pipeline_test
