// Lazy whole-target clears. A clear of every buffer of the target writes no pixel: it marks
// each cell (kCellSize x kCellSize pixels on the grid from the target's top-left) as still
// holding the clear's colour and depth. A cell is written with them only when something else
// touches it (a triangle covering part of it, a rectangle clear, a copy, a reader), and never
// when a triangle covers it whole, whose shading then takes the clear's values as the pixels'
// old ones. Everything that touches pixels outside the block walker's whole blocks settles the
// cells it meets first, so the buffers always read as eager clears would have left them.
//
// Each row of cells is touched by one thread at a time: the bands of rows drawn in parallel
// are made of whole rows of cells.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/pipeline/pipeline.h"

namespace swd3d {

class ClearedCells {
 public:
  static constexpr int kCellSize = 8;

  // What a row of cells shaded whole needs: which of its cells are still cleared, and to what.
  struct Row {
    const std::uint8_t* cleared;  // per cell of the row, 1 while it still holds the clear
    std::uint32_t color;
    std::uint16_t depth;
  };

  // For a target of this size whose depth buffer (nullptr: none) every clear marked here covers.
  ClearedCells(int width, int height, std::uint16_t* depth);

  int CellsAcross() const { return across_; }

  // Marks every cell of rows [top, bottom) (whole rows of cells, the last maybe cut short by the
  // target's bottom) as cleared to these values, in the colour buffer `color`.
  void Mark(std::uint32_t* color, int top, int bottom, std::uint32_t colorValue,
            std::uint16_t depthValue);

  // Whether row of cells `cellRow` holds cells still cleared for drawing into `target`. Cells
  // cleared in another colour buffer than the target's are settled here, so the answer is
  // false for them.
  bool Pending(const RenderTarget& target, int cellRow) {
    const RowState& row = rows_[static_cast<std::size_t>(cellRow)];
    if (row.pending == 0) return false;
    if (row.buffer == target.color) return true;
    SettleCells(cellRow, 0, across_ - 1);
    return false;
  }

  Row RowAt(int cellRow) const {
    const RowState& row = rows_[static_cast<std::size_t>(cellRow)];
    return {flags_.data() + static_cast<std::size_t>(cellRow) * across_, row.color, row.depth};
  }

  // Writes the clear into every cell still cleared that meets pixel columns [x0, x1] of pixel
  // rows [y0, y1] (inside the target), and forgets them.
  void Settle(int x0, int y0, int x1, int y1);
  void SettleRows(int top, int bottom) { Settle(0, top, width_ - 1, bottom - 1); }
  void SettleAll() { SettleRows(0, height_); }

  // For a run of pixel columns [x0, x1) about to have every pixel of row of cells `cellRow`
  // written: SettleRunEnds first settles the cells the run covers only in part, so that every
  // cell still cleared in it is covered whole; ForgetCovered, once they are written, forgets
  // those without a fill.
  void SettleRunEnds(int cellRow, int x0, int x1);
  void ForgetCovered(int cellRow, int x0, int x1);

  // Whether the shading of rows [j0, j1] covers every pixel row of their row of cells.
  bool CoversCellRows(int j0, int j1) const {
    return j0 % kCellSize == 0 && (j1 - j0 + 1 == kCellSize || j1 == height_ - 1);
  }

 private:
  struct RowState {
    int pending = 0;  // cells of the row still cleared
    std::uint32_t* buffer = nullptr;
    std::uint32_t color = 0;
    std::uint16_t depth = 0;
  };

  void SettleCells(int cellRow, int first, int last);

  int width_, height_;
  int across_, down_;
  std::uint16_t* depthBuffer_;
  std::vector<std::uint8_t> flags_;
  std::vector<RowState> rows_;
};

}  // namespace swd3d
