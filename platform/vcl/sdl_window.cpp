#include "platform/vcl/sdl_window.h"

#include "platform/vcl/client_colour.h"
#include "platform/vcl/wayland_shm_presenter.h"
#include "platform/vcl/window_size_limit.h"
#include "platform/vcl/x11_shm_presenter.h"

namespace vcl {
namespace {

// Shared memory and the surface need nothing beyond the window; a renderer starts a GPU driver
// with threads and tens of megabytes of its own, so it is only worth it where all else fails
// (on Wayland SDL's surface is such a renderer too).
std::vector<PresentPath> WaysFor(PresentPath path) {
  if (path == PresentPath::Preferred) {
    return {PresentPath::SharedMemory, PresentPath::WaylandSharedMemory, PresentPath::Surface,
            PresentPath::Texture};
  }
  return {path};
}

std::unique_ptr<FramePresenter> CreatePresenter(PresentPath path, SDL_Window* window) {
  switch (path) {
    case PresentPath::SharedMemory:
      return CreateX11SharedMemoryPresenter(window);
    case PresentPath::WaylandSharedMemory:
      return CreateWaylandSharedMemoryPresenter(window);
    case PresentPath::Surface:
      return CreateSurfacePresenter(window);
    case PresentPath::Texture:
      return CreateTexturePresenter(window);
    case PresentPath::Preferred:
      break;
  }
  return nullptr;
}

}  // namespace

// A way that cannot even be set up (shared memory off X) is passed over at once, so the active
// way is known before the first frame.
SdlWindow::SdlWindow(SDL_Window* window, PresentPath path) : window_(window), ways_(WaysFor(path)) {
  while (current_ < ways_.size() && !(presenter_ = CreatePresenter(ways_[current_], window_))) {
    ++current_;
  }
}

void SdlWindow::GetClientSize(int* width, int* height) const {
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) {
    *width = 0;
    *height = 0;
    return;
  }
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  *width = BoundedWindowSide(w);
  *height = BoundedWindowSide(h);
}

// A way that fails is unloaded and never tried again; the frame goes the next way, if any.
bool SdlWindow::PresentPixels(const std::uint32_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return false;
  while (current_ < ways_.size()) {
    if (!presenter_) presenter_ = CreatePresenter(ways_[current_], window_);
    if (presenter_ && presenter_->Present(pixels, width, height)) {
      presented_ = true;
      SDL_GetWindowSize(window_, &presentedWidth_, &presentedHeight_);
      return true;
    }
    // Memory given out stays with its writer until it comes back.
    if (memoryOut_) return false;
    presenter_.reset();
    ++current_;
  }
  return false;
}

std::uint32_t* SdlWindow::FrameMemory(int width, int height) {
  if (current_ >= ways_.size() || !presenter_) return nullptr;
  std::uint32_t* memory = presenter_->FrameMemory(width, height);
  memoryOut_ = memory != nullptr;
  return memory;
}

bool SdlWindow::FinishFrameMemory(bool show) {
  if (!presenter_ || !presenter_->FinishFrameMemory(show)) return false;
  memoryOut_ = false;
  if (show) {
    presented_ = true;
    SDL_GetWindowSize(window_, &presentedWidth_, &presentedHeight_);
  }
  return true;
}

// The last frame is shown again while the window keeps the size it was presented at; a window
// of another size holds no frame yet. A renderer's output is redrawn by the next frame only.
void SdlWindow::Repaint() {
  const PresentPath path = ActivePath();
  if (path == PresentPath::Texture || path == PresentPath::Preferred) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (!WindowSurfaceFits(width, height)) return;
  if (!presented_ || width != presentedWidth_ || height != presentedHeight_) {
    if (presenter_) presenter_->Settle();
    if (!presenter_ || !presenter_->ShowColour(clBtnFace)) FillClientColour(window_);
  } else if (presenter_) {
    presenter_->ShowAgain();
  }
}

PresentPath SdlWindow::ActivePath() const {
  return current_ < ways_.size() ? ways_[current_] : PresentPath::Preferred;
}

bool SdlWindow::Unseen() {
  return presenter_ && presenter_->Unseen();
}

}  // namespace vcl
