/*
 * Moves a frame through idle, drawing and held. A whole clear can start drawing in window memory,
 * Present turns that into held, and the next clear or colour use ends it. The raster's colour
 * target has to follow each move, and window_ and memory_ count only outside idle.
 */
#include "platform/d3d8/frame_in_window.h"

#include <algorithm>
#include <cstddef>

#include "platform/win32/native_window.h"

namespace swd3d {

bool FrameInWindow::AtWholeClear(NativeWindow& window, bool mayTake, TiledRaster& raster,
                                 FrameBuffers& buffers) {
  // The frame being drawn into the memory is cleared where it is.
  if (state_ == State::kDrawing) return true;
  if (state_ == State::kHeld) {
    // Idle is set before the window answers, so after a refusal a later Drop does not finish the
    // same memory twice.
    state_ = State::kIdle;
    // Nothing of the held frame survives the clear, so it is shown without being copied.
    raster.RetargetColor(buffers.Color(), nullptr);
    if (!window_->FinishFrameMemory(true)) return false;
  }
  if (!mayTake || !window.QueuesFrames()) return true;
  std::uint32_t* memory = window.FrameMemory(buffers.Width(), buffers.Height());
  if (memory == nullptr) return true;
  window_ = &window;
  memory_ = memory;
  state_ = State::kDrawing;
  raster.RetargetColor(memory, nullptr);
  return true;
}

bool FrameInWindow::BeforeColorUse(TiledRaster& raster, FrameBuffers& buffers) {
  if (state_ != State::kHeld) return true;
  // The copy comes first because the memory may not be read once FinishFrameMemory has handed it
  // back.
  BringBack(raster, buffers);
  return window_->FinishFrameMemory(true);
}

FrameInWindow::AtPresent FrameInWindow::Present(NativeWindow& window, TiledRaster& raster,
                                                FrameBuffers& buffers) {
  switch (state_) {
    case State::kIdle:
      return AtPresent::kAtOnce;
    case State::kDrawing:
      if (&window == window_ && window.QueuesFrames()) {
        // Recorded drawing must reach the memory before the frame counts as held.
        raster.Finish();
        state_ = State::kHeld;
        return AtPresent::kHeld;
      }
      BringBack(raster, buffers);
      window_->FinishFrameMemory(false);
      return AtPresent::kAtOnce;
    case State::kHeld:
      // A frame that drew nothing shows the one before once more.
      BringBack(raster, buffers);
      return window_->FinishFrameMemory(true) ? AtPresent::kAtOnce : AtPresent::kRefused;
  }
  return AtPresent::kAtOnce;
}

// The raster's target is left alone, so no drawing may follow.
void FrameInWindow::Drop() {
  if (state_ == State::kIdle) return;
  state_ = State::kIdle;
  window_->FinishFrameMemory(false);
}

void FrameInWindow::BringBack(TiledRaster& raster, FrameBuffers& buffers) {
  // Recorded draws still write to memory_, so they are finished before the pixels are copied and
  // the target changes.
  raster.Finish();
  const std::size_t pixels =
      static_cast<std::size_t>(buffers.Width()) * static_cast<std::size_t>(buffers.Height());
  std::copy(memory_, memory_ + pixels, buffers.Color());
  raster.RetargetColor(buffers.Color(), nullptr);
  state_ = State::kIdle;
}

}  // namespace swd3d
