#include "platform/d3d8/parallel/band_raster.h"

#include <algorithm>
#include <exception>
#include <new>

#include "platform/d3d8/fvf.h"
#include "platform/d3d8/pipeline/draw_chunks.h"
#include "platform/d3d8/pipeline/primitive_assembly.h"

namespace swd3d {
namespace {

// Bands are the target's width across and this many rows down. Pieces side by side would
// share the cache lines where their rows meet (a row of depth need not start on a line), and
// cores drawing neighbours would fight over them; bands meet only at whole rows. Bands also
// leave the block walker's columns where they are, fixed to each triangle. One thread takes
// the target whole as one band, so its triangles are walked once. Figures in docs/performance.md.
constexpr int kBandRows = 16;
static_assert(kBandRows % kBlockSize == 0);

// Recorded commands before a draw or clear first has what is recorded drawn.
constexpr std::size_t kMaxRecorded = std::size_t{1} << 16;
// Likewise room for the recorded draws' triangles (about 56 MB, mostly never touched).
constexpr std::size_t kMaxRecordedSetups = std::size_t{1} << 18;

// Recorded work worth handing to the workers before the pixels are wanted: a hand-over costs a
// fork-join, and recording a draw takes the caller only microseconds, so a frame of a few
// draws is handed over whole (figures in docs/performance.md).
constexpr std::size_t kHandOverSetups = 4096;
constexpr std::size_t kHandOverCommands = 1024;

// Primitives whose geometry one task runs. Chunks small enough that a frame's few large draws
// give every thread some, large enough that each chunk's own set-up (settings, matrices,
// lights) stays small beside its vertices. Figures in docs/performance.md.
constexpr int kChunkPrimitives = 64;

// Room for a chunk's triangles: one per primitive at most, unless clipped into a fan of
// pieces; a chunk with more pieces than this is run again by each band (see BandDrawing),
// so the room stays a small multiple of the primitives however the clipping falls.
std::size_t SetupRoomFor(UINT primitives) {
  return 2 * static_cast<std::size_t>(primitives) + 8;
}

template <class T>
std::uint32_t Append(std::vector<T>& items, const T& item) {
  items.push_back(item);
  return static_cast<std::uint32_t>(items.size() - 1);
}

}  // namespace

// Writes a chunk's triangles into its room in the batch, noting the bands each touches.
class BandRaster::ChunkSink final : public TriangleSink {
 public:
  ChunkSink(int bandRows, Batch& batch, Chunk& chunk)
      : bandRows_(bandRows), batch_(batch), chunk_(chunk) {}

  void Add(const TriangleSetup& setup, const DepthRule& depth) override {
    if (chunk_.overflowed) return;
    if (chunk_.setupCount == chunk_.room) {
      chunk_.overflowed = true;
      return;
    }
    chunk_.depth = depth;  // one draw has one depth rule
    const std::size_t at = chunk_.firstSetup + chunk_.setupCount++;
    batch_.setups[at] = setup;
    const int first = setup.minY / bandRows_;
    const int last = setup.maxY / bandRows_;
    batch_.spans[at] = {static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last)};
    chunk_.firstBand = std::min(chunk_.firstBand, first);
    chunk_.lastBand = std::max(chunk_.lastBand, last);
  }

 private:
  int bandRows_;
  Batch& batch_;
  Chunk& chunk_;
};

BandRaster::BandRaster(const RenderTarget& target, int threads, const Tuning& tuning)
    : cleared_(target.width, target.height, target.depth),
      drawing_(target, cleared_,
               threads == 1          ? target.height
               : tuning.bandRows > 0 ? tuning.bandRows
                                     : kBandRows),
      color_(target.color),
      chunkPrimitives_(tuning.chunkPrimitives > 0 ? tuning.chunkPrimitives : kChunkPrimitives),
      handOverAll_(tuning.handOverAll),
      chunkRoom_(tuning.chunkRoom),
      pool_(threads) {
  for (int k = 0; k < 2; ++k) {
    batches_[k] = std::make_unique<Batch>(BandCount());
    jobs_[k] = {this, batches_[k].get()};
  }
  for (int k = 0; k < pool_.Threads(); ++k) pipelines_.push_back(std::make_unique<Pipeline>());
  packed_.resize(pipelines_.size());
}

void BandRaster::SetRasterizer(const RowShaderTable& rows) {
  drawing_.SetRasterizer(rows);
  for (const std::unique_ptr<Pipeline>& pipeline : pipelines_) pipeline->SetRasterizer(rows);
}

BandRaster::~BandRaster() {
  pool_.Wait();
}

void BandRaster::Record(Command command, int firstBand, int lastBand, const TriangleSetup* setup) {
  Batch& batch = Recording();
  // Alone, the caller draws at once: drawing the target whole gives the pixels its bands would.
  if (pool_.Threads() == 1) {
    drawing_.DrawCommand(batch, command, drawing_.RowsOf(0));
    batch.Reset();
    return;
  }
  if (batch.commands.empty()) pool_.Rouse();
  const std::uint32_t index = Append(batch.commands, command);
  for (int band = firstBand; band <= lastBand; ++band) {
    if (setup != nullptr && firstBand != lastBand && MissesRows(*setup, drawing_.RowsOf(band)))
      continue;
    batch.bins.Add(band, index);
  }
}

void BandRaster::Clear(const PixelRect& rect, bool whole, bool color, bool depth,
                       std::uint32_t colorValue, std::uint16_t depthValue) {
  if (rect.left >= rect.right || rect.top >= rect.bottom || (!color && !depth)) return;
  const RenderTarget& target = drawing_.Target();
  ClearItem clear{};
  clear.rect = rect;
  clear.colorValue = colorValue;
  clear.depthValue = depthValue;
  clear.color = color;
  clear.depth = depth && target.depth != nullptr;
  // A clear of every buffer of the whole target is owed cell by cell.
  clear.lazy = color && whole && (clear.depth || target.depth == nullptr);
  const int rows = drawing_.BandRows();
  Record({CommandKind::kClear, Append(Recording().clears, clear), color_}, rect.top / rows,
         (rect.bottom - 1) / rows, nullptr);
}

void BandRaster::Add(const TriangleSetup& setup, const DepthRule& depth) {
  Batch& batch = Recording();
  const std::uint32_t item = Append(batch.triangles, TriangleItem{setup, depth});
  const int rows = drawing_.BandRows();
  Record({CommandKind::kTriangle, item, color_}, setup.minY / rows, setup.maxY / rows,
         &batch.triangles[item].setup);
}

void BandRaster::CopyColor(const std::uint32_t* from, std::uint32_t* into) {
  // A copy goes into the buffer its command names.
  Record({CommandKind::kCopy, Append(Recording().copies, from), into}, 0, BandCount() - 1, nullptr);
}

void BandRaster::Draw(const DrawState& state, const VertexStream& stream,
                      const std::shared_ptr<const void>& keepAlive, D3DPRIMITIVETYPE type,
                      UINT startVertex, UINT primitiveCount) {
  // Alone, the caller draws at once, straight into the target.
  if (pool_.Threads() == 1) {
    RenderTarget target = drawing_.Target();
    target.color = color_;
    pipelines_[0]->Draw(state, stream, type, startVertex, primitiveCount, target);
    return;
  }
  if (VerticesForTriangles(type, primitiveCount) == 0) return;
  if (Recording().commands.empty()) pool_.Rouse();
  RecordDraw(state, stream, keepAlive, type, startVertex, primitiveCount);
}

void BandRaster::RecordDraw(const DrawState& state, const VertexStream& stream,
                            const std::shared_ptr<const void>& keepAlive, D3DPRIMITIVETYPE type,
                            UINT startVertex, UINT primitiveCount) {
  Batch& batch = Recording();
  RecordedDraw draw{};
  batch.RecordState(state, draw);
  draw.stream = stream;
  draw.type = type;
  draw.keepAlive = keepAlive;
  const std::uint32_t lightCount = draw.lightCount;
  const std::uint32_t drawIndex = Append(batch.draws, draw);

  const UINT perChunk = ChunkPrimitives(type, static_cast<UINT>(chunkPrimitives_));
  std::size_t mostVertices = 0;
  for (UINT first = 0; first < primitiveCount; first += perChunk) {
    const DrawChunk part = ChunkAt(type, startVertex, primitiveCount, perChunk, first);
    Chunk chunk{};
    chunk.draw = drawIndex;
    chunk.startVertex = part.startVertex;
    chunk.fanFirst = part.fanFirst;
    chunk.primitives = part.primitives;
    chunk.firstSetup = static_cast<std::uint32_t>(batch.setupsUsed);
    chunk.room =
        static_cast<std::uint32_t>(chunkRoom_ > 0 ? chunkRoom_ : SetupRoomFor(part.primitives));
    batch.setupsUsed += chunk.room;
    mostVertices = std::max<std::size_t>(mostVertices, VerticesForTriangles(type, part.primitives));
    const std::uint32_t command =
        Append(batch.commands, Command{CommandKind::kChunk, Append(batch.chunks, chunk), color_});
    // Where its triangles fall is known only once its geometry has run: every band looks.
    for (int band = 0; band < BandCount(); ++band) batch.bins.Add(band, command);
  }
  batch.GrowSetups(batch.setupsUsed);
  batch.GrowChunkFlags(batch.chunks.size());
  ReservePipelines(mostVertices, lightCount,
                   PackedFanBytes(type, primitiveCount, perChunk, FvfVertexSize(stream.fvf)));
}

// The pipelines may be running the batch with the workers: they grow only once it is drawn
// (rare: growth stops once the largest chunk has been seen).
void BandRaster::ReservePipelines(std::size_t vertices, std::size_t lights,
                                  std::size_t packedBytes) {
  if (vertices <= reservedVertices_ && lights <= reservedLights_ &&
      packedBytes <= packed_.front().size())
    return;
  CompleteBatch();
  vertices = std::max(vertices, reservedVertices_);
  lights = std::max(lights, reservedLights_);
  for (const std::unique_ptr<Pipeline>& pipeline : pipelines_) pipeline->Reserve(vertices, lights);
  reservedVertices_ = vertices;
  reservedLights_ = lights;
  for (std::vector<BYTE>& bytes : packed_) {
    if (bytes.size() < packedBytes) bytes.resize(packedBytes);
  }
}

// A chunk's geometry on `worker`'s pipeline; a later chunk of a fan from its packed vertices.
void BandRaster::Run(const Batch& batch, const Chunk& chunk, int worker, TriangleSink* sink) {
  const RecordedDraw& draw = batch.draws[chunk.draw];
  VertexStream stream = draw.stream;
  UINT start = chunk.startVertex;
  if (chunk.fanFirst > 0) {
    const std::size_t size = FvfVertexSize(stream.fvf);
    BYTE* packed = packed_[static_cast<std::size_t>(worker)].data();
    PackFanChunk(stream.data, stream.stride, size,
                 {chunk.startVertex, chunk.primitives, chunk.fanFirst}, packed);
    stream = {packed, static_cast<UINT>(size), stream.fvf};
    start = 0;
  }
  try {
    pipelines_[static_cast<std::size_t>(worker)]->Draw(
        batch.StateOf(draw), stream, draw.type, start, chunk.primitives, drawing_.Target(), sink);
  } catch (...) {
    std::terminate();  // a reservation missed: a fault here, never a frame drawn wrong
  }
}

// A batch's first tasks run its chunks' geometry; each of the rest draws bands while any is
// left to take.
void BandRaster::RunTask(void* context, int index, int worker) {
  Job& job = *static_cast<Job*>(context);
  const auto chunks = static_cast<int>(job.batch->chunks.size());
  if (index < chunks) {
    job.raster->RunChunk(*job.batch, static_cast<std::size_t>(index), worker);
  } else {
    job.raster->DrawBands(*job.batch, worker);
  }
}

// Each thread has bands of its own, the same every frame, and takes those first: their rows
// of colour and depth then stay in its core's cache from frame to frame instead of moving to
// whichever core drew them last. Then it takes what others have left, from the far end of
// their runs, so that a thread held up elsewhere holds up no band.
void BandRaster::DrawBands(Batch& batch, int worker) {
  const int threads = pool_.Threads();
  const int bands = BandCount();
  const auto take = [&](int band) {
    if (batch.bandTaken[static_cast<std::size_t>(band)].exchange(true, std::memory_order_relaxed))
      return;
    drawing_.DrawBand(batch, band, worker, *this);
  };
  const auto runStart = [&](int thread) { return thread * bands / threads; };
  for (int band = runStart(worker); band < runStart(worker + 1); ++band) take(band);
  for (int k = 1; k < threads; ++k) {
    const int other = (worker + k) % threads;
    for (int band = runStart(other + 1) - 1; band >= runStart(other); --band) take(band);
  }
}

// The memory this needs was had when the draw was recorded, so the pipeline cannot fail here.
void BandRaster::RunChunk(Batch& batch, std::size_t index, int worker) {
  Chunk& chunk = batch.chunks[index];
  chunk.setupCount = 0;
  chunk.overflowed = false;
  chunk.firstBand = BandCount();
  chunk.lastBand = -1;
  ChunkSink sink(drawing_.BandRows(), batch, chunk);
  Run(batch, chunk, worker, &sink);
  batch.chunkDone[index].store(1, std::memory_order_release);
}

// How a frame's work splits between the two batches depends on how fast the workers are, so
// each batch is given room for all of it.
void BandRaster::KeepRoomForFrame() {
  for (const std::unique_ptr<Batch>& batch : batches_) batch->KeepRoomFor(sinceFinish_);
  sinceFinish_ = {};
}

void BandRaster::CountHandedOver(const Batch& batch) {
  const Mark counts = batch.Marked();
  sinceFinish_.commands += counts.commands;
  sinceFinish_.clears += counts.clears;
  sinceFinish_.triangles += counts.triangles;
  sinceFinish_.copies += counts.copies;
  sinceFinish_.settings += counts.settings;
  sinceFinish_.draws += counts.draws;
  sinceFinish_.lights += counts.lights;
  sinceFinish_.chunks += counts.chunks;
  sinceFinish_.pairs += counts.pairs;
  sinceFinish_.setups += counts.setups;
}

void BandRaster::CompleteDrawing() {
  pool_.Wait();
  batches_[1 - recording_]->Reset();
  workers_ = Workers::kIdle;
}

void BandRaster::Submit() {
  if (workers_ == Workers::kDrawing) {
    if (!pool_.Finished()) return;
    CompleteDrawing();
  }
  const Batch& batch = Recording();
  if (batch.commands.empty()) return;
  if (!handOverAll_ && batch.setupsUsed < kHandOverSetups &&
      batch.commands.size() < kHandOverCommands)
    return;
  CountHandedOver(batch);
  HandOverRecording();
}

void BandRaster::SubmitAll() {
  CompleteBatch();
  CountHandedOver(Recording());
  // A frame ends here, with both batches idle: room for a whole frame in each, as Finish gives.
  KeepRoomForFrame();
  HandOverRecording();
}

void BandRaster::HandOverRecording() {
  Job& job = jobs_[recording_];
  if (job.batch->commands.empty()) return;
  Start(job, false);
  workers_ = Workers::kDrawing;
  recording_ = 1 - recording_;
}

void BandRaster::Start(Job& job, bool wait) {
  Batch& batch = *job.batch;
  batch.bins.Sort();
  for (std::size_t k = 0; k < batch.chunks.size(); ++k)
    batch.chunkDone[k].store(0, std::memory_order_relaxed);
  for (int band = 0; band < BandCount(); ++band)
    batch.bandTaken[static_cast<std::size_t>(band)].store(false, std::memory_order_relaxed);
  const int tasks = static_cast<int>(batch.chunks.size()) + pool_.Threads();
  if (wait) {
    pool_.Run(tasks, &RunTask, &job);
  } else {
    pool_.Start(tasks, &RunTask, &job);
  }
}

void BandRaster::Finish() {
  CompleteBatch();
  Job& job = jobs_[recording_];
  if (!job.batch->commands.empty()) {
    CountHandedOver(*job.batch);
    Start(job, true);
    job.batch->Reset();
  }
  // Alone, the caller drew at once and no band ended.
  if (pool_.Threads() == 1) cleared_.SettleAll();
  KeepRoomForFrame();
}

void BandRaster::FinishIfFull() {
  const Batch& batch = Recording();
  if (batch.commands.size() >= kMaxRecorded || batch.setupsUsed >= kMaxRecordedSetups) Finish();
}

}  // namespace swd3d
