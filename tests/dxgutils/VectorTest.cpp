/*
 * Checks the vector helpers against hand-worked numbers, by exact equality or, where rounding may
 * differ, within a tolerance. Tables of cases drive the cross product and the length. Single tests
 * cover aliased outputs, zero divisors and values whose squares leave the float range.
 */
#include <gtest/gtest.h>

#include "FloatExpectations.h"
#include "dxgutils/DXGUtils.h"

namespace {

TEST(VectorMake, StoresComponentsInOrder) {
  D3DVECTOR v{9.0f, 9.0f, 9.0f};
  VectorMake(1.5f, -2.0f, 3.25f, v);
  ExpectVectorExact(v, {1.5f, -2.0f, 3.25f});
}

TEST(VectorArithmetic, ComponentwiseOperations) {
  D3DVECTOR out;
  VectorSubtract({5.0f, 1.0f, -2.0f}, {1.0f, 3.0f, -2.5f}, out);
  ExpectVectorExact(out, {4.0f, -2.0f, 0.5f});
  VectorScale({1.0f, -2.0f, 0.5f}, -3.0f, out);
  ExpectVectorExact(out, {-3.0f, 6.0f, -1.5f});
  VectorDivide({3.0f, -6.0f, 1.0f}, 4.0f, out);
  ExpectVectorExact(out, {0.75f, -1.5f, 0.25f});
  // Thirds are not exact in binary, unlike the quarters above, so this result is compared with a
  // tolerance.
  VectorDivide({1.0f, 2.0f, 3.0f}, 3.0f, out);
  ExpectVectorFloatEq(out, {1.0f / 3.0f, 2.0f / 3.0f, 1.0f});
}

struct CrossCase {
  D3DVECTOR a, b, expected;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the operands when a case
// fails.
void PrintTo(const CrossCase& c, std::ostream* os) {
  *os << c.a << " x " << c.b;
}

class VectorCrossTable : public ::testing::TestWithParam<CrossCase> {};

TEST_P(VectorCrossTable, FollowsTheRightHandRuleOnComponents) {
  const CrossCase& c = GetParam();
  D3DVECTOR out;
  VectorCross(c.a, c.b, out);
  ExpectVectorExact(out, c.expected);
}

// The third case swaps the operands of z = x × y, which flips the sign. The fourth is (2·6 - 3·5,
// 3·4 - 1·6, 1·5 - 2·4). The last has parallel operands, so each component cancels to 0.
INSTANTIATE_TEST_SUITE_P(Cases, VectorCrossTable,
                         ::testing::Values(CrossCase{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                           CrossCase{{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}},
                                           CrossCase{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
                                           CrossCase{{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
                                           CrossCase{{2, 4, 6}, {1, 2, 3}, {0, 0, 0}}));

// All components must be computed before one is stored. Writing x = -3 into `a` first would turn y
// into 3·4 - (-3)·6 = 30 instead of 6.
TEST(VectorCross, OutputMayAliasEitherOperand) {
  D3DVECTOR a{1, 2, 3};
  VectorCross(a, {4, 5, 6}, a);
  ExpectVectorExact(a, {-3, 6, -3});
  D3DVECTOR b{4, 5, 6};
  VectorCross({1, 2, 3}, b, b);
  ExpectVectorExact(b, {-3, 6, -3});
}

TEST(VectorDot, SumsInExtendedPrecision) {
  EXPECT_EQ(VectorDot({1, 2, 3}, {4, -5, 6}), 12.0f);
  EXPECT_EQ(VectorDot({1, 0, 0}, {0, 7, 0}), 0.0f);
  // 1e15f + 1 is not a float, so a float accumulator would lose the 1 and return 0.
  EXPECT_EQ(VectorDot({1e15f, 1.0f, -1e15f}, {1, 1, 1}), 1.0f);
}

struct LengthCase {
  D3DVECTOR v;
  float expected;
};

void PrintTo(const LengthCase& c, std::ostream* os) {
  *os << c.v;
}

class VectorLengthTable : public ::testing::TestWithParam<LengthCase> {};

TEST_P(VectorLengthTable, IsTheEuclideanNorm) {
  EXPECT_FLOAT_EQ(VectorLength(GetParam().v), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VectorLengthTable,
    ::testing::Values(LengthCase{{3, 4, 0}, 5.0f}, LengthCase{{-3, 0, -4}, 5.0f},
                      LengthCase{{0, 0, 0}, 0.0f}, LengthCase{{1, 1, 1}, 1.7320508f},
                      // The squares overflow a float but not the extended intermediate.
                      LengthCase{{2e38f, 2e38f, 0}, 2.8284271e38f},
                      // The squares underflow a float but not the extended intermediate.
                      LengthCase{{3e-30f, 4e-30f, 0}, 5e-30f}));

// Stricter than the table above: the root must come back as the very same float, even for 1e-6f,
// whose square has to be rounded.
TEST(VectorLength, ExactSquareRootsAreExact) {
  EXPECT_EQ(VectorLength({3, 4, 0}), 5.0f);
  EXPECT_EQ(VectorLength({0, 1e-6f, 0}), 1e-6f);
  EXPECT_EQ(VectorLength({2, -3, 6}), 7.0f);
}

TEST(VectorNormalize, GivesTheUnitVector) {
  D3DVECTOR out;
  VectorNormalize({3, 0, -4}, out);
  ExpectVectorFloatEq(out, {0.6f, 0.0f, -0.8f});
  // The length is 5e-30. Squares kept as floats would underflow to 0, and the zero-length rule
  // would then give the zero vector.
  VectorNormalize({3e-30f, 4e-30f, 0}, out);
  ExpectVectorFloatEq(out, {0.6f, 0.8f, 0.0f});
  D3DVECTOR inPlace{0, -2.5f, 0};
  VectorNormalize(inPlace, inPlace);
  ExpectVectorExact(inPlace, {0, -1, 0});
}

// A zero divisor (and so a zero vector to normalise) gives the zero vector, never inf or NaN.
TEST(ZeroDivisor, GivesTheZeroVector) {
  // Starting from 9s, and going back to them before each call, keeps an output that was not
  // written from passing as zero.
  D3DVECTOR out{9, 9, 9};
  VectorDivide({1, -2, 3}, 0.0f, out);
  ExpectVectorExact(out, {0, 0, 0});
  out = {9, 9, 9};
  VectorDivide({1, -2, 3}, -0.0f, out);
  ExpectVectorExact(out, {0, 0, 0});
  out = {9, 9, 9};
  VectorNormalize({0, 0, 0}, out);
  ExpectVectorExact(out, {0, 0, 0});
}

// 1e-40f is denormal. The divisor must be compared with zero itself: a small tolerance, or
// flushing denormals to zero, would give 0 here.
TEST(ZeroDivisor, TinyNonZeroDivisorStillDivides) {
  D3DVECTOR out;
  VectorDivide({1e-40f, 0, 0}, 1e-40f, out);
  EXPECT_FLOAT_EQ(out.x, 1.0f);
}

}  // namespace
