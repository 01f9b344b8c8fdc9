#include <cmath>
#include <string>

#include "tests/app/app_fixture.h"

namespace {

class FrameLoop : public AppFixture {
 protected:
  FrameLoop() {
    InstallRuntime();
    CreateWindow();
    services.tick = 1000;
    frmD3D->FormActivate(frmD3D);
  }
};

TEST_F(FrameLoop, CaptionWaitsForSixteenMilliseconds) {
  EXPECT_FALSE(IdleAt(1015));
  EXPECT_EQ(backend->Caption(), "frmD3D");
  EXPECT_EQ(FrameCount, 1);
  EXPECT_EQ(OrbitAngle, 0.0f);
  EXPECT_EQ(frmD3D->CurrentTick, 1015u);

  EXPECT_FALSE(IdleAt(1016));
  EXPECT_EQ(backend->Caption(), "FPS = 125.00");  // 2 frames in 16 ms
  EXPECT_EQ(FrameCount, 0);
  EXPECT_EQ(OrbitAngle, 0.05f);
  EXPECT_EQ(frmD3D->LastTick, 1016u);
}

struct RateCase {
  std::int32_t framesBefore;  // frames already counted; the idle call adds one
  DWORD last;
  DWORD now;
  const char* caption;
};

TEST_F(FrameLoop, RateIsFramesTimesThousandOverUnsignedElapsed) {
  const RateCase cases[] = {
      {59, 1000, 2000, "FPS =  60.00"},
      {4, 1000, 1016, "FPS = 312.50"},
      {0, 1000, 4000, "FPS =   0.33"},
      {31, 0xFFFFFFF0u, 0x10u, "FPS = 1000.00"},  // the counter wrapped: 32 ms elapsed
      {99999, 0, 16, "FPS = 6250000.00"},
  };
  for (const RateCase& c : cases) {
    FrameCount = c.framesBefore;
    frmD3D->LastTick = c.last;
    IdleAt(c.now);
    EXPECT_EQ(backend->Caption(), c.caption) << c.framesBefore << " frames, " << c.now;
  }
}

TEST_F(FrameLoop, SecondTickReadingBecomesLastTick) {
  services.step = 3;  // every reading is 3 ms after the one before
  IdleAt(1020);       // reads 1020 for the rate, then 1023 for the next interval
  EXPECT_EQ(frmD3D->CurrentTick, 1020u);
  EXPECT_EQ(frmD3D->LastTick, 1023u);
}

TEST_F(FrameLoop, CounterSurvivesMinimiseAndRestore) {
  IdleAt(1001);
  IdleAt(1002);
  IdleAt(1003);
  frmD3D->ApplicationEvents1Minimize(frmD3D->ApplicationEvents1);
  runtime.ClearLog();
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(IdleAt(2000 + i));
  EXPECT_EQ(runtime.Count("Clear"), 0);  // nothing drawn while minimised
  EXPECT_EQ(backend->Caption(), "frmD3D");
  frmD3D->ApplicationEvents1Restore(frmD3D->ApplicationEvents1);
  IdleAt(5000);
  // Four frames over the whole 4000 ms since activation, the minimised time included.
  EXPECT_EQ(backend->Caption(), "FPS =   1.00");
  EXPECT_EQ(runtime.Count("Clear"), 1);
}

TEST_F(FrameLoop, FailedFrameStopsRenderingAndLeavesDoneTrue) {
  runtime.FailOn("Present", D3DERR_DEVICELOST, /*skip=*/2);
  EXPECT_FALSE(IdleAt(1001));
  EXPECT_FALSE(IdleAt(1002));
  EXPECT_TRUE(IdleAt(1003));
  ASSERT_EQ(services.boxes.size(), 1u);
  EXPECT_EQ(services.boxes[0].caption, "Render");
  EXPECT_EQ(services.boxes[0].text,
            "The device is lost and cannot be restored at the current time, so rendering is not "
            "possible.");
  EXPECT_EQ(services.boxes[0].type, MB_OK);
  EXPECT_EQ(services.boxes[0].owner, backend->Handle());
  EXPECT_FALSE(frmD3D->Rendering);
  EXPECT_EQ(FrameCount, 3);  // the failed frame was counted
  EXPECT_EQ(runtime.Live(), 0);
  EXPECT_EQ(frmD3D->Device, nullptr);

  runtime.ClearLog();
  EXPECT_FALSE(IdleAt(1100));
  EXPECT_TRUE(runtime.log.empty());
  EXPECT_EQ(services.boxes.size(), 1u);

  // Restoring turns rendering back on, but the objects are gone for good.
  frmD3D->ApplicationEvents1Minimize(frmD3D->ApplicationEvents1);
  frmD3D->ApplicationEvents1Restore(frmD3D->ApplicationEvents1);
  EXPECT_TRUE(IdleAt(1200));
  ASSERT_EQ(services.boxes.size(), 2u);
  EXPECT_EQ(services.boxes[1].caption, "Render");
  EXPECT_EQ(services.boxes[1].text,
            "An undetermined error occurred inside the Direct3D subsystem.");
}

// A frame that fails, at whichever call, leaves the clock readings, the caption and the angle
// as the last successful frame left them, though it is late enough for a caption update.
TEST_F(FrameLoop, AFailedFrameLeavesTicksCaptionAndAngleAlone) {
  const char* const calls[] = {"Clear", "BeginScene", "EndScene", "Present"};
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    scripted::Runtime local;
    TfrmD3D window(nullptr);
    window.FormCreate(&window);
    TfrmD3D* const mainWindow = frmD3D;
    frmD3D = &window;
    services.tick = 1000;
    window.FormActivate(&window);
    FrameCount = 0;
    OrbitAngle = 0.0f;
    EXPECT_FALSE(IdleAt(1001));
    EXPECT_FALSE(IdleAt(1002));
    local.FailOn(call, D3DERR_INVALIDCALL);
    EXPECT_TRUE(IdleAt(1020));
    EXPECT_EQ(window.CurrentTick, 1002u);
    EXPECT_EQ(window.LastTick, 1000u);
    EXPECT_EQ(window.Caption(), "frmD3D");
    EXPECT_EQ(OrbitAngle, 0.0f);
    EXPECT_EQ(FrameCount, 3);
    frmD3D = mainWindow;
  }
  scripted::Runtime::current = &runtime;
}

TEST(OrbitAngle, AdvancesByFiveHundredthsAndWrapsAboveTwoPi) {
  EXPECT_EQ(AdvanceOrbitAngle(0.0f), 0.05f);
  EXPECT_EQ(AdvanceOrbitAngle(6.25f),
            static_cast<float>(static_cast<long double>(static_cast<float>(6.25L + 0.05L)) -
                               6.283185307179586L));
  EXPECT_NEAR(AdvanceOrbitAngle(6.25f), 6.30 - 2 * M_PI, 1e-6);

  // The float just below 2 pi stays; the float nearest 2 pi lies above it and wraps.
  const float below = 6.2831850f;
  const float above = 6.2831855f;
  ASSERT_LT(static_cast<long double>(below), 6.283185307179586L);
  ASSERT_GT(static_cast<long double>(above), 6.283185307179586L);
  EXPECT_EQ(AdvanceOrbitAngle(below - 0.05f), static_cast<float>(below - 0.05L + 0.05L));
  EXPECT_LT(AdvanceOrbitAngle(above - 0.0499999f), 1e-5f);

  float angle = 0.0f;
  for (int i = 0; i < 10000; ++i) {
    angle = AdvanceOrbitAngle(angle);
    ASSERT_GE(angle, 0.0f);
    ASSERT_LE(static_cast<long double>(angle), 6.283185307179586L);
  }
}

TEST_F(FrameLoop, EscapeClosesAndOtherKeysDoNothing) {
  for (WORD key : {WORD{13}, WORD{32}, WORD{'Q'}, WORD{'X'}}) {
    frmD3D->FormKeyDown(frmD3D, key, vcl::ssShift);
    EXPECT_FALSE(application->Terminated());
  }
  frmD3D->ApplicationEvents1Minimize(frmD3D->ApplicationEvents1);  // closes from any state
  WORD escape = VK_ESCAPE;
  frmD3D->FormKeyDown(frmD3D, escape, 0);
  EXPECT_TRUE(application->Terminated());
}

}  // namespace
