// Lazy whole-target clears. A clear of every buffer of the target writes no pixel: it marks
// the target's cells (blocks of kBlockSize x kBlockSize pixels on the grid from its top-left) as
// still holding the clear's colour and depth, column by column. A block of the block walker shaded
// down every pixel row of its cells writes all its lanes, taking the clear's values as the old
// ones of the columns still cleared, and those columns are then forgotten: a cell a triangle
// covers is written once, never filled first. Everything else that touches pixels (a block
// cut short, the column shader, the reference rasterizer, a rectangle clear, a copy, a reader)
// writes the clear into the cells it meets first, so the buffers always read as eager clears
// would have left them.
//
// Each row of cells is touched by one thread at a time: the bands of rows drawn in parallel
// are made of whole rows of cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/d3d8/pipeline/raster_rows.h"
#include "platform/d3d8/pipeline/stage_types.h"

namespace swd3d {

class ClearedCells {
 public:
  // A row of cells, for the shaders of whole cell rows.
  struct Row {
    std::uint8_t* columns;  // per cell, bit k set while its column k still holds the clear
    int* pending;           // cells of the row with any column still cleared
    std::uint32_t color;
    std::uint16_t depth;

    // The lanes of the block of kBlockSize columns from i0 (inside the target) still cleared,
    // bit k for lane k; their columns are forgotten, the block's shading writing them all.
    unsigned TakeBlock(int i0) const {
      const int cell = i0 / kBlockSize;
      const int shift = i0 % kBlockSize;
      std::uint8_t& first = columns[cell];
      if (shift == 0) {
        const unsigned lanes = first;
        if (lanes != 0) {
          first = 0;
          --*pending;
        }
        return lanes;
      }
      // The block's first lanes are the first cell's last columns, the rest the next's first.
      std::uint8_t& second = columns[cell + 1];
      const unsigned lanes = ((first >> shift) | (second << (kBlockSize - shift))) & 0xFFu;
      if (lanes == 0) return 0;
      const unsigned below = (1u << shift) - 1;
      Forget(first, static_cast<std::uint8_t>(first & below));
      Forget(second, static_cast<std::uint8_t>(second & ~below));
      return lanes;
    }

   private:
    void Forget(std::uint8_t& cell, std::uint8_t left) const {
      if (cell != 0 && left == 0) --*pending;
      cell = left;
    }
  };

  // For a target of this size whose depth buffer (nullptr: none) every clear marked here covers.
  ClearedCells(int width, int height, std::uint16_t* depth);

  // Marks every cell of rows [top, bottom) (whole rows of cells, the last maybe cut short by the
  // target's bottom) as cleared to these values, in the colour buffer `color`.
  void Mark(std::uint32_t* color, int top, int bottom, std::uint32_t colorValue,
            std::uint16_t depthValue);

  // Whether row of cells `cellRow` holds columns still cleared for drawing into `target`.
  // Cells cleared in another colour buffer than the target's get their clear there at once, so
  // the answer is false for them.
  bool Pending(const RenderTarget& target, int cellRow) {
    const RowState& row = rows_[static_cast<std::size_t>(cellRow)];
    if (row.pending == 0) return false;
    if (row.buffer == target.color) return true;
    SettleCells(cellRow, 0, across_ - 1);
    return false;
  }

  Row RowAt(int cellRow) {
    RowState& row = rows_[static_cast<std::size_t>(cellRow)];
    return {ColumnsOf(cellRow), &row.pending, row.color, row.depth};
  }

  // Whether shading rows [j0, j1] covers every pixel row of their row of cells.
  bool CoversCellRows(int j0, int j1) const {
    return j0 % kBlockSize == 0 && (j1 - j0 + 1 == kBlockSize || j1 == height_ - 1);
  }

  // Writes the clear into every cell still cleared that meets pixel columns [x0, x1] of pixel
  // rows [y0, y1] (inside the target), and forgets it.
  void Settle(int x0, int y0, int x1, int y1) {
    if (y0 / kBlockSize == y1 / kBlockSize) {
      SettleSpan(y0 / kBlockSize, x0, x1);
    } else {
      SettleRect(x0, y0, x1, y1);
    }
  }
  // The same over pixel columns [x0, x1] of row of cells `cellRow`.
  void SettleSpan(int cellRow, int x0, int x1) {
    if (rows_[static_cast<std::size_t>(cellRow)].pending > 0)
      SettleCells(cellRow, x0 / kBlockSize, x1 / kBlockSize);
  }
  void SettleRows(int top, int bottom) { SettleRect(0, top, width_ - 1, bottom - 1); }
  void SettleAll() { SettleRows(0, height_); }

 private:
  // Rows of cells of different bands are drawn by different threads at once: each row's state
  // and columns have cache lines of their own, or the threads would take the lines from each
  // other at every block.
  static constexpr std::size_t kLine = 64;
  struct alignas(kLine) RowState {
    int pending = 0;
    std::uint32_t* buffer = nullptr;
    std::uint32_t color = 0;
    std::uint16_t depth = 0;
  };
  struct alignas(kLine) Line {
    std::uint8_t columns[kLine];
  };

  std::uint8_t* ColumnsOf(int cellRow) {
    return lines_[static_cast<std::size_t>(cellRow) * linesPerRow_].columns;
  }

  void SettleRect(int x0, int y0, int x1, int y1);
  void SettleCells(int cellRow, int first, int last);
  void FillColumns(const RowState& row, int cellRow, int cell, unsigned columns) const;

  int width_, height_;
  int across_, down_;
  std::uint8_t lastCellColumns_;  // the columns of a row's last cell inside the target
  std::uint16_t* depthBuffer_;
  std::size_t linesPerRow_;
  std::vector<Line> lines_;  // each row of cells' columns from a line of its own
  std::vector<RowState> rows_;
};

}  // namespace swd3d
