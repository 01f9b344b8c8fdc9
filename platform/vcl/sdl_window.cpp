#include "platform/vcl/sdl_window.h"

#include <chrono>

namespace vcl {
namespace {

int CandidateCount(PresentPath path) {
  return path == PresentPath::Fastest ? 2 : 1;
}

std::array<PresentPath, 2> CandidatePaths(PresentPath path) {
  if (path == PresentPath::Fastest) return {PresentPath::Surface, PresentPath::Texture};
  return {path, path};
}

}  // namespace

SdlWindow::SdlWindow(SDL_Window* window, PresentPath path)
    : window_(window), paths_(CandidatePaths(path)), trial_(CandidateCount(path)) {}

void SdlWindow::GetClientSize(int* width, int* height) const {
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) {
    *width = 0;
    *height = 0;
    return;
  }
  SDL_GetWindowSize(window_, width, height);
}

// A way that fails is dropped for good and the frame goes the other way, if there is one.
bool SdlWindow::PresentPixels(const std::uint32_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return false;
  for (int candidate = trial_.Current(); candidate >= 0; candidate = trial_.Current()) {
    if (PresentTimed(candidate, pixels, width, height)) {
      if (trial_.Decided()) ReleaseUnchosen();
      return true;
    }
    trial_.Drop();
  }
  return false;
}

PresentPath SdlWindow::ChosenPath() const {
  if (!trial_.Decided() || trial_.Current() < 0) return PresentPath::Fastest;
  return paths_[trial_.Current()];
}

FramePresenter* SdlWindow::Presenter(int candidate) {
  auto& presenter = presenters_[candidate];
  if (!presenter) {
    presenter = paths_[candidate] == PresentPath::Surface ? CreateSurfacePresenter(window_)
                                                          : CreateTexturePresenter(window_);
  }
  return presenter.get();
}

bool SdlWindow::PresentTimed(int candidate, const std::uint32_t* pixels, int width, int height) {
  FramePresenter* presenter = Presenter(candidate);
  if (!presenter) return false;
  const auto start = std::chrono::steady_clock::now();
  if (!presenter->Present(pixels, width, height)) return false;
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  trial_.Record(spent.count());
  return true;
}

// The renderer of a losing texture path would otherwise hold its context for nothing.
void SdlWindow::ReleaseUnchosen() {
  for (int i = 0; i < static_cast<int>(presenters_.size()); ++i) {
    if (i != trial_.Current()) presenters_[i].reset();
  }
}

}  // namespace vcl
