// The runtime's calls report running out of memory as a result code; nothing may throw out of
// the device's interface. A child process with its address space capped turns the working
// memory of a draw over a 4 GiB vertex buffer into an allocation failure without using it.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>

#include "platform/d3d8/runtime.h"
#include "platform/win32/memory_window.h"

namespace {

bool IsOutOfMemory(HRESULT result) {
  return result == E_OUTOFMEMORY || result == D3DERR_OUTOFVIDEOMEMORY;
}

// Exits 0 when every call either succeeded or reported running out of memory.
[[noreturn]] void DrawHugeBufferUnderCap() {
  const rlimit cap{8ull << 30, 8ull << 30};
  if (setrlimit(RLIMIT_AS, &cap) != 0) std::_Exit(2);
  MemoryWindow window(64, 48);
  IDirect3D8* root = swd3d::CreateRoot(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS parameters{};
  parameters.Windowed = TRUE;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
  IDirect3DDevice8* device = nullptr;
  if (FAILED(root->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &window,
                                D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device)))
    std::_Exit(3);
  const UINT length = 0xFFFFFFF0u;
  IDirect3DVertexBuffer8* buffer = nullptr;
  const HRESULT made = device->CreateVertexBuffer(length, 0, D3DFVF_XYZ, D3DPOOL_DEFAULT, &buffer);
  if (IsOutOfMemory(made)) std::_Exit(0);  // refusing the buffer is as good
  if (FAILED(made) || FAILED(device->SetStreamSource(0, buffer, 12)) ||
      FAILED(device->SetVertexShader(D3DFVF_XYZ)) || FAILED(device->BeginScene()))
    std::_Exit(4);
  const HRESULT drawn = device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, length / 36);
  std::_Exit(SUCCEEDED(drawn) || IsOutOfMemory(drawn) ? 0 : 5);
}

TEST(RuntimeLimits, DrawThatCannotGetMemoryReportsIt) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space cap leaves no room for the sanitizer's shadow memory";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "an address-space cap leaves no room for the sanitizer's shadow memory";
#endif
#endif
  EXPECT_EXIT(DrawHugeBufferUnderCap(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
