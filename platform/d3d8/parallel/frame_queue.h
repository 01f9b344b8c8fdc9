// Frames in flight. Present hands its frame to the workers and shows the frame before it while
// they draw, so the window is fed while the next frame is drawn, at most one frame behind.
// A window that has memory of its own for frames gets each frame copied there by the bands as
// they finish it. Otherwise frames are drawn into two colour buffers in turn: one is shown
// while the next frame is drawn into the other, and a frame that does not begin by clearing
// all its colour first has the frame before copied in, so what a program draws on top of an
// earlier frame comes out as it would with every frame shown at once.
#pragma once

#include <cstdint>

#include "platform/d3d8/frame_buffers.h"
#include "platform/d3d8/parallel/tiled_raster.h"

class NativeWindow;

namespace swd3d {

class FrameQueue {
 public:
  // Whether frames for `window` can go in flight: the raster has workers, the window takes a
  // frame one Present late, and the second colour buffer could be had.
  static bool CanQueue(const NativeWindow& window, const TiledRaster& raster,
                       FrameBuffers& buffers);

  // Hands the frame recorded so far to the workers and shows the frame queued by the Present
  // before, on this thread, while they draw. The frame goes out into the window's memory where
  // it has some; otherwise the next frame is drawn into the other colour buffer. False when
  // the window refused the frame shown.
  bool Queue(NativeWindow& window, TiledRaster& raster, FrameBuffers& buffers);

  // Shows the queued frame, if any: before a frame is shown at once, so that frames keep their
  // order. Everything recorded must be drawn by then (TiledRaster::Finish). False when its
  // window refused it.
  bool ShowQueued(const FrameBuffers& buffers);

  // As the device goes: the queued frame is drawn and not shown, and memory it holds of its
  // window's is given back.
  void Drop(TiledRaster& raster);

 private:
  bool QueuedInMemory() const { return queuedWindow_ != nullptr && queuedPixels_ == nullptr; }

  NativeWindow* queuedWindow_ = nullptr;
  const std::uint32_t* queuedPixels_ = nullptr;  // none when the frame is in the window's memory
};

}  // namespace swd3d
