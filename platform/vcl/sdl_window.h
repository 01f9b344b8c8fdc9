// A real SDL window as the device sees it: its client size and a way to show frames.
#pragma once

#include <SDL_video.h>

#include <array>
#include <memory>

#include "platform/vcl/presenter_trial.h"
#include "platform/vcl/sdl_presenters.h"
#include "platform/win32/native_window.h"

namespace vcl {

enum class PresentPath {
  Fastest,  // measure both ways on the first frames and keep the faster one
  Surface,
  Texture,
};

class SdlWindow final : public NativeWindow {
 public:
  // Does not own `window`.
  explicit SdlWindow(SDL_Window* window, PresentPath path = PresentPath::Fastest);

  void GetClientSize(int* width, int* height) const override;
  bool PresentPixels(const std::uint32_t* pixels, int width, int height) override;
  void* SystemWindow() const override { return window_; }

  // The way frames go now; Fastest while the trial runs.
  PresentPath ChosenPath() const;

 private:
  FramePresenter* Presenter(int candidate);
  bool PresentTimed(int candidate, const std::uint32_t* pixels, int width, int height);
  void ReleaseUnchosen();

  SDL_Window* window_;
  std::array<PresentPath, 2> paths_;
  std::array<std::unique_ptr<FramePresenter>, 2> presenters_;
  PresenterTrial trial_;
};

}  // namespace vcl
