#include "platform/d3d8/parallel/frame_queue.h"

#include "platform/win32/native_window.h"

namespace swd3d {

bool FrameQueue::CanQueue(const NativeWindow& window, const TiledRaster& raster,
                          FrameBuffers& buffers) {
  return raster.Threads() > 1 && window.QueuesFrames() && buffers.TakeSecondColor();
}

bool FrameQueue::Queue(NativeWindow& window, TiledRaster& raster, FrameBuffers& buffers) {
  bool shown = true;
  // The window's memory is given out one piece at a time: the queued frame in it is drawn once
  // the workers' batch is, and shown before the next piece is asked for.
  if (QueuedInMemory()) {
    raster.CompleteBatch();
    shown = ShowQueued(buffers);
  }
  // Into the window's memory, the bands copy the frame out as they finish it, and the next
  // frame's commands follow the copy in every band, so one colour buffer is enough.
  std::uint32_t* memory = window.FrameMemory(buffers.Width(), buffers.Height());
  if (memory != nullptr) raster.CopyColorTo(memory);
  // Once this frame's last batch is handed over, everything recorded before it is drawn: the
  // queued frame among it, shown while the workers draw this one.
  raster.SubmitAll();
  shown = ShowQueued(buffers) && shown;
  queuedWindow_ = &window;
  queuedPixels_ = memory != nullptr ? nullptr : buffers.Color();
  if (memory == nullptr) {
    buffers.SwapColor();
    raster.RetargetColor(buffers.Color(), queuedPixels_);
  }
  return shown;
}

void FrameQueue::Drop(TiledRaster& raster) {
  if (queuedWindow_ == nullptr) return;
  raster.Finish();
  if (QueuedInMemory()) queuedWindow_->FinishFrameMemory(false);
  queuedWindow_ = nullptr;
}

bool FrameQueue::ShowQueued(const FrameBuffers& buffers) {
  if (queuedWindow_ == nullptr) return true;
  const bool inMemory = QueuedInMemory();
  NativeWindow* window = queuedWindow_;
  queuedWindow_ = nullptr;
  if (inMemory) return window->FinishFrameMemory(true);
  return window->PresentPixels(queuedPixels_, buffers.Width(), buffers.Height());
}

}  // namespace swd3d
