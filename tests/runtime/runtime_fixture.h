// A device on a window in memory, made the way the program makes it, and released at the end of
// each test with a check that no runtime object outlived its references.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#include "device/d3d8.h"
#include "platform/d3d8/device.h"
#include "platform/d3d8/runtime.h"
#include "platform/win32/memory_window.h"

namespace runtime_test {

// Windowed, discard, desktop format, 16-bit depth, size from the window.
inline D3DPRESENT_PARAMETERS ProgramParameters() {
  D3DPRESENT_PARAMETERS parameters{};
  parameters.Windowed = TRUE;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
  parameters.EnableAutoDepthStencil = TRUE;
  parameters.AutoDepthStencilFormat = D3DFMT_D16;
  return parameters;
}

inline HRESULT CreateProgramDevice(IDirect3D8* root, HWND window, D3DPRESENT_PARAMETERS* parameters,
                                   IDirect3DDevice8** device) {
  return root->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                            D3DCREATE_SOFTWARE_VERTEXPROCESSING, parameters, device);
}

inline swd3d::Device& Concrete(IDirect3DDevice8* device) {
  return *static_cast<swd3d::Device*>(device);
}

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    liveBefore_ = swd3d::LiveObjectCount();
    root = swd3d::CreateRoot(D3D_SDK_VERSION);
    ASSERT_NE(root, nullptr);
  }

  void TearDown() override {
    if (root != nullptr) root->Release();
    EXPECT_EQ(swd3d::LiveObjectCount(), liveBefore_) << "a runtime object was never freed";
  }

  IDirect3D8* root = nullptr;

 private:
  std::size_t liveBefore_ = 0;
};

class DeviceTest : public RuntimeTest {
 protected:
  static constexpr int kWidth = 8;
  static constexpr int kHeight = 6;

  void SetUp() override {
    RuntimeTest::SetUp();
    parameters = ProgramParameters();
    ASSERT_EQ(CreateProgramDevice(root, &window, &parameters, &device), S_OK);
  }

  void TearDown() override {
    if (device != nullptr) device->Release();
    RuntimeTest::TearDown();
  }

  swd3d::Device& Self() { return Concrete(device); }

  MemoryWindow window{kWidth, kHeight};
  D3DPRESENT_PARAMETERS parameters{};
  IDirect3DDevice8* device = nullptr;
};

}  // namespace runtime_test
