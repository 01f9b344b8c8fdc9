#include "platform/d3d8/present/frame_presenter.h"

#include <algorithm>
#include <cstddef>

#include "platform/win32/native_window.h"

namespace swd3d {

void FramePresenter::BeforeClear(ColorCover cover) {
  if (cover == ColorCover::kNone) return;
  if (cover == ColorCover::kPart) {
    BeforeColorUse();
    return;
  }
  switch (frame_) {
    case Frame::kHeldInWindow:
      // Nothing of the held frame survives the clear, so it is shown without being copied.
      frame_ = Frame::kInBuffer;
      raster_.SetColorTarget(buffers_.Color());
      if (!shownIn_->FinishFrameMemory(true)) {
        Lose();
        return;
      }
      break;
    case Frame::kQueuedInBufferOwing:
      frame_ = Frame::kQueuedInBuffer;
      return;
    case Frame::kInBuffer:
      break;
    default:
      return;
  }
  // On one thread the frame is drawn straight into the window's memory, so that Present copies
  // nothing (with workers the bands copy it there instead, see Queue).
  if (raster_.Threads() != 1 || !window_.QueuesFrames()) return;
  std::uint32_t* memory = window_.FrameMemory(buffers_.Width(), buffers_.Height());
  if (memory == nullptr) return;
  shownIn_ = &window_;
  memory_ = memory;
  frame_ = Frame::kInWindow;
  raster_.SetColorTarget(memory);
}

void FramePresenter::BeforeColorUse() {
  if (frame_ == Frame::kQueuedInBufferOwing) {
    GiveOwedPixels();
  } else if (frame_ == Frame::kHeldInWindow) {
    BringBack();
    if (!shownIn_->FinishFrameMemory(true)) Lose();
  }
}

void FramePresenter::GiveOwedPixels() {
  raster_.CopyColor(queued_, buffers_.Color());
  frame_ = Frame::kQueuedInBuffer;
}

void FramePresenter::BringBack() {
  raster_.Finish();
  const std::size_t pixels =
      static_cast<std::size_t>(buffers_.Width()) * static_cast<std::size_t>(buffers_.Height());
  std::copy(memory_, memory_ + pixels, buffers_.Color());
  raster_.SetColorTarget(buffers_.Color());
  frame_ = Frame::kInBuffer;
}

// A frame is shown once its scene is closed; the device checks that. A window that refuses a
// frame has gone for good, so the device is lost from then on.
HRESULT FramePresenter::Present(NativeWindow& window) {
  switch (frame_) {
    case Frame::kLost:
      return D3DERR_DEVICELOST;
    case Frame::kQueuedInBufferOwing:
      GiveOwedPixels();  // a frame that drew nothing shows the one before
      break;
    case Frame::kInWindow:
      if (&window == shownIn_ && window.QueuesFrames()) {
        raster_.Finish();
        frame_ = Frame::kHeldInWindow;
        return S_OK;
      }
      BringBack();
      shownIn_->FinishFrameMemory(false);
      break;
    case Frame::kHeldInWindow:
      // A frame that drew nothing shows the one before once more.
      BringBack();
      if (!shownIn_->FinishFrameMemory(true)) return Lose();
      break;
    default:
      break;
  }
  if (raster_.Threads() > 1 && window.QueuesFrames() && buffers_.TakeSecondColor()) {
    return Queue(window) ? S_OK : Lose();
  }
  raster_.Finish();
  const bool shown =
      ShowQueued() && window.PresentPixels(buffers_.Color(), buffers_.Width(), buffers_.Height());
  return shown ? S_OK : Lose();
}

bool FramePresenter::Queue(NativeWindow& window) {
  bool shown = true;
  // The window's memory is given out one piece at a time: the queued frame in it is drawn once
  // the workers' batch is, and shown before the next piece is asked for.
  if (frame_ == Frame::kQueuedInWindow) {
    raster_.CompleteBatch();
    shown = ShowQueued();
  }
  // Into the window's memory, the bands copy the frame out as they finish it, and the next
  // frame's commands follow the copy in every band, so one colour buffer is enough.
  std::uint32_t* memory = window.FrameMemory(buffers_.Width(), buffers_.Height());
  if (memory != nullptr) raster_.CopyColor(buffers_.Color(), memory);
  // Once this frame's last batch is handed over, everything recorded before it is drawn: the
  // queued frame among it, shown while the workers draw this one.
  raster_.SubmitAll();
  shown = ShowQueued() && shown;
  shownIn_ = &window;
  if (memory != nullptr) {
    memory_ = memory;
    frame_ = Frame::kQueuedInWindow;
  } else {
    queued_ = buffers_.Color();
    buffers_.SwapColor();
    raster_.SetColorTarget(buffers_.Color());
    frame_ = Frame::kQueuedInBufferOwing;
  }
  return shown;
}

bool FramePresenter::ShowQueued() {
  const Frame frame = frame_;
  if (frame != Frame::kQueuedInWindow && frame != Frame::kQueuedInBuffer) return true;
  frame_ = Frame::kInBuffer;
  if (frame == Frame::kQueuedInWindow) return shownIn_->FinishFrameMemory(true);
  return shownIn_->PresentPixels(queued_, buffers_.Width(), buffers_.Height());
}

// Drawing goes on in the device's own buffer. A frame still queued in a window's memory is
// drawn and the memory given back unshown; a frame owed the one before still gets it.
HRESULT FramePresenter::Lose() {
  if (frame_ == Frame::kQueuedInWindow) {
    raster_.Finish();
    shownIn_->FinishFrameMemory(false);
  } else if (frame_ == Frame::kQueuedInBufferOwing) {
    GiveOwedPixels();
  }
  frame_ = Frame::kLost;
  return D3DERR_DEVICELOST;
}

// Every presented frame is shown, the last one included, where that is still safe: its window
// is the device's own (an override window may be gone by now) and still takes frames late.
void FramePresenter::Release() {
  const bool show = shownIn_ == &window_ && window_.QueuesFrames();
  switch (frame_) {
    case Frame::kInWindow:
      raster_.Finish();
      shownIn_->FinishFrameMemory(false);
      break;
    case Frame::kHeldInWindow:
      shownIn_->FinishFrameMemory(show);
      break;
    case Frame::kQueuedInWindow:
      raster_.Finish();
      shownIn_->FinishFrameMemory(show);
      break;
    case Frame::kQueuedInBufferOwing:
    case Frame::kQueuedInBuffer:
      raster_.Finish();
      if (show) shownIn_->PresentPixels(queued_, buffers_.Width(), buffers_.Height());
      break;
    case Frame::kInBuffer:
    case Frame::kLost:
      break;
  }
  frame_ = Frame::kInBuffer;
}

}  // namespace swd3d
