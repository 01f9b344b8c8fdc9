// The program over the scripted platform and the quiet runtime, for soaks of millions of
// frames; and the invariants every soak checks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "app/Unit1.h"
#include "device/d3d8_runtime.h"
#include "platform/vcl/fake_backend.h"
#include "platform/win32/fake_services.h"
#include "tests/robustness/quiet_runtime.h"

namespace robustness {

class SoakWorld {
 public:
  SoakWorld() {
    FrameCount = 0;
    OrbitAngle = 0.0f;
    auto fake = std::make_unique<vcl::FakeBackend>();
    backend = fake.get();
    application = std::make_unique<vcl::TApplication>(std::move(fake));
    services.AddLibrary("D3d8.dll",
                        {{"Direct3DCreate8", reinterpret_cast<FARPROC>(&QuietRuntime::Create)}});
    LoadDirect3DRuntime();
  }
  ~SoakWorld() {
    application.reset();
    UnloadDirect3DRuntime();
    frmD3D = nullptr;
  }
  SoakWorld(const SoakWorld&) = delete;
  SoakWorld& operator=(const SoakWorld&) = delete;

  TfrmD3D& CreateWindow() {
    application->CreateForm(frmD3D);
    return *frmD3D;
  }

  // One frame step as the message loop makes it; returns `Done`.
  bool Idle() {
    bool done = true;
    frmD3D->ApplicationEvents1Idle(frmD3D->ApplicationEvents1, done);
    return done;
  }

  win32::FakeServices services;
  QuietRuntime runtime;
  vcl::FakeBackend* backend;
  std::unique_ptr<vcl::TApplication> application;
};

// The stored caption, or "FPS = " and a rate in "%6.2f" form: at least six characters, two
// decimals, an optional minus sign (the frame product is a 32-bit integer and may wrap).
inline bool IsValidCaption(const std::string& caption) {
  static const std::regex kRate("^FPS = +-?[0-9]+\\.[0-9]{2}$");
  if (caption == "frmD3D") return true;
  return std::regex_match(caption, kRate) && caption.size() >= 6 + 6;
}

inline bool IsAngleInRange(float angle) {
  return angle >= 0.0f && static_cast<long double>(angle) <= 6.283185307179586L;
}

}  // namespace robustness
