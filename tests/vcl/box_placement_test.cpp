/*
 * Checks where win32::PlaceBox puts a message box: centred over its owner, then moved as far as
 * needed to lie on the screen. One parameterised test compares each case with its worked origin
 * and, for boxes that fit, also checks all four edges.
 */
#include "platform/win32/box_placement.h"

#include <gtest/gtest.h>

namespace {

using win32::BoxRect;

struct PlacementCase {
  const char* name;
  BoxRect owner;
  int width, height;
  int wantX, wantY;
};

// A 1280 x 1024 screen, as on the display where the box was once cut off at the right.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

class BoxPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(BoxPlacement, CentredOverTheOwnerAndOnScreen) {
  const PlacementCase& c = GetParam();
  const win32::BoxOrigin origin =
      win32::PlaceBox(c.owner, c.width, c.height, kScreenWidth, kScreenHeight);
  EXPECT_EQ(origin.x, c.wantX);
  EXPECT_EQ(origin.y, c.wantY);
  // A box larger than the screen cannot have all its edges on it, so for such a box the exact
  // origin is the whole check.
  if (c.width <= kScreenWidth && c.height <= kScreenHeight) {
    EXPECT_GE(origin.x, 0);
    EXPECT_GE(origin.y, 0);
    EXPECT_LE(origin.x + c.width, kScreenWidth);
    EXPECT_LE(origin.y + c.height, kScreenHeight);
  }
}

// The wanted values halve each size separately, rounding down. CentredWindow: 440 + 200 - 229 =
// 411 and 312 + 200 - 43 = 469. OwnerAtTheRightEdge: 1100 + 200 - 229 = 1071 would overhang, so x
// becomes 1280 - 459 = 821.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoxPlacement,
    ::testing::Values(
        // the program's centred 400 x 400 window and a box wider than it
        PlacementCase{"CentredWindow", {440, 312, 400, 400}, 459, 87, 411, 469},
        PlacementCase{"NoOwnerCentresOnScreen", {}, 459, 87, 411, 469},
        PlacementCase{"OwnerAtTheRightEdge", {1100, 100, 400, 400}, 459, 87, 821, 257},
        PlacementCase{"OwnerPartlyOffLeftAndTop", {-300, -350, 400, 400}, 459, 87, 0, 0},
        PlacementCase{"OwnerBelowTheScreen", {500, 1000, 400, 400}, 200, 100, 600, 924},
        PlacementCase{"OwnerEntirelyOffScreen", {3000, 3000, 400, 400}, 200, 100, 1080, 924},
        PlacementCase{"BoxWiderThanTheScreen", {440, 312, 400, 400}, 1500, 87, 0, 469},
        PlacementCase{"OddSizesRoundDown", {0, 0, 401, 401}, 101, 101, 150, 150}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
