#include "platform/d3d8/pipeline/cleared_cells.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/d3d8/pipeline/span_fill.h"

namespace swd3d {

ClearedCells::ClearedCells(int width, int height, std::uint16_t* depth)
    : width_(width),
      height_(height),
      across_((width + kCellSize - 1) / kCellSize),
      down_((height + kCellSize - 1) / kCellSize),
      depthBuffer_(depth),
      flags_(static_cast<std::size_t>(across_) * static_cast<std::size_t>(down_)),
      rows_(static_cast<std::size_t>(down_)) {}

void ClearedCells::Mark(std::uint32_t* color, int top, int bottom, std::uint32_t colorValue,
                        std::uint16_t depthValue) {
  for (int r = top / kCellSize; r * kCellSize < bottom; ++r) {
    RowState& row = rows_[static_cast<std::size_t>(r)];
    // Cells still cleared in another colour buffer get their clear there: this one does not
    // cover them.
    if (row.pending > 0 && row.buffer != color) SettleCells(r, 0, across_ - 1);
    std::memset(flags_.data() + static_cast<std::size_t>(r) * across_, 1,
                static_cast<std::size_t>(across_));
    row = {across_, color, colorValue, depthValue};
  }
}

void ClearedCells::Settle(int x0, int y0, int x1, int y1) {
  for (int r = y0 / kCellSize; r <= y1 / kCellSize; ++r)
    SettleCells(r, x0 / kCellSize, x1 / kCellSize);
}

// Runs of cells side by side are filled row by row in one span each.
void ClearedCells::SettleCells(int cellRow, int first, int last) {
  RowState& row = rows_[static_cast<std::size_t>(cellRow)];
  if (row.pending == 0) return;
  std::uint8_t* flags = flags_.data() + static_cast<std::size_t>(cellRow) * across_;
  const int top = cellRow * kCellSize;
  const int bottom = std::min(top + kCellSize, height_);
  for (int c = first; c <= last;) {
    if (flags[c] == 0) {
      ++c;
      continue;
    }
    int end = c;
    while (end <= last && flags[end] != 0) flags[end++] = 0;
    row.pending -= end - c;
    const int left = c * kCellSize;
    const auto count = static_cast<std::size_t>(std::min(end * kCellSize, width_) - left);
    for (int y = top; y < bottom; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * width_ + left;
      FillSpan(row.buffer + at, count, row.color);
      if (depthBuffer_ != nullptr) FillSpan(depthBuffer_ + at, count, row.depth);
    }
    c = end;
  }
}

void ClearedCells::SettleRunEnds(int cellRow, int x0, int x1) {
  if (x0 % kCellSize != 0) SettleCells(cellRow, x0 / kCellSize, x0 / kCellSize);
  if (x1 % kCellSize != 0 && x1 != width_)
    SettleCells(cellRow, (x1 - 1) / kCellSize, (x1 - 1) / kCellSize);
}

void ClearedCells::ForgetCovered(int cellRow, int x0, int x1) {
  RowState& row = rows_[static_cast<std::size_t>(cellRow)];
  std::uint8_t* flags = flags_.data() + static_cast<std::size_t>(cellRow) * across_;
  const int first = (x0 + kCellSize - 1) / kCellSize;
  const int end = x1 == width_ ? across_ : x1 / kCellSize;
  for (int c = first; c < end; ++c) {
    row.pending -= flags[c];
    flags[c] = 0;
  }
}

}  // namespace swd3d
