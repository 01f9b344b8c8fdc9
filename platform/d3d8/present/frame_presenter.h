// Where the frame being drawn lives (the device's colour buffer, the window's memory, the
// second colour buffer) and when a presented frame is shown. Nothing else in the runtime picks
// a colour buffer: the raster draws into the one this names and records the copies this
// issues.
//
// Two ways save Present a copy, one per thread case:
// - One thread: a frame that begins with a whole colour clear is drawn straight into the
//   window's memory and held there, unshown, after its Present, until the next frame shows
//   whether it needs those pixels (memory handed back is no longer the device's to read).
// - Workers: Present hands the frame to them and shows the frame before while they draw. Into
//   a window with memory of its own, the bands copy the frame there as they finish it;
//   otherwise frames are drawn into two colour buffers in turn, and a frame that does not begin
//   by clearing all its colour first gets the frame before copied in.
// Either way every Present shows one frame, in order, at most one Present late, with the pixels
// one thread showing every frame at once would show.
//
// The rules, by state; each row's test (in tests/parallel) is named below the table.
// clang-format off
//
// | state         | event                            | does, and the state after                  | test
// |---------------|----------------------------------|--------------------------------------------|-----
// | kInBuffer     | whole colour clear, one thread,  | draws into the window's memory:            | A
// |               | window takes frames late and has | kInWindow                                  |
// |               | memory to give                   |                                            |
// | kInBuffer     | Present, workers, window takes   | hands the frame to the workers; the bands  | B
// |               | frames late                      | copy it into the window's memory           |
// |               |                                  | (kQueuedInWindow), or the next frame goes  |
// |               |                                  | to the other buffer (kQueuedInBufferOwing) |
// | kInBuffer     | Present otherwise                | draws it all, shows it at once: kInBuffer  | C
// | kInWindow     | Present to the same window, that | draws it all, holds it unshown:            | D
// |               | still takes frames late          | kHeldInWindow                              |
// | kInWindow     | Present otherwise                | copies it back, gives the memory back      | E
// |               |                                  | unshown, shows it at once: kInBuffer       |
// | kHeldInWindow | whole colour clear               | shows the held frame, with no copy; then   | D
// |               |                                  | as kInBuffer                               |
// | kHeldInWindow | draw, partial colour clear, or   | copies it into the device's buffer, shows  | D
// |               | Present of a frame of nothing    | it; drawing goes on there: kInBuffer       |
// | kQueuedIn-    | draw, partial colour clear, or   | records copying the frame before into the  | F
// | BufferOwing   | Present                          | buffer drawn: kQueuedInBuffer              |
// | kQueuedIn-    | whole colour clear               | nothing of the frame before survives, no   | F
// | BufferOwing   |                                  | copy: kQueuedInBuffer                      |
// | kQueued...    | Present                          | shows the queued frame while the workers   | G
// |               |                                  | draw this one; then as kInBuffer           |
// | any           | a window refuses a frame         | this or the next Present and every one     | H
// |               |                                  | after report the loss; drawing goes on in  |
// |               |                                  | the device's buffer: kLost                 |
// | held, queued  | release; the frame's window is   | draws it to its end and shows it: every    | I
// |               | the device's own and still takes | presented frame is shown                   |
// |               | frames late                      |                                            |
// | held, queued  | release otherwise                | gives the memory back unshown              | J
// | kInWindow     | release                          | gives the memory back unshown (never       | J
// |               |                                  | presented)                                 |
//
// A FramesInWindowMemory.TheProgramsSceneComesThroughTheMemoryUnchanged
// B FramesInFlight.TheProgramsSceneArrivesOneFrameLateAndUnchanged
// C FramesInFlight.AWindowThatStopsQueuingGetsTheQueuedFrameFirst
// D FramesInWindowMemory.ShowTheCopyingPathsFramesInOrderAtMostOnePresentLate
// E FramesInWindowMemory.AWindowThatStopsQueuingGetsTheFrameInItsMemoryAtOnce
// F FramesInFlight.FramesDrawnOverEarlierOnesKeepWhatIsUnderThem
// G FramesInFlightMixed.FramesGoingEitherWayKeepTheirOrderAndPixels
// H FramesInWindowMemory.ARefusalIsReportedByTheFirstPresentAfterIt,
//   FramesInFlight.ARefusedFrameIsReportedByThePresentThatShowedIt
// I FramesAtRelease.EveryPresentedFrameIsShownOnceTheDeviceGoes
// J FramesAtRelease.FramesNotForTheOwnQueuingWindowAreGivenBackUnshown
// clang-format on
#pragma once

#include <cstdint>

#include "device/d3d8types.h"
#include "platform/d3d8/clear.h"
#include "platform/d3d8/frame_buffers.h"
#include "platform/d3d8/parallel/band_raster.h"

class NativeWindow;

namespace swd3d {

class FramePresenter {
 public:
  // Frames for `window` (the device's own), drawn by `raster` into `buffers`; both must
  // outlive this.
  FramePresenter(NativeWindow& window, FrameBuffers& buffers, BandRaster& raster)
      : window_(window), buffers_(buffers), raster_(raster) {}

  // Before a Clear that writes `cover` of the colour is recorded.
  void BeforeClear(ColorCover cover);
  // Before a draw is recorded.
  void BeforeDraw() { BeforeColorUse(); }
  // Present into `window`: S_OK, or D3DERR_DEVICELOST once a window has refused a frame.
  HRESULT Present(NativeWindow& window);
  // As the device goes (see the table's last rows).
  void Release();

  bool Lost() const { return frame_ == Frame::kLost; }

  // Where the frame being drawn lives and what a presented frame waits for.
  enum class Frame {
    kInBuffer,             // the device's colour buffer; no presented frame waits
    kInWindow,             // one thread: the window's memory (memory_)
    kHeldInWindow,         // one thread: presented, unshown, in the window's memory
    kQueuedInWindow,       // workers: presented, copied by the bands into the window's memory
    kQueuedInBufferOwing,  // workers: presented, in the other colour buffer (queued_); the frame
                           // drawn has not yet been given its pixels
    kQueuedInBuffer,       // as above, and the frame drawn has them (or needs none)
    kLost,                 // a window refused a frame: nothing is shown any more
  };

 private:
  void BeforeColorUse();
  // kQueuedInBufferOwing: records the frame before's copy into the buffer drawn.
  void GiveOwedPixels();
  // One thread: copies the frame in the window's memory into the device's buffer and draws
  // there from now on.
  void BringBack();
  // Shows the queued frame, if any, and leaves kInBuffer; false when its window refused it.
  bool ShowQueued();
  bool Queue(NativeWindow& window);
  HRESULT Lose();

  NativeWindow& window_;
  FrameBuffers& buffers_;
  BandRaster& raster_;
  Frame frame_ = Frame::kInBuffer;
  NativeWindow* shownIn_ = nullptr;        // the window of memory_ or queued_, when not kInBuffer
  std::uint32_t* memory_ = nullptr;        // the window's memory out, in the window states
  const std::uint32_t* queued_ = nullptr;  // kQueuedInBuffer...: the colour buffer queued
};

}  // namespace swd3d
