// Rasterization, depth test and colour output of one set-up triangle. Two paths with the same
// rules: the block rasterizer drawn every frame, and a plain reference kept for comparison.
#pragma once

#include "platform/d3d8/pipeline/pipeline.h"
#include "platform/d3d8/pipeline/pixel_ops.h"
#include "platform/d3d8/pipeline/row_shaders.h"
#include "platform/d3d8/pipeline/triangle_setup.h"

namespace swd3d {

// Side of the blocks the block rasterizer walks; bands of rows start at multiples of it.
constexpr int kRasterBlockSize = 8;

// The rows of the target a rasterizer may touch: [top, bottom), all the target's width.
// `top` is a multiple of kRasterBlockSize, and so is `bottom` unless it is the target's own
// bottom. Drawing a triangle band by band gives exactly the pixels of drawing it whole.
struct RasterRows {
  int top, bottom;
};

inline RasterRows WholeTarget(const RenderTarget& target) {
  return {0, target.height};
}

// The row shaders of the best instruction set this processor runs.
const RowShaderTable& BestRowShaders();

// Walks the bounds in 8x8 blocks, skipping blocks wholly outside an edge and testing no edge
// in blocks wholly inside all three; edge values step in exact integers. Rows are shaded by
// `rows`, one instruction set's; every instruction set's give the same pixels.
void RasterizeBlocks(const TriangleSetup& triangle, const DepthRule& depth,
                     const RenderTarget& target, const RowShaderTable& rows = BestRowShaders());
// The same, touching only the rows of `band`.
void RasterizeBlocksInRows(const TriangleSetup& triangle, const DepthRule& depth,
                           const RenderTarget& target, const RasterRows& band,
                           const RowShaderTable& rows = BestRowShaders());

// Tests every pixel of the bounds and evaluates every plane afresh at each covered pixel.
void RasterizeReference(const TriangleSetup& triangle, const DepthRule& depth,
                        const RenderTarget& target);
void RasterizeReferenceInRows(const TriangleSetup& triangle, const DepthRule& depth,
                              const RenderTarget& target, const RasterRows& band);

}  // namespace swd3d
