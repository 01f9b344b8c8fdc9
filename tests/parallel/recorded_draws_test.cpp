// Draws recorded for the workers read their vertex buffer later than the call: a Lock after a
// draw waits for it, so what the program writes then reaches only later draws; a buffer released
// while a draw still reads it stays alive until the draw is drawn; a device released with draws
// still recorded frees everything. Each picture is checked against a device of one thread,
// which draws at once.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "device/d3d8.h"
#include "platform/d3d8/device.h"
#include "platform/d3d8/live_objects.h"
#include "platform/d3d8/runtime.h"
#include "platform/win32/memory_window.h"
#include "tests/runtime/runtime_fixture.h"
#include "tests/support/forced_thread_count.h"

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

struct Vertex {
  float x, y, z;
  D3DCOLOR color;
};

// A triangle in clip space (transforms are identity) at horizontal offset `dx`, in one colour.
std::vector<Vertex> Triangle(float dx, D3DCOLOR color) {
  return {{-0.6f + dx, -0.5f, 0.5f, color},
          {-0.6f + dx, 0.7f, 0.5f, color},
          {0.1f + dx, -0.5f, 0.5f, color}};
}

using Frame = std::vector<std::uint32_t>;

// A device on a window in memory, unlit, no culling, with `threads` threads.
class Bench {
 public:
  explicit Bench(int threads) : window_(kWidth, kHeight) {
    test_support::ForcedThreadCount forced(threads);
    root_ = swd3d::CreateRoot(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters = runtime_test::ProgramParameters();
    EXPECT_EQ(runtime_test::CreateProgramDevice(root_, &window_, &parameters, &device_), S_OK);
    EXPECT_EQ(runtime_test::Concrete(device_).DrawThreads(), threads);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetVertexShader(kFvf);
  }
  ~Bench() {
    if (device_ != nullptr) device_->Release();
    root_->Release();
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  IDirect3DDevice8& Device() { return *device_; }

  IDirect3DVertexBuffer8* MakeBuffer(const std::vector<Vertex>& vertices) {
    IDirect3DVertexBuffer8* buffer = nullptr;
    const auto bytes = static_cast<UINT>(vertices.size() * sizeof(Vertex));
    EXPECT_EQ(device_->CreateVertexBuffer(bytes, 0, kFvf, D3DPOOL_DEFAULT, &buffer), S_OK);
    Fill(buffer, vertices);
    return buffer;
  }

  static void Fill(IDirect3DVertexBuffer8* buffer, const std::vector<Vertex>& vertices) {
    BYTE* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), S_OK);
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex));
    ASSERT_EQ(buffer->Unlock(), S_OK);
  }

  void Begin() {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00000000, 1.0f, 0),
              S_OK);
    ASSERT_EQ(device_->BeginScene(), S_OK);
  }

  void Draw(IDirect3DVertexBuffer8* buffer) {
    ASSERT_EQ(device_->SetStreamSource(0, buffer, sizeof(Vertex)), S_OK);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), S_OK);
  }

  Frame End() {
    EXPECT_EQ(device_->EndScene(), S_OK);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    Frame frame;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) frame.push_back(window_.Pixel(x, y));
    }
    return frame;
  }

  // Lets go of the device early, with whatever it still has recorded.
  void ReleaseDevice() {
    device_->Release();
    device_ = nullptr;
  }

 private:
  MemoryWindow window_;
  IDirect3D8* root_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
};

// Draws the red triangle, rewrites the same buffer with a green one further right, draws again.
Frame DrawRewriteDraw(int threads) {
  Bench bench(threads);
  IDirect3DVertexBuffer8* buffer = bench.MakeBuffer(Triangle(0.0f, 0xFFFF0000));
  bench.Begin();
  bench.Draw(buffer);
  Bench::Fill(buffer, Triangle(0.8f, 0xFF00FF00));
  bench.Draw(buffer);
  Frame frame = bench.End();
  bench.Device().SetStreamSource(0, nullptr, 0);
  buffer->Release();
  return frame;
}

TEST(RecordedDraws, ALockAfterADrawWaitsForIt) {
  const Frame once = DrawRewriteDraw(1);
  // Both triangles: the red one was drawn before the buffer changed.
  int red = 0;
  int green = 0;
  for (const std::uint32_t pixel : once) {
    red += pixel == 0x00FF0000u ? 1 : 0;
    green += pixel == 0x0000FF00u ? 1 : 0;
  }
  ASSERT_GT(red, 0);
  ASSERT_GT(green, 0);
  for (const int threads : {2, 3, 8}) {
    EXPECT_TRUE(DrawRewriteDraw(threads) == once) << threads << " threads";
  }
}

// Draws from a buffer, unbinds and releases it while the draw is still recorded, then fills a
// new buffer of the same size (which may take the freed memory) and draws that too.
Frame DrawReleaseRefill(int threads) {
  Bench bench(threads);
  bench.Begin();
  IDirect3DVertexBuffer8* first = bench.MakeBuffer(Triangle(0.0f, 0xFFFF0000));
  bench.Draw(first);
  bench.Device().SetStreamSource(0, nullptr, 0);
  EXPECT_EQ(first->Release(), 0u);
  IDirect3DVertexBuffer8* second = bench.MakeBuffer(Triangle(0.8f, 0xFF0000FF));
  bench.Draw(second);
  Frame frame = bench.End();
  bench.Device().SetStreamSource(0, nullptr, 0);
  second->Release();
  return frame;
}

TEST(RecordedDraws, ABufferReleasedWhileADrawReadsItStaysUntilDrawn) {
  const std::size_t liveBefore = swd3d::LiveObjectCount();
  const Frame once = DrawReleaseRefill(1);
  for (const int threads : {2, 3, 8}) {
    EXPECT_TRUE(DrawReleaseRefill(threads) == once) << threads << " threads";
  }
  EXPECT_EQ(swd3d::LiveObjectCount(), liveBefore);
}

// The device goes with draws recorded and never drawn, the buffer released before it: nothing
// is left behind.
TEST(RecordedDraws, ADeviceReleasedWithDrawsRecordedFreesEverything) {
  const std::size_t liveBefore = swd3d::LiveObjectCount();
  {
    Bench bench(3);
    IDirect3DVertexBuffer8* buffer = bench.MakeBuffer(Triangle(0.0f, 0xFFFF0000));
    bench.Begin();
    for (int k = 0; k < 20; ++k) bench.Draw(buffer);
    bench.Device().SetStreamSource(0, nullptr, 0);
    buffer->Release();
    bench.ReleaseDevice();
  }
  EXPECT_EQ(swd3d::LiveObjectCount(), liveBefore);
}

}  // namespace
