#include "platform/d3d8/parallel/band_bins.h"

#include <algorithm>
#include <cstdint>

namespace swd3d {

bool MissesRows(const TriangleSetup& t, const RasterRows& rows) {
  const int bottom = rows.bottom - 1;
  for (const EdgeFunction& e : t.edges) {
    const std::int64_t x = e.a > 0 ? t.maxX : t.minX;
    const std::int64_t y = e.b > 0 ? bottom : rows.top;
    if (e.a * x + e.b * y + e.c < 0) return true;
  }
  return false;
}

void BandBins::Sort() {
  std::fill(start_.begin(), start_.end(), 0u);
  for (const Pair& pair : pairs_) ++start_[pair.band + 1];
  for (std::size_t b = 1; b < start_.size(); ++b) start_[b] += start_[b - 1];
  byBand_.resize(pairs_.size());
  // start_[b] serves as band b's write cursor, and ends at band b + 1's start ...
  for (const Pair& pair : pairs_) byBand_[start_[pair.band]++] = pair.command;
  // ... so moving every entry up one place restores the starts.
  for (std::size_t b = start_.size() - 1; b > 0; --b) start_[b] = start_[b - 1];
  start_[0] = 0;
}

}  // namespace swd3d
