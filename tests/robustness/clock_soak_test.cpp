// Millions of frame steps under a hostile tick counter: one that wraps, stalls for millions of
// frames and jumps ahead by hours or almost a whole turn of the counter. The caption must keep
// its form, the angle its range, the frame count its meaning, and the loop must never sleep.
#include <cstdint>
#include <limits>
#include <string>

#include "tests/robustness/soak_world.h"

namespace {

using robustness::IsAngleInRange;
using robustness::IsValidCaption;
using robustness::SoakWorld;

// The soaks lean on this check, so it must refuse every near miss.
TEST(CaptionCheck, AcceptsTheRateFormatAndNothingNear) {
  for (const char* good : {"frmD3D", "FPS =   0.00", "FPS =  60.00", "FPS = 312.50",
                           "FPS = 1000.00", "FPS =  -2.50", "FPS = -80935456.00"}) {
    EXPECT_TRUE(IsValidCaption(good)) << good;
  }
  for (const char* bad :
       {"", "frmD3D ", "FPS = 0.00", "FPS =  60.0", "FPS = 60.001", "FPS =  6O.00", "FPS = --1.00",
        "fps =  60.00", "FPS =  60.00 ", "FPS=   60.00", "FPS = 1e+05.00", "FPS =    nan",
        "FPS =   -inf", "FPS = -.50000", "FPS =  60,00"}) {
    EXPECT_FALSE(IsValidCaption(bad)) << bad;
  }
}

struct ClockPhase {
  DWORD jump;       // added to the counter as the phase starts
  DWORD msPerRead;  // how far each reading moves the counter; 0 stalls it
  int steps;
};

// One round: running at 1 ms a reading (16 frames per caption), a long stall, a jump of three
// hours, a jump of almost 2^32 ms.
constexpr ClockPhase kRound[] = {
    {0, 1, 2000},
    {0, 0, 200000},
    {10800000, 1, 1000},
    {0xFFFFFF00u, 1, 1000},
};
constexpr int kRounds = 15;

TEST(ClockSoak, WrappingStallingAndJumpingCounterOverMillionsOfFrames) {
  SoakWorld world;
  TfrmD3D& window = world.CreateWindow();
  world.services.tick = 0xFFFFFFFFu - 1000;  // the first phase runs across the wrap
  window.FormActivate(&window);

  std::int64_t steps = 0;
  std::size_t captionsSeen = world.backend->Captions().size();
  std::int32_t framesSinceCaption = 0;
  for (int round = 0; round < kRounds; ++round) {
    for (const ClockPhase& phase : kRound) {
      world.services.tick += phase.jump;
      world.services.step = phase.msPerRead;
      bool firstCaptionOfPhase = true;
      for (int i = 0; i < phase.steps; ++i, ++steps) {
        ASSERT_FALSE(world.Idle()) << "the loop was let sleep at step " << steps;
        ++framesSinceCaption;
        if (world.backend->Captions().size() != captionsSeen) {
          captionsSeen = world.backend->Captions().size();
          const std::string& caption = world.backend->Caption();
          ASSERT_TRUE(IsValidCaption(caption)) << caption << " at step " << steps;
          // Steady at 1 ms a reading: 16 frames in every 16 ms, across the wrap too.
          if (phase.msPerRead == 1 && !firstCaptionOfPhase) {
            ASSERT_EQ(caption, "FPS = 1000.00") << "at step " << steps;
          }
          firstCaptionOfPhase = false;
          framesSinceCaption = 0;
        }
        ASSERT_EQ(FrameCount, framesSinceCaption) << "at step " << steps;
        ASSERT_TRUE(IsAngleInRange(OrbitAngle)) << OrbitAngle << " at step " << steps;
      }
    }
  }
  EXPECT_EQ(world.runtime.presents, static_cast<std::uint64_t>(steps));
  // 2000 / 16 in the first phase, then 1000 / 16 after each jump, give at least 250 a round.
  EXPECT_GE(captionsSeen, static_cast<std::size_t>(250 * kRounds));
  world.application.reset();
  EXPECT_EQ(world.runtime.Live(), 0);
  EXPECT_EQ(world.runtime.overReleases, 0);
}

// A stalled clock, then one frame a little later: the rate covers every stalled frame, and its
// 32-bit frame product wraps once the count passes 2147483.
struct StallCase {
  int stalledFrames;
  DWORD then;  // ms the counter moves before the next frame
  const char* caption;
};

TEST(ClockSoak, MillionsOfStalledFramesThenOneStep) {
  const StallCase cases[] = {
      {2147482, 16, "FPS = 134217687.50"},   // 2147483 * 1000 still fits
      {2147483, 16, "FPS = -134217706.00"},  // 2147484000 - 2^32 = -2147483296
      {2999999, 16, "FPS = -80935456.00"},   // 3000000000 - 2^32 = -1294967296
      {10799, 10800000, "FPS =   1.00"},     // three hours
      {0, 0xFFFFFFFFu, "FPS =   0.00"},      // the longest difference the counter can hold
  };
  for (const StallCase& c : cases) {
    SoakWorld world;
    TfrmD3D& window = world.CreateWindow();
    world.services.tick = 0xFFFFFFF0u;  // so the last step wraps the counter
    window.FormActivate(&window);
    for (int i = 0; i < c.stalledFrames; ++i) ASSERT_FALSE(world.Idle());
    EXPECT_EQ(FrameCount, c.stalledFrames) << c.caption;
    EXPECT_EQ(world.backend->Captions().size(), 1u) << "no caption while the clock stands";
    EXPECT_EQ(OrbitAngle, 0.0f);

    world.services.tick += c.then;
    EXPECT_FALSE(world.Idle());
    EXPECT_EQ(world.backend->Caption(), c.caption);
    EXPECT_EQ(FrameCount, 0);
    EXPECT_EQ(OrbitAngle, 0.05f);
  }
}

// Two billion stalled frames take too long to run, so the count starts at its limit: it wraps
// like the platform's 32-bit integer instead of overflowing (the sanitizer run would stop here),
// and the rate uses the wrapped count: (-2147483647 * 1000) mod 2^32 = 1000 frames in 16 ms.
TEST(ClockSoak, FrameCountWrapsAtItsLimit) {
  SoakWorld world;
  TfrmD3D& window = world.CreateWindow();
  world.services.tick = 5000;
  window.FormActivate(&window);
  FrameCount = std::numeric_limits<std::int32_t>::max();
  EXPECT_FALSE(world.Idle());
  EXPECT_EQ(FrameCount, std::numeric_limits<std::int32_t>::min());
  world.services.tick += 16;
  EXPECT_FALSE(world.Idle());
  EXPECT_EQ(world.backend->Caption(), "FPS =  62.50");
}

}  // namespace
