// What the rows of a triangle's 8x8 blocks share, set up once per triangle (by the row shader
// table's makeLaneSteps) for every kind of block the row shaders draw.
#pragma once

#include <cstdint>

#include "platform/d3d8/pipeline/pixel_ops.h"
#include "platform/d3d8/pipeline/raster_rows.h"
#include "platform/d3d8/pipeline/triangle_setup.h"

namespace swd3d {

// Per lane k of a block row: how pixel k's values differ from those at the row's first pixel;
// and how a row's values change to the next row's.
struct LaneSteps {
  alignas(32) float q[kBlockSize];  // the 1/w, red, green and blue planes, each rounded to float
  alignas(32) float r[kBlockSize];
  alignas(32) float g[kBlockSize];
  alignas(32) float b[kBlockSize];
  alignas(32) std::uint32_t depth[kBlockSize];  // wraps modulo 2^32, as depth itself
  // a * k of each edge: in 32 bits where edgesFit32, else in the two halves of 64 bits.
  alignas(32) std::int32_t edge32[3][kBlockSize];
  alignas(32) std::uint32_t edgeLow[3][kBlockSize];
  alignas(32) std::int32_t edgeHigh[3][kBlockSize];
  // The 1/w, red, green and blue planes side by side, for their values at a block's corner.
  alignas(32) double planeAtOrigin[4];
  alignas(32) double planeDx[4];
  alignas(32) double planeDy[4];
  std::int64_t edgeDown[3];
  std::int64_t blockLowest[3];  // each edge's fall from a block's top-left pixel over the block
  std::uint32_t depthDown;
  float qDown, rDown, gDown, bDown;
  // Whether the edges' values over any block they cross, and one row past it, fit in 32 bits:
  // their rise over a block is below 2^30. Edges that hold a block wholly inside are not
  // tested in it, so their values there never need to fit.
  bool edgesFit32;
};

// Whether edge k crosses the block whose top-left pixel has the edges' values `corner`, rather
// than holding all of it inside. A block not wholly outside any edge that such an edge crosses
// holds values of both signs of it, none further from zero than the edge's rise over the block.
inline bool EdgeCrossesBlock(const LaneSteps& s, const std::int64_t (&corner)[3], int k) {
  return corner[k] + s.blockLowest[k] < 0;
}

}  // namespace swd3d
