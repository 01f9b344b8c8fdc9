// Culling by winding on the screen, and the depth buffer: stored values, comparison
// functions, write and enable switches, and independence of draw order.
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/pipeline/pipeline_fixture.h"

namespace swd3d::pipeline_test {
namespace {

constexpr D3DCOLOR kRed = 0xFFFF0000u;
constexpr D3DCOLOR kBlue = 0xFF0000FFu;

// Top-left, top-right, bottom-left of an 8 x 8 target: clockwise on the screen.
const std::vector<std::array<float, 2>> kClockwise = {{0, 0}, {8, 0}, {0, 8}};
const std::vector<std::array<float, 2>> kCounterClockwise = {{0, 0}, {0, 8}, {8, 0}};
// The whole 8 x 8 target as two clockwise triangles.
const std::vector<std::array<float, 2>> kFullScreen = {{0, 0}, {8, 0}, {0, 8},
                                                       {8, 0}, {8, 8}, {0, 8}};

struct CullCase {
  const char* name;
  DWORD mode;
  bool clockwise;
  bool drawn;
};

void PrintTo(const CullCase& c, std::ostream* os) {
  *os << c.name;
}

class CullTest : public PipelineTest, public ::testing::WithParamInterface<CullCase> {};

TEST_P(CullTest, DrawsOnlyUnculledWindings) {
  SetState(D3DRS_CULLMODE, GetParam().mode);
  TestTarget target(8, 8);
  DrawScreenTriangles(GetParam().clockwise ? kClockwise : kCounterClockwise, 0.5f, kRed,
                      target.WithDepth());
  // Either winding covers the same 36 samples: rows of 8, 7, ... 1 above the hypotenuse.
  EXPECT_EQ(target.CoveredCount(), GetParam().drawn ? 36 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CullTest,
    ::testing::Values(CullCase{"NoneClockwise", D3DCULL_NONE, true, true},
                      CullCase{"NoneCounterClockwise", D3DCULL_NONE, false, true},
                      CullCase{"CwClockwise", D3DCULL_CW, true, false},
                      CullCase{"CwCounterClockwise", D3DCULL_CW, false, true},
                      CullCase{"CcwClockwise", D3DCULL_CCW, true, true},
                      CullCase{"CcwCounterClockwise", D3DCULL_CCW, false, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PipelineTest, DegenerateTriangleDrawsNothingEvenUnculled) {
  SetState(D3DRS_CULLMODE, D3DCULL_NONE);
  TestTarget target(8, 8);
  // Three points on the row of samples y = 2, and three on one point.
  DrawScreenTriangles({{0, 2}, {4, 2}, {8, 2}, {3, 3}, {3, 3}, {3, 3}}, 0.5f, kRed,
                      target.WithDepth());
  EXPECT_EQ(target.CoveredCount(), 0);
}

TEST_F(PipelineTest, DepthIsRoundedZTimes65535InterpolatedOnTheScreen) {
  // z runs from 0 at X = 0 to 1 at X = 8 (w = 1), so pixel i has Z = i / 8.
  SetState(D3DRS_LIGHTING, FALSE);
  const std::vector<XyzDiffuseVertex> quad = {{-1, 1, 0, kRed},  {1, 1, 1, kRed},
                                              {-1, -1, 0, kRed}, {1, 1, 1, kRed},
                                              {1, -1, 1, kRed},  {-1, -1, 0, kRed}};
  TestTarget target(8, 8);
  Draw(quad, D3DPT_TRIANGLELIST, 2, target.WithDepth());
  EXPECT_EQ(target.DepthAt(0, 0), 0);
  EXPECT_EQ(target.DepthAt(1, 3), 8192);   // 8191.875
  EXPECT_EQ(target.DepthAt(3, 5), 24576);  // 24575.625
  EXPECT_EQ(target.DepthAt(7, 7), 57343);  // 57343.125
}

TEST_F(PipelineTest, NearerSurfaceWinsInEitherDrawOrder) {
  for (bool nearFirst : {true, false}) {
    TestTarget target(8, 8);
    const RenderTarget rt = target.WithDepth();
    // The red triangle at z = .25 lies over the top-left half of the blue quad at z = .75.
    if (nearFirst) DrawScreenTriangles(kClockwise, 0.25f, kRed, rt);
    DrawScreenTriangles(kFullScreen, 0.75f, kBlue, rt);
    if (!nearFirst) DrawScreenTriangles(kClockwise, 0.25f, kRed, rt);
    EXPECT_EQ(target.ColorAt(1, 1), 0xFF0000u) << nearFirst;
    EXPECT_EQ(target.ColorAt(6, 6), 0x0000FFu) << nearFirst;
    EXPECT_EQ(target.DepthAt(1, 1), 16384) << nearFirst;  // .25 * 65535 = 16383.75
    EXPECT_EQ(target.DepthAt(6, 6), 49151) << nearFirst;  // .75 * 65535 = 49151.25
  }
}

TEST_F(PipelineTest, ZEnableOffNeitherTestsNorWrites) {
  SetState(D3DRS_ZENABLE, D3DZB_FALSE);
  TestTarget target(8, 8, 0, 0x1234);
  DrawScreenTriangles(kClockwise, 0.25f, kRed, target.WithDepth());
  DrawScreenTriangles(kFullScreen, 0.75f, kBlue, target.WithDepth());
  EXPECT_EQ(target.ColorAt(1, 1), 0x0000FFu);
  EXPECT_EQ(target.DepthAt(1, 1), 0x1234);
}

TEST_F(PipelineTest, WithoutDepthBufferTheLastDrawWins) {
  TestTarget target(8, 8);
  DrawScreenTriangles(kClockwise, 0.25f, kRed, target.ColorOnly());
  DrawScreenTriangles(kFullScreen, 0.75f, kBlue, target.ColorOnly());
  EXPECT_EQ(target.ColorAt(1, 1), 0x0000FFu);
}

TEST_F(PipelineTest, ZWriteOffTestsButKeepsTheBuffer) {
  SetState(D3DRS_ZWRITEENABLE, FALSE);
  TestTarget target(8, 8, 0, 32768);                                   // stored depth ~ .5
  DrawScreenTriangles(kFullScreen, 0.75f, kBlue, target.WithDepth());  // behind: rejected
  DrawScreenTriangles(kClockwise, 0.25f, kRed, target.WithDepth());    // in front: drawn
  EXPECT_EQ(target.ColorAt(1, 1), 0xFF0000u);
  EXPECT_EQ(target.ColorAt(6, 6), 0x000000u);
  EXPECT_EQ(target.DepthAt(1, 1), 32768);
}

struct DepthFuncCase {
  const char* name;
  DWORD func;
  bool passLess, passEqual, passGreater;
};

void PrintTo(const DepthFuncCase& c, std::ostream* os) {
  *os << c.name;
}

class DepthFuncTest : public PipelineTest, public ::testing::WithParamInterface<DepthFuncCase> {};

// A blue quad at z = .5 is drawn first; red ones at .25, .5 and .75 then pass or fail.
TEST_P(DepthFuncTest, ComparesIncomingAgainstStored) {
  const DepthFuncCase& c = GetParam();
  const std::array<std::pair<float, bool>, 3> trials = {
      {{0.25f, c.passLess}, {0.5f, c.passEqual}, {0.75f, c.passGreater}}};
  for (const auto& [z, passes] : trials) {
    SetState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    TestTarget target(8, 8);
    DrawScreenTriangles(kFullScreen, 0.5f, kBlue, target.WithDepth());
    SetState(D3DRS_ZFUNC, c.func);
    DrawScreenTriangles(kFullScreen, z, kRed, target.WithDepth());
    EXPECT_EQ(target.ColorAt(3, 4), passes ? 0xFF0000u : 0x0000FFu) << "z " << z;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Functions, DepthFuncTest,
    ::testing::Values(DepthFuncCase{"Never", D3DCMP_NEVER, false, false, false},
                      DepthFuncCase{"Less", D3DCMP_LESS, true, false, false},
                      DepthFuncCase{"Equal", D3DCMP_EQUAL, false, true, false},
                      DepthFuncCase{"LessEqual", D3DCMP_LESSEQUAL, true, true, false},
                      DepthFuncCase{"Greater", D3DCMP_GREATER, false, false, true},
                      DepthFuncCase{"NotEqual", D3DCMP_NOTEQUAL, true, false, true},
                      DepthFuncCase{"GreaterEqual", D3DCMP_GREATEREQUAL, false, true, true},
                      DepthFuncCase{"Always", D3DCMP_ALWAYS, true, true, true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PipelineTest, UnknownRenderStatesAreIgnored) {
  // No state below D3DRS_ZENABLE or from 200 up has a meaning.
  for (std::size_t s = 0; s < D3DRS_ZENABLE; ++s) states_[s] = 0xFFFFFFFFu;
  for (std::size_t s = 200; s < kRenderStateCount; ++s) states_[s] = 0xFFFFFFFFu;
  TestTarget target(8, 8);
  DrawScreenTriangles(kClockwise, 0.5f, kRed, target.WithDepth());
  EXPECT_EQ(target.CoveredCount(), 36);
  EXPECT_EQ(target.ColorAt(0, 0), 0xFF0000u);
  EXPECT_EQ(target.DepthAt(0, 0), 32768);
}

}  // namespace
}  // namespace swd3d::pipeline_test
