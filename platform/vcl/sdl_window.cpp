#include "platform/vcl/sdl_window.h"

#include "platform/vcl/client_colour.h"
#include "platform/vcl/window_size_limit.h"

namespace vcl {
namespace {

// The surface needs nothing beyond the window; a renderer starts a GPU driver with threads and
// tens of megabytes of its own, so it is only worth it where the surface fails.
std::vector<PresentPath> WaysFor(PresentPath path) {
  if (path == PresentPath::Preferred) return {PresentPath::Surface, PresentPath::Texture};
  return {path};
}

}  // namespace

SdlWindow::SdlWindow(SDL_Window* window, PresentPath path)
    : window_(window), ways_(WaysFor(path)) {}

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
    if (!presenter_) {
      const bool surface = ways_[current_] == PresentPath::Surface;
      presenter_ = surface ? CreateSurfacePresenter(window_) : CreateTexturePresenter(window_);
    }
    if (presenter_ && presenter_->Present(pixels, width, height)) {
      presented_ = true;
      SDL_GetWindowSize(window_, &presentedWidth_, &presentedHeight_);
      return true;
    }
    presenter_.reset();
    ++current_;
  }
  return false;
}

// The surface still holds the last frame while the window keeps the size it was presented at;
// a surface made anew for another size holds nothing yet. A renderer's output is redrawn by the
// next frame only.
void SdlWindow::Repaint() {
  if (ActivePath() != PresentPath::Surface) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (!WindowSurfaceFits(width, height)) return;
  if (!presented_ || width != presentedWidth_ || height != presentedHeight_) {
    FillClientColour(window_);
  } else if (SDL_GetWindowSurface(window_)) {
    SDL_UpdateWindowSurface(window_);
  }
}

PresentPath SdlWindow::ActivePath() const {
  return current_ < ways_.size() ? ways_[current_] : PresentPath::Preferred;
}

}  // namespace vcl
