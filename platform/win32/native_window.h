// What a window offers to whoever draws into it: its client size and a way to show pixels.
// The software device renders against this alone, so tests can hand it a window in memory.
#pragma once

#include <cstdint>

class NativeWindow {
 public:
  virtual ~NativeWindow() = default;

  // Size of the drawable client area in pixels; zero while the window has none (minimised).
  virtual void GetClientSize(int* width, int* height) const = 0;

  // Shows a frame of packed 0x00RRGGBB pixels, `width` per row, stretched to the client area
  // when the sizes differ. Returns false when the window can no longer show anything.
  virtual bool PresentPixels(const std::uint32_t* pixels, int width, int height) = 0;

  // Whether a frame may reach the window one Present late: the device then shows each frame
  // during the next Present, while that one is drawn. A window read only by a display takes
  // that; one read back right after Present does not.
  virtual bool QueuesFrames() const { return false; }

  // Memory of the window's own that a frame of `width` x `height` (rows packed) may be written
  // into from any thread, so that the frame need not be copied again on the presenting thread;
  // nullptr where the window has none for such a frame, or has already given its piece out.
  // FinishFrameMemory then shows what was written (false when the window can no longer show
  // anything), or with `show` false gives the piece back unshown.
  virtual std::uint32_t* FrameMemory(int /*width*/, int /*height*/) { return nullptr; }
  virtual bool FinishFrameMemory(bool /*show*/) { return false; }

  // The toolkit's own window object (an SDL_Window* for real windows), for owner-aware dialogs.
  virtual void* SystemWindow() const { return nullptr; }
};
