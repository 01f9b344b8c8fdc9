// The device's rasterization, split over screen tiles drawn by a pool of workers. Clears and
// set-up triangles are recorded in submission order and binned into the tiles they touch; when
// the pixels are wanted, every tile replays its own list in that order on some worker. Each
// pixel lies in one tile and the rasterizers give a pixel the same value whichever tile draws
// it, so the picture is the same at every thread count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/d3d8/frame_buffers.h"
#include "platform/d3d8/parallel/worker_pool.h"
#include "platform/d3d8/pipeline/pipeline.h"
#include "platform/d3d8/pipeline/rasterizer.h"

namespace swd3d {

class TiledRaster final : public TriangleSink {
 public:
  // Draws into `target`, whose buffers must outlive this, with `threads` threads in all (the
  // caller's among them). A tile is a band of rows the target's width across; `tileRows`, a
  // multiple of kRasterBlockSize, overrides the height chosen for the thread count (for tests
  // that want many tile edges).
  TiledRaster(const RenderTarget& target, int threads, int tileRows = 0);
  ~TiledRaster();
  TiledRaster(const TiledRaster&) = delete;
  TiledRaster& operator=(const TiledRaster&) = delete;

  int Threads() const { return pool_.Threads(); }
  int TileCount() const { return tilesDown_; }

  // Records filling `rect` (inside the target) of the colour buffer, the depth buffer or both.
  void Clear(const PixelRect& rect, bool color, bool depth, std::uint32_t colorValue,
             std::uint16_t depthValue);
  void Add(const TriangleSetup& setup, const DepthRule& depth, RasterMode mode) override;
  // Draws what is recorded from now on into `color`, a buffer of the target's size and layout.
  // Unless the first command to touch colour after this clears it whole, `previous` is copied
  // into it band by band before that command, so that drawing carries on from its pixels.
  void RetargetColor(std::uint32_t* color, const std::uint32_t* previous);
  // Owed to a draw about to be recorded: the copy RetargetColor may have left to be made.
  void CarryOverColor();

  // Hands what is recorded so far to the workers, if they are free, and returns at once: they
  // draw it while the caller records more. Nothing is drawn out of order, since each batch is
  // drawn only after the one before it.
  void Submit();
  // Hands over everything recorded, waiting for the workers' batch first if they still have
  // one, and returns without waiting for it: all that was recorded before is drawn by then.
  void SubmitAll();

  // Everything recorded is drawn when this returns; the buffers may then be read.
  void Finish();

  // A draw that fails part way is taken back whole: Rollback(Mark()) forgets all recorded since.
  struct Mark {
    std::size_t commands, pairs;
  };
  Mark Marked() const { return {Recording().commands.size(), Recording().pairs.size()}; }
  void Rollback(const Mark& mark);

  // Keeps recorded work, and so memory, bounded: draws what is recorded once it is a lot.
  void FinishIfFull();

 private:
  enum class Kind : std::uint8_t { kTriangle, kClear, kCopy };
  struct Command {
    Kind kind;
    RasterMode mode;
    bool clearColor, clearDepth;
    std::uint16_t depthValue;
    std::uint32_t colorValue;
    DepthRule depth;
    PixelRect clearRect;
    std::uint32_t* color;           // the colour buffer drawn into
    const std::uint32_t* copyFrom;  // for a copy: the buffer copied into `color`
    TriangleSetup setup;
  };

  static void DrawTileTask(void* batch, int tile);
  void Record(Command command, int firstTile, int lastTile);
  RasterRows TileRows(int tile) const;

  RenderTarget target_;
  std::uint32_t* color_;                      // what commands recorded now draw into
  const std::uint32_t* carryFrom_ = nullptr;  // owed a copy into color_, see RetargetColor
  int tileHeight_;
  int tilesDown_;
  // Which tiles each command touches, in recording order; sorted by tile (keeping that order)
  // into byTile before drawing, tile t's commands at [tileStart[t], tileStart[t + 1]).
  struct Pair {
    std::uint32_t tile, command;
  };
  struct Batch {
    const TiledRaster* owner = nullptr;
    std::vector<Command> commands;
    std::vector<Pair> pairs;
    std::vector<std::uint32_t> byTile;
    std::vector<std::uint32_t> tileStart;
  };

  Batch& Recording() { return batches_[recording_]; }
  const Batch& Recording() const { return batches_[recording_]; }
  void SortByTile(Batch& batch) const;
  void DrawTile(const Batch& batch, int tile) const;
  void DrawCommand(const Command& command, const RasterRows& rows) const;
  static void Reset(Batch& batch);
  void CompleteDrawing();
  void HandOver();
  void CountHandedOver(const Batch& batch);
  void KeepRoomForFrame();

  // One batch is recorded while the other may be with the workers.
  Batch batches_[2];
  int recording_ = 0;
  bool drawing_ = false;    // the other batch is with the workers
  Mark sinceFinish_{0, 0};  // handed to the workers since the last Finish
  WorkerPool pool_;
};

}  // namespace swd3d
