// Eight-pixel-wide blocks shaded in the eight 32-bit lanes of AVX2, for processors that have
// it. The same rules as the block rasterizer's two-group rows, in the same float operations in
// the same order, so both give the same pixels to the bit.
// Call these only where the processor has AVX2: their file is compiled for it.
#pragma once

#include <cstdint>

#include "platform/d3d8/pipeline/pipeline.h"
#include "platform/d3d8/pipeline/pixel_ops.h"
#include "platform/d3d8/pipeline/triangle_setup.h"

namespace swd3d {

struct WideBlockSteps;

// Rows j0 to j1 of the eight pixels from column i0, all inside the target; `corner` holds the
// edges' values at (i0, j0).
using WideBlockShader = void (*)(const TriangleSetup& t, const DepthRule& rule,
                                 const WideBlockSteps& steps, const RenderTarget& target,
                                 const std::int64_t (&corner)[3], int i0, int j0, int j1);

// The same for `blocks` blocks side by side from column i0, every pixel of them inside all
// three edges.
using WholeBlocksShader = void (*)(const TriangleSetup& t, const DepthRule& rule,
                                   const WideBlockSteps& steps, const RenderTarget& target, int i0,
                                   int blocks, int j0, int j1);

// What every row of a triangle shares, per lane: how each pixel's values differ from those at
// the row's first pixel, and how a row's values change to the next row's.
struct WideBlockSteps {
  alignas(32) float q[8];
  alignas(32) float r[8];
  alignas(32) float g[8];
  alignas(32) float b[8];
  alignas(32) std::uint32_t depth[8];  // wraps modulo 2^32, as depth itself
  alignas(32) std::int64_t edge[3][8];
  alignas(32) std::int32_t edge32[3][8];
  // The 1/w, red, green and blue planes, side by side.
  alignas(32) double planeAtOrigin[4];
  alignas(32) double planeDx[4];
  alignas(32) double planeDy[4];
  std::int64_t edgeDown[3];
  std::int64_t blockLowest[3];  // each edge's fall from a block's top-left pixel over the block
  std::uint32_t depthDown;
  float qDown, rDown, gDown, bDown;
  // For runs of blocks wholly inside all three edges, and for the other blocks; chosen once
  // per triangle by its colour and the draw's depth rule.
  WholeBlocksShader whollyInside;
  WideBlockShader partlyInside;
};

void MakeWideBlockSteps(const TriangleSetup& t, const DepthRule& rule, WideBlockSteps& steps);

}  // namespace swd3d
