/*
 * Stands in for a windowing system in memory: pushed events queue up for PollEvent in order, while
 * calls from the framework are kept as flags, counts and captions for a test to read. Hooks can
 * add events when the queue runs dry or the loop waits.
 */
#include "platform/vcl/fake_backend.h"

namespace vcl {

FakeBackend::FakeBackend(int screenWidth, int screenHeight)
    : screenWidth_(screenWidth), screenHeight_(screenHeight) {}

bool FakeBackend::CreateMainWindow(const std::string& caption, int clientWidth, int clientHeight) {
  if (forcedWidth_ > 0 && forcedHeight_ > 0) {
    clientWidth = forcedWidth_;
    clientHeight = forcedHeight_;
  }
  created_ = true;
  clientWidth_ = clientWidth;
  clientHeight_ = clientHeight;
  // On a 1024x768 screen an 800x600 client area lands at left 112, top 84.
  left_ = (screenWidth_ - clientWidth) / 2;
  top_ = (screenHeight_ - clientHeight) / 2;
  window_.Resize(clientWidth, clientHeight);
  SetCaption(caption);
  return true;
}

void FakeBackend::ShowMainWindow() {
  shown_ = true;
}

void FakeBackend::DestroyMainWindow() {
  destroyed_ = true;
}

void FakeBackend::SetCaption(const std::string& caption) {
  caption_ = caption;
  captions_.push_back(caption);
}

HWND FakeBackend::Handle() {
  return created_ ? &window_ : nullptr;
}

bool FakeBackend::PollEvent(WindowEvent& event) {
  if (queue_.empty() && OnQueueEmpty) OnQueueEmpty();
  // Tested again because the hook may just have pushed events.
  if (queue_.empty()) return false;
  event = queue_.front();
  queue_.pop_front();
  return true;
}

void FakeBackend::WaitEvent() {
  ++waits_;
  if (OnWait) OnWait();
  // Pushed only if the hook left the queue empty, so a wait ends with an event pending.
  if (queue_.empty()) Push(WindowEventKind::CloseRequested);
}

void FakeBackend::Push(WindowEventKind kind, WORD key, unsigned shift) {
  queue_.push_back(WindowEvent{kind, key, shift});
}

}  // namespace vcl
