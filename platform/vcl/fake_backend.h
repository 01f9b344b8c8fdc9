// A scripted windowing system for tests: events are injected, captions recorded, and the
// window is a MemoryWindow, so the framework and the program run without a display.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/backend.h"
#include "platform/win32/memory_window.h"

namespace vcl {

class FakeBackend final : public Backend {
 public:
  FakeBackend(int screenWidth = 1024, int screenHeight = 768);

  bool CreateMainWindow(const std::string& caption, int clientWidth, int clientHeight) override;
  void ShowMainWindow() override;
  void DestroyMainWindow() override;
  void SetCaption(const std::string& caption) override;
  HWND Handle() override;
  bool PollEvent(WindowEvent& event) override;
  void WaitEvent() override;

  // Scripting.
  // Makes the main window this size whatever the program asks for (width and height above 0).
  void ForceClientSize(int width, int height) {
    forcedWidth_ = width;
    forcedHeight_ = height;
  }
  void Push(WindowEventKind kind, WORD key = 0, unsigned shift = 0);
  // Runs whenever the loop finds the queue empty, before it idles; may push events.
  std::function<void()> OnQueueEmpty;
  // Runs when the loop blocks; by default a wait with nothing scripted closes the window, so a
  // test can never hang on an empty queue.
  std::function<void()> OnWait;

  // What the framework did.
  bool Created() const { return created_; }
  bool Shown() const { return shown_; }
  bool Destroyed() const { return destroyed_; }
  int Waits() const { return waits_; }
  const std::string& Caption() const { return caption_; }
  const std::vector<std::string>& Captions() const { return captions_; }
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }
  int Left() const { return left_; }
  int Top() const { return top_; }
  MemoryWindow& Window() { return window_; }

 private:
  int screenWidth_;
  int screenHeight_;
  bool created_ = false;
  bool shown_ = false;
  bool destroyed_ = false;
  int waits_ = 0;
  int forcedWidth_ = 0;
  int forcedHeight_ = 0;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  int left_ = 0;
  int top_ = 0;
  std::string caption_;
  std::vector<std::string> captions_;
  std::deque<WindowEvent> queue_;
  MemoryWindow window_{0, 0};
};

}  // namespace vcl
