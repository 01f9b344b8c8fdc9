// One thread, a window that takes frames late and offers its memory: a frame that begins with a
// whole colour clear is drawn straight into that memory and held there until the next frame
// shows whether it needs the pixels. Every frame shown must be the one the copying path shows
// (the same window not offering memory), in the same order, at most one Present late.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bench/scene_rig.h"
#include "device/d3d8.h"
#include "platform/d3d8/device.h"
#include "platform/d3d8/runtime.h"
#include "platform/win32/memory_window.h"
#include "tests/runtime/runtime_fixture.h"
#include "tests/support/clip_space_triangles.h"
#include "tests/support/forced_thread_count.h"
#include "tests/support/frame_steps.h"

namespace {

using test_support::ClipSpaceVertex;
using test_support::kClipSpaceFvf;
using test_support::kClipTriangles;

using Frame = std::vector<std::uint32_t>;

// A window in memory that keeps every frame it shows, however it got it, and notes a shown
// frame whose pixels change before the next one is shown (memory written after it went back).
class RecordingWindow final : public NativeWindow {
 public:
  RecordingWindow(int width, int height, bool offersMemory) : inner_(width, height) {
    inner_.QueueFrames(true);
    inner_.OfferFrameMemory(offersMemory);
  }

  void GetClientSize(int* width, int* height) const override {
    inner_.GetClientSize(width, height);
  }
  bool PresentPixels(const std::uint32_t* pixels, int width, int height) override {
    CheckShownUnchanged();
    const bool accepted = inner_.PresentPixels(pixels, width, height);
    shown_.push_back(inner_.Frame());
    return accepted;
  }
  bool QueuesFrames() const override { return inner_.QueuesFrames(); }
  std::uint32_t* FrameMemory(int width, int height) override {
    CheckShownUnchanged();
    return inner_.FrameMemory(width, height);
  }
  bool FinishFrameMemory(bool show) override {
    CheckShownUnchanged();
    const bool accepted = inner_.FinishFrameMemory(show);
    if (show) shown_.push_back(inner_.Frame());
    return accepted;
  }

  MemoryWindow& Inner() { return inner_; }
  const std::vector<Frame>& Shown() {
    CheckShownUnchanged();
    return shown_;
  }
  bool ShownFrameChanged() const { return shownChanged_; }

 private:
  void CheckShownUnchanged() {
    if (!shown_.empty() && inner_.Frame() != shown_.back()) shownChanged_ = true;
  }

  MemoryWindow inner_;
  std::vector<Frame> shown_;
  bool shownChanged_ = false;
};

// A device (of one thread unless told) on a window of its own, with a second window to present
// into instead, running frames written as strings of the shared steps, each frame ended by a
// Present, and steps of this suite's own:
//   o  present into the second window        s  the window stops accepting frames
//   n  the window stops taking frames late
class DeviceFrames {
 public:
  explicit DeviceFrames(bool offersMemory, int threads = 1)
      : window_(kWidth, kHeight, offersMemory), other_(kWidth, kHeight, offersMemory) {
    test_support::ForcedThreadCount forced(threads);
    root_ = swd3d::CreateRoot(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p = runtime_test::ProgramParameters();
    EXPECT_EQ(runtime_test::CreateProgramDevice(root_, &window_, &p, &device_), S_OK);
    EXPECT_EQ(static_cast<swd3d::Device*>(device_)->DrawThreads(), threads);
    EXPECT_EQ(device_->CreateVertexBuffer(sizeof(kClipTriangles), 0, kClipSpaceFvf, D3DPOOL_MANAGED,
                                          &buffer_),
              S_OK);
    WriteVertices(0);
    device_->SetStreamSource(0, buffer_, sizeof(ClipSpaceVertex));
    device_->SetVertexShader(kClipSpaceFvf);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  }
  ~DeviceFrames() { Release(); }
  DeviceFrames(const DeviceFrames&) = delete;
  DeviceFrames& operator=(const DeviceFrames&) = delete;

  RecordingWindow& Window() { return window_; }
  RecordingWindow& Other() { return other_; }

  // One frame; without `present`, it is left unpresented.
  HRESULT Run(const std::string& steps, bool present = true) {
    const auto k = static_cast<DWORD>(frame_++);
    bool elsewhere = false;
    device_->BeginScene();
    for (std::size_t s = 0; s < steps.size(); ++s) {
      switch (test_support::RunSharedStep(device_, steps[s], k, s, kWidth, kHeight,
                                          [this](DWORD turn) { WriteVertices(turn); })) {
        case test_support::StepOutcome::kDone:
          break;
        case test_support::StepOutcome::kNotRefused:
          ADD_FAILURE() << "a colour clear with stencil was accepted";
          break;
        case test_support::StepOutcome::kNotShared:
          RunOwnStep(steps[s], elsewhere);
          break;
      }
    }
    device_->EndScene();
    if (!present) return S_OK;
    return device_->Present(nullptr, nullptr, elsewhere ? &other_ : nullptr, nullptr);
  }

  void Release() {
    if (device_ == nullptr) return;
    device_->SetStreamSource(0, nullptr, 0);
    buffer_->Release();
    device_->Release();
    root_->Release();
    device_ = nullptr;
  }

  static constexpr int kWidth = 61;
  static constexpr int kHeight = 45;

 private:
  void RunOwnStep(char step, bool& elsewhere) {
    switch (step) {
      case 'o':
        elsewhere = true;
        break;
      case 's':
        window_.Inner().StopAccepting();
        break;
      case 'n':
        window_.Inner().QueueFrames(false);
        break;
      default:
        ADD_FAILURE() << "no step " << step;
    }
  }

  void WriteVertices(DWORD turn) {
    const test_support::TurnedTriangles turned(turn);
    BYTE* data = nullptr;
    ASSERT_EQ(buffer_->Lock(0, 0, &data, 0), S_OK);
    std::memcpy(data, turned.vertices, sizeof(turned.vertices));
    buffer_->Unlock();
  }

  RecordingWindow window_;
  RecordingWindow other_;
  IDirect3D8* root_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  IDirect3DVertexBuffer8* buffer_ = nullptr;
  int frame_ = 0;
};

using Sequence = test_support::FrameSequence;

// All but the last frame of each end up shown: the last stays held in the window's memory.
const std::vector<Sequence> kSequences = test_support::SharedSequencesAnd({
    {"presents into another window", {"Cd", "Cdo", "Cd", "o", "Cd", "do", "", "Cd", "Cdo", "Cd"}},
});

TEST(FramesInWindowMemory, ShowTheCopyingPathsFramesInOrderAtMostOnePresentLate) {
  for (const Sequence& sequence : kSequences) {
    SCOPED_TRACE(sequence.name);
    DeviceFrames copying(false);
    DeviceFrames direct(true);
    for (std::size_t k = 0; k < sequence.frames.size(); ++k) {
      ASSERT_EQ(copying.Run(sequence.frames[k]), S_OK);
      ASSERT_EQ(direct.Run(sequence.frames[k]), S_OK);
      const auto copied = copying.Window().Shown().size();
      const auto shown = direct.Window().Shown().size();
      EXPECT_TRUE(shown == copied || shown + 1 == copied) << "frame " << k;
    }
    for (const bool other : {false, true}) {
      const std::vector<Frame>& copied = other ? copying.Other().Shown() : copying.Window().Shown();
      const std::vector<Frame>& shown = other ? direct.Other().Shown() : direct.Window().Shown();
      EXPECT_EQ(shown.size() + (other ? 0 : 1), copied.size()) << "the last frame is held";
      for (std::size_t k = 0; k < std::min(shown.size(), copied.size()); ++k)
        EXPECT_TRUE(shown[k] == copied[k]) << (other ? "other window, " : "") << "frame " << k;
    }
    EXPECT_EQ(copying.Window().Inner().PresentsFromMemory(), 0);
    EXPECT_GT(direct.Window().Inner().PresentsFromMemory(), 0);
    EXPECT_FALSE(direct.Window().ShownFrameChanged());
    EXPECT_FALSE(direct.Other().ShownFrameChanged());
  }
}

// The program's own frames, one per angle: each goes through the window's memory, with no copy
// by PresentPixels, and arrives one Present late exactly as the copying path shows it at once.
TEST(FramesInWindowMemory, TheProgramsSceneComesThroughTheMemoryUnchanged) {
  constexpr float kAngles[] = {0.0f, 1.3f, 2.6f, 4.1f, 5.6f};
  std::vector<Frame> copied;
  {
    perf::SceneRig rig(perf::RigShape{perf::kSceneSize, perf::kSceneSize, 1, true});
    ASSERT_TRUE(rig.Ready()) << rig.Problem();
    rig.Screen().OfferFrameMemory(false);
    for (const float angle : kAngles) {
      ASSERT_EQ(rig.RenderAt(angle), S_OK);
      copied.push_back(rig.Screen().Frame());
    }
    EXPECT_EQ(rig.Screen().Presents(), static_cast<int>(std::size(kAngles)));
  }
  perf::SceneRig rig(perf::RigShape{perf::kSceneSize, perf::kSceneSize, 1, true});
  ASSERT_TRUE(rig.Ready()) << rig.Problem();
  ASSERT_EQ(rig.RealDevice().DrawThreads(), 1);
  for (std::size_t k = 0; k < std::size(kAngles); ++k) {
    ASSERT_EQ(rig.RenderAt(kAngles[k]), S_OK);
    ASSERT_EQ(rig.Screen().Presents(), static_cast<int>(k));
    EXPECT_EQ(rig.Screen().PresentsFromMemory(), static_cast<int>(k));
    if (k > 0) {
      EXPECT_TRUE(rig.Screen().Frame() == copied[k - 1]) << "angle " << kAngles[k - 1];
    }
  }
}

// A refusal is reported by the first Present after the window refused a frame: for a frame
// held in the memory, the Present after the frame's own, as with frames in flight.
struct Refusal {
  const char* name;
  std::vector<std::string> frames;      // `s`: the window stops accepting frames
  std::size_t lostCopying, lostDirect;  // the first Present to report the loss
};

const Refusal kRefusals[] = {
    {"the held frame, at the next frame's clear", {"Cd", "Cd", "sCd", "Cd"}, 2, 2},
    {"a frame just held, at the next frame's clear", {"Cd", "Cd", "Cds", "Cd", "Cd"}, 2, 3},
    {"the held frame, at a draw over it", {"Cd", "Cd", "sd", "Cd"}, 2, 2},
    {"the held frame, at a draw of a frame shown elsewhere", {"Cd", "Cd", "sdo", "Cd"}, 3, 2},
    {"the held frame, at a clear of a frame shown elsewhere", {"Cd", "Cd", "sCdo", "Cd"}, 3, 2},
    {"a frame just held, at a draw over it", {"Cd", "Cds", "d", "Cd"}, 1, 2},
    {"a frame drawn over another, at once", {"Cd", "d", "ds", "Cd"}, 2, 2},
    {"the held frame, at a Present of nothing", {"Cd", "Cd", "s", "Cd"}, 2, 2},
    {"the held frame, at a Present of nothing elsewhere", {"Cd", "Cd", "so", "Cd"}, 3, 2},
    {"a frame just held, at a Present of nothing", {"Cd", "Cds", "", "Cd"}, 1, 2},
};

TEST(FramesInWindowMemory, ARefusalIsReportedByTheFirstPresentAfterIt) {
  for (const Refusal& refusal : kRefusals) {
    for (const bool memory : {false, true}) {
      SCOPED_TRACE(std::string(refusal.name) + (memory ? ", into memory" : ", copying"));
      DeviceFrames frames(memory);
      const std::size_t lostAt = memory ? refusal.lostDirect : refusal.lostCopying;
      std::size_t shownWhenLost = 0;
      for (std::size_t k = 0; k < refusal.frames.size(); ++k) {
        const HRESULT result = frames.Run(refusal.frames[k]);
        if (k < lostAt) {
          EXPECT_EQ(result, S_OK) << "Present " << k;
          continue;
        }
        EXPECT_EQ(result, D3DERR_DEVICELOST) << "Present " << k;
        if (k == lostAt) shownWhenLost = frames.Window().Shown().size();
        EXPECT_EQ(frames.Window().Shown().size(), shownWhenLost) << "shown after the loss";
      }
    }
  }
}

// As the device goes, the frame presented last is drawn to its end and shown where it is still
// safe: in the device's own window, which still takes frames late. So every presented frame is
// shown, and with the pixels the copying path shows, however the frames went.
struct AtRelease {
  const char* name;
  int threads;
  bool memory;
};

const AtRelease kReleases[] = {
    {"one thread, into the window's memory", 1, true},
    {"one thread, copying", 1, false},
    {"workers, into the window's memory", 3, true},
    {"workers, through two colour buffers", 3, false},
    {"more workers, through two colour buffers", 8, false},
};

TEST(FramesAtRelease, EveryPresentedFrameIsShownOnceTheDeviceGoes) {
  const std::vector<std::string> frames = {"Cd", "d", "Cdd", "", "Cd", "pd", "Cd"};
  DeviceFrames copying(false);
  for (const std::string& steps : frames) ASSERT_EQ(copying.Run(steps), S_OK);
  const std::vector<Frame> expected = copying.Window().Shown();
  ASSERT_EQ(expected.size(), frames.size());
  for (const AtRelease& way : kReleases) {
    for (const bool drawnAfter : {false, true}) {
      SCOPED_TRACE(std::string(way.name) +
                   (drawnAfter ? ", a frame drawn after, never presented" : ""));
      DeviceFrames device(way.memory, way.threads);
      for (const std::string& steps : frames) ASSERT_EQ(device.Run(steps), S_OK);
      if (drawnAfter) device.Run("Cd", false);
      device.Release();
      EXPECT_TRUE(device.Window().Shown() == expected);
      EXPECT_FALSE(device.Window().ShownFrameChanged());
      if (way.memory) {
        EXPECT_NE(device.Window().Inner().FrameMemory(DeviceFrames::kWidth, DeviceFrames::kHeight),
                  nullptr)
            << "the window's memory is back";
      }
    }
  }
}

// A frame for another window (which may be gone by the time the device goes), for a window
// that no longer takes frames late, or on a device whose window refused one, is not shown as
// the device goes, and any memory it holds goes back.
struct NotShown {
  const char* name;
  std::vector<std::string> frames;
  bool stopQueuing;  // the window stops taking frames late after the last Present
};

const NotShown kNotShown[] = {
    {"presented into another window", {"Cd", "Cd", "Cdo"}, false},
    {"for a window that stopped taking frames late", {"Cd", "Cd", "Cd"}, true},
    {"on a lost device", {"Cd", "Cds", "Cd", "Cd"}, false},
};

TEST(FramesAtRelease, FramesNotForTheOwnQueuingWindowAreGivenBackUnshown) {
  for (const NotShown& c : kNotShown) {
    for (const AtRelease& way : kReleases) {
      SCOPED_TRACE(std::string(c.name) + ", " + way.name);
      DeviceFrames device(way.memory, way.threads);
      for (const std::string& steps : c.frames) device.Run(steps);
      if (c.stopQueuing) device.Window().Inner().QueueFrames(false);
      const std::size_t shown = device.Window().Shown().size();
      const std::size_t shownElsewhere = device.Other().Shown().size();
      device.Release();
      EXPECT_EQ(device.Window().Shown().size(), shown);
      EXPECT_EQ(device.Other().Shown().size(), shownElsewhere);
      device.Window().Inner().QueueFrames(true);
      if (!way.memory) continue;
      for (RecordingWindow* window : {&device.Window(), &device.Other()}) {
        EXPECT_NE(window->Inner().FrameMemory(DeviceFrames::kWidth, DeviceFrames::kHeight), nullptr)
            << "the window's memory is back";
      }
    }
  }
}

// A window that stops taking frames late while a frame is drawn into its memory gets that
// frame at once, and every frame after it.
TEST(FramesInWindowMemory, AWindowThatStopsQueuingGetsTheFrameInItsMemoryAtOnce) {
  DeviceFrames copying(false);
  DeviceFrames direct(true);
  for (DeviceFrames* frames : {&copying, &direct}) {
    for (const char* steps : {"Cd", "Cd", "Cdn"}) ASSERT_EQ(frames->Run(steps), S_OK);
    EXPECT_EQ(frames->Window().Shown().size(), 3u);
    for (const char* steps : {"Cd", "d"}) ASSERT_EQ(frames->Run(steps), S_OK);
    EXPECT_EQ(frames->Window().Shown().size(), 5u);
  }
  EXPECT_TRUE(direct.Window().Shown() == copying.Window().Shown());
  EXPECT_EQ(direct.Window().Inner().PresentsFromMemory(), 2) << "frames 0 and 1";
}

}  // namespace
