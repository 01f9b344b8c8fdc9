// The two ways a frame of 0x00RRGGBB pixels reaches an SDL window: blitted into the window
// surface, or uploaded into a streaming texture and drawn by a renderer. Both stretch the frame
// to the current client area. At a client size beyond the framework's bound (window_size_limit.h)
// nothing is shown and the frame counts as presented: the window can show frames again once it
// is smaller.
#pragma once

#include <SDL_video.h>

#include <cstdint>
#include <memory>

namespace vcl {

class FramePresenter {
 public:
  virtual ~FramePresenter() = default;
  // False when the window can no longer show anything this way.
  virtual bool Present(const std::uint32_t* pixels, int width, int height) = 0;
  // Shows the last frame presented again (after an exposure); false where nothing holds it.
  virtual bool ShowAgain() { return false; }
  // Returns once every frame handed over has reached the window, so that what is drawn into
  // the window another way comes after them.
  virtual void Settle() {}
  // The window's own memory for the next frame of the window's size, written from any thread
  // and then shown by FinishFrameMemory (or given back unshown); nullptr where this way has
  // none, or while a piece is out. The memory stays valid and unread until then.
  virtual std::uint32_t* FrameMemory(int /*width*/, int /*height*/) { return nullptr; }
  virtual bool FinishFrameMemory(bool /*show*/) { return false; }
  // Fills the client area with one 0x00RRGGBB colour where this way draws without SDL's window
  // surface; false where it does not (the surface is then filled instead).
  virtual bool ShowColour(std::uint32_t /*colour*/) { return false; }
  // Whether the window is out of sight by this way's judgement (a compositor that stopped asking
  // for frames); false where it cannot tell.
  virtual bool Unseen() { return false; }
};

// Always available where the window has a surface; the surface is fetched anew on every frame,
// which is free while it stays valid and replaces it after a resize.
std::unique_ptr<FramePresenter> CreateSurfacePresenter(SDL_Window* window);

// nullptr when no renderer can be created for the window.
std::unique_ptr<FramePresenter> CreateTexturePresenter(SDL_Window* window);

}  // namespace vcl
