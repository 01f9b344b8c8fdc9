// A real SDL window as the device sees it: its client size and a way to show frames.
#pragma once

#include <SDL_video.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/vcl/sdl_presenters.h"
#include "platform/win32/native_window.h"

namespace vcl {

enum class PresentPath {
  // The first of these that presents: X or Wayland shared memory, surface, streaming texture.
  Preferred,
  SharedMemory,         // X shared memory, without a wait per frame (x11_shm_presenter.h)
  WaylandSharedMemory,  // Wayland shared-memory buffers, without a wait (wayland_shm_presenter.h)
  Surface,
  Texture,
};

class SdlWindow final : public NativeWindow {
 public:
  // Does not own `window`.
  explicit SdlWindow(SDL_Window* window, PresentPath path = PresentPath::Preferred);

  // At most kMaxWindowSide on each side, whatever the window server reports.
  void GetClientSize(int* width, int* height) const override;
  bool PresentPixels(const std::uint32_t* pixels, int width, int height) override;
  void* SystemWindow() const override { return window_; }
  // Read only by the display, so a frame may come one Present late.
  bool QueuesFrames() const override { return true; }
  // Through shared memory, the image the next frame is put from.
  std::uint32_t* FrameMemory(int width, int height) override;
  bool FinishFrameMemory(bool show) override;

  // Draws the client area again after an exposure: the last frame where one was presented at
  // the current size, clBtnFace otherwise.
  void Repaint();

  // The way frames go now; Preferred once every way has failed.
  PresentPath ActivePath() const;

  // Whether the way frames go judges the window out of sight (minimised) where the window
  // system never says so.
  bool Unseen();

 private:
  SDL_Window* window_;
  std::vector<PresentPath> ways_;
  std::size_t current_ = 0;
  std::unique_ptr<FramePresenter> presenter_;
  bool presented_ = false;
  bool memoryOut_ = false;  // the presenter's memory is being written as a frame
  int presentedWidth_ = 0;  // the window's size at the last frame presented
  int presentedHeight_ = 0;
};

}  // namespace vcl
