// What the program's window and system services become without a display: a main window in
// memory of a chosen size, and message boxes written to standard error.
#pragma once

#include <string>

#include "platform/vcl/backend.h"
#include "platform/win32/memory_window.h"
#include "platform/win32/services.h"

namespace render_frames {

// The main window lives in memory at `width` x `height`, whatever client size the form asks
// for; no events ever arrive.
class MemoryBackend final : public vcl::Backend {
 public:
  MemoryBackend(int width, int height) : window_(width, height) {}

  bool CreateMainWindow(const std::string&, int, int) override {
    created_ = true;
    return true;
  }
  void ShowMainWindow() override {}
  void DestroyMainWindow() override { created_ = false; }
  void SetCaption(const std::string&) override {}
  HWND Handle() override { return created_ ? &window_ : nullptr; }
  bool PollEvent(vcl::WindowEvent&) override { return false; }
  void WaitEvent() override {}

  MemoryWindow& Window() { return window_; }

 private:
  MemoryWindow window_;
  bool created_ = false;
};

// The real system services, except that a box is a line "caption: text" on standard error.
// Installed for its lifetime.
class HeadlessServices final : public win32::Services {
 public:
  HeadlessServices();
  ~HeadlessServices() override;
  HeadlessServices(const HeadlessServices&) = delete;
  HeadlessServices& operator=(const HeadlessServices&) = delete;

  DWORD GetTickCount() override;
  int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) override;
  HMODULE LoadLibraryA(const char* name) override;
  FARPROC GetProcAddress(HMODULE module, const char* name) override;
  BOOL FreeLibrary(HMODULE module) override;
  std::string LastLibraryError() override;

  bool BoxShown() const { return boxShown_; }

 private:
  win32::Services& real_;
  win32::Services* previous_;
  bool boxShown_ = false;
};

}  // namespace render_frames
