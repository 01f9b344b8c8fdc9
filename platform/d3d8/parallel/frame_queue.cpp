#include "platform/d3d8/parallel/frame_queue.h"

#include "platform/win32/native_window.h"

namespace swd3d {

bool FrameQueue::CanQueue(const NativeWindow& window, const TiledRaster& raster,
                          FrameBuffers& buffers) {
  return raster.Threads() > 1 && window.QueuesFrames() && buffers.TakeSecondColor();
}

bool FrameQueue::Queue(NativeWindow& window, TiledRaster& raster, FrameBuffers& buffers) {
  // Once this frame's last batch is handed over, everything recorded before it is drawn: the
  // queued frame among it.
  raster.SubmitAll();
  const bool shown = ShowReady(buffers);
  queuedWindow_ = &window;
  queuedPixels_ = buffers.Color();
  buffers.SwapColor();
  raster.RetargetColor(buffers.Color(), queuedPixels_);
  return shown;
}

bool FrameQueue::ShowQueued(TiledRaster& raster, const FrameBuffers& buffers) {
  if (queuedWindow_ == nullptr) return true;
  raster.Finish();
  return ShowReady(buffers);
}

bool FrameQueue::ShowReady(const FrameBuffers& buffers) {
  if (queuedWindow_ == nullptr) return true;
  NativeWindow* window = queuedWindow_;
  queuedWindow_ = nullptr;
  return window->PresentPixels(queuedPixels_, buffers.Width(), buffers.Height());
}

}  // namespace swd3d
