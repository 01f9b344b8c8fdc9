// The block walker: the rasterizer behind every instruction set's row-shader table.
#pragma once

#include "platform/d3d8/pipeline/pixel_ops.h"
#include "platform/d3d8/pipeline/raster_rows.h"
#include "platform/d3d8/pipeline/stage_types.h"
#include "platform/d3d8/pipeline/triangle_setup.h"

namespace swd3d {

struct RowShaderTable;

// Walks the bounds in 8x8 blocks, skipping blocks wholly outside an edge and testing no edge
// in blocks wholly inside all three; edge values step in exact integers. Rows are shaded by
// `rows`, one instruction set's; every instruction set's give the same pixels. Only the rows
// of `band` are touched.
void RasterizeBlocksInRows(const TriangleSetup& triangle, const DepthRule& depth,
                           const RenderTarget& target, const RasterRows& band,
                           const RowShaderTable& rows);

}  // namespace swd3d
