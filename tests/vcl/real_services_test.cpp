#include <SDL.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/win32/library_loading.h"
#include "platform/win32/native_window.h"
#include "platform/win32/services.h"

namespace {

namespace fs = std::filesystem;
win32::Services& Real() {
  return win32::RealServices();
}

TEST(RealTickCounter, CountsMilliseconds) {
  const auto start = std::chrono::steady_clock::now();
  const DWORD first = Real().GetTickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const DWORD second = Real().GetTickCount();
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
  // Unsigned subtraction gives the right difference even if the counter wraps between the
  // readings. The lower bound allows for a coarse counter. The upper one uses the time that really
  // passed around both readings, so a late wake-up does not fail the test, plus 2 for rounding to
  // whole milliseconds.
  const DWORD difference = second - first;
  EXPECT_GE(difference, 15u);
  EXPECT_LE(difference, static_cast<DWORD>(elapsed) + 2u);
}

TEST(RealProgramDirectory, IsWhereTheTestProgramLives) {
  // canonical resolves symbolic links, so the program's directory is expected in its resolved form
  // even when the build path goes through a link.
  EXPECT_EQ(fs::path(win32::ProgramDirectory()), fs::canonical(TEST_PROGRAM_DIR));
}

TEST(RuntimeLibraryLoading, LoadsTheRuntimeFromTheProgramDirectory) {
  HMODULE runtime = Real().LoadLibraryA("D3d8.dll");
  ASSERT_NE(runtime, nullptr);
  EXPECT_NE(Real().GetProcAddress(runtime, "Direct3DCreate8"), nullptr);
  // Has to come before the failing lookup below, which fills in the error text.
  EXPECT_EQ(Real().LastLibraryError(), "");
  EXPECT_EQ(Real().GetProcAddress(runtime, "NoSuchEntryPoint"), nullptr);
  // The loader's own words.
  EXPECT_NE(Real().LastLibraryError().find("NoSuchEntryPoint"), std::string::npos)
      << Real().LastLibraryError();
  EXPECT_EQ(Real().GetProcAddress(runtime, nullptr), nullptr);
  EXPECT_EQ(Real().FreeLibrary(runtime), TRUE);
}

TEST(RuntimeLibraryLoading, RefusesMissingNamesAndModules) {
  EXPECT_EQ(Real().LoadLibraryA("NoSuchLibrary.dll"), nullptr);
  // Every file tried is named, the program's directory first.
  const std::string error = Real().LastLibraryError();
  // Searching backwards from position 0 can match only at the very start, so this pins the first
  // file tried, with the name already in lower case.
  EXPECT_EQ(error.rfind("  " + win32::ProgramDirectory() + "/libnosuchlibrary.so: No such file", 0),
            0u)
      << error;
  EXPECT_EQ(Real().LoadLibraryA(nullptr), nullptr);
  // The same library loads by its bare name in the test above; here the directory part alone gets
  // it refused.
  EXPECT_EQ(Real().LoadLibraryA("./D3d8.dll"), nullptr);
  EXPECT_EQ(Real().GetProcAddress(nullptr, "Direct3DCreate8"), nullptr);
  EXPECT_EQ(Real().FreeLibrary(nullptr), FALSE);
}

// The least a window needs to own a message box. It only borrows the SDL window, which the test
// destroys itself.
class WindowOver final : public NativeWindow {
 public:
  explicit WindowOver(SDL_Window* window) : window_(window) {}
  void GetClientSize(int* width, int* height) const override {
    SDL_GetWindowSize(window_, width, height);
  }
  bool PresentPixels(const std::uint32_t*, int, int) override { return true; }
  void* SystemWindow() const override { return window_; }

 private:
  SDL_Window* window_;
};

// The headless drivers show no boxes, so the report must land on standard error. Helper
// programs that draw boxes of their own (zenity, kdialog) come first on PATH as fakes that only
// leave a mark and claim success, as a real one does when it cannot reach a display: the report
// must not go their way, whatever the machine has installed.
class HeadlessMessageBox : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", GetParam(), 1);
    char pattern[] = "/tmp/box-helpers-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    helpers_ = pattern;
    for (const char* helper : {"zenity", "kdialog", "xmessage"}) {
      const fs::path script = helpers_ / helper;
      FILE* file = std::fopen(script.c_str(), "w");
      ASSERT_NE(file, nullptr);
      std::fprintf(file, "#!/bin/sh\ntouch \"%s/%s.ran\"\nexit 0\n", helpers_.c_str(), helper);
      std::fclose(file);
      fs::permissions(script, fs::perms::owner_all);
    }
    const char* path = getenv("PATH");
    savedPath_ = path ? path : "";
    setenv("PATH", (helpers_.string() + ":" + savedPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    for (const char* helper : {"zenity", "kdialog", "xmessage"})
      EXPECT_FALSE(fs::exists(helpers_ / (std::string(helper) + ".ran")))
          << "the report went to " << helper;
    fs::remove_all(helpers_);
  }

  fs::path helpers_;
  std::string savedPath_;
};

TEST_P(HeadlessMessageBox, FallsBackToStandardError) {
  ::testing::internal::CaptureStderr();
  const int answer = Real().MessageBoxA(nullptr, "Something failed.", "InitD3D", MB_OK);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "InitD3D: Something failed.\n");
  EXPECT_EQ(answer, IDOK);
  // Video was not running before the call, so whatever the box started it must also have stopped.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the box left SDL video initialised";
}

TEST_P(HeadlessMessageBox, OwnedByAWindowStillReports) {
  // SDL counts initialisations of a subsystem. The test holds one of its own here, so video must
  // still be running after the box has given up any it took.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* sdlWindow = SDL_CreateWindow("owner", 0, 0, 8, 8, SDL_WINDOW_HIDDEN);
  ASSERT_NE(sdlWindow, nullptr);
  WindowOver owner(sdlWindow);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Real().MessageBoxA(&owner, "text", "Render", MB_OK), IDOK);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Render: text\n");
  EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the box shut down the caller's SDL video";
  SDL_DestroyWindow(sdlWindow);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A signal before the box has already asked SDL to quit: the program is on its way out, so no
// report holds it up (a box would wait for a signal that has come and gone).
TEST_P(HeadlessMessageBox, NotShownOnceAQuitIsPending) {
  // Starting video also starts SDL's event subsystem, which the pushed quit needs.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Real().MessageBoxA(nullptr, "text", "Render", MB_OK), IDOK);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(SDL_HasEvent(SDL_QUIT)) << "the quit must still reach the message loop";
  // Removes the quit so that it cannot silence the report of a later test.
  SDL_FlushEvent(SDL_QUIT);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

INSTANTIATE_TEST_SUITE_P(Drivers, HeadlessMessageBox, ::testing::Values("dummy", "offscreen"));

}  // namespace
