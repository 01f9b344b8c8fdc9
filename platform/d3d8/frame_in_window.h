// On one thread, a frame that begins with a whole colour clear is drawn straight into the
// window's memory for frames, so that Present has nothing to copy.
//
// The back buffer keeps its pixels across Present, and memory handed back to the window is no
// longer the device's to read, so a presented frame is held in the window's memory, unshown,
// until the device knows whether the next frame needs its pixels. The rules:
// - A whole colour clear shows the held frame, then takes memory anew for the frame it begins
//   (or draws into the device's own colour buffer where the window has none to give).
// - Anything else that touches the colour (a draw, a partial colour clear) first copies the
//   held frame into the device's own colour buffer and shows it; drawing carries on there.
// - A Present with a frame held (nothing drawn since the last one) does the same, then shows
//   the frame at once from the device's buffer.
// - A Present of a frame being drawn into the memory holds it, unless the frame goes to another
//   window or the window no longer takes frames late: then it is copied back, the memory given
//   back unshown, and the frame shown at once the ordinary way.
// - As the device goes, a held frame is given back unshown, as a frame in flight is.
// So every Present shows one frame, in order, at most one Present late, with the pixels the
// copying path shows; only one piece of the window's memory is ever out.
#pragma once

#include <cstdint>

#include "platform/d3d8/frame_buffers.h"
#include "platform/d3d8/parallel/tiled_raster.h"

class NativeWindow;

namespace swd3d {

class FrameInWindow {
 public:
  // At a whole colour clear about to be recorded on a one-thread raster: shows the held frame
  // and, if `mayTake` and `window` takes frames late and has memory of the back buffer's size,
  // draws from now on into that memory. False when the window refused the held frame (nothing
  // is taken then).
  bool AtWholeClear(NativeWindow& window, bool mayTake, TiledRaster& raster, FrameBuffers& buffers);

  // Before anything else touches or reads the colour: a held frame is copied into the
  // device's own buffer, which is drawn into from now on, and shown. False when the window
  // refused it.
  bool BeforeColorUse(TiledRaster& raster, FrameBuffers& buffers);

  // What Present does with the frame, given the window it goes to.
  enum class AtPresent {
    kAtOnce,   // the frame is in the device's buffer: present it from there
    kHeld,     // the frame is held in the window's memory, shown later
    kRefused,  // the window refused the held frame (the frame is in the device's buffer)
  };
  AtPresent Present(NativeWindow& window, TiledRaster& raster, FrameBuffers& buffers);

  // As the device goes: memory out is given back unshown.
  void Drop();

 private:
  enum class State { kIdle, kDrawing, kHeld };

  // Copies the memory's frame into the device's buffer and draws there from now on.
  void BringBack(TiledRaster& raster, FrameBuffers& buffers);

  State state_ = State::kIdle;
  NativeWindow* window_ = nullptr;   // whose memory is out, while not idle
  std::uint32_t* memory_ = nullptr;  // the frame's pixels, while not idle
};

}  // namespace swd3d
