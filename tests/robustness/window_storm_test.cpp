// Storms of minimise, restore, focus and stray keys through the real message loop, a device
// lost somewhere inside them, and Escape at arbitrary points: while drawing, while minimised,
// while a failure box is showing. A model of what the user should see is kept beside the loop:
// frames drawn only while restored, one "Render" box per attempt to draw without a device, the
// frame count kept across minimise and restore, and the loop ending at Escape and nowhere else.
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

// What the program should do, advanced in step with the events the storm pushes.
struct Expected {
  bool activated = false;
  bool minimised = false;
  bool rendering = false;
  bool deviceGone = false;
  std::uint64_t presents = 0;
  std::size_t boxes = 0;
  std::int32_t framesSinceCaption = 0;

  void Dispatched(WindowEventKind kind) {
    if ((kind == WindowEventKind::Shown || kind == WindowEventKind::FocusGained) && !activated) {
      activated = rendering = true;
    } else if (kind == WindowEventKind::Minimized && !minimised) {
      minimised = true;
      rendering = false;
    } else if (kind == WindowEventKind::Restored && minimised) {
      minimised = false;
      rendering = true;
    }
  }

  // One idle turn: a frame, a failed frame with its box, or nothing while not rendering.
  void Idled(std::uint64_t failFrom) {
    if (!rendering) return;
    ++framesSinceCaption;
    if (!deviceGone) {
      ++presents;
      if (failFrom == 0 || presents < failFrom) return;
      deviceGone = true;
    }
    ++boxes;
    rendering = false;
  }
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

  // The loop found nothing to do: check the program against the model, then push an event or
  // let the loop idle.
  void QueueEmpty() {
    ASSERT_FALSE(escapePressed_) << "the loop went on after Escape";
    ++turn_;
    if (turn_ % 8 == 0) ++world.services.tick;  // 16 ms every 128 turns keeps captions few
    CheckAgainstModel();
    if (ShouldPressEscape()) return PressEscape();
    if (turn_ == 1) {
      Push(WindowEventKind::Shown);
      return;
    }
    if (!PushStormEvent(false)) expected_.Idled(GetParam().failFrom);
  }

  // After a failed frame the loop blocks; the user goes on with the storm.
  void Waiting() {
    if (escapePressed_) return;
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
        return expected_.rendering;
      case Ending::WhileMinimised:
        return expected_.minimised;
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

  bool Push(WindowEventKind kind) {
    world.backend->Push(kind);
    expected_.Dispatched(kind);
    return true;
  }

  void CheckAgainstModel() {
    if (world.backend->Captions().size() != captionsSeen_) {
      captionsSeen_ = world.backend->Captions().size();
      ASSERT_TRUE(IsValidCaption(world.backend->Caption())) << world.backend->Caption();
      expected_.framesSinceCaption = 0;
    }
    ASSERT_EQ(world.runtime.presents, expected_.presents) << "turn " << turn_;
    ASSERT_EQ(world.services.boxes.size(), expected_.boxes) << "turn " << turn_;
    ASSERT_EQ(FrameCount, expected_.framesSinceCaption) << "turn " << turn_;
    ASSERT_TRUE(IsAngleInRange(OrbitAngle)) << OrbitAngle;
  }

  SoakWorld world;
  Expected expected_;
  bool escapePressed_ = false;

 private:
  std::minstd_rand random_;
  int turn_ = 0;
  std::size_t captionsSeen_ = 1;
};

TEST_P(WindowStorm, DrawsOnlyWhileRestoredAndEndsAtEscape) {
  world.application->Run();

  EXPECT_TRUE(escapePressed_);
  EXPECT_TRUE(world.backend->Destroyed());
  EXPECT_EQ(world.runtime.presents, expected_.presents);
  ASSERT_EQ(world.services.boxes.size(), expected_.boxes);
  for (std::size_t i = 0; i < world.services.boxes.size(); ++i) {
    EXPECT_EQ(world.services.boxes[i].caption, "Render");
    EXPECT_EQ(world.services.boxes[i].text,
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
