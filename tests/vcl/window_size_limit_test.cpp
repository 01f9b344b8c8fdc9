/*
 * Pins down the two size rules for windows: WindowSurfaceFits accepts or rejects a pair of sides,
 * and BoundedWindowSide pulls one side into 0 to kMaxWindowSide. They differ at zero, which is a
 * valid clamped side but never a surface that fits.
 */
#include "platform/vcl/window_size_limit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

struct SizeCase {
  int width;
  int height;
  bool fits;
};

class WindowSurfaceSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WindowSurfaceSize, FitsOnlyWithinTheBound) {
  const SizeCase c = GetParam();
  EXPECT_EQ(vcl::WindowSurfaceFits(c.width, c.height), c.fits);
}

// Each side is held to the bound on its own, so 32767 x 1 fails despite its small area. 23170 x
// 23170 x 4 is 2147395600, just under INT_MAX, yet it must fail too.
INSTANTIATE_TEST_SUITE_P(
    Sizes, WindowSurfaceSize,
    ::testing::Values(SizeCase{400, 381, true}, SizeCase{1, 1, true},
                      SizeCase{vcl::kMaxWindowSide, vcl::kMaxWindowSide, true},
                      SizeCase{vcl::kMaxWindowSide + 1, 1, false},
                      SizeCase{1, vcl::kMaxWindowSide + 1, false},
                      // 32767 is the largest side X11 allows; its square overflows 32-bit bytes
                      SizeCase{32767, 32767, false}, SizeCase{32767, 1, false},
                      // within SDL's int arithmetic, but beyond the bound
                      SizeCase{23170, 23170, false}, SizeCase{0, 0, false}, SizeCase{0, 400, false},
                      SizeCase{-1, 400, false}, SizeCase{INT_MAX, INT_MAX, false},
                      SizeCase{INT_MIN, 1, false}));

// Whatever fits, a surface's bytes (rows times a 4-byte pitch) stay within SDL's int.
TEST(WindowSurfaceSize, LargestFittingSurfaceStaysWithinInt) {
  // The first factor is widened so that the product is formed in 64 bits; in int it could overflow
  // before the comparison.
  const std::int64_t bytes = std::int64_t{vcl::kMaxWindowSide} * vcl::kMaxWindowSide * 4;
  EXPECT_LE(bytes, std::int64_t{INT_MAX});
}

// Negative sides become 0 and large ones the bound, out to both ends of int.
TEST(BoundedWindowSide, ClampsIntoZeroToTheBound) {
  EXPECT_EQ(vcl::BoundedWindowSide(400), 400);
  EXPECT_EQ(vcl::BoundedWindowSide(0), 0);
  EXPECT_EQ(vcl::BoundedWindowSide(-5), 0);
  EXPECT_EQ(vcl::BoundedWindowSide(INT_MIN), 0);
  EXPECT_EQ(vcl::BoundedWindowSide(vcl::kMaxWindowSide), vcl::kMaxWindowSide);
  EXPECT_EQ(vcl::BoundedWindowSide(32767), vcl::kMaxWindowSide);
  EXPECT_EQ(vcl::BoundedWindowSide(INT_MAX), vcl::kMaxWindowSide);
}

}  // namespace
