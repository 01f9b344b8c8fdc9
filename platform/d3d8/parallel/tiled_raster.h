// The device's drawing, split over a pool of workers. Clears, draws and set-up triangles are
// recorded in submission order. When the pixels are wanted, the workers first run the
// recorded draws' geometry (transform, lighting, clipping, set-up) in chunks of primitives,
// each worker with a pipeline of its own; then every screen tile replays, in submission order,
// its clears and the triangles of every chunk that touch it. Each pixel lies in one tile, a
// vertex's results do not depend on its chunk, and the rasterizers give a pixel the same value
// whichever tile draws it, so the picture is the same at every thread count and chunking.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d8/frame_buffers.h"
#include "platform/d3d8/parallel/worker_pool.h"
#include "platform/d3d8/pipeline/cleared_cells.h"
#include "platform/d3d8/pipeline/pipeline.h"
#include "platform/d3d8/pipeline/rasterizer.h"
#include "platform/d3d8/pipeline/triangle_setup.h"

namespace swd3d {

class TiledRaster final : public TriangleSink {
 public:
  // Choices made for the thread count, which tests override to reach every edge: a tile's
  // height (a multiple of kBlockSize), the primitives of a draw's chunks, whether Submit
  // hands over however little is recorded, and the room for each chunk's triangles.
  struct Tuning {
    int tileRows = 0;
    int chunkPrimitives = 0;
    bool handOverAll = false;
    int chunkRoom = 0;
  };

  // Draws into `target`, whose buffers must outlive this, with `threads` threads in all (the
  // caller's among them). A tile is a band of rows the target's width across.
  TiledRaster(const RenderTarget& target, int threads, const Tuning& tuning);
  TiledRaster(const RenderTarget& target, int threads, int tileRows = 0)
      : TiledRaster(target, threads, Tuning{tileRows, 0, false, 0}) {}
  ~TiledRaster();
  TiledRaster(const TiledRaster&) = delete;
  TiledRaster& operator=(const TiledRaster&) = delete;

  int Threads() const { return pool_.Threads(); }
  int TileCount() const { return tilesDown_; }

  // Records filling `rect` (inside the target) of the colour buffer, the depth buffer or both.
  void Clear(const PixelRect& rect, bool color, bool depth, std::uint32_t colorValue,
             std::uint16_t depthValue);
  void Add(const TriangleSetup& setup, const DepthRule& depth) override;
  // Draws what is recorded from now on into `color`, a buffer of the target's size and layout.
  // Unless the first command to touch colour after this clears it whole, `previous` is copied
  // into it band by band before that command, so that drawing carries on from its pixels.
  void RetargetColor(std::uint32_t* color, const std::uint32_t* previous);
  // Owed to a draw about to be recorded: the copy RetargetColor may have left to be made.
  void CarryOverColor();
  // Records copying the colour buffer, as drawn by then, into `destination` (of the target's
  // size and layout), band by band on the workers.
  void CopyColorTo(std::uint32_t* destination);

  // Draws as Pipeline::Draw into the target. On one thread at once; otherwise recorded: what
  // the draw reads of `state` is copied, `keepAlive` (what owns the vertices) is held until the
  // draw is drawn and then let go on the calling thread, and the vertices must not change
  // until then. Every bit of memory the workers will need is had here: std::bad_alloc, with
  // nothing drawn, when it cannot be; Rollback then forgets the draw.
  void Draw(const DrawState& state, const VertexStream& stream,
            const std::shared_ptr<const void>& keepAlive, D3DPRIMITIVETYPE type, UINT startVertex,
            UINT primitiveCount);
  // The rasterizer of the draws above, the chosen instruction set's row shaders unless set
  // (for tests: see Pipeline::SetRasterizer).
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
    if (drawing_) CompleteDrawing();
  }

  // Everything recorded is drawn when this returns; the buffers may then be read. Every
  // reader of the buffers comes through here or through a band's end, where the clears still
  // owed are written (a copy of the colour buffer, recorded, writes those of its band first).
  void Finish();

  // A draw that fails part way is taken back whole: Rollback(Mark()) forgets all recorded since.
  struct Mark {
    std::size_t commands, pairs, draws, lights, chunks, setups;
  };
  Mark Marked() const;
  void Rollback(const Mark& mark);

  // Keeps recorded work, and so memory, bounded: draws what is recorded once it is a lot.
  void FinishIfFull();

 private:
  enum class Kind : std::uint8_t { kTriangle, kClear, kCopy, kChunk };
  struct Command {
    Kind kind;
    bool clearColor, clearDepth;
    bool lazy;  // a clear owed cell by cell (see cleared_cells.h)
    std::uint16_t depthValue;
    std::uint32_t colorValue;
    std::uint32_t chunk;  // kChunk: which of the batch's chunks
    DepthRule depth;
    PixelRect clearRect;
    std::uint32_t* color;           // the colour buffer drawn into
    const std::uint32_t* copyFrom;  // for a copy: the buffer copied into `color`
    TriangleSetup setup;
  };

  // A recorded draw: a copy of what it reads of the device's state.
  struct RecordedDraw {
    DWORD renderStates[kRenderStateCount];
    D3DMATRIX world, view, projection;
    D3DMATERIAL8 material;
    std::uint32_t firstLight, lightCount;  // its enabled lights in the batch's `lights`
    VertexStream stream;
    D3DPRIMITIVETYPE type;
    std::shared_ptr<const void> keepAlive;
  };
  // The tiles a set-up triangle's rows touch.
  struct TileSpan {
    std::uint16_t first, last;
  };
  // Some primitives of a draw, whose geometry one task runs; its triangles go to the batch's
  // `setups` at [firstSetup, firstSetup + room).
  struct Chunk {
    std::uint32_t draw;
    UINT startVertex, primitives;
    UINT fanFirst;  // in a fan, the first of its primitives (its first vertex is startVertex)
    std::uint32_t firstSetup, room;
    // Written by the geometry task, read by tiles once `chunkDone` says so.
    std::uint32_t setupCount;
    bool overflowed;  // more triangles than room: each tile runs the geometry again itself
    DepthRule depth;
    int firstTile, lastTile;
  };
  class ChunkSink;
  class RowsSink;

  static void RunTask(void* batch, int index, int worker);
  void Record(Command command, int firstTile, int lastTile);
  RasterRows TileRows(int tile) const;

  // Clears owed to cells, their rows drawn by whichever thread draws their tile.
  ClearedCells cleared_;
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
    TiledRaster* owner = nullptr;
    std::vector<Command> commands;
    std::vector<Pair> pairs;
    std::vector<std::uint32_t> byTile;
    std::vector<std::uint32_t> tileStart;
    std::vector<RecordedDraw> draws;
    std::vector<LightSlot> lights;
    std::vector<Chunk> chunks;
    // Room for the chunks' triangles, not initialised: only what the chunks write is touched.
    std::unique_ptr<TriangleSetup[]> setups;
    std::unique_ptr<TileSpan[]> spans;
    std::size_t setupRoom = 0, setupsUsed = 0;
    std::unique_ptr<std::atomic<std::uint32_t>[]> chunkDone;
    std::size_t chunkDoneRoom = 0;
    // Whether a thread has taken tile t in the current job.
    std::unique_ptr<std::atomic<bool>[]> tileTaken;
  };

  Batch& Recording() { return batches_[recording_]; }
  const Batch& Recording() const { return batches_[recording_]; }
  void RecordDraw(const DrawState& state, const VertexStream& stream,
                  const std::shared_ptr<const void>& keepAlive, D3DPRIMITIVETYPE type,
                  UINT startVertex, UINT primitiveCount);
  void ReservePipelines(std::size_t vertices, std::size_t lights, std::size_t packedBytes);
  void RunGeometry(const Batch& batch, const Chunk& chunk, int worker, TriangleSink* sink);
  static void GrowSetups(Batch& batch, std::size_t room);
  static void GrowChunkFlags(Batch& batch, std::size_t room);
  void SortByTile(Batch& batch) const;
  void Start(Batch& batch, bool wait);
  void RunChunk(Batch& batch, std::size_t chunk, int worker);
  DrawState StateOf(const Batch& batch, const RecordedDraw& draw) const;
  void DrawTiles(Batch& batch, int worker);
  void DrawTile(const Batch& batch, int tile, int worker);
  void DrawChunkInTile(const Batch& batch, const Command& command, int tile, const RasterRows& rows,
                       int worker);
  void DrawCommand(const Command& command, const RasterRows& rows);
  // The target with another colour buffer: the one a command was recorded for.
  RenderTarget TargetWith(std::uint32_t* color) const;
  static void Reset(Batch& batch);
  void CompleteDrawing();
  void HandOverRecording();
  void CountHandedOver(const Batch& batch);
  void KeepRoomForFrame();

  int chunkPrimitives_;
  bool handOverAll_;
  int chunkRoom_;
  // One pipeline per thread, for the geometry of recorded draws (the first also draws at once
  // on one thread); each grown at record time to the largest chunk.
  std::vector<std::unique_ptr<Pipeline>> pipelines_;
  const RowShaderTable* rasterizer_ = &ChosenRowShaders();
  std::size_t reservedVertices_ = 0, reservedLights_ = 0;
  // Per thread, a later chunk of a fan's vertices packed together (see RunGeometry).
  std::vector<std::vector<BYTE>> packed_;
  // One batch is recorded while the other may be with the workers.
  Batch batches_[2];
  int recording_ = 0;
  bool drawing_ = false;  // the other batch is with the workers
  Mark sinceFinish_{};    // handed to the workers since the last Finish
  WorkerPool pool_;
};

}  // namespace swd3d
