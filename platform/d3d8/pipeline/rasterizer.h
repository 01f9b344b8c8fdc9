// Rasterization, depth test and colour output of one set-up triangle. Two rasterizers with the
// same rules, each behind a row-shader table (see row_shader_table.h): the block walker over the
// instruction sets' row shaders, drawn every frame, and a plain reference kept for comparison.
#pragma once

#include "platform/d3d8/pipeline/block_walker.h"
#include "platform/d3d8/pipeline/pixel_ops.h"
#include "platform/d3d8/pipeline/raster_rows.h"
#include "platform/d3d8/pipeline/row_shaders.h"
#include "platform/d3d8/pipeline/stage_types.h"
#include "platform/d3d8/pipeline/triangle_setup.h"

namespace swd3d {

// The table of the reference rasterizer, which tests every pixel of the bounds and evaluates
// every plane afresh at each covered pixel: it has no row shaders, only `rasterize`.
const RowShaderTable& ReferenceRasterizer();

}  // namespace swd3d
