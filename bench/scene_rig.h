// The program's main window with its whole set-up sequence, over the scripted platform and the
// software runtime linked in, drawing into a 400 x 400 window in memory. Frames are the
// program's own Render; a stand-in device can be put between the program and the real one.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "app/Unit1.h"
#include "device/d3d8_runtime.h"
#include "platform/d3d8/device.h"
#include "platform/d3d8/runtime.h"
#include "platform/vcl/fake_backend.h"
#include "platform/win32/fake_services.h"

namespace perf {

// The window's client area, as the form's stored layout makes it.
constexpr int kSceneSize = 400;

// What a rig draws into and with how many threads (0: the runtime's default).
struct RigShape {
  int width = kSceneSize;
  int height = kSceneSize;
  int threads = 0;
  // Whether the window takes frames one Present late, as a window on a display does.
  bool queueFrames = false;
};

// The export the program looks up in "D3d8.dll", served by the runtime linked in.
inline IDirect3D8* CreateLinkedRuntime(UINT sdkVersion) {
  return swd3d::CreateRoot(sdkVersion);
}

class SceneRig {
 public:
  explicit SceneRig(const RigShape& shape = RigShape{}) {
    FrameCount = 0;
    OrbitAngle = 0.0f;
    ConeWorld = D3DMATRIX{};
    SphereWorld = D3DMATRIX{};
    auto fake = std::make_unique<vcl::FakeBackend>();
    backend_ = fake.get();
    backend_->Window().QueueFrames(shape.queueFrames);
    if (shape.width != kSceneSize || shape.height != kSceneSize)
      backend_->ForceClientSize(shape.width, shape.height);
    application_ = std::make_unique<vcl::TApplication>(std::move(fake));
    services_.AddLibrary("D3d8.dll",
                         {{"Direct3DCreate8", reinterpret_cast<FARPROC>(&CreateLinkedRuntime)}});
    if (!LoadDirect3DRuntime()) {
      problem_ = "the runtime's entry point was not found";
      return;
    }
    CreateFormWithThreads(shape.threads);
    if (!services_.boxes.empty()) {
      problem_ = services_.boxes.front().caption + ": " + services_.boxes.front().text;
    } else if (frmD3D->Device == nullptr || frmD3D->VertexBuffer == nullptr) {
      problem_ = "the set-up sequence left no device or vertex buffer";
    } else {
      device_ = frmD3D->Device;
    }
  }

  ~SceneRig() {
    if (device_ != nullptr) frmD3D->Device = device_;
    application_.reset();
    UnloadDirect3DRuntime();
    frmD3D = nullptr;
  }

  SceneRig(const SceneRig&) = delete;
  SceneRig& operator=(const SceneRig&) = delete;

  bool Ready() const { return device_ != nullptr; }
  const std::string& Problem() const { return problem_; }

  TfrmD3D& Window() { return *frmD3D; }
  // The device the program created, whatever stands in front of it.
  IDirect3DDevice8& Device() { return *device_; }
  swd3d::Device& RealDevice() { return *static_cast<swd3d::Device*>(device_); }
  // The frames the device presented.
  MemoryWindow& Screen() { return backend_->Window(); }

  // Routes the program's device calls through `standIn`; nullptr goes back to the real device.
  void Interpose(IDirect3DDevice8* standIn) {
    frmD3D->Device = standIn != nullptr ? standIn : device_;
  }

  // One frame of the program with the sphere at `angle`.
  HRESULT RenderAt(float angle) {
    OrbitAngle = angle;
    return frmD3D->Render();
  }

  // One frame with the sphere one step further along its orbit, as a caption update moves it.
  HRESULT RenderNextFrame() { return RenderAt(AdvanceOrbitAngle(OrbitAngle)); }

 private:
  // The device reads its thread count from the environment when it is made.
  void CreateFormWithThreads(int threads) {
    if (threads <= 0) {
      application_->CreateForm(frmD3D);
      return;
    }
    const char* before = std::getenv(kThreadsVariable);
    const std::string saved = before != nullptr ? before : "";
    setenv(kThreadsVariable, std::to_string(threads).c_str(), 1);
    application_->CreateForm(frmD3D);
    if (before != nullptr) {
      setenv(kThreadsVariable, saved.c_str(), 1);
    } else {
      unsetenv(kThreadsVariable);
    }
  }

  static constexpr const char* kThreadsVariable = "LITROOM_THREADS";

  // Declared first: the program's window and the runtime library are let go before it.
  win32::FakeServices services_;
  vcl::FakeBackend* backend_ = nullptr;
  std::unique_ptr<vcl::TApplication> application_;
  IDirect3DDevice8* device_ = nullptr;
  std::string problem_;
};

}  // namespace perf
