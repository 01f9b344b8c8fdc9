// The orbit angle stays within [0, 2 pi] however a step lands near 2 pi. The float nearest
// 2 pi (6.2831855f) lies above it, so a step that lands there must still be reduced; the float
// just below (6.2831850f) must not.
#include <cmath>
#include <vector>

#include "tests/app/app_fixture.h"

namespace {

constexpr long double kTwoPi = 6.283185307179586L;
constexpr float kNearestTwoPi = 6.2831855f;

// Every float whose step of 0.05 lands within a few dozen floats of 2 pi.
std::vector<float> AnglesSteppingNearTwoPi() {
  std::vector<float> angles;
  float a = static_cast<float>(kTwoPi - 0.05L);
  for (int k = 0; k < 32; ++k) a = std::nextafter(a, 0.0f);
  for (int k = 0; k < 64; ++k, a = std::nextafter(a, 7.0f)) angles.push_back(a);
  return angles;
}

bool InsideTheCircle(float angle) {
  return angle >= 0.0f && static_cast<long double>(angle) <= kTwoPi;
}

TEST(OrbitAngleNearTwoPi, EveryStepLandingNearTwoPiEndsInsideTheCircle) {
  ASSERT_GT(static_cast<long double>(kNearestTwoPi), kTwoPi);
  int landedOnNearest = 0;
  for (const float angle : AnglesSteppingNearTwoPi()) {
    const float step = static_cast<float>(static_cast<long double>(angle) + 0.05L);
    landedOnNearest += step == kNearestTwoPi ? 1 : 0;
    const float advanced = AdvanceOrbitAngle(angle);
    EXPECT_TRUE(InsideTheCircle(advanced)) << angle << " advanced to " << advanced;
    // An angle below 2 pi is kept as it is.
    if (static_cast<long double>(step) < kTwoPi) {
      EXPECT_EQ(advanced, step) << angle;
    }
  }
  EXPECT_GT(landedOnNearest, 0) << "no step landed on the float nearest 2 pi";
  EXPECT_TRUE(InsideTheCircle(AdvanceOrbitAngle(kNearestTwoPi)));
}

class FrameLoopNearTwoPi : public AppFixture {
 protected:
  FrameLoopNearTwoPi() {
    InstallRuntime();
    CreateWindow();
    services.tick = 1000;
    frmD3D->FormActivate(frmD3D);
  }
};

// The frame loop's caption update advances the angle; from each angle near 2 pi it ends inside.
TEST_F(FrameLoopNearTwoPi, TheCaptionUpdateLeavesTheAngleInsideTheCircle) {
  DWORD now = 1000;
  for (const float angle : AnglesSteppingNearTwoPi()) {
    OrbitAngle = angle;
    now += 20;
    IdleAt(now);
    EXPECT_NE(OrbitAngle, angle) << "the caption update advanced nothing";
    EXPECT_TRUE(InsideTheCircle(OrbitAngle)) << angle << " advanced to " << OrbitAngle;
  }
}

}  // namespace
