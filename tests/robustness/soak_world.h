// The program over the scripted platform and the quiet runtime, for soaks of millions of
// frames; and the invariants every soak checks.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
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

// The stored caption, or "FPS = " and a rate in "%6.2f" form: ^FPS = +-?[0-9]+\.[0-9]{2}$ with
// at least six characters after "FPS = " (the minus sign appears when the 32-bit frame product
// wraps).
inline bool IsValidCaption(const std::string& caption) {
  if (caption == "frmD3D") return true;
  const std::string prefix = "FPS =";
  if (caption.rfind(prefix, 0) != 0 || caption.size() < prefix.size() + 1 + 6) return false;
  std::size_t at = prefix.size();
  if (caption[at] != ' ') return false;
  while (at < caption.size() && caption[at] == ' ') ++at;
  if (at < caption.size() && caption[at] == '-') ++at;
  const auto isDigit = [&](std::size_t i) {
    return i < caption.size() && std::isdigit(static_cast<unsigned char>(caption[i])) != 0;
  };
  const std::size_t digits = at;
  while (isDigit(at)) ++at;
  if (at == digits || at >= caption.size() || caption[at] != '.') return false;
  return at + 3 == caption.size() && isDigit(at + 1) && isDigit(at + 2);
}

inline bool IsAngleInRange(float angle) {
  return angle >= 0.0f && static_cast<long double>(angle) <= 6.283185307179586L;
}

}  // namespace robustness
