#include "platform/d3d8/pipeline/cleared_cells.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/d3d8/pipeline/span_fill.h"

namespace swd3d {
namespace {

// Cells are mostly written one or two at a time, too few pixels to be worth a call through
// the instruction sets' dispatch.
constexpr std::size_t kDispatchedFill = 64;

template <class Pixel>
void Fill(Pixel* pixels, std::size_t count, Pixel value) {
  if (count >= kDispatchedFill) {
    FillSpan(pixels, count, value);
  } else {
    std::fill_n(pixels, count, value);
  }
}

constexpr std::uint8_t kAllColumns = 0xFF;

}  // namespace

ClearedCells::ClearedCells(int width, int height, std::uint16_t* depth)
    : width_(width),
      height_(height),
      across_((width + kBlockSize - 1) / kBlockSize),
      down_((height + kBlockSize - 1) / kBlockSize),
      lastCellColumns_(static_cast<std::uint8_t>((1u << (width - (across_ - 1) * kBlockSize)) - 1)),
      depthBuffer_(depth),
      linesPerRow_((static_cast<std::size_t>(across_) + kLine - 1) / kLine),
      lines_(linesPerRow_ * static_cast<std::size_t>(down_)),
      rows_(static_cast<std::size_t>(down_)) {}

void ClearedCells::Mark(std::uint32_t* color, int top, int bottom, std::uint32_t colorValue,
                        std::uint16_t depthValue) {
  for (int r = top / kBlockSize; r * kBlockSize < bottom; ++r) {
    RowState& row = rows_[static_cast<std::size_t>(r)];
    // Cells still cleared in another colour buffer get their clear there: this one does not
    // cover them.
    if (row.pending > 0 && row.buffer != color) SettleCells(r, 0, across_ - 1);
    std::uint8_t* columns = ColumnsOf(r);
    std::memset(columns, kAllColumns, static_cast<std::size_t>(across_));
    columns[across_ - 1] = lastCellColumns_;
    row = {across_, color, colorValue, depthValue};
  }
}

void ClearedCells::SettleRect(int x0, int y0, int x1, int y1) {
  for (int r = y0 / kBlockSize; r <= y1 / kBlockSize; ++r)
    SettleCells(r, x0 / kBlockSize, x1 / kBlockSize);
}

// Runs of cells side by side still wholly cleared are filled row by row in one span each;
// cells with only some columns left, column by column.
void ClearedCells::SettleCells(int cellRow, int first, int last) {
  RowState& row = rows_[static_cast<std::size_t>(cellRow)];
  if (row.pending == 0) return;
  std::uint8_t* columns = ColumnsOf(cellRow);
  const int top = cellRow * kBlockSize;
  const int bottom = std::min(top + kBlockSize, height_);
  for (int c = first; c <= last;) {
    const auto whole = [&](int cell) {
      return columns[cell] == (cell == across_ - 1 ? lastCellColumns_ : kAllColumns);
    };
    if (columns[c] == 0) {
      ++c;
      continue;
    }
    if (!whole(c)) {
      FillColumns(row, cellRow, c, columns[c]);
      columns[c] = 0;
      --row.pending;
      ++c;
      continue;
    }
    int end = c;
    while (end <= last && whole(end)) columns[end++] = 0;
    row.pending -= end - c;
    const int left = c * kBlockSize;
    const auto count = static_cast<std::size_t>(std::min(end * kBlockSize, width_) - left);
    for (int y = top; y < bottom; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * width_ + left;
      Fill(row.buffer + at, count, row.color);
      if (depthBuffer_ != nullptr) Fill(depthBuffer_ + at, count, row.depth);
    }
    c = end;
  }
}

void ClearedCells::FillColumns(const RowState& row, int cellRow, int cell, unsigned columns) const {
  const int top = cellRow * kBlockSize;
  const int bottom = std::min(top + kBlockSize, height_);
  for (int y = top; y < bottom; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * width_ + cell * kBlockSize;
    for (int k = 0; k < kBlockSize; ++k) {
      if (((columns >> k) & 1u) == 0) continue;
      row.buffer[at + k] = row.color;
      if (depthBuffer_ != nullptr) depthBuffer_[at + k] = row.depth;
    }
  }
}

}  // namespace swd3d
