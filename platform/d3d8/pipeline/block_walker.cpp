// The block walker: a triangle's bounds in 8x8 blocks, each classified by its corners against
// the edges and handed to the row shaders of the draw's instruction set, chosen once per
// triangle.
#include "platform/d3d8/pipeline/block_walker.h"

#include <algorithm>
#include <cstdint>

#include "platform/d3d8/pipeline/cleared_cells.h"
#include "platform/d3d8/pipeline/lane_steps.h"
#include "platform/d3d8/pipeline/row_shader_table.h"

namespace swd3d {
namespace {

enum class Coverage { kNone, kPartial, kFull };

std::int64_t EdgeAt(const EdgeFunction& e, int i, int j) {
  return e.a * i + e.b * j + e.c;
}

// Edge functions are linear, so over a rectangle their extremes lie at its corners; `corner`
// holds each edge's value at the top-left one.
Coverage Classify(const EdgeFunction (&edges)[3], const std::int64_t (&corner)[3], int width,
                  int height) {
  bool full = true;
  for (int k = 0; k < 3; ++k) {
    const std::int64_t alongX = edges[k].a * (width - 1);
    const std::int64_t alongY = edges[k].b * (height - 1);
    const std::int64_t highest =
        corner[k] + std::max<std::int64_t>(alongX, 0) + std::max<std::int64_t>(alongY, 0);
    if (highest < 0) return Coverage::kNone;
    const std::int64_t lowest =
        corner[k] + std::min<std::int64_t>(alongX, 0) + std::min<std::int64_t>(alongY, 0);
    if (lowest < 0) full = false;
  }
  return full ? Coverage::kFull : Coverage::kPartial;
}

// How far each edge falls and rises from a whole block's top-left pixel to its other corners,
// and how it changes from one block to the next along a row of blocks.
struct BlockReach {
  explicit BlockReach(const TriangleSetup& t) {
    for (int e = 0; e < 3; ++e) {
      const std::int64_t acrossRow = t.edges[e].a * (kBlockSize - 1);
      const std::int64_t downColumn = t.edges[e].b * (kBlockSize - 1);
      lowest[e] = std::min<std::int64_t>(acrossRow, 0) + std::min<std::int64_t>(downColumn, 0);
      highest[e] = std::max<std::int64_t>(acrossRow, 0) + std::max<std::int64_t>(downColumn, 0);
      across[e] = t.edges[e].a * kBlockSize;
    }
  }

  std::int64_t lowest[3], highest[3];
  std::int64_t across[3];
};

// Coverage of a whole block from the edges' values at its top-left pixel.
Coverage ClassifyWholeBlock(const BlockReach& reach, const std::int64_t (&corner)[3]) {
  bool full = true;
  for (int k = 0; k < 3; ++k) {
    if (corner[k] + reach.highest[k] < 0) return Coverage::kNone;
    full = full && corner[k] + reach.lowest[k] >= 0;
  }
  return full ? Coverage::kFull : Coverage::kPartial;
}

// What a row of blocks owes to cells still cleared: whether it has any (`pending`), and
// whether its blocks cover every pixel row of them, so that blocks are shaded over the clear
// (`whole`) rather than having it written first.
struct CellsOfRow {
  bool pending = false;
  bool whole = false;
  int index = 0;
  ClearedCells::Row row{};
};

// Blocks wholly inside, side by side in a row of blocks, gathered to be shaded together.
struct WholeBlockRun {
  void Add(int i0) {
    if (blocks++ == 0) first = i0;
  }

  void Shade(const TriangleSetup& t, const DepthRule& depth, const LaneSteps& steps,
             const RowShaders& shaders, const RenderTarget& target, const CellsOfRow& cells, int j0,
             int j1) {
    if (blocks == 0) return;
    if (cells.whole) {
      shaders.whollyInsideCleared(t, depth, steps, target, cells.row, first, blocks, j0, j1);
    } else {
      if (cells.pending)
        target.cleared->SettleSpan(cells.index, first, first + blocks * kBlockSize - 1);
      shaders.whollyInside(t, depth, steps, target, first, blocks, j0, j1);
    }
    blocks = 0;
  }

  int first = 0;
  int blocks = 0;
};

// How many blocks wholly inside follow, side by side, the one whose top-left pixel has the
// edges' values `corner`, at most `count`; `corner` is moved on to the last of them.
int WholeBlocksAfter(const BlockReach& reach, std::int64_t (&corner)[3], int count) {
  int more = 0;
  while (more < count) {
    const std::int64_t next[3] = {corner[0] + reach.across[0], corner[1] + reach.across[1],
                                  corner[2] + reach.across[2]};
    if (next[0] + reach.lowest[0] < 0 || next[1] + reach.lowest[1] < 0 ||
        next[2] + reach.lowest[2] < 0)
      break;
    for (int k = 0; k < 3; ++k) corner[k] = next[k];
    ++more;
  }
  return more;
}

// How many blocks at the start of a row of blocks lie wholly outside an edge that rises to
// the right, from the edges at the row's first pixel; at least that many, at most `count`.
int BlocksOutsideOnTheLeft(const BlockReach& reach, const std::int64_t (&rowStart)[3], int count) {
  std::int64_t outside = 0;
  for (int k = 0; k < 3; ++k) {
    const std::int64_t shortfall = -(rowStart[k] + reach.highest[k]);
    if (reach.across[k] > 0 && shortfall > 0)
      outside = std::max(outside, shortfall / reach.across[k]);
  }
  return static_cast<int>(std::min<std::int64_t>(outside, count));
}

// Where the columns of blocks start: at the bounds, or as far left of them as keeps the last
// column inside the target, so that no block is cut short by the target's right side (which
// is shaded over a copy of its pixels). Pixels left of the bounds are outside the triangle, as
// those right of them.
int FirstBlockColumn(const TriangleSetup& t, int targetWidth) {
  const int columns = (t.maxX - t.minX) / kBlockSize + 1;
  const int overhang = t.minX + columns * kBlockSize - targetWidth;
  return overhang > 0 && overhang <= t.minX ? t.minX - overhang : t.minX;
}

// Rows of blocks start at multiples of the block size, so that a pixel's interpolated values
// (stepped down from its block's first row) never depend on which band of rows is being
// drawn: a band on that grid draws the very pixels the whole target would. Rows above the
// bounds are outside the triangle, so the part of a block above them is never covered.
int FirstBlockRow(const TriangleSetup& t, const RasterRows& band) {
  return std::max(t.minY - t.minY % kBlockSize, band.top);
}

// Whether the triangle is drawn by the row shaders' column shader: its bounds fit the column of
// blocks from firstX, wholly inside the target, and its edges' values over that column fit in
// 32 bits. Such triangles are the small and the thin ones, for which the walker's
// classification of blocks would cost about as much as their rows.
//
// An edge from a corner (x, y), with differences dx and dy in sub-pixels, is
// dy * (X - x) - dx * (Y - y) - bias at a pixel whose sample point is (X, Y) in sub-pixels.
// The column's pixels lie less than W + 9 pixels across and H + 2 down from every corner
// (W and H the triangle's extents; a row past the last one is stepped to as well), so every
// edge stays below A (W + 9) + B (H + 2) + 1 in magnitude, A and B being the largest of the
// edges' coefficients a and b (each 256 times a difference) in magnitude.
bool FitsOneColumn(const TriangleSetup& t, int firstX, int targetWidth) {
  if (t.maxX - firstX >= kBlockSize || firstX + kBlockSize > targetWidth) return false;
  constexpr int kPixelBits = 2 * kSubpixelBits;  // a or b per pixel of extent
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  std::int64_t alongX = 0, alongY = 0;
  for (const EdgeFunction& e : t.edges) {
    alongX = std::max({alongX, e.a, -e.a});
    alongY = std::max({alongY, e.b, -e.b});
  }
  // Values this far from zero are no thin triangle: fitting stops here, before the products
  // below could leave 64 bits.
  if (alongX >= kLimit || alongY >= kLimit) return false;
  const std::int64_t width = (alongY >> kPixelBits) + 1;
  const std::int64_t height = (alongX >> kPixelBits) + 1;
  return alongX * (width + 9) + alongY * (height + 2) + 1 < kLimit;
}

}  // namespace

void RasterizeBlocksInRows(const TriangleSetup& t, const DepthRule& depth,
                           const RenderTarget& target, const RasterRows& band,
                           const RowShaderTable& rows) {
  const int lastY = std::min(t.maxY, band.bottom - 1);
  const int firstX = FirstBlockColumn(t, target.width);
  const ColumnShader column = rows.ColumnFor(t, depth);
  ClearedCells* const cleared = target.cleared;
  if (column != nullptr && FitsOneColumn(t, firstX, target.width)) {
    const int top = std::max(t.minY, band.top);
    if (cleared != nullptr && top <= lastY)
      cleared->Settle(firstX, top, firstX + kBlockSize - 1, lastY);
    column(t, depth, target, firstX, top, lastY);
    return;
  }
  LaneSteps steps;
  rows.makeLaneSteps(t, steps);
  const RowShaders& shaders = rows.For(t, depth, steps);
  const BlockReach reach(t);
  const int blocksPerRow = (t.maxX - firstX) / kBlockSize + 1;
  for (int j0 = FirstBlockRow(t, band); j0 <= lastY; j0 += kBlockSize) {
    const int j1 = std::min(j0 + kBlockSize - 1, lastY);
    const int height = j1 - j0 + 1;
    std::int64_t corner[3] = {EdgeAt(t.edges[0], firstX, j0), EdgeAt(t.edges[1], firstX, j0),
                              EdgeAt(t.edges[2], firstX, j0)};
    const int skipped = BlocksOutsideOnTheLeft(reach, corner, blocksPerRow);
    for (int k = 0; k < 3; ++k) corner[k] += reach.across[k] * skipped;
    bool reached = false;
    WholeBlockRun run;
    CellsOfRow cells;
    if (cleared != nullptr && cleared->Pending(target, j0 / kBlockSize)) {
      cells.pending = true;
      cells.whole = cleared->CoversCellRows(j0, j1);
      cells.index = j0 / kBlockSize;
      cells.row = cleared->RowAt(cells.index);
    }
    for (int i0 = firstX + skipped * kBlockSize; i0 <= t.maxX; i0 += kBlockSize) {
      const int i1 = std::min(i0 + kBlockSize - 1, t.maxX);
      const int width = i1 - i0 + 1;
      const Coverage coverage = width == kBlockSize && height == kBlockSize
                                    ? ClassifyWholeBlock(reach, corner)
                                    : Classify(t.edges, corner, width, height);
      // Along a row of blocks, those not wholly outside an edge form one run: for each edge
      // they are the blocks on one side of a line, and a run is what the three sides share.
      if (coverage == Coverage::kNone && reached) break;
      if (coverage != Coverage::kNone) {
        reached = true;
        if (coverage == Coverage::kFull && width == kBlockSize) {
          run.Add(i0);
          if (height == kBlockSize) {
            // The blocks after it that are wholly inside too, without classifying each.
            const int more = WholeBlocksAfter(reach, corner, (t.maxX + 1 - i0) / kBlockSize - 1);
            run.blocks += more;
            i0 += more * kBlockSize;
          }
        } else {
          run.Shade(t, depth, steps, shaders, target, cells, j0, j1);
          const bool inside = i0 + kBlockSize <= target.width;
          if (inside && cells.whole) {
            shaders.partlyInsideCleared(t, depth, steps, target, corner, i0, j0, j1, cells.row);
          } else if (inside) {
            if (cells.pending) cleared->SettleSpan(cells.index, i0, i0 + kBlockSize - 1);
            // Pixels past the bounds are outside the triangle, so the lanes that reach them
            // only rewrite what is there.
            shaders.partlyInside(t, depth, steps, target, corner, i0, j0, j1);
          } else {
            if (cells.pending) cleared->SettleSpan(cells.index, i0, target.width - 1);
            rows.narrowBlock(t, depth, steps, target, corner, i0, j0, i1, j1);
          }
        }
      }
      for (int k = 0; k < 3; ++k) corner[k] += reach.across[k];
    }
    run.Shade(t, depth, steps, shaders, target, cells, j0, j1);
  }
}

}  // namespace swd3d
