// Back buffers up to the largest target side are made and drawn into; larger ones, whether asked
// for or taken from the window's client area, are refused at creation rather than made and
// then left blank by every draw.
#include "platform/d3d8/pipeline/target_limits.h"

#include <cstring>

#include "runtime_fixture.h"

namespace runtime_test {
namespace {

constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL;

struct Vertex {
  float x, y, z, nx, ny, nz;
};

// In clip space (all transforms identity): reaches past every edge of the target, clockwise.
constexpr Vertex kCover[3] = {
    {-1, -1, 0.5f, 0, 0, -1},
    {-1, 3, 0.5f, 0, 0, -1},
    {3, -1, 0.5f, 0, 0, -1},
};

constexpr int kLimit = swd3d::kMaxTargetSize;

struct SizeCase {
  const char* name;
  int clientWidth, clientHeight;
  UINT requestedWidth, requestedHeight;
  HRESULT expected;
};

const SizeCase kSizeCases[] = {
    {"requested width at the limit", 4, 4, kLimit, 2, S_OK},
    {"requested height at the limit", 4, 4, 2, kLimit, S_OK},
    {"client width at the limit", kLimit, 2, 0, 0, S_OK},
    {"client height at the limit", 3, kLimit, 0, 0, S_OK},
    {"requested width past the limit", 4, 4, kLimit + 1, 2, D3DERR_INVALIDCALL},
    {"requested height past the limit", 4, 4, 2, kLimit + 1, D3DERR_INVALIDCALL},
    {"requested twice the limit", 4, 4, 2 * kLimit, 2 * kLimit, D3DERR_INVALIDCALL},
    {"requested side that wraps an int", 4, 4, 0x80000000u, 2, D3DERR_INVALIDCALL},
    {"client width past the limit", kLimit + 1, 2, 0, 0, D3DERR_INVALIDCALL},
    {"client height past the limit", 2, kLimit + 1, 0, 0, D3DERR_INVALIDCALL},
    {"largest window", 32767, 32767, 0, 0, D3DERR_INVALIDCALL},
    // Only the sides taken from the window count.
    {"client width past the limit, width requested", kLimit + 1, 2, 16, 0, S_OK},
    {"client height past the limit, width requested", 2, kLimit + 1, 16, 0, D3DERR_INVALIDCALL},
    {"largest window, size requested", 32767, 32767, 16, 8, S_OK},
};

// Draws the covering triangle lit by red ambient light alone and presents it.
void DrawRedFrame(IDirect3DDevice8* device) {
  IDirect3DVertexBuffer8* buffer = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(sizeof kCover, 0, kFvf, D3DPOOL_DEFAULT, &buffer), S_OK);
  BYTE* data = nullptr;
  ASSERT_EQ(buffer->Lock(0, 0, &data, 0), S_OK);
  std::memcpy(data, kCover, sizeof kCover);
  ASSERT_EQ(buffer->Unlock(), S_OK);
  ASSERT_EQ(device->SetStreamSource(0, buffer, sizeof(Vertex)), S_OK);
  ASSERT_EQ(device->SetVertexShader(kFvf), S_OK);
  D3DMATERIAL8 material{};
  material.Ambient = {1, 1, 1, 0};
  ASSERT_EQ(device->SetMaterial(&material), S_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_AMBIENT, 0x00FF0000), S_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x000000FF, 1.0f, 0),
            S_OK);
  ASSERT_EQ(device->BeginScene(), S_OK);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), S_OK);
  ASSERT_EQ(device->EndScene(), S_OK);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  ASSERT_EQ(device->SetStreamSource(0, nullptr, 0), S_OK);
  buffer->Release();
}

TEST_F(RuntimeTest, BackBuffersAreDrawnUpToTheLargestTargetAndRefusedBeyond) {
  for (const SizeCase& c : kSizeCases) {
    SCOPED_TRACE(c.name);
    MemoryWindow window(c.clientWidth, c.clientHeight);
    D3DPRESENT_PARAMETERS parameters = ProgramParameters();
    parameters.BackBufferWidth = c.requestedWidth;
    parameters.BackBufferHeight = c.requestedHeight;
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(CreateProgramDevice(root, &window, &parameters, &device), c.expected);
    if (FAILED(c.expected)) {
      EXPECT_EQ(device, nullptr);
      continue;
    }
    DrawRedFrame(device);
    const int width = static_cast<int>(parameters.BackBufferWidth);
    const int height = static_cast<int>(parameters.BackBufferHeight);
    ASSERT_EQ(window.FrameWidth(), width);
    ASSERT_EQ(window.FrameHeight(), height);
    // Every pixel, the far corner included, is the triangle's and none the clear colour's.
    int notDrawn = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) notDrawn += window.Pixel(x, y) != 0x00FF0000u;
    }
    EXPECT_EQ(notDrawn, 0);
    EXPECT_EQ(device->Release(), 0u);
  }
}

}  // namespace
}  // namespace runtime_test
