// The device's drawing, split over a pool of workers by bands of rows. Clears, draws and
// set-up triangles are recorded in submission order into a batch (command_batch.h). When the
// pixels are wanted, the workers first run the recorded draws' geometry (transform, lighting,
// clipping, set-up) in chunks of primitives (draw_chunks.h), each worker with a pipeline of
// its own; then every band replays, in submission order, its clears and the triangles of every
// chunk that touch it (band_drawing.h). A vertex's results do not depend on its chunk, so the
// picture is the same at every thread count and chunking.
//
// On one thread there is one band, the whole target, and each command is drawn as it comes:
// the same band drawing, with nothing recorded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d8/frame_buffers.h"
#include "platform/d3d8/parallel/band_drawing.h"
#include "platform/d3d8/parallel/command_batch.h"
#include "platform/d3d8/parallel/worker_pool.h"
#include "platform/d3d8/pipeline/cleared_cells.h"
#include "platform/d3d8/pipeline/pipeline.h"
#include "platform/d3d8/pipeline/triangle_setup.h"

namespace swd3d {

class BandRaster final : public TriangleSink, private ChunkGeometry {
 public:
  // Choices made for the thread count, which tests override to reach every edge: a band's
  // height with workers (a multiple of kBlockSize), the primitives of a draw's chunks,
  // whether Submit hands over however little is recorded, and the room for each chunk's triangles.
  struct Tuning {
    int bandRows = 0;
    int chunkPrimitives = 0;
    bool handOverAll = false;
    int chunkRoom = 0;
  };

  // Draws into `target`, whose buffers must outlive this, with `threads` threads in all (the
  // caller's among them).
  BandRaster(const RenderTarget& target, int threads, const Tuning& tuning);
  BandRaster(const RenderTarget& target, int threads, int bandRows = 0)
      : BandRaster(target, threads, Tuning{bandRows, 0, false, 0}) {}
  ~BandRaster();
  BandRaster(const BandRaster&) = delete;
  BandRaster& operator=(const BandRaster&) = delete;

  int Threads() const { return pool_.Threads(); }
  int BandCount() const { return drawing_.Bands(); }

  // Records filling `rect` (inside the target) of the colour buffer, the depth buffer or both;
  // `whole` when the rectangle is the whole target.
  void Clear(const PixelRect& rect, bool whole, bool color, bool depth, std::uint32_t colorValue,
             std::uint16_t depthValue);
  // Draws with the raster's own rasterizer (SetRasterizer).
  void Add(const TriangleSetup& setup, const DepthRule& depth) override;
  // Draws what is recorded from now on into `color`, a buffer of the target's size and layout.
  void SetColorTarget(std::uint32_t* color) { color_ = color; }
  // Records copying the colour buffer `from`, as drawn by then, into `into` (both of the
  // target's size and layout), band by band on the workers.
  void CopyColor(const std::uint32_t* from, std::uint32_t* into);

  // Draws as Pipeline::Draw into the target. On one thread at once; otherwise recorded: what
  // the draw reads of `state` is stored, `keepAlive` (what owns the vertices) is held until
  // the draw is drawn and then let go on the calling thread, and the vertices must not change
  // until then. Every bit of memory the workers will need is had here: std::bad_alloc, with
  // nothing drawn, when it cannot be; Rollback then forgets the draw.
  void Draw(const DrawState& state, const VertexStream& stream,
            const std::shared_ptr<const void>& keepAlive, D3DPRIMITIVETYPE type, UINT startVertex,
            UINT primitiveCount);
  // The rasterizer of everything drawn (for tests): one setting, not one per command.
  void SetRasterizer(const RowShaderTable& rows);
  // Whether recorded work not yet drawn holds `keepAlive`'s object.
  bool HoldsAlive(const std::shared_ptr<const void>& keepAlive) const {
    return keepAlive.use_count() > 1;
  }

  // Hands what is recorded so far to the workers, if they are free and it is enough to be
  // worth a hand-over, and returns at once: they draw it while the caller records more.
  // Nothing is drawn out of order, since each batch is drawn only after the one before it.
  void Submit();
  // Hands over everything recorded, waiting for the workers' batch first if they still have
  // one, and returns without waiting for it: all that was recorded before is drawn by then.
  void SubmitAll();
  // Waits for the workers' batch, if they have one: everything recorded before the batch being
  // recorded is drawn when this returns.
  void CompleteBatch() {
    if (workers_ == Workers::kDrawing) CompleteDrawing();
  }

  // Everything recorded is drawn when this returns; the buffers may then be read. Every
  // reader of the buffers comes through here or through a band's end, where the clears still
  // owed are written (a copy of the colour buffer, recorded, writes those of its band first).
  void Finish();

  // A draw that fails part way is taken back whole: Rollback(Marked()) forgets all recorded
  // since.
  using Mark = BatchMark;
  Mark Marked() const { return Recording().Marked(); }
  void Rollback(const Mark& mark) { Recording().Rollback(mark); }

  // Keeps recorded work, and so memory, bounded: draws what is recorded once it is a lot.
  void FinishIfFull();

 private:
  class ChunkSink;
  // What a worker's task needs: the raster and the batch it draws.
  struct Job {
    BandRaster* raster;
    Batch* batch;
  };

  static void RunTask(void* job, int index, int worker);
  // Records `command` for bands [firstBand, lastBand], skipping those a triangle's edges miss;
  // on one thread draws it at once instead.
  void Record(Command command, int firstBand, int lastBand, const TriangleSetup* setup);
  Batch& Recording() { return *batches_[recording_]; }
  const Batch& Recording() const { return *batches_[recording_]; }
  void RecordDraw(const DrawState& state, const VertexStream& stream,
                  const std::shared_ptr<const void>& keepAlive, D3DPRIMITIVETYPE type,
                  UINT startVertex, UINT primitiveCount);
  void ReservePipelines(std::size_t vertices, std::size_t lights, std::size_t packedBytes);
  void Run(const Batch& batch, const Chunk& chunk, int worker, TriangleSink* sink) override;
  void Start(Job& job, bool wait);
  void RunChunk(Batch& batch, std::size_t chunk, int worker);
  void DrawBands(Batch& batch, int worker);
  void CompleteDrawing();
  void HandOverRecording();
  void CountHandedOver(const Batch& batch);
  void KeepRoomForFrame();

  // Clears owed to cells, their rows drawn by whichever thread draws their band.
  ClearedCells cleared_;
  BandDrawing drawing_;
  std::uint32_t* color_;  // what commands recorded now draw into
  int chunkPrimitives_;
  bool handOverAll_;
  int chunkRoom_;
  // One pipeline per thread, for the geometry of recorded draws (the first also draws at once
  // on one thread); each grown at record time to the largest chunk.
  std::vector<std::unique_ptr<Pipeline>> pipelines_;
  std::size_t reservedVertices_ = 0, reservedLights_ = 0;
  // Per thread, room for a later chunk of a fan's vertices packed together (see RunGeometry).
  std::vector<std::vector<BYTE>> packed_;
  // One batch is recorded while the other may be with the workers.
  std::unique_ptr<Batch> batches_[2];
  Job jobs_[2];
  int recording_ = 0;
  // Whether the batch not being recorded is with the workers.
  enum class Workers { kIdle, kDrawing };
  Workers workers_ = Workers::kIdle;
  Mark sinceFinish_{};  // handed to the workers since the last Finish
  WorkerPool pool_;
};

}  // namespace swd3d
