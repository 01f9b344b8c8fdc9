#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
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
  const DWORD difference = second - first;
  EXPECT_GE(difference, 15u);
  EXPECT_LE(difference, static_cast<DWORD>(elapsed) + 2u);
}

TEST(RealProgramDirectory, IsWhereTheTestProgramLives) {
  EXPECT_EQ(fs::path(win32::ProgramDirectory()), fs::canonical(TEST_PROGRAM_DIR));
}

TEST(RuntimeLibraryLoading, LoadsTheRuntimeFromTheProgramDirectory) {
  HMODULE runtime = Real().LoadLibraryA("D3d8.dll");
  ASSERT_NE(runtime, nullptr);
  EXPECT_NE(Real().GetProcAddress(runtime, "Direct3DCreate8"), nullptr);
  EXPECT_EQ(Real().GetProcAddress(runtime, "NoSuchEntryPoint"), nullptr);
  EXPECT_EQ(Real().GetProcAddress(runtime, nullptr), nullptr);
  EXPECT_EQ(Real().FreeLibrary(runtime), TRUE);
}

TEST(RuntimeLibraryLoading, RefusesMissingNamesAndModules) {
  EXPECT_EQ(Real().LoadLibraryA("NoSuchLibrary.dll"), nullptr);
  EXPECT_EQ(Real().LoadLibraryA(nullptr), nullptr);
  EXPECT_EQ(Real().LoadLibraryA("./D3d8.dll"), nullptr);
  EXPECT_EQ(Real().GetProcAddress(nullptr, "Direct3DCreate8"), nullptr);
  EXPECT_EQ(Real().FreeLibrary(nullptr), FALSE);
}

// Runs in a fresh temporary directory that holds a loadable copy of the probe library under the
// name that LoadLibraryA("LoaderProbe.dll") maps to.
class CurrentDirectoryWithProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    char pattern[] = "/tmp/loader-cwd-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    fs::copy_file(LOADER_PROBE_PATH, directory_ / kProbeFile);
    fs::current_path(directory_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(directory_);
  }

  static constexpr const char* kProbeFile = "libloaderprobe.so";
  fs::path previous_;
  fs::path directory_;
};

TEST_F(CurrentDirectoryWithProbe, NotFromTheCurrentDirectory) {
  ASSERT_FALSE(fs::exists(fs::path(win32::ProgramDirectory()) / kProbeFile));
  EXPECT_EQ(Real().LoadLibraryA("LoaderProbe.dll"), nullptr);
  // The copy itself is loadable, so the refusal above was the search rule's doing.
  void* direct = dlopen((directory_ / kProbeFile).c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(direct, nullptr) << dlerror();
  dlclose(direct);
}

// Run with LD_LIBRARY_PATH naming the probe's directory (registered separately with CTest).
TEST(RuntimeLibraryLoadingOnLoaderPath, FindsLibraryAndItsExports) {
  const char* path = std::getenv("LD_LIBRARY_PATH");
  const std::string probeDirectory = fs::path(LOADER_PROBE_PATH).parent_path().string();
  if (!path || std::string(path).find(probeDirectory) == std::string::npos)
    GTEST_SKIP() << "needs LD_LIBRARY_PATH=" << probeDirectory;
  HMODULE probe = Real().LoadLibraryA("LoaderProbe.dll");
  ASSERT_NE(probe, nullptr);
  auto answer = reinterpret_cast<int (*)()>(Real().GetProcAddress(probe, "LoaderProbeAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(Real().FreeLibrary(probe), TRUE);
}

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

// The headless drivers show no boxes, so the report must land on standard error.
class HeadlessMessageBox : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { setenv("SDL_VIDEODRIVER", GetParam(), 1); }
};

TEST_P(HeadlessMessageBox, FallsBackToStandardError) {
  ::testing::internal::CaptureStderr();
  const int answer = Real().MessageBoxA(nullptr, "Something failed.", "InitD3D", MB_OK);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "InitD3D: Something failed.\n");
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the box left SDL video initialised";
}

TEST_P(HeadlessMessageBox, OwnedByAWindowStillReports) {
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
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Real().MessageBoxA(nullptr, "text", "Render", MB_OK), IDOK);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(SDL_HasEvent(SDL_QUIT)) << "the quit must still reach the message loop";
  SDL_FlushEvent(SDL_QUIT);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

INSTANTIATE_TEST_SUITE_P(Drivers, HeadlessMessageBox, ::testing::Values("dummy", "offscreen"));

}  // namespace
