#include "platform/d3d8/parallel/tiled_raster.h"

#include <algorithm>
#include <new>

namespace swd3d {
namespace {

// Tiles are strips the target's width across and this many rows down. Tiles side by side
// would share the cache lines where their rows meet (a row of depth need not start on a line),
// and cores drawing neighbours would fight over them; strips meet only at whole rows. Strips
// also leave the block walker's columns where they are, fixed to each triangle. One thread
// takes the target whole, so its triangles are walked once. Figures in the README.
constexpr int kStripRows = 16;
static_assert(kStripRows % kRasterBlockSize == 0);

// Recorded commands before a draw or clear first has what is recorded drawn (about 16 MB).
constexpr std::size_t kMaxRecorded = std::size_t{1} << 16;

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
    std::fill(first, first + static_cast<std::ptrdiff_t>(rect.bottom - rect.top) * width, value);
    return;
  }
  for (int y = rect.top; y < rect.bottom; ++y) {
    Pixel* row = pixels + static_cast<std::ptrdiff_t>(y) * width;
    std::fill(row + rect.left, row + rect.right, value);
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

TiledRaster::TiledRaster(const RenderTarget& target, int threads, int tileRows)
    : target_(target),
      color_(target.color),
      tileHeight_(tileRows > 0  ? tileRows
                  : threads > 1 ? kStripRows
                                : target.height),
      tilesDown_(TilesAlong(target.height, tileHeight_)),
      pool_(threads) {
  for (Batch& batch : batches_) {
    batch.owner = this;
    batch.tileStart.resize(static_cast<std::size_t>(TileCount()) + 1);
  }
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
  if (color) {
    const bool whole = rect.left == 0 && rect.top == 0 && rect.right == target_.width &&
                       rect.bottom == target_.height;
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
  Record(command, rect.top / tileHeight_, (rect.bottom - 1) / tileHeight_);
}

void TiledRaster::Add(const TriangleSetup& setup, const DepthRule& depth, RasterMode mode) {
  Command command;
  command.kind = Kind::kTriangle;
  command.mode = mode;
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

void TiledRaster::DrawTileTask(void* batch, int tile) {
  const auto* drawn = static_cast<const Batch*>(batch);
  drawn->owner->DrawTile(*drawn, tile);
}

void TiledRaster::DrawTile(const Batch& batch, int tile) const {
  const RasterRows rows = TileRows(tile);
  const auto t = static_cast<std::size_t>(tile);
  for (std::uint32_t k = batch.tileStart[t]; k < batch.tileStart[t + 1]; ++k)
    DrawCommand(batch.commands[batch.byTile[k]], rows);
}

void TiledRaster::DrawCommand(const Command& command, const RasterRows& rows) const {
  RenderTarget target = target_;
  target.color = command.color;
  if (command.kind == Kind::kClear) {
    const PixelRect part = Intersect(command.clearRect, rows);
    if (command.clearColor) FillRows(target.color, target.width, part, command.colorValue);
    if (command.clearDepth) FillRows(target.depth, target.width, part, command.depthValue);
  } else if (command.kind == Kind::kCopy) {
    // Bands span the width, so a band's rows lie end to end.
    const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(rows.top) * target.width;
    const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(rows.bottom) * target.width;
    std::copy(command.copyFrom + first, command.copyFrom + last, target.color + first);
  } else if (command.mode == RasterMode::kReference) {
    RasterizeReferenceInRows(command.setup, command.depth, target, rows);
  } else {
    RasterizeBlocksInRows(command.setup, command.depth, target, rows);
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
}

// How a frame's work splits between the two batches depends on how fast the workers are, so
// each batch is given room for all of it.
void TiledRaster::KeepRoomForFrame() {
  for (Batch& batch : batches_) {
    KeepRoom(batch.commands, sinceFinish_.commands);
    KeepRoom(batch.pairs, sinceFinish_.pairs);
    KeepRoom(batch.byTile, sinceFinish_.pairs);
  }
  sinceFinish_ = {0, 0};
}

void TiledRaster::CountHandedOver(const Batch& batch) {
  sinceFinish_.commands += batch.commands.size();
  sinceFinish_.pairs += batch.pairs.size();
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
  CountHandedOver(Recording());
  HandOver();
}

void TiledRaster::SubmitAll() {
  if (pool_.Threads() == 1) return;
  if (drawing_) CompleteDrawing();
  CountHandedOver(Recording());
  // A frame ends here, with both batches idle: room for a whole frame in each, as Finish gives.
  KeepRoomForFrame();
  HandOver();
}

void TiledRaster::HandOver() {
  Batch& batch = Recording();
  if (batch.commands.empty()) return;
  SortByTile(batch);
  pool_.Start(TileCount(), &DrawTileTask, &batch);
  drawing_ = true;
  recording_ = 1 - recording_;
}

void TiledRaster::Finish() {
  if (drawing_) CompleteDrawing();
  Batch& batch = Recording();
  if (!batch.commands.empty()) {
    CountHandedOver(batch);
    SortByTile(batch);
    pool_.Run(TileCount(), &DrawTileTask, &batch);
    Reset(batch);
  }
  KeepRoomForFrame();
}

void TiledRaster::Rollback(const Mark& mark) {
  Batch& batch = Recording();
  if (mark.commands < batch.commands.size()) batch.commands.resize(mark.commands);
  if (mark.pairs < batch.pairs.size()) batch.pairs.resize(mark.pairs);
}

void TiledRaster::FinishIfFull() {
  if (Recording().commands.size() >= kMaxRecorded) Finish();
}

}  // namespace swd3d
