// Storms of minimise, restore, focus and stray keys through the real message loop, a device
// lost somewhere inside them, and Escape at arbitrary points: while drawing, while minimised,
// while a failure box is showing. Every turn is checked against what a user can observe, never
// against a second copy of the framework's logic: events alone never draw or count a frame; an
// idle turn attempts at most one frame (a present or a box) and counts it; nothing is drawn
// between a minimise and the next restore; the shown window, and a window restored from a
// minimise, draws at its next idle turn, and goes on drawing until minimised or failed; once the
// device is lost nothing is presented again; and the loop ends at Escape and nowhere else.
#include <cstdint>
#include <ostream>
#include <random>
#include <string>

#include "tests/robustness/soak_world.h"

namespace {

using robustness::IsAngleInRange;
using robustness::IsValidCaption;
using robustness::SoakWorld;
using vcl::WindowEventKind;

enum class Ending { Anywhere, WhileRendering, WhileMinimised, InsideBox };

struct StormCase {
  const char* name;
  unsigned seed;
  int turns;               // storm turns before the case looks for its moment to press Escape
  std::uint64_t failFrom;  // Present number that loses the device; 0 for never
  Ending ending;
  std::size_t escapeInBox;  // for InsideBox: the box during which Escape is pressed
};

std::ostream& operator<<(std::ostream& out, const StormCase& c) {
  return out << c.name;
}

// What a turn of the loop can see of the program.
struct Snapshot {
  std::uint64_t presents;
  std::size_t boxes;
  std::int32_t frameCount;
  std::size_t captions;
};

class WindowStorm : public ::testing::TestWithParam<StormCase> {
 protected:
  WindowStorm() : random_(GetParam().seed) {
    world.services.step = 0;
    if (GetParam().failFrom != 0)
      world.runtime.FailPresentsFrom(GetParam().failFrom, D3DERR_DEVICELOST);
    world.CreateWindow();
    world.backend->OnQueueEmpty = [this] { QueueEmpty(); };
    world.backend->OnWait = [this] { Waiting(); };
    world.services.OnMessageBox = [this](const win32::FakeServices::Box&) { BoxShowing(); };
  }

  // The loop found nothing to do: check what happened since the last time, then push an event
  // or let the loop idle.
  void QueueEmpty() {
    ASSERT_FALSE(escapePressed_) << "the loop went on after Escape";
    ++turn_;
    if (turn_ % 8 == 0) ++world.services.tick;  // 16 ms every 128 turns keeps captions few
    CheckTurn();
    if (ShouldPressEscape()) return PressEscape();
    if (turn_ == 1) {
      Push(WindowEventKind::Shown);
      idling_ = false;
      return;
    }
    idling_ = !PushStormEvent(false);
  }

  // After a failed frame the loop blocks; the user goes on with the storm. The idle turn that
  // failed is checked before anything is pushed.
  void Waiting() {
    if (escapePressed_) return;
    CheckTurn();
    idling_ = false;
    if (ShouldPressEscape()) return PressEscape();
    PushStormEvent(true);
  }

  void BoxShowing() {
    EXPECT_EQ(world.runtime.Live(), 0) << "a box while objects are held";
    if (GetParam().ending == Ending::InsideBox &&
        world.services.boxes.size() == GetParam().escapeInBox)
      PressEscape();
  }

  bool ShouldPressEscape() const {
    if (turn_ < GetParam().turns) return false;
    switch (GetParam().ending) {
      case Ending::Anywhere:
        return true;
      case Ending::WhileRendering:
        return drawing_;
      case Ending::WhileMinimised:
        return minimisedByUser_;
      case Ending::InsideBox:
        return false;
    }
    return false;
  }

  void PressEscape() {
    world.backend->Push(WindowEventKind::KeyDown, VK_ESCAPE);
    escapePressed_ = true;
  }

  // Minimise and restore most of the time, now and then a focus change or a stray key; left
  // alone, about one turn in three idles. Returns whether an event was pushed.
  bool PushStormEvent(bool mustPush) {
    const auto roll = random_() % 100;
    if (roll < 30) return Push(WindowEventKind::Minimized);
    if (roll < 60) return Push(WindowEventKind::Restored);
    if (roll < 62) return Push(WindowEventKind::FocusGained);
    if (roll < 64 || mustPush) {
      const WORD key = static_cast<WORD>(random_() % 256);
      if (key != VK_ESCAPE) world.backend->Push(WindowEventKind::KeyDown, key);
      return key != VK_ESCAPE || PushStormEvent(mustPush);
    }
    return false;
  }

  // Only what the user did is remembered: shown, minimised, restored after a minimise.
  bool Push(WindowEventKind kind) {
    world.backend->Push(kind);
    if (kind == WindowEventKind::Shown) resumeDue_ = true;
    if (kind == WindowEventKind::Minimized) {
      minimisedByUser_ = true;
      resumeDue_ = drawing_ = false;
    }
    if (kind == WindowEventKind::Restored && minimisedByUser_) {
      minimisedByUser_ = false;
      resumeDue_ = true;
    }
    return true;
  }

  Snapshot Take() const {
    return {world.runtime.presents, world.services.boxes.size(), FrameCount,
            world.backend->Captions().size()};
  }

  void CheckTurn() {
    const Snapshot now = Take();
    const Snapshot before = last_;
    last_ = now;
    const bool captionChanged = now.captions != before.captions;
    if (captionChanged) {
      ASSERT_TRUE(IsValidCaption(world.backend->Caption()));
    }
    ASSERT_TRUE(IsAngleInRange(OrbitAngle)) << OrbitAngle;
    ASSERT_GE(now.frameCount, 0);
    if (!idling_) {
      // Only events were dispatched since the last turn.
      ASSERT_EQ(now.presents, before.presents) << "an event drew, turn " << turn_;
      ASSERT_EQ(now.boxes, before.boxes) << "an event showed a box, turn " << turn_;
      ASSERT_EQ(now.frameCount, before.frameCount) << "an event counted, turn " << turn_;
      ASSERT_FALSE(captionChanged) << "an event wrote the caption, turn " << turn_;
      return;
    }
    ASSERT_LE(now.presents - before.presents, 1u) << "turn " << turn_;
    ASSERT_LE(now.boxes - before.boxes, 1u) << "turn " << turn_;
    const bool boxed = now.boxes != before.boxes;
    const bool presented = now.presents != before.presents;
    const bool attempted = presented || boxed;
    if (attempted) {
      ASSERT_TRUE(now.frameCount == before.frameCount + 1 ||
                  (captionChanged && now.frameCount == 0))
          << "an attempted frame is counted, turn " << turn_;
    } else {
      ASSERT_EQ(now.frameCount, before.frameCount) << "turn " << turn_;
      ASSERT_FALSE(captionChanged) << "turn " << turn_;
    }
    if (boxed) {
      ASSERT_FALSE(captionChanged) << "a failed frame wrote the caption, turn " << turn_;
    }
    if (minimisedByUser_) {
      ASSERT_FALSE(attempted) << "drew while minimised, turn " << turn_;
    }
    if (resumeDue_ || drawing_) {
      ASSERT_TRUE(attempted) << "did not draw, turn " << turn_;
    }
    if (deviceLost_) {
      ASSERT_FALSE(presented) << "presented without a device, turn " << turn_;
    }
    if (boxed) {
      ASSERT_NE(GetParam().failFrom, 0u) << "a box without a failure";
      ASSERT_GE(now.presents, GetParam().failFrom) << "a box before the failing present";
    }
    resumeDue_ = false;
    drawing_ = attempted && !boxed;
    deviceLost_ = deviceLost_ || boxed;
  }

  SoakWorld world;
  bool escapePressed_ = false;

 private:
  std::minstd_rand random_;
  int turn_ = 0;
  Snapshot last_{0, 0, 0, 1};
  bool idling_ = false;           // the last turn pushed nothing, so the loop idled after it
  bool minimisedByUser_ = false;  // a minimise was pushed and no restore since
  bool resumeDue_ = false;        // shown, or restored after a minimise, and not idled since
  bool drawing_ = false;          // the last idle turn presented and nothing stopped it since
  bool deviceLost_ = false;       // a box has been shown
};

TEST_P(WindowStorm, DrawsOnlyWhileRestoredAndEndsAtEscape) {
  world.application->Run();

  EXPECT_TRUE(escapePressed_);
  EXPECT_TRUE(world.backend->Destroyed());
  const auto& boxes = world.services.boxes;
  if (GetParam().failFrom == 0) {
    EXPECT_TRUE(boxes.empty());
  }
  // The device is lost at the failing present and nothing is presented after it.
  if (!boxes.empty()) {
    EXPECT_EQ(world.runtime.presents, GetParam().failFrom);
  }
  if (GetParam().ending == Ending::InsideBox) {
    EXPECT_EQ(boxes.size(), GetParam().escapeInBox);
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].caption, "Render");
    EXPECT_EQ(boxes[i].text,
              i == 0 ? "The device is lost and cannot be restored at the current time, so "
                       "rendering is not possible."
                     : "An undetermined error occurred inside the Direct3D subsystem.");
  }
  EXPECT_TRUE(IsValidCaption(world.backend->Caption()));
  world.application.reset();
  EXPECT_EQ(world.runtime.Live(), 0);
  EXPECT_EQ(world.runtime.overReleases, 0);
}

// Escape at arbitrary turns of short storms, and long storms ending in each kind of state.
const StormCase kStorms[] = {
    {"EscapeAtTurn1", 1, 1, 0, Ending::Anywhere, 0},
    {"EscapeAtTurn2", 2, 2, 0, Ending::Anywhere, 0},
    {"EscapeAtTurn37", 3, 37, 0, Ending::Anywhere, 0},
    {"EscapeAtTurn1000", 4, 1000, 0, Ending::Anywhere, 0},
    {"LongStormEndingWhileRendering", 5, 1000000, 0, Ending::WhileRendering, 0},
    {"LongStormEndingWhileMinimised", 6, 1000000, 0, Ending::WhileMinimised, 0},
    {"DeviceLostEndingWhileMinimised", 7, 1000000, 20000, Ending::WhileMinimised, 0},
    {"DeviceLostEscapeInFirstBox", 8, 0, 500, Ending::InsideBox, 1},
    {"DeviceLostEscapeInFiftiethBox", 9, 0, 500, Ending::InsideBox, 50},
};

std::string StormName(const ::testing::TestParamInfo<StormCase>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Storms, WindowStorm, ::testing::ValuesIn(kStorms), StormName);

}  // namespace
