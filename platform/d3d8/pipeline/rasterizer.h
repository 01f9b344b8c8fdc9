// Rasterization, depth test and colour output of one set-up triangle. Two paths with the same
// rules: the block rasterizer drawn every frame, and a plain reference kept for comparison.
#pragma once

#include "platform/d3d8/pipeline/pipeline.h"
#include "platform/d3d8/pipeline/pixel_ops.h"
#include "platform/d3d8/pipeline/triangle_setup.h"

namespace swd3d {

// Side of the blocks the block rasterizer walks; tiles start at multiples of it.
constexpr int kRasterBlockSize = 8;

// The part of the target a rasterizer may touch: [left, right) x [top, bottom). `left` and
// `top` are multiples of kRasterBlockSize, and so are `right` and `bottom` unless they are the
// target's own sides. Drawing a triangle tile by tile gives exactly the pixels of drawing it
// whole.
struct RasterTile {
  int left, top, right, bottom;
};

inline RasterTile WholeTarget(const RenderTarget& target) {
  return {0, 0, target.width, target.height};
}

// Walks the bounds in 8x8 blocks, skipping blocks wholly outside an edge and testing no edge
// in blocks wholly inside all three; edge values step in exact integers.
void RasterizeBlocks(const TriangleSetup& triangle, const DepthRule& depth,
                     const RenderTarget& target, const RasterTile& tile);

// Tests every pixel of the bounds and evaluates every plane afresh at each covered pixel.
void RasterizeReference(const TriangleSetup& triangle, const DepthRule& depth,
                        const RenderTarget& target, const RasterTile& tile);

}  // namespace swd3d
