/*
 * Checks the matrix builders and the multiplication against hand-worked rows, in the convention
 * where a row vector stands left of the matrix. Small wrappers turn the output-parameter functions
 * into expressions, so that products can be nested directly in an expectation. Exact comparison is
 * used where no rounding can occur or where the rounding itself is under test, and a tolerance
 * where sine and cosine enter.
 */
#include <gtest/gtest.h>

#include "FloatExpectations.h"
#include "dxgutils/DXGUtils.h"

namespace {

const MatrixRows kIdentityRows = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// Row-vector convention: the point multiplies the matrix from the left.
D3DVECTOR TransformPoint(const D3DVECTOR& p, const D3DMATRIX& t) {
  // Sums in double and rounds once per component. The fourth column is ignored, so this suits
  // affine matrices only, where w stays 1.
  const double x = p.x, y = p.y, z = p.z;
  return {static_cast<float>(x * t._11 + y * t._21 + z * t._31 + t._41),
          static_cast<float>(x * t._12 + y * t._22 + z * t._32 + t._42),
          static_cast<float>(x * t._13 + y * t._23 + z * t._33 + t._43)};
}

D3DMATRIX Product(const D3DMATRIX& left, const D3DMATRIX& right) {
  D3DMATRIX out;
  // The output starts uninitialised, so the function must write all sixteen elements.
  MultiplyMatrices(left, right, out);
  return out;
}

D3DMATRIX Translation(float x, float y, float z) {
  D3DMATRIX out;
  BuildTranslationMatrix(x, y, z, out);
  return out;
}

D3DMATRIX Scaling(float x, float y, float z) {
  D3DMATRIX out;
  BuildScalingMatrix(x, y, z, out);
  return out;
}

TEST(StoredMatrices, HoldIdentityAndZero) {
  ExpectMatrixExact(IdentityMatrix, kIdentityRows);
  // Value-initialised rows are all zero.
  ExpectMatrixExact(ZeroMatrix, MatrixRows{});
  // The named elements and the array share storage.
  EXPECT_EQ(&IdentityMatrix._34, &IdentityMatrix.m[2][3]);
}

TEST(AffineBuilders, PlaceTranslationInRowFourAndScaleOnTheDiagonal) {
  ExpectMatrixExact(Translation(1, -2, 3),
                    {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, -2, 3, 1}}});
  ExpectMatrixExact(Scaling(2, -3, 0.5f),
                    {{{2, 0, 0, 0}, {0, -3, 0, 0}, {0, 0, 0.5f, 0}, {0, 0, 0, 1}}});
}

TEST(AffineBuilders, OverwriteEveryElementOfTheOutput) {
  // Starting from the sentinel exposes an element the builder skips, even one whose right value is
  // 0.
  D3DMATRIX out = SentinelMatrix();
  BuildTranslationMatrix(0, 0, 0, out);
  ExpectMatrixExact(out, kIdentityRows);
  out = SentinelMatrix();
  BuildScalingMatrix(1, 1, 1, out);
  ExpectMatrixExact(out, kIdentityRows);
  out = SentinelMatrix();
  // The negated sine of 0 may be stored as -0, which EXPECT_EQ accepts as equal to 0.
  BuildRotationXMatrix(0, out);
  ExpectMatrixExact(out, kIdentityRows);
}

TEST(MultiplyMatrices, LeftOperandAppliesFirst) {
  // The translation is applied first, so the scaling scales it.
  ExpectMatrixExact(Product(Translation(1, 2, 3), Scaling(2, 2, 2)),
                    {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {2, 4, 6, 1}}});
  // In this order the scaling acts before the offset is added, so (1, 2, 3) survives unscaled,
  // against (2, 4, 6) above.
  ExpectMatrixExact(Product(Scaling(2, 2, 2), Translation(1, 2, 3)),
                    {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {1, 2, 3, 1}}});
}

TEST(MultiplyMatrices, IdentityAndZeroElements) {
  const D3DMATRIX m = MatrixFromRows({{{0.1f, -2.3f, 4.7f, 1e-3f},
                                       {5.5f, 6.25f, -7.0f, 8.9f},
                                       {9.1f, -1e4f, 11.0f, 0.3f},
                                       {13.0f, 14.7f, -15.2f, 1.0f}}});
  // Repeats the values of m because the comparison takes rows, not a matrix.
  const MatrixRows rows = {{{0.1f, -2.3f, 4.7f, 1e-3f},
                            {5.5f, 6.25f, -7.0f, 8.9f},
                            {9.1f, -1e4f, 11.0f, 0.3f},
                            {13.0f, 14.7f, -15.2f, 1.0f}}};
  // Exact even for values such as 0.1f: each element is itself times 1 plus zeros, so no step
  // rounds.
  ExpectMatrixExact(Product(IdentityMatrix, m), rows);
  ExpectMatrixExact(Product(m, IdentityMatrix), rows);
  ExpectMatrixExact(Product(ZeroMatrix, m), MatrixRows{});
  ExpectMatrixExact(Product(m, ZeroMatrix), MatrixRows{});
}

TEST(MultiplyMatrices, RoundsEachPartialSumToFloat) {
  // 1 + 2^-24 is a tie that rounds back to 1 at each step; one rounding of the whole sum would
  // give 1 + 2^-23.
  const D3DMATRIX left = MatrixFromRows({{{1, 0x1p-24f, 0x1p-24f, 0}, {}, {}, {}}});
  // The first column holds three ones, so element _11 becomes 1 + 2^-24 + 2^-24, summed from left
  // to right.
  const D3DMATRIX right = MatrixFromRows({{{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {}}});
  EXPECT_EQ(Product(left, right)._11, 1.0f);
}

TEST(MultiplyMatrices, FormsEachProductInExtendedPrecision) {
  // (2^-24 + 2^-47)(1 - 2^-24) lies just above 2^-24, so 1 plus it rounds up; rounding the
  // product to float first would make it exactly 2^-24 and the sum a tie that rounds to 1.
  const D3DMATRIX left = MatrixFromRows({{{1, 0x1p-24f + 0x1p-47f, 0, 0}, {}, {}, {}}});
  const D3DMATRIX right = MatrixFromRows({{{1, 0, 0, 0}, {1 - 0x1p-24f, 0, 0, 0}, {}, {}}});
  // This is 1 + 2^-23, the next float above 1.
  EXPECT_EQ(Product(left, right)._11, 0x1.000002p0f);
}

TEST(MultiplyMatrices, OutputMayAliasAnOperand) {
  // Translating by (1, 2, 3) and then scaling by (2, 3, 4) gives the offset (2, 6, 12).
  const MatrixRows expected = {{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {2, 6, 12, 1}}};
  D3DMATRIX left = Translation(1, 2, 3);
  // The output is also the left operand. Writing results while its elements are still being read
  // would corrupt the later sums.
  MultiplyMatrices(left, Scaling(2, 3, 4), left);
  ExpectMatrixExact(left, expected);

  D3DMATRIX right = Scaling(2, 3, 4);
  // The same with the right operand, whose columns are needed again for each row of the result.
  MultiplyMatrices(Translation(1, 2, 3), right, right);
  ExpectMatrixExact(right, expected);

  D3DMATRIX both = Translation(1, 2, 3);
  // Both operands and the output are one object; two equal translations add up to (2, 4, 6).
  MultiplyMatrices(both, both, both);
  ExpectMatrixExact(both, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {2, 4, 6, 1}}});
}

// Cosine and sine are stored as separate expected values, so the test does not recompute them with
// the functions it checks.
struct RotationCase {
  float angle;
  float cosine;
  float sine;
};

void PrintTo(const RotationCase& c, std::ostream* os) {
  *os << "angle " << c.angle;
}

class RotationXTable : public ::testing::TestWithParam<RotationCase> {};

TEST_P(RotationXTable, HoldsCosineAndSineOfTheFloatAngle) {
  const RotationCase& c = GetParam();
  D3DMATRIX out;
  BuildRotationXMatrix(c.angle, out);
  // The sine stands at row 2, column 3 and its negative at row 3, column 2, which with row vectors
  // turns y toward z for a positive angle.
  ExpectMatrixFloatEq(
      out, {{{1, 0, 0, 0}, {0, c.cosine, c.sine, 0}, {0, -c.sine, c.cosine, 0}, {0, 0, 0, 1}}});
}

// Values worked from the exact float angles: -1.5707964f overshoots -pi/2 by 4.371139e-8 and
// 3.1415927f overshoots pi by 8.742278e-8.
INSTANTIATE_TEST_SUITE_P(Cases, RotationXTable,
                         ::testing::Values(RotationCase{0.0f, 1.0f, 0.0f},
                                           RotationCase{-1.5707964f, -4.371139e-8f, -1.0f},
                                           RotationCase{1.5707964f, -4.371139e-8f, 1.0f},
                                           RotationCase{3.1415927f, -1.0f, -8.742278e-8f},
                                           RotationCase{0.5f, 0.87758256f, 0.47942554f}));

TEST(RotationX, MinusQuarterTurnMapsYZToZMinusY) {
  D3DMATRIX rotation;
  BuildRotationXMatrix(-1.5707964f, rotation);
  const D3DVECTOR p = TransformPoint({1, 2, 3}, rotation);
  // The x component passes through unchanged, so it can be compared exactly.
  EXPECT_EQ(p.x, 1.0f);
  // With cosine near 0 and sine -1, y becomes z = 3 and z becomes -y = -2. The tolerance absorbs
  // the tiny cosine left because the float angle is not exactly a quarter turn.
  EXPECT_NEAR(p.y, 3.0f, 1e-6);
  EXPECT_NEAR(p.z, -2.0f, 1e-6);
}

TEST(RotationX, PositiveAngleTurnsYTowardZ) {
  D3DMATRIX rotation;
  BuildRotationXMatrix(1.5707964f, rotation);
  const D3DVECTOR p = TransformPoint({0, 1, 0}, rotation);
  EXPECT_NEAR(p.y, 0.0f, 1e-6);
  // The sine differs from 1 by far less than half a float step, so it rounds to exactly 1.
  EXPECT_EQ(p.z, 1.0f);
}

}  // namespace
