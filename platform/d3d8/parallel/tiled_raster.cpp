#include "platform/d3d8/parallel/tiled_raster.h"

#include <algorithm>
#include <new>

namespace swd3d {
namespace {

// Tiles of this side keep a tile's colour and depth (24 KiB) in a core's own cache and cut a
// 400 x 400 target into 49 pieces, enough to keep every worker busy; one thread takes the
// target whole, so its triangles are walked once. Figures in the README.
constexpr int kTileSide = 64;
static_assert(kTileSide % kRasterBlockSize == 0);

// Recorded commands before a draw or clear first has what is recorded drawn (about 16 MB).
constexpr std::size_t kMaxRecorded = std::size_t{1} << 16;

int TilesAlong(int pixels, int side) {
  return (pixels + side - 1) / side;
}

// Whether a triangle's edges leave no pixel of `rect` inside: an edge's largest value over a
// rectangle is at one of its corners.
bool MissesRect(const TriangleSetup& t, const RasterTile& rect) {
  const int right = rect.right - 1;
  const int bottom = rect.bottom - 1;
  for (const EdgeFunction& e : t.edges) {
    const std::int64_t x = e.a > 0 ? right : rect.left;
    const std::int64_t y = e.b > 0 ? bottom : rect.top;
    if (e.a * x + e.b * y + e.c < 0) return true;
  }
  return false;
}

template <class Pixel>
void FillRows(Pixel* pixels, int width, const PixelRect& rect, Pixel value) {
  for (int y = rect.top; y < rect.bottom; ++y) {
    Pixel* row = pixels + static_cast<std::ptrdiff_t>(y) * width;
    std::fill(row + rect.left, row + rect.right, value);
  }
}

PixelRect Intersect(const PixelRect& a, const RasterTile& b) {
  PixelRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
  r.right = std::max(r.right, r.left);
  r.bottom = std::max(r.bottom, r.top);
  return r;
}

// Room for half as much again as `items` took, grown to twice when less is left, so that frames
// which differ a little never allocate. Only room is wanted: a failure to get it is no error.
template <class T>
void KeepRoom(std::vector<T>& items) {
  if (items.capacity() >= items.size() + items.size() / 2) return;
  try {
    items.reserve(2 * items.size());
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

TiledRaster::TiledRaster(const RenderTarget& target, int threads, int tileSide)
    : target_(target),
      tileSide_(tileSide > 0  ? tileSide
                : threads > 1 ? kTileSide
                              : std::max(target.width, target.height)),
      tilesAcross_(TilesAlong(target.width, tileSide_)),
      tilesDown_(TilesAlong(target.height, tileSide_)),
      tileStart_(static_cast<std::size_t>(tilesAcross_) * static_cast<std::size_t>(tilesDown_) + 1),
      pool_(threads) {}

RasterTile TiledRaster::TileRect(int tileX, int tileY) const {
  const int left = tileX * tileSide_;
  const int top = tileY * tileSide_;
  return {left, top, std::min(left + tileSide_, target_.width),
          std::min(top + tileSide_, target_.height)};
}

void TiledRaster::Record(const Command& command, int firstTileX, int firstTileY, int lastTileX,
                         int lastTileY) {
  if (commands_.empty()) pool_.Rouse();
  const auto index = static_cast<std::uint32_t>(commands_.size());
  commands_.push_back(command);
  const bool single = firstTileX == lastTileX && firstTileY == lastTileY;
  for (int ty = firstTileY; ty <= lastTileY; ++ty) {
    for (int tx = firstTileX; tx <= lastTileX; ++tx) {
      if (!single && command.kind == Kind::kTriangle && MissesRect(command.setup, TileRect(tx, ty)))
        continue;
      pairs_.push_back({static_cast<std::uint32_t>(ty * tilesAcross_ + tx), index});
    }
  }
}

void TiledRaster::Clear(const PixelRect& rect, bool color, bool depth, std::uint32_t colorValue,
                        std::uint16_t depthValue) {
  if (rect.left >= rect.right || rect.top >= rect.bottom || (!color && !depth)) return;
  Command command{};
  command.kind = Kind::kClear;
  command.clearColor = color;
  command.clearDepth = depth && target_.depth != nullptr;
  command.colorValue = colorValue;
  command.depthValue = depthValue;
  command.clearRect = rect;
  Record(command, rect.left / tileSide_, rect.top / tileSide_, (rect.right - 1) / tileSide_,
         (rect.bottom - 1) / tileSide_);
}

void TiledRaster::Add(const TriangleSetup& setup, const DepthRule& depth, RasterMode mode) {
  Command command;
  command.kind = Kind::kTriangle;
  command.mode = mode;
  command.depth = depth;
  command.setup = setup;
  Record(command, setup.minX / tileSide_, setup.minY / tileSide_, setup.maxX / tileSide_,
         setup.maxY / tileSide_);
}

void TiledRaster::DrawTileTask(void* self, int tile) {
  static_cast<const TiledRaster*>(self)->DrawTile(tile);
}

void TiledRaster::DrawTile(int tile) const {
  const RasterTile rect = TileRect(tile % tilesAcross_, tile / tilesAcross_);
  const auto t = static_cast<std::size_t>(tile);
  for (std::uint32_t k = tileStart_[t]; k < tileStart_[t + 1]; ++k) {
    const Command& command = commands_[byTile_[k]];
    if (command.kind == Kind::kClear) {
      const PixelRect part = Intersect(command.clearRect, rect);
      if (command.clearColor) FillRows(target_.color, target_.width, part, command.colorValue);
      if (command.clearDepth) FillRows(target_.depth, target_.width, part, command.depthValue);
    } else if (command.mode == RasterMode::kReference) {
      RasterizeReference(command.setup, command.depth, target_, rect);
    } else {
      RasterizeBlocks(command.setup, command.depth, target_, rect);
    }
  }
}

// A counting sort: stable, so each tile keeps its commands in recording order.
void TiledRaster::SortByTile() {
  std::fill(tileStart_.begin(), tileStart_.end(), 0u);
  for (const Pair& pair : pairs_) ++tileStart_[pair.tile + 1];
  for (std::size_t t = 1; t < tileStart_.size(); ++t) tileStart_[t] += tileStart_[t - 1];
  byTile_.resize(pairs_.size());
  // tileStart_[t] serves as tile t's write cursor, and ends at tile t + 1's start ...
  for (const Pair& pair : pairs_) byTile_[tileStart_[pair.tile]++] = pair.command;
  // ... so moving every entry up one place restores the starts.
  for (std::size_t t = tileStart_.size() - 1; t > 0; --t) tileStart_[t] = tileStart_[t - 1];
  tileStart_[0] = 0;
}

void TiledRaster::Finish() {
  if (commands_.empty()) return;
  SortByTile();
  pool_.Run(TileCount(), &DrawTileTask, this);
  KeepRoom(commands_);
  KeepRoom(pairs_);
  KeepRoom(byTile_);
  commands_.clear();
  pairs_.clear();
}

void TiledRaster::Rollback(const Mark& mark) {
  if (mark.commands < commands_.size()) commands_.resize(mark.commands);
  if (mark.pairs < pairs_.size()) pairs_.resize(mark.pairs);
}

void TiledRaster::FinishIfFull() {
  if (commands_.size() >= kMaxRecorded) Finish();
}

}  // namespace swd3d
