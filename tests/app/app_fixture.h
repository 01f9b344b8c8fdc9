// The program's main window over the scripted platform: fake services with a "D3d8.dll" that
// serves the scripted runtime, and a fake windowing backend.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/Unit1.h"
#include "device/d3d8_runtime.h"
#include "platform/vcl/fake_backend.h"
#include "platform/win32/fake_services.h"
#include "tests/support/scripted_device.h"

class AppFixture : public ::testing::Test {
 protected:
  AppFixture() {
    FrameCount = 0;
    OrbitAngle = 0.0f;
    ConeWorld = D3DMATRIX{};
    SphereWorld = D3DMATRIX{};
    auto fake = std::make_unique<vcl::FakeBackend>();
    backend = fake.get();
    application = std::make_unique<vcl::TApplication>(std::move(fake));
  }
  ~AppFixture() override {
    // A window made without the set-up sequence is no main form and gets no OnDestroy.
    if (frmD3D) frmD3D->ReleaseObjects();
    application.reset();
    UnloadDirect3DRuntime();
    frmD3D = nullptr;
  }

  // Makes "D3d8.dll" loadable with `create` as its entry point: the scripted runtime by
  // default, or a real one linked into the test. Returns whether the entry point was found.
  bool InstallRuntime(Direct3DCreate8Proc create = &scripted::Runtime::Create) {
    services.AddLibrary("D3d8.dll", {{"Direct3DCreate8", reinterpret_cast<FARPROC>(create)}});
    return LoadDirect3DRuntime();
  }

  // Creates the main window, running its set-up sequence.
  TfrmD3D& CreateWindow() {
    application->CreateForm(frmD3D);
    return *frmD3D;
  }

  // One idle call at tick `now`; returns the `Done` flag as the handler left it.
  bool IdleAt(DWORD now) {
    services.tick = now;
    bool done = true;
    frmD3D->ApplicationEvents1Idle(frmD3D->ApplicationEvents1, done);
    return done;
  }

  win32::FakeServices services;
  scripted::Runtime runtime;
  vcl::FakeBackend* backend;
  std::unique_ptr<vcl::TApplication> application;
};
