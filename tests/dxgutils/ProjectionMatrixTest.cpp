#include <gtest/gtest.h>

#include <string>

#include "FloatExpectations.h"
#include "dxgutils/DXGUtils.h"

namespace {

// The thresholds are the floats 0.01f, compared in extended precision. sin(fov / 2) = 0.01f at
// fov = 0.0200003329...; these are the floats on either side of that, worked out once by hand.
constexpr float kFovAboveSineThreshold = 0x1.47af7ap-6f;  // sin(fov/2) - 0.01f = +3.3e-11
constexpr float kFovBelowSineThreshold = 0x1.47af78p-6f;  // sin(fov/2) - 0.01f = -9.0e-10
// The largest float below 0.01f.
constexpr float kBelowMinDepthRange = 0x1.47ae12p-7f;
static_assert(kBelowMinDepthRange < 0.01f && 0x1.47ae14p-7f == 0.01f);

TEST(ProjectionMatrix, FovOneAspectOneNearOneFarTen) {
  D3DMATRIX out = SentinelMatrix();
  ASSERT_EQ(BuildProjectionMatrix(out, 1.0f, 1.0f, 1.0f, 10.0f), S_OK);
  // cot 0.5 = 1.8304877217; 10/9 = 1.1111111.
  ExpectMatrixFloatEq(out, {{{1.8304877f, 0, 0, 0},
                             {0, 1.8304877f, 0, 0},
                             {0, 0, 1.1111111f, 1},
                             {0, 0, -1.1111111f, 0}}});
  EXPECT_EQ(out._34, 1.0f);
  EXPECT_EQ(out._44, 0.0f);
}

TEST(ProjectionMatrix, AspectScalesOnlyTheHorizontal) {
  D3DMATRIX out;
  ASSERT_EQ(BuildProjectionMatrix(out, 1.5707964f, 0.75f, 0.5f, 100.0f), S_OK);
  // cot(pi/4) = 1; q = 100 / 99.5 = 1.0050251; -q * near = -0.50251256.
  ExpectMatrixFloatEq(
      out, {{{0.75f, 0, 0, 0}, {0, 1.0f, 0, 0}, {0, 0, 1.0050251f, 1}, {0, 0, -0.50251256f, 0}}});
}

TEST(ProjectionMatrix, MapsNearDepthToZeroAndFarToOne) {
  D3DMATRIX out;
  ASSERT_EQ(BuildProjectionMatrix(out, 1.0f, 1.0f, 2.0f, 50.0f), S_OK);
  // For a point on the axis, z' = z·_33 + _43 and w' = z·_34.
  EXPECT_NEAR((2.0 * out._33 + out._43) / (2.0 * out._34), 0.0, 1e-6);
  EXPECT_NEAR((50.0 * out._33 + out._43) / (50.0 * out._34), 1.0, 1e-6);
}

struct ThresholdCase {
  std::string name;
  float fov, nearPlane, farPlane;
  HRESULT expected;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) {
  *os << c.name;
}

class ProjectionThresholds : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(ProjectionThresholds, RefusesOnlyValuesStrictlyBelow) {
  const ThresholdCase& c = GetParam();
  D3DMATRIX out = SentinelMatrix();
  ASSERT_EQ(BuildProjectionMatrix(out, c.fov, 1.0f, c.nearPlane, c.farPlane), c.expected);
  if (c.expected == S_OK) {
    EXPECT_EQ(out._34, 1.0f);
    EXPECT_EQ(out._44, 0.0f);
  } else {
    ExpectSentinelMatrix(out);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectionThresholds,
    ::testing::Values(
        ThresholdCase{"NearEqualsFar", 1.0f, 1.0f, 1.0f, E_INVALIDARG},
        ThresholdCase{"DepthRangeAtThreshold", 1.0f, 0.0f, 0.01f, S_OK},
        ThresholdCase{"ReversedDepthRangeAtThreshold", 1.0f, 0.01f, 0.0f, S_OK},
        ThresholdCase{"DepthRangeJustBelow", 1.0f, 0.0f, kBelowMinDepthRange, E_INVALIDARG},
        ThresholdCase{"DepthRangeWellBelow", 1.0f, 5.0f, 5.005f, E_INVALIDARG},
        ThresholdCase{"FovZero", 0.0f, 1.0f, 10.0f, E_INVALIDARG},
        ThresholdCase{"FovJustAboveSineThreshold", kFovAboveSineThreshold, 1.0f, 10.0f, S_OK},
        ThresholdCase{"NegativeFovJustAboveSineThreshold", -kFovAboveSineThreshold, 1.0f, 10.0f,
                      S_OK},
        ThresholdCase{"FovJustBelowSineThreshold", kFovBelowSineThreshold, 1.0f, 10.0f,
                      E_INVALIDARG},
        ThresholdCase{"FovFullTurn", 6.2831855f, 1.0f, 10.0f, E_INVALIDARG},
        // The depth range is checked first, so a bad fov does not matter there.
        ThresholdCase{"BothDegenerate", 0.0f, 3.0f, 3.0f, E_INVALIDARG}),
    CaseName{});

}  // namespace
