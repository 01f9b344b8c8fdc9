/*
 * Draws a batch's recorded commands one band of rows at a time. DrawBand walks the band's list in
 * recording order, passing chunks to DrawChunkInBand, which waits for their geometry, and other
 * kinds to DrawCommand; triangles from both end in Rasterize, limited to the band's rows. Colour
 * goes to the buffer each command names, while the depth buffer and the cleared cells are the same
 * for every command. A clear may be left owed instead of written, so DrawBand settles its rows
 * before it returns.
 */
#include "platform/d3d8/parallel/band_drawing.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>

#include "platform/d3d8/parallel/worker_pool.h"
#include "platform/d3d8/pipeline/span_fill.h"

namespace swd3d {
namespace {

template <class Pixel>
void FillRows(Pixel* pixels, int width, const PixelRect& rect, Pixel value) {
  // Rows as wide as the target lie end to end: one fill, not a loop restarted per row.
  if (rect.left == 0 && rect.right == width) {
    Pixel* first = pixels + static_cast<std::ptrdiff_t>(rect.top) * width;
    // The height must not be negative here: cast to an unsigned size it would become a huge count.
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
  // A rectangle outside the rows becomes empty, not negative in height: rows 20 to 30 against a
  // band of 0 to 16 give top 20 and bottom 16, raised to 20.
  r.bottom = std::max(r.bottom, r.top);
  return r;
}

// Rounds up, so a short last band covers the remainder: 100 rows in bands of 16 give 115 / 16 = 7
// bands, the last with 4 rows.
int BandsAlong(int pixels, int side) {
  return (pixels + side - 1) / side;
}

}  // namespace

// Rasterizes straight into one band's rows: for a chunk whose triangles did not fit its room.
class BandDrawing::RowsSink final : public TriangleSink {
 public:
  RowsSink(const BandDrawing& drawing, const RenderTarget& target, const RasterRows& rows)
      : drawing_(drawing), target_(target), rows_(rows) {}

  void Add(const TriangleSetup& setup, const DepthRule& depth) override {
    // maxY is the triangle's last row but rows_.bottom is one past the band's, hence the unequal
    // comparisons.
    if (setup.maxY < rows_.top || setup.minY >= rows_.bottom || MissesRows(setup, rows_)) return;
    drawing_.Rasterize(setup, depth, target_, rows_);
  }

 private:
  const BandDrawing& drawing_;
  RenderTarget target_;
  RasterRows rows_;
};

BandDrawing::BandDrawing(const RenderTarget& target, ClearedCells& cleared, int bandRows)
    : target_(target),
      cleared_(cleared),
      bandRows_(bandRows),
      bands_(BandsAlong(target.height, bandRows)) {
  // Set on the member's own copy, so every target made by TargetWith points at the same cells.
  target_.cleared = &cleared_;
}

RasterRows BandDrawing::RowsOf(int band) const {
  const int top = band * bandRows_;
  return {top, std::min(top + bandRows_, target_.height)};
}

RenderTarget BandDrawing::TargetWith(std::uint32_t* color) const {
  RenderTarget target = target_;
  target.color = color;
  return target;
}

void BandDrawing::Rasterize(const TriangleSetup& setup, const DepthRule& depth,
                            const RenderTarget& target, const RasterRows& rows) const {
  // Qualified to reach the namespace's function; the bare name would find this member.
  swd3d::Rasterize(setup, depth, target, rows, *rasterizer_);
}

void BandDrawing::DrawBand(const Batch& batch, int band, int worker,
                           ChunkGeometry& geometry) const {
  const RasterRows rows = RowsOf(band);
  for (const std::uint32_t* k = batch.bins.Begin(band); k != batch.bins.End(band); ++k) {
    const Command& command = batch.commands[*k];
    if (command.kind == CommandKind::kChunk) {
      DrawChunkInBand(batch, command, band, rows, worker, geometry);
    } else {
      DrawCommand(batch, command, rows);
    }
  }
  // Whoever waits for the batch may read the band: it owes no clear past here.
  cleared_.SettleRows(rows.top, rows.bottom);
}

// Every chunk was claimed before any band, by a thread that runs it without waiting on
// anything, so the wait ends.
void BandDrawing::DrawChunkInBand(const Batch& batch, const Command& command, int band,
                                  const RasterRows& rows, int worker,
                                  ChunkGeometry& geometry) const {
  // The acquire load pairs with the release store in RunChunk: once it reads nonzero, the chunk's
  // fields, setups and spans are complete and may be read.
  const std::atomic<std::uint32_t>& done = batch.chunkDone[command.item];
  for (int spins = 0; done.load(std::memory_order_acquire) == 0; ++spins) {
    if (spins < 256) {
      CpuPause();
    } else {
      std::this_thread::yield();
    }
  }
  const Chunk& chunk = batch.chunks[command.item];
  const RenderTarget target = TargetWith(command.color);
  // Tested before the band range, which covers only the triangles that fitted: a band outside it
  // may still be touched by one that did not.
  if (chunk.overflowed) {
    // Rare (heavy clipping): the same geometry again gives the same triangles.
    RowsSink sink(*this, target, rows);
    geometry.Run(batch, chunk, worker, &sink);
    return;
  }
  // A chunk that produced no triangles keeps firstBand at the band count and lastBand at -1, so
  // every band leaves here.
  if (band < chunk.firstBand || band > chunk.lastBand) return;
  const TriangleSetup* setups = batch.setups.get() + chunk.firstSetup;
  const BandSpan* spans = batch.spans.get() + chunk.firstSetup;
  for (std::uint32_t k = 0; k < chunk.setupCount; ++k) {
    const BandSpan span = spans[k];
    if (band < span.first || band > span.last) continue;
    // The span comes from the triangle's row range alone, so a slanted one may miss some of its
    // bands; one within a single band has all its rows here.
    if (span.first != span.last && MissesRows(setups[k], rows)) continue;
    Rasterize(setups[k], chunk.depth, target, rows);
  }
}

void BandDrawing::DrawCommand(const Batch& batch, const Command& command,
                              const RasterRows& rows) const {
  const RenderTarget target = TargetWith(command.color);
  switch (command.kind) {
    case CommandKind::kClear: {
      const ClearItem& clear = batch.clears[command.item];
      const PixelRect part = Intersect(clear.rect, rows);
      if (part.top >= part.bottom) return;
      if (clear.lazy) {
        // Mark is given rows but no columns, so only a clear of the full width may be lazy.
        cleared_.Mark(target.color, part.top, part.bottom, clear.colorValue, clear.depthValue);
        return;
      }
      // Clears owed to these cells are written first, or settling them later would overwrite this
      // fill. Settle takes inclusive corners, hence the - 1.
      cleared_.Settle(part.left, part.top, part.right - 1, part.bottom - 1);
      if (clear.color) FillRows(target.color, target.width, part, clear.colorValue);
      if (clear.depth) FillRows(target.depth, target.width, part, clear.depthValue);
      return;
    }
    case CommandKind::kCopy: {
      // Copied as drawn, clears owed included.
      cleared_.SettleRows(rows.top, rows.bottom);
      // Bands span the width, so a band's rows lie end to end.
      const std::uint32_t* from = batch.copies[command.item];
      const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(rows.top) * target.width;
      const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(rows.bottom) * target.width;
      std::copy(from + first, from + last, target.color + first);
      return;
    }
    case CommandKind::kTriangle: {
      const TriangleItem& triangle = batch.triangles[command.item];
      Rasterize(triangle.setup, triangle.depth, target, rows);
      return;
    }
    case CommandKind::kChunk:
      return;  // drawn by DrawBand
  }
}

}  // namespace swd3d
