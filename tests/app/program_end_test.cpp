// The runtime library the program loads at start is let go when the program ends, however its
// window went and whether or not the runtime started.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Program.h"
#include "app/Unit1.h"
#include "platform/vcl/fake_backend.h"
#include "platform/win32/fake_services.h"
#include "tests/support/scripted_device.h"

namespace {

struct Ending {
  const char* name;
  bool entryPoint;  // whether "D3d8.dll" exports Direct3DCreate8
  vcl::WindowEventKind last;
  WORD key;
};

const Ending kEndings[] = {
    {"Escape", true, vcl::WindowEventKind::KeyDown, VK_ESCAPE},
    {"the window closed", true, vcl::WindowEventKind::CloseRequested, 0},
    {"the window closed after the runtime failed to start", false,
     vcl::WindowEventKind::CloseRequested, 0},
};

TEST(ProgramEnd, TheRuntimeLibraryIsUnloadedWhenTheProgramEnds) {
  for (const Ending& ending : kEndings) {
    SCOPED_TRACE(ending.name);
    FrameCount = 0;
    OrbitAngle = 0.0f;
    win32::FakeServices services;
    scripted::Runtime runtime;
    if (ending.entryPoint) {
      services.AddLibrary(
          "D3d8.dll", {{"Direct3DCreate8", reinterpret_cast<FARPROC>(&scripted::Runtime::Create)}});
    } else {
      services.AddLibrary("D3d8.dll", {});
    }
    auto backend = std::make_unique<vcl::FakeBackend>();
    vcl::FakeBackend* fake = backend.get();
    int turn = 0;
    int loadedWhileRunning = -1;
    // Read while the window is up: at the error box of a runtime that failed, or in the loop.
    services.OnMessageBox = [&](const win32::FakeServices::Box&) {
      loadedWhileRunning = services.LoadedCount();
    };
    fake->OnQueueEmpty = [&] {
      if (turn == 0) fake->Push(vcl::WindowEventKind::FocusGained);
      if (turn == 5) {
        loadedWhileRunning = services.LoadedCount();
        fake->Push(ending.last, ending.key);
      }
      ++turn;
    };
    EXPECT_EQ(RunProgram(std::move(backend)), 0);
    frmD3D = nullptr;
    EXPECT_EQ(loadedWhileRunning, 1);
    EXPECT_EQ(services.LoadedCount(), 0) << "the runtime library is still loaded";
  }
}

}  // namespace
