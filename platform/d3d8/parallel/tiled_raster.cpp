#include "platform/d3d8/parallel/tiled_raster.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <thread>
#include <type_traits>

#include "platform/d3d8/fvf.h"
#include "platform/d3d8/pipeline/primitive_assembly.h"
#include "platform/d3d8/pipeline/span_fill.h"

namespace swd3d {
namespace {

// Tiles are strips the target's width across and this many rows down. Tiles side by side
// would share the cache lines where their rows meet (a row of depth need not start on a line),
// and cores drawing neighbours would fight over them; strips meet only at whole rows. Strips
// also leave the block walker's columns where they are, fixed to each triangle. One thread
// takes the target whole, so its triangles are walked once. Figures in the README.
constexpr int kStripRows = 16;
static_assert(kStripRows % kBlockSize == 0);

// Recorded commands before a draw or clear first has what is recorded drawn (about 16 MB).
constexpr std::size_t kMaxRecorded = std::size_t{1} << 16;
// Likewise room for the recorded draws' triangles (about 56 MB, mostly never touched).
constexpr std::size_t kMaxRecordedSetups = std::size_t{1} << 18;

// Recorded work worth handing to the workers before the pixels are wanted: a hand-over costs a
// fork-join, and recording a draw takes the caller only microseconds, so a frame of a few
// draws is handed over whole (figures in the README).
constexpr std::size_t kHandOverSetups = 4096;
constexpr std::size_t kHandOverCommands = 1024;

// Primitives whose geometry one task runs. Chunks small enough that a frame's few large draws
// give every thread some, large enough that each chunk's own set-up (settings, matrices,
// lights) stays small beside its vertices. Figures in the README.
constexpr int kChunkPrimitives = 64;

// Room for a chunk's triangles: one per primitive at most, unless clipped into a fan of
// pieces; a chunk with more pieces than this is run again by each tile (see DrawChunkInTile),
// so the room stays a small multiple of the primitives however the clipping falls.
std::size_t SetupRoomFor(UINT primitives) {
  return 2 * static_cast<std::size_t>(primitives) + 8;
}

static_assert(std::is_trivially_default_constructible_v<TriangleSetup>,
              "room for set-up triangles is taken without touching it");

int TilesAlong(int pixels, int side) {
  return (pixels + side - 1) / side;
}

// Whether a triangle's edges leave no pixel of `rect` inside: an edge's largest value over a
// rectangle is at one of its corners.
bool MissesRows(const TriangleSetup& t, const RasterRows& rows) {
  const int bottom = rows.bottom - 1;
  for (const EdgeFunction& e : t.edges) {
    const std::int64_t x = e.a > 0 ? t.maxX : t.minX;
    const std::int64_t y = e.b > 0 ? bottom : rows.top;
    if (e.a * x + e.b * y + e.c < 0) return true;
  }
  return false;
}

template <class Pixel>
void FillRows(Pixel* pixels, int width, const PixelRect& rect, Pixel value) {
  // Rows as wide as the target lie end to end: one fill, not a loop restarted per row.
  if (rect.left == 0 && rect.right == width) {
    Pixel* first = pixels + static_cast<std::ptrdiff_t>(rect.top) * width;
    FillSpan(first, static_cast<std::size_t>(rect.bottom - rect.top) * width, value);
    return;
  }
  for (int y = rect.top; y < rect.bottom; ++y) {
    Pixel* row = pixels + static_cast<std::ptrdiff_t>(y) * width;
    FillSpan(row + rect.left, static_cast<std::size_t>(rect.right - rect.left), value);
  }
}

PixelRect Intersect(const PixelRect& a, const RasterRows& b) {
  PixelRect r{a.left, std::max(a.top, b.top), a.right, std::min(a.bottom, b.bottom)};
  r.bottom = std::max(r.bottom, r.top);
  return r;
}

// Room for half as much again as `used`, grown to twice when less is left, so that frames
// which differ a little never allocate. Only room is wanted: a failure to get it is no error.
template <class T>
void KeepRoom(std::vector<T>& items, std::size_t used) {
  if (items.capacity() >= used + used / 2) return;
  try {
    items.reserve(2 * used);
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

// Writes a chunk's triangles into its room in the batch, noting the tiles each touches.
class TiledRaster::ChunkSink final : public TriangleSink {
 public:
  ChunkSink(const TiledRaster& raster, Batch& batch, Chunk& chunk)
      : tileHeight_(raster.tileHeight_), batch_(batch), chunk_(chunk) {}

  void Add(const TriangleSetup& setup, const DepthRule& depth) override {
    if (chunk_.overflowed) return;
    if (chunk_.setupCount == chunk_.room) {
      chunk_.overflowed = true;
      return;
    }
    // One draw has one depth rule.
    chunk_.depth = depth;
    const std::size_t at = chunk_.firstSetup + chunk_.setupCount++;
    batch_.setups[at] = setup;
    const int first = setup.minY / tileHeight_;
    const int last = setup.maxY / tileHeight_;
    batch_.spans[at] = {static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last)};
    chunk_.firstTile = std::min(chunk_.firstTile, first);
    chunk_.lastTile = std::max(chunk_.lastTile, last);
  }

 private:
  int tileHeight_;
  Batch& batch_;
  Chunk& chunk_;
};

// Rasterizes straight into one tile's rows: for a chunk whose triangles did not fit its room.
class TiledRaster::RowsSink final : public TriangleSink {
 public:
  RowsSink(const RenderTarget& target, const RasterRows& rows, const RowShaderTable& rasterizer)
      : target_(target), rows_(rows), rasterizer_(rasterizer) {}

  void Add(const TriangleSetup& setup, const DepthRule& depth) override {
    if (setup.maxY < rows_.top || setup.minY >= rows_.bottom || MissesRows(setup, rows_)) return;
    Rasterize(setup, depth, target_, rows_, rasterizer_);
  }

 private:
  RenderTarget target_;
  RasterRows rows_;
  const RowShaderTable& rasterizer_;
};

TiledRaster::TiledRaster(const RenderTarget& target, int threads, const Tuning& tuning)
    : cleared_(target.width, target.height, target.depth),
      target_(target),
      color_(target.color),
      tileHeight_(tuning.tileRows > 0 ? tuning.tileRows
                  : threads > 1       ? kStripRows
                                      : target.height),
      tilesDown_(TilesAlong(target.height, tileHeight_)),
      chunkPrimitives_(tuning.chunkPrimitives > 0 ? tuning.chunkPrimitives : kChunkPrimitives),
      handOverAll_(tuning.handOverAll),
      chunkRoom_(tuning.chunkRoom),
      pool_(threads) {
  target_.cleared = &cleared_;
  for (Batch& batch : batches_) {
    batch.owner = this;
    batch.tileStart.resize(static_cast<std::size_t>(TileCount()) + 1);
    batch.tileTaken = std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(TileCount()));
  }
  for (int k = 0; k < pool_.Threads(); ++k) pipelines_.push_back(std::make_unique<Pipeline>());
  packed_.resize(pipelines_.size());
}

TiledRaster::Mark TiledRaster::Marked() const {
  const Batch& batch = Recording();
  return {batch.commands.size(), batch.pairs.size(),  batch.draws.size(),
          batch.lights.size(),   batch.chunks.size(), batch.setupsUsed};
}

void TiledRaster::SetRasterizer(const RowShaderTable& rows) {
  rasterizer_ = &rows;
  for (const std::unique_ptr<Pipeline>& pipeline : pipelines_) pipeline->SetRasterizer(rows);
}

TiledRaster::~TiledRaster() {
  pool_.Wait();
}

RasterRows TiledRaster::TileRows(int tile) const {
  const int top = tile * tileHeight_;
  return {top, std::min(top + tileHeight_, target_.height)};
}

void TiledRaster::Record(Command command, int firstTile, int lastTile) {
  command.color = color_;
  // Alone, the caller draws at once: drawing the target whole gives the pixels its bands would.
  if (pool_.Threads() == 1) {
    DrawCommand(command, WholeTarget(target_));
    return;
  }
  Batch& batch = Recording();
  if (batch.commands.empty()) pool_.Rouse();
  const auto index = static_cast<std::uint32_t>(batch.commands.size());
  batch.commands.push_back(command);
  for (int tile = firstTile; tile <= lastTile; ++tile) {
    if (firstTile != lastTile && command.kind == Kind::kTriangle &&
        MissesRows(command.setup, TileRows(tile)))
      continue;
    batch.pairs.push_back({static_cast<std::uint32_t>(tile), index});
  }
}

void TiledRaster::Clear(const PixelRect& rect, bool color, bool depth, std::uint32_t colorValue,
                        std::uint16_t depthValue) {
  if (rect.left >= rect.right || rect.top >= rect.bottom || (!color && !depth)) return;
  const bool whole = rect == PixelRect{0, 0, target_.width, target_.height};
  if (color) {
    if (whole) {
      carryFrom_ = nullptr;  // nothing of the previous pixels survives
    } else {
      CarryOverColor();
    }
  }
  Command command{};
  command.kind = Kind::kClear;
  command.clearColor = color;
  command.clearDepth = depth && target_.depth != nullptr;
  command.colorValue = colorValue;
  command.depthValue = depthValue;
  command.clearRect = rect;
  // A clear of every buffer of the whole target is owed cell by cell.
  command.lazy = color && whole && (command.clearDepth || target_.depth == nullptr);
  Record(command, rect.top / tileHeight_, (rect.bottom - 1) / tileHeight_);
}

void TiledRaster::Add(const TriangleSetup& setup, const DepthRule& depth) {
  Command command;
  command.kind = Kind::kTriangle;
  command.depth = depth;
  command.setup = setup;
  Record(command, setup.minY / tileHeight_, setup.maxY / tileHeight_);
}

void TiledRaster::RetargetColor(std::uint32_t* color, const std::uint32_t* previous) {
  color_ = color;
  carryFrom_ = previous;
}

void TiledRaster::CarryOverColor() {
  if (carryFrom_ == nullptr) return;
  Command command{};
  command.kind = Kind::kCopy;
  command.copyFrom = carryFrom_;
  carryFrom_ = nullptr;
  Record(command, 0, TileCount() - 1);
}

void TiledRaster::CopyColorTo(std::uint32_t* destination) {
  Command command{};
  command.kind = Kind::kCopy;
  command.copyFrom = color_;
  // A copy goes into the buffer its command names: here the destination.
  std::uint32_t* const drawing = color_;
  color_ = destination;
  Record(command, 0, TileCount() - 1);
  color_ = drawing;
}

void TiledRaster::Draw(const DrawState& state, const VertexStream& stream,
                       const std::shared_ptr<const void>& keepAlive, D3DPRIMITIVETYPE type,
                       UINT startVertex, UINT primitiveCount) {
  // Alone, the caller draws at once, straight into the target.
  if (pool_.Threads() == 1) {
    pipelines_[0]->Draw(state, stream, type, startVertex, primitiveCount, TargetWith(color_));
    return;
  }
  if (VerticesForTriangles(type, primitiveCount) == 0) return;
  if (Recording().commands.empty()) pool_.Rouse();
  RecordDraw(state, stream, keepAlive, type, startVertex, primitiveCount);
}

void TiledRaster::RecordDraw(const DrawState& state, const VertexStream& stream,
                             const std::shared_ptr<const void>& keepAlive, D3DPRIMITIVETYPE type,
                             UINT startVertex, UINT primitiveCount) {
  Batch& batch = Recording();
  const auto drawIndex = static_cast<std::uint32_t>(batch.draws.size());
  const auto firstLight = static_cast<std::uint32_t>(batch.lights.size());
  for (std::size_t k = 0; k < state.lightCount; ++k) {
    if (state.lights[k].enabled) batch.lights.push_back(state.lights[k]);
  }
  const auto lightCount = static_cast<std::uint32_t>(batch.lights.size() - firstLight);
  batch.draws.emplace_back();
  RecordedDraw& draw = batch.draws.back();
  std::memcpy(draw.renderStates, state.renderStates, sizeof draw.renderStates);
  draw.world = state.world;
  draw.view = state.view;
  draw.projection = state.projection;
  draw.material = state.material;
  draw.firstLight = firstLight;
  draw.lightCount = lightCount;
  draw.stream = stream;
  draw.type = type;
  draw.keepAlive = keepAlive;

  // A strip's chunks start at even primitives, so each keeps the winding of the strip's first
  // triangle. A fan's chunks all start at its first vertex (see RunGeometry).
  UINT perChunk = static_cast<UINT>(chunkPrimitives_);
  if (type == D3DPT_TRIANGLESTRIP) perChunk += perChunk & 1u;
  const bool fan = type == D3DPT_TRIANGLEFAN;
  std::size_t mostVertices = 0;
  for (UINT first = 0; first < primitiveCount; first += perChunk) {
    const UINT count = std::min(perChunk, primitiveCount - first);
    const UINT firstVertex = type == D3DPT_TRIANGLELIST ? 3 * first : fan ? 0 : first;
    Chunk chunk{};
    chunk.draw = drawIndex;
    chunk.startVertex = startVertex + firstVertex;
    chunk.fanFirst = fan ? first : 0;
    chunk.primitives = count;
    chunk.firstSetup = static_cast<std::uint32_t>(batch.setupsUsed);
    chunk.room = static_cast<std::uint32_t>(chunkRoom_ > 0 ? chunkRoom_ : SetupRoomFor(count));
    const auto chunkIndex = static_cast<std::uint32_t>(batch.chunks.size());
    batch.chunks.push_back(chunk);
    batch.setupsUsed += chunk.room;
    mostVertices = std::max<std::size_t>(mostVertices, VerticesForTriangles(type, count));
    Command command{};
    command.kind = Kind::kChunk;
    command.chunk = chunkIndex;
    command.color = color_;
    const auto commandIndex = static_cast<std::uint32_t>(batch.commands.size());
    batch.commands.push_back(command);
    // Where its triangles fall is known only once its geometry has run: every tile looks.
    for (int tile = 0; tile < TileCount(); ++tile)
      batch.pairs.push_back({static_cast<std::uint32_t>(tile), commandIndex});
  }
  GrowSetups(batch, batch.setupsUsed);
  GrowChunkFlags(batch, batch.chunks.size());
  const std::size_t packed = fan && primitiveCount > perChunk
                                 ? (perChunk + std::size_t{2}) * FvfVertexSize(stream.fvf)
                                 : 0;
  ReservePipelines(mostVertices, lightCount, packed);
}

// Nothing has been written into a recording batch's room yet, so it is replaced, not copied.
void TiledRaster::GrowSetups(Batch& batch, std::size_t room) {
  if (batch.setupRoom >= room) return;
  const std::size_t grown = std::max(room, 2 * batch.setupRoom);
  auto setups = std::unique_ptr<TriangleSetup[]>(new TriangleSetup[grown]);
  auto spans = std::unique_ptr<TileSpan[]>(new TileSpan[grown]);
  batch.setups = std::move(setups);
  batch.spans = std::move(spans);
  batch.setupRoom = grown;
}

void TiledRaster::GrowChunkFlags(Batch& batch, std::size_t room) {
  if (batch.chunkDoneRoom >= room) return;
  const std::size_t grown = std::max(room, 2 * batch.chunkDoneRoom);
  batch.chunkDone = std::make_unique<std::atomic<std::uint32_t>[]>(grown);
  batch.chunkDoneRoom = grown;
}

// The pipelines may be running the batch with the workers: they grow only once it is drawn
// (rare: growth stops once the largest chunk has been seen).
void TiledRaster::ReservePipelines(std::size_t vertices, std::size_t lights,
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

// A fan's triangles all share its first vertex, so a later chunk of a fan is drawn from its
// first vertex and its own run of vertices, packed one after the other into the worker's
// memory: a fan of its own, made of the very same vertex bytes.
void TiledRaster::RunGeometry(const Batch& batch, const Chunk& chunk, int worker,
                              TriangleSink* sink) {
  const auto thread = static_cast<std::size_t>(worker);
  const RecordedDraw& draw = batch.draws[chunk.draw];
  VertexStream stream = draw.stream;
  UINT start = chunk.startVertex;
  if (chunk.fanFirst > 0) {
    const std::size_t size = FvfVertexSize(stream.fvf);
    BYTE* packed = packed_[thread].data();
    const BYTE* first = stream.data + std::size_t{start} * stream.stride;
    std::memcpy(packed, first, size);
    for (UINT k = 0; k <= chunk.primitives; ++k) {
      const std::size_t from = std::size_t{chunk.fanFirst} + 1 + k;
      std::memcpy(packed + (k + 1) * size, first + from * stream.stride, size);
    }
    stream = {packed, static_cast<UINT>(size), stream.fvf};
    start = 0;
  }
  try {
    pipelines_[thread]->Draw(StateOf(batch, draw), stream, draw.type, start, chunk.primitives,
                             target_, sink);
  } catch (...) {
    std::terminate();  // a reservation missed: a fault here, never a frame drawn wrong
  }
}

DrawState TiledRaster::StateOf(const Batch& batch, const RecordedDraw& draw) const {
  return {draw.renderStates, draw.world,    draw.view,
          draw.projection,   draw.material, batch.lights.data() + draw.firstLight,
          draw.lightCount};
}

// A batch's first tasks run its chunks' geometry; each of the rest draws tiles while any is
// left to take.
void TiledRaster::RunTask(void* context, int index, int worker) {
  auto* batch = static_cast<Batch*>(context);
  const auto chunks = static_cast<int>(batch->chunks.size());
  if (index < chunks) {
    batch->owner->RunChunk(*batch, static_cast<std::size_t>(index), worker);
  } else {
    batch->owner->DrawTiles(*batch, worker);
  }
}

// Each thread has tiles of its own, the same every frame, and takes those first: their rows
// of colour and depth then stay in its core's cache from frame to frame instead of moving to
// whichever core drew them last. Then it takes what others have left, from the far end of
// their runs, so that a thread held up elsewhere holds up no tile.
void TiledRaster::DrawTiles(Batch& batch, int worker) {
  const int threads = pool_.Threads();
  const int tiles = TileCount();
  const auto take = [&](int tile) {
    if (batch.tileTaken[static_cast<std::size_t>(tile)].exchange(true, std::memory_order_relaxed))
      return;
    DrawTile(batch, tile, worker);
  };
  const auto runStart = [&](int thread) { return thread * tiles / threads; };
  for (int tile = runStart(worker); tile < runStart(worker + 1); ++tile) take(tile);
  for (int k = 1; k < threads; ++k) {
    const int other = (worker + k) % threads;
    for (int tile = runStart(other + 1) - 1; tile >= runStart(other); --tile) take(tile);
  }
}

// The memory this needs was had when the draw was recorded, so the pipeline cannot fail here.
void TiledRaster::RunChunk(Batch& batch, std::size_t index, int worker) {
  Chunk& chunk = batch.chunks[index];
  chunk.setupCount = 0;
  chunk.overflowed = false;
  chunk.firstTile = TileCount();
  chunk.lastTile = -1;
  ChunkSink sink(*this, batch, chunk);
  RunGeometry(batch, chunk, worker, &sink);
  batch.chunkDone[index].store(1, std::memory_order_release);
}

void TiledRaster::DrawTile(const Batch& batch, int tile, int worker) {
  const RasterRows rows = TileRows(tile);
  const auto t = static_cast<std::size_t>(tile);
  for (std::uint32_t k = batch.tileStart[t]; k < batch.tileStart[t + 1]; ++k) {
    const Command& command = batch.commands[batch.byTile[k]];
    if (command.kind == Kind::kChunk) {
      DrawChunkInTile(batch, command, tile, rows, worker);
    } else {
      DrawCommand(command, rows);
    }
  }
  // Whoever waits for the batch may read the band: it owes no clear past here.
  cleared_.SettleRows(rows.top, rows.bottom);
}

// Every chunk was claimed before any tile, by a thread that runs it without waiting on
// anything, so the wait ends.
void TiledRaster::DrawChunkInTile(const Batch& batch, const Command& command, int tile,
                                  const RasterRows& rows, int worker) {
  const std::uint32_t index = command.chunk;
  const std::atomic<std::uint32_t>& done = batch.chunkDone[index];
  for (int spins = 0; done.load(std::memory_order_acquire) == 0; ++spins) {
    if (spins < 256) {
      CpuPause();
    } else {
      std::this_thread::yield();
    }
  }
  const Chunk& chunk = batch.chunks[index];
  if (chunk.overflowed) {
    // Rare (heavy clipping): the same geometry again gives the same triangles.
    RowsSink sink(TargetWith(command.color), rows, *rasterizer_);
    RunGeometry(batch, chunk, worker, &sink);
    return;
  }
  if (tile < chunk.firstTile || tile > chunk.lastTile) return;
  const RenderTarget target = TargetWith(command.color);
  const TriangleSetup* setups = batch.setups.get() + chunk.firstSetup;
  const TileSpan* spans = batch.spans.get() + chunk.firstSetup;
  for (std::uint32_t k = 0; k < chunk.setupCount; ++k) {
    const TileSpan span = spans[k];
    if (tile < span.first || tile > span.last) continue;
    if (span.first != span.last && MissesRows(setups[k], rows)) continue;
    Rasterize(setups[k], chunk.depth, target, rows, *rasterizer_);
  }
}

RenderTarget TiledRaster::TargetWith(std::uint32_t* color) const {
  RenderTarget target = target_;
  target.color = color;
  return target;
}

void TiledRaster::DrawCommand(const Command& command, const RasterRows& rows) {
  const RenderTarget target = TargetWith(command.color);
  if (command.kind == Kind::kClear) {
    const PixelRect part = Intersect(command.clearRect, rows);
    if (part.top >= part.bottom) return;
    if (command.lazy) {
      cleared_.Mark(target.color, part.top, part.bottom, command.colorValue, command.depthValue);
      return;
    }
    cleared_.Settle(part.left, part.top, part.right - 1, part.bottom - 1);
    if (command.clearColor) FillRows(target.color, target.width, part, command.colorValue);
    if (command.clearDepth) FillRows(target.depth, target.width, part, command.depthValue);
  } else if (command.kind == Kind::kCopy) {
    // Copied as drawn, clears owed included.
    cleared_.SettleRows(rows.top, rows.bottom);
    // Bands span the width, so a band's rows lie end to end.
    const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(rows.top) * target.width;
    const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(rows.bottom) * target.width;
    std::copy(command.copyFrom + first, command.copyFrom + last, target.color + first);
  } else {
    Rasterize(command.setup, command.depth, target, rows, *rasterizer_);
  }
}

// A counting sort: stable, so each tile keeps its commands in recording order.
void TiledRaster::SortByTile(Batch& batch) const {
  std::vector<std::uint32_t>& start = batch.tileStart;
  std::fill(start.begin(), start.end(), 0u);
  for (const Pair& pair : batch.pairs) ++start[pair.tile + 1];
  for (std::size_t t = 1; t < start.size(); ++t) start[t] += start[t - 1];
  batch.byTile.resize(batch.pairs.size());
  // start[t] serves as tile t's write cursor, and ends at tile t + 1's start ...
  for (const Pair& pair : batch.pairs) batch.byTile[start[pair.tile]++] = pair.command;
  // ... so moving every entry up one place restores the starts.
  for (std::size_t t = start.size() - 1; t > 0; --t) start[t] = start[t - 1];
  start[0] = 0;
}

void TiledRaster::Reset(Batch& batch) {
  batch.commands.clear();
  batch.pairs.clear();
  batch.draws.clear();  // lets go of what kept their vertices alive
  batch.lights.clear();
  batch.chunks.clear();
  batch.setupsUsed = 0;
}

// How a frame's work splits between the two batches depends on how fast the workers are, so
// each batch is given room for all of it.
void TiledRaster::KeepRoomForFrame() {
  for (Batch& batch : batches_) {
    KeepRoom(batch.commands, sinceFinish_.commands);
    KeepRoom(batch.pairs, sinceFinish_.pairs);
    KeepRoom(batch.byTile, sinceFinish_.pairs);
    KeepRoom(batch.draws, sinceFinish_.draws);
    KeepRoom(batch.lights, sinceFinish_.lights);
    KeepRoom(batch.chunks, sinceFinish_.chunks);
    try {
      GrowSetups(batch, sinceFinish_.setups);
      GrowChunkFlags(batch, sinceFinish_.chunks);
    } catch (const std::bad_alloc&) {
    }
  }
  sinceFinish_ = {};
}

void TiledRaster::CountHandedOver(const Batch& batch) {
  sinceFinish_.commands += batch.commands.size();
  sinceFinish_.pairs += batch.pairs.size();
  sinceFinish_.draws += batch.draws.size();
  sinceFinish_.lights += batch.lights.size();
  sinceFinish_.chunks += batch.chunks.size();
  sinceFinish_.setups += batch.setupsUsed;
}

void TiledRaster::CompleteDrawing() {
  pool_.Wait();
  Reset(batches_[1 - recording_]);
  drawing_ = false;
}

void TiledRaster::Submit() {
  if (pool_.Threads() == 1) return;
  if (drawing_) {
    if (!pool_.Finished()) return;
    CompleteDrawing();
  }
  const Batch& batch = Recording();
  if (!handOverAll_ && batch.setupsUsed < kHandOverSetups &&
      batch.commands.size() < kHandOverCommands)
    return;
  CountHandedOver(batch);
  HandOverRecording();
}

void TiledRaster::SubmitAll() {
  if (pool_.Threads() == 1) return;
  CompleteBatch();
  CountHandedOver(Recording());
  // A frame ends here, with both batches idle: room for a whole frame in each, as Finish gives.
  KeepRoomForFrame();
  HandOverRecording();
}

void TiledRaster::HandOverRecording() {
  Batch& batch = Recording();
  if (batch.commands.empty()) return;
  Start(batch, false);
  drawing_ = true;
  recording_ = 1 - recording_;
}

void TiledRaster::Start(Batch& batch, bool wait) {
  SortByTile(batch);
  for (std::size_t k = 0; k < batch.chunks.size(); ++k)
    batch.chunkDone[k].store(0, std::memory_order_relaxed);
  for (int tile = 0; tile < TileCount(); ++tile)
    batch.tileTaken[static_cast<std::size_t>(tile)].store(false, std::memory_order_relaxed);
  const int tasks = static_cast<int>(batch.chunks.size()) + pool_.Threads();
  if (wait) {
    pool_.Run(tasks, &RunTask, &batch);
  } else {
    pool_.Start(tasks, &RunTask, &batch);
  }
}

void TiledRaster::Finish() {
  CompleteBatch();
  Batch& batch = Recording();
  if (!batch.commands.empty()) {
    CountHandedOver(batch);
    Start(batch, true);
    Reset(batch);
  }
  // Alone, the caller drew at once and no band ended.
  if (pool_.Threads() == 1) cleared_.SettleAll();
  KeepRoomForFrame();
}

void TiledRaster::Rollback(const Mark& mark) {
  Batch& batch = Recording();
  if (mark.commands < batch.commands.size()) batch.commands.resize(mark.commands);
  if (mark.pairs < batch.pairs.size()) batch.pairs.resize(mark.pairs);
  if (mark.draws < batch.draws.size()) batch.draws.resize(mark.draws);
  if (mark.lights < batch.lights.size()) batch.lights.resize(mark.lights);
  if (mark.chunks < batch.chunks.size()) batch.chunks.resize(mark.chunks);
  batch.setupsUsed = std::min(batch.setupsUsed, mark.setups);
}

void TiledRaster::FinishIfFull() {
  const Batch& batch = Recording();
  if (batch.commands.size() >= kMaxRecorded || batch.setupsUsed >= kMaxRecordedSetups) Finish();
}

}  // namespace swd3d
