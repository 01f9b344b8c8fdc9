// Frames in flight: with workers and a window that takes frames one Present late, each Present
// shows the frame before it, exactly as one thread showing every frame at once would have shown
// it; frames drawn over earlier ones keep what is under them; a refusal is reported by the
// Present that showed the refused frame.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "bench/scene_rig.h"
#include "device/d3d8.h"
#include "platform/d3d8/device.h"
#include "platform/d3d8/runtime.h"
#include "platform/win32/memory_window.h"
#include "tests/runtime/runtime_fixture.h"
#include "tests/support/clip_space_triangles.h"
#include "tests/support/forced_thread_count.h"

namespace {

using test_support::ClipSpaceVertex;
using test_support::kClipSpaceFvf;
using test_support::kClipTriangleCount;
using test_support::kClipTriangles;

using Frame = std::vector<std::uint32_t>;

// Run with the window offering its memory for frames (the bands copy each frame there) and
// without (each frame comes through PresentPixels from one of two colour buffers).
class FramesInFlight : public ::testing::TestWithParam<bool> {};

TEST_P(FramesInFlight, TheProgramsSceneArrivesOneFrameLateAndUnchanged) {
  constexpr float kAngles[] = {0.0f, 1.3f, 2.6f, 4.1f, 5.6f};
  std::vector<Frame> atOnce;
  {
    perf::SceneRig rig(perf::RigShape{perf::kSceneSize, perf::kSceneSize, 1, false});
    ASSERT_TRUE(rig.Ready()) << rig.Problem();
    for (const float angle : kAngles) {
      ASSERT_EQ(rig.RenderAt(angle), S_OK);
      atOnce.push_back(rig.Screen().Frame());
    }
  }
  for (const int threads : {2, 3, 8}) {
    perf::SceneRig rig(perf::RigShape{perf::kSceneSize, perf::kSceneSize, threads, true});
    ASSERT_TRUE(rig.Ready()) << rig.Problem();
    rig.Screen().OfferFrameMemory(GetParam());
    ASSERT_EQ(rig.RealDevice().DrawThreads(), threads);
    for (std::size_t k = 0; k < std::size(kAngles); ++k) {
      ASSERT_EQ(rig.RenderAt(kAngles[k]), S_OK);
      ASSERT_EQ(rig.Screen().Presents(), static_cast<int>(k)) << threads << " threads";
      if (k > 0) {
        EXPECT_TRUE(rig.Screen().Frame() == atOnce[k - 1])
            << threads << " threads, angle " << kAngles[k - 1];
      }
    }
  }
}

// Small frames of unlit coloured triangles straight in clip space, some drawn over the frame
// before without a clear, on a device of `threads` threads.
class FrameSequence {
 public:
  FrameSequence(int threads, bool queue, bool memory = false) : window_(kWidth, kHeight) {
    window_.QueueFrames(queue);
    window_.OfferFrameMemory(memory);
    test_support::ForcedThreadCount forced(threads);
    root_ = swd3d::CreateRoot(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p = runtime_test::ProgramParameters();
    EXPECT_EQ(runtime_test::CreateProgramDevice(root_, &window_, &p, &device_), S_OK);
    EXPECT_EQ(static_cast<swd3d::Device*>(device_)->DrawThreads(), threads);
    EXPECT_EQ(device_->CreateVertexBuffer(sizeof(kClipTriangles), 0, kClipSpaceFvf, D3DPOOL_MANAGED,
                                          &buffer_),
              S_OK);
    BYTE* data = nullptr;
    EXPECT_EQ(buffer_->Lock(0, 0, &data, 0), S_OK);
    std::memcpy(data, kClipTriangles, sizeof(kClipTriangles));
    buffer_->Unlock();
    device_->SetStreamSource(0, buffer_, sizeof(ClipSpaceVertex));
    device_->SetVertexShader(kClipSpaceFvf);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  }
  ~FrameSequence() {
    device_->SetStreamSource(0, nullptr, 0);
    buffer_->Release();
    device_->Release();
    root_->Release();
  }
  FrameSequence(const FrameSequence&) = delete;
  FrameSequence& operator=(const FrameSequence&) = delete;

  MemoryWindow& Window() { return window_; }

  // Frame k of the sequence, then Present's result. Every fourth frame draws nothing at all.
  HRESULT DrawFrame(int k) {
    if (k % 4 == 3) return device_->Present(nullptr, nullptr, nullptr, nullptr);
    if (k % 3 == 0)
      device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x203040, 1.0f, 0);
    if (k % 3 == 2) {
      const D3DRECT band{5, 7, 51, 30};
      device_->Clear(1, &band, D3DCLEAR_TARGET, 0x00A0A000u + static_cast<DWORD>(k), 0.5f, 0);
    }
    device_->BeginScene();
    device_->DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(3 * (k % kClipTriangleCount)), 2);
    device_->EndScene();
    return device_->Present(nullptr, nullptr, nullptr, nullptr);
  }

  static constexpr int kWidth = 61;
  static constexpr int kHeight = 45;

 private:
  MemoryWindow window_;
  IDirect3D8* root_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  IDirect3DVertexBuffer8* buffer_ = nullptr;
};

constexpr int kFrames = 9;

std::vector<Frame> ShownAtOnce() {
  FrameSequence one(1, true);  // one thread shows every frame at once, whatever the window
  std::vector<Frame> frames;
  for (int k = 0; k < kFrames; ++k) {
    EXPECT_EQ(one.DrawFrame(k), S_OK);
    EXPECT_EQ(one.Window().Presents(), k + 1);
    frames.push_back(one.Window().Frame());
  }
  return frames;
}

TEST_P(FramesInFlight, FramesDrawnOverEarlierOnesKeepWhatIsUnderThem) {
  const std::vector<Frame> atOnce = ShownAtOnce();
  for (const int threads : {2, 5}) {
    FrameSequence many(threads, true, GetParam());
    for (int k = 0; k < kFrames; ++k) {
      ASSERT_EQ(many.DrawFrame(k), S_OK);
      ASSERT_EQ(many.Window().Presents(), k);
      if (k > 0) {
        EXPECT_TRUE(many.Window().Frame() == atOnce[k - 1])
            << threads << " threads, frame " << k - 1;
      }
    }
  }
}

TEST_P(FramesInFlight, AWindowThatStopsQueuingGetsTheQueuedFrameFirst) {
  const std::vector<Frame> atOnce = ShownAtOnce();
  FrameSequence many(3, true, GetParam());
  ASSERT_EQ(many.DrawFrame(0), S_OK);
  ASSERT_EQ(many.DrawFrame(1), S_OK);
  many.Window().QueueFrames(false);
  ASSERT_EQ(many.DrawFrame(2), S_OK);
  EXPECT_EQ(many.Window().Presents(), 3) << "frame 1, then frame 2 at once";
  EXPECT_TRUE(many.Window().Frame() == atOnce[2]);
}

TEST_P(FramesInFlight, ARefusedFrameIsReportedByThePresentThatShowedIt) {
  FrameSequence many(3, true, GetParam());
  ASSERT_EQ(many.DrawFrame(0), S_OK) << "frame 0 is only queued";
  many.Window().StopAccepting();
  EXPECT_EQ(many.DrawFrame(1), D3DERR_DEVICELOST) << "frame 0 was refused here";
  EXPECT_EQ(many.Window().Presents(), 1);
  EXPECT_EQ(many.DrawFrame(2), D3DERR_DEVICELOST);
  EXPECT_EQ(many.Window().Presents(), 1) << "a lost device shows nothing more";
}

// The frame left in flight is drawn and then the workers sleep: a program that stops presenting
// (minimised, or showing a box) costs no processor time for drawing. Four spinning workers
// would use about 800 ms of it in the 200 ms watched.
TEST_P(FramesInFlight, WorkersFallIdleOnceTheLastFrameIsDrawn) {
  FrameSequence many(5, true, GetParam());
  for (int k = 0; k < 4; ++k) ASSERT_EQ(many.DrawFrame(k), S_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto cpuMilliseconds = [] {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
  };
  const double before = cpuMilliseconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_LT(cpuMilliseconds() - before, 40.0) << "milliseconds of processor time while idle";
}

// The window offers its memory for some frames and not others: every frame still arrives one
// Present late, in order and as one thread draws it.
TEST(FramesInFlightMixed, FramesGoingEitherWayKeepTheirOrderAndPixels) {
  const std::vector<Frame> atOnce = ShownAtOnce();
  FrameSequence many(4, true, true);
  for (int k = 0; k < kFrames; ++k) {
    many.Window().OfferFrameMemory(k % 3 != 1);
    ASSERT_EQ(many.DrawFrame(k), S_OK);
    ASSERT_EQ(many.Window().Presents(), k);
    if (k > 0) {
      EXPECT_TRUE(many.Window().Frame() == atOnce[k - 1]) << "frame " << k - 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, FramesInFlight, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& way) {
                           return way.param ? "IntoTheWindowsMemory" : "ThroughPresentPixels";
                         });

}  // namespace
