// The main window under a real X server (run by tests/vcl/in_x_server.sh under a private Xvfb):
// X errors about gone windows, the window's destruction by another client, its kind and icon.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/vcl/backend.h"
#include "platform/win32/native_window.h"

// After gtest: Xlib's macros (None, Bool, Status) would rewrite its declarations.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using vcl::WindowEventKind;

struct MainWindow {
  std::unique_ptr<vcl::Backend> backend;
  Display* display = nullptr;  // SDL's connection
  Window window = 0;
};

// The framework's real backend with its window made, as the program has it.
MainWindow MakeMainWindow(bool show) {
  MainWindow made;
  std::string error;
  made.backend = vcl::CreateSdlBackend(error);
  if (!made.backend || !made.backend->CreateMainWindow("frmD3D", 64, 48)) return made;
  if (show) made.backend->ShowMainWindow();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  auto* window = static_cast<SDL_Window*>(made.backend->Handle()->SystemWindow());
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    made.display = info.info.x11.display;
    made.window = info.info.x11.window;
  }
  return made;
}

// The id of a window another client made and destroyed again.
Window GoneWindow() {
  Display* other = XOpenDisplay(nullptr);
  if (!other) return 0;
  const Window window = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 8, 8, 0, 0, 0);
  XDestroyWindow(other, window);
  XSync(other, False);
  XCloseDisplay(other);
  return window;
}

// Xlib's default handler would end the process on any of these.
[[noreturn]] void MeetGoneWindowErrors() {
  MainWindow made = MakeMainWindow(true);
  if (!made.display) std::_Exit(3);
  const Window gone = GoneWindow();
  int x = 0;
  int y = 0;
  Window child = 0;
  XTranslateCoordinates(made.display, gone, DefaultRootWindow(made.display), 0, 0, &x, &y, &child);
  XWindowAttributes attributes;
  XGetWindowAttributes(made.display, gone, &attributes);
  XMapWindow(made.display, gone);
  XClearWindow(made.display, gone);
  XSync(made.display, False);
  SDL_PumpEvents();
  made.backend.reset();
  std::_Exit(0);
}

[[noreturn]] void MeetABadAtom() {
  MainWindow made = MakeMainWindow(false);
  if (!made.display) std::_Exit(3);
  XFree(XGetAtomName(made.display, static_cast<Atom>(0x7FFFFFF)));
  XSync(made.display, False);
  std::_Exit(0);
}

TEST(X11ErrorsDeathTest, AboutGoneWindowsDoNotEndTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(MeetGoneWindowErrors(), ::testing::ExitedWithCode(0), "");
}

TEST(X11ErrorsDeathTest, OtherErrorsStillEndIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(MeetABadAtom(), ::testing::ExitedWithCode(1), "BadAtom");
}

// The window's destruction arrives as a close, and the backend's own destruction of the window
// that is gone is harmless.
TEST(X11MainWindow, DestroyedByAnotherClientAsksToClose) {
  MainWindow made = MakeMainWindow(true);
  ASSERT_NE(made.display, nullptr);
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  XDestroyWindow(other, made.window);
  XSync(other, False);
  XCloseDisplay(other);
  bool closed = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!closed && std::chrono::steady_clock::now() < deadline) {
    vcl::WindowEvent event;
    while (made.backend->PollEvent(event))
      if (event.kind == WindowEventKind::CloseRequested) closed = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(closed);
  made.backend.reset();
}

// Destroyed by another client before SDL heard of it, the window is still shown to SDL, which
// hides a shown window before destroying it and waits to hear of the unmap.
[[noreturn]] void DestroyAWindowAlreadyGone() {
  alarm(10);  // a wait that never ends is a failure
  MainWindow made = MakeMainWindow(true);
  if (!made.display) std::_Exit(3);
  Display* other = XOpenDisplay(nullptr);
  if (!other) std::_Exit(4);
  XDestroyWindow(other, made.window);
  XSync(other, False);
  XCloseDisplay(other);
  made.backend->DestroyMainWindow();
  std::_Exit(0);
}

TEST(X11MainWindowDeathTest, DestroyingAWindowAlreadyGoneReturns) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(DestroyAWindowAlreadyGone(), ::testing::ExitedWithCode(0), "");
}

TEST(X11MainWindow, IsAnOrdinaryTopLevelWindowWithTheIcon) {
  MainWindow made = MakeMainWindow(true);
  ASSERT_NE(made.display, nullptr);
  Window owner = 0;
  EXPECT_EQ(XGetTransientForHint(made.display, made.window, &owner), 0)
      << "transient for " << owner;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(made.display, made.window,
                               XInternAtom(made.display, "_NET_WM_ICON", False), 0, 1 << 16, False,
                               XA_CARDINAL, &type, &format, &count, &after, &data),
            Success);
  ASSERT_NE(data, nullptr) << "no icon";
  const auto* words = reinterpret_cast<const unsigned long*>(data);
  ASSERT_EQ(count, 2u + 48u * 48u);
  EXPECT_EQ(words[0], 48u);
  EXPECT_EQ(words[1], 48u);
  XFree(data);
}

}  // namespace
