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
  if (queuedInMemory_) {
    raster.CompleteBatch();
    shown = ShowReady(buffers);
  }
  if (std::uint32_t* memory = window.FrameMemory(buffers.Width(), buffers.Height())) {
    // The bands copy the frame out as they finish it; the next frame's commands follow the copy
    // in every band, so one colour buffer is enough.
    raster.CopyColorTo(memory);
    raster.SubmitAll();
    shown = ShowReady(buffers) && shown;
    queuedWindow_ = &window;
    queuedPixels_ = nullptr;
    queuedInMemory_ = true;
    return shown;
  }
  // Once this frame's last batch is handed over, everything recorded before it is drawn: the
  // queued frame among it, shown while the workers draw this one.
  raster.SubmitAll();
  shown = ShowReady(buffers) && shown;
  queuedWindow_ = &window;
  queuedPixels_ = buffers.Color();
  queuedInMemory_ = false;
  buffers.SwapColor();
  raster.RetargetColor(buffers.Color(), queuedPixels_);
  return shown;
}

bool FrameQueue::ShowQueued(TiledRaster& raster, const FrameBuffers& buffers) {
  if (queuedWindow_ == nullptr) return true;
  raster.Finish();
  return ShowReady(buffers);
}

void FrameQueue::Drop(TiledRaster& raster) {
  if (queuedWindow_ == nullptr) return;
  raster.Finish();
  if (queuedInMemory_) queuedWindow_->FinishFrameMemory(false);
  queuedWindow_ = nullptr;
  queuedInMemory_ = false;
}

bool FrameQueue::ShowReady(const FrameBuffers& buffers) {
  if (queuedWindow_ == nullptr) return true;
  NativeWindow* window = queuedWindow_;
  queuedWindow_ = nullptr;
  if (queuedInMemory_) {
    queuedInMemory_ = false;
    return window->FinishFrameMemory(true);
  }
  return window->PresentPixels(queuedPixels_, buffers.Width(), buffers.Height());
}

}  // namespace swd3d
