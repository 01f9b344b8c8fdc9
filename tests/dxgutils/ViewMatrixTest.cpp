#include <gtest/gtest.h>

#include <string>

#include "FloatExpectations.h"
#include "dxgutils/DXGUtils.h"

namespace {

// The largest float below the 1e-6f length threshold.
constexpr float kBelowMinLength = 0x1.0c6f78p-20f;
static_assert(kBelowMinLength < 1e-6f && 0x1.0c6f7ap-20f == 1e-6f);

struct ViewCase {
  std::string name;
  D3DVECTOR from, at, worldUp;
  MatrixRows expected;
};

void PrintTo(const ViewCase& c, std::ostream* os) {
  *os << c.name;
}

class ViewMatrixTable : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ViewMatrixTable, BuildsTheCameraBasis) {
  const ViewCase& c = GetParam();
  D3DMATRIX out = SentinelMatrix();
  ASSERT_EQ(BuildViewMatrix(out, c.from, c.at, c.worldUp), S_OK);
  ExpectMatrixFloatEq(out, c.expected);
}

// Columns 1..3 hold right, up and view; row 4 holds minus the eye's coordinates on them.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewMatrixTable,
    ::testing::Values(
        ViewCase{"LookingDownMinusZ",
                 {0, 0, 2.577f},
                 {0, 0, -5},
                 {0, 1, 0},
                 {{{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 2.577f, 1}}}},
        // view (0.6, 0.8, 0), up (0, 0, 1), right (-0.8, 0.6, 0).
        ViewCase{"GeneralEyeAndTarget",
                 {1, 2, 3},
                 {4, 6, 3},
                 {0, 0, 1},
                 {{{-0.8f, 0, 0.6f, 0}, {0.6f, 0, 0.8f, 0}, {0, 1, 0, 0}, {-0.4f, -3, -2.2f, 1}}}},
        // worldUp is made perpendicular to the view: only its height above it matters.
        ViewCase{"TiltedWorldUp",
                 {0, 0, 0},
                 {0, 0, 1},
                 {0, 3, 7},
                 {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}},
        // worldUp parallel to the view: +y stands in, giving up (-1, 1, 0)/sqrt 2.
        ViewCase{"ParallelUpFallsBackToY",
                 {0, 0, 0},
                 {1, 1, 0},
                 {2, 2, 0},
                 {{{0, -0.70710678f, 0.70710678f, 0},
                   {0, 0.70710678f, 0.70710678f, 0},
                   {-1, 0, 0, 0},
                   {0, 0, 0, 1}}}},
        // Looking along +y with up +y: the +y stand-in fails as well and +z is used.
        ViewCase{"DoubleFallbackToZ",
                 {0, 0, 0},
                 {0, 1, 0},
                 {0, 1, 0},
                 {{{-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}}},
        ViewCase{"ZeroWorldUpFallsBackToY",
                 {0, 0, 0},
                 {0, 0, 1},
                 {0, 0, 0},
                 {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}},
        // An eye-to-target distance of exactly 1e-6f is accepted.
        ViewCase{"DistanceAtThreshold",
                 {0, 0, 0},
                 {1e-6f, 0, 0},
                 {0, 1, 0},
                 {{{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 1}}}},
        // worldUp's part perpendicular to the view is (1e-6f, 0, 0): long enough to use.
        ViewCase{"UpLengthAtThreshold",
                 {0, 0, 0},
                 {0, 0, 1},
                 {1e-6f, 0, 5},
                 {{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}},
        // Just below the threshold the +y stand-in replaces it.
        ViewCase{"UpLengthBelowThresholdFallsBack",
                 {0, 0, 0},
                 {0, 0, 1},
                 {kBelowMinLength, 0, 5},
                 {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}}),
    CaseName{});

TEST(ViewMatrix, FallbackUpIsUnitAndPerpendicular) {
  D3DMATRIX out;
  ASSERT_EQ(BuildViewMatrix(out, {1, 2, 3}, {2, 3, 4}, {-3, -3, -3}), S_OK);
  const D3DVECTOR up{out._12, out._22, out._32};
  const D3DVECTOR view{out._13, out._23, out._33};
  EXPECT_FLOAT_EQ(VectorLength(up), 1.0f);
  EXPECT_NEAR(VectorDot(up, view), 0.0f, 1e-6);
}

struct RefusalCase {
  std::string name;
  D3DVECTOR from, at;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class ViewMatrixRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ViewMatrixRefusal, ReturnsInvalidArgAndLeavesOutputUntouched) {
  D3DMATRIX out = SentinelMatrix();
  EXPECT_EQ(BuildViewMatrix(out, GetParam().from, GetParam().at, {0, 1, 0}), E_INVALIDARG);
  ExpectSentinelMatrix(out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewMatrixRefusal,
    ::testing::Values(RefusalCase{"EyeOnTarget", {1, 2, 3}, {1, 2, 3}},
                      RefusalCase{"DistanceJustBelowThreshold", {0, 0, 0}, {kBelowMinLength, 0, 0}},
                      RefusalCase{"DistanceBelowThresholdAlongZ", {0, 0, 5}, {0, 0, 5.0000005f}}),
    CaseName{});

}  // namespace
