// The shape of a table of row shaders: the block rows of one instruction set, eight pixels of a
// row at once in vector lanes, the depth test and colour output included. One table per
// instruction set (see row_shaders.h) holds a shader for each kind of triangle; the block
// walker picks one row of it per triangle. A table is also what draws a triangle (its
// `rasterize`), so the plain reference rasterizer is a table too, one that fills in nothing
// else, and a draw is handed the table it uses.
#pragma once

#include <cstdint>

#include "platform/d3d8/pipeline/cleared_cells.h"
#include "platform/d3d8/pipeline/lane_steps.h"
#include "platform/d3d8/pipeline/pixel_ops.h"
#include "platform/d3d8/pipeline/raster_rows.h"
#include "platform/d3d8/pipeline/stage_types.h"
#include "platform/d3d8/pipeline/triangle_setup.h"

namespace swd3d {

// Rows j0 to j1 of the block of eight pixels from column i0, all inside the target; `corner`
// holds the edges' values at (i0, j0). Each row's lanes are tested against the edges.
using PartlyInsideShader = void (*)(const TriangleSetup& t, const DepthRule& rule,
                                    const LaneSteps& steps, const RenderTarget& target,
                                    const std::int64_t (&corner)[3], int i0, int j0, int j1);

// The same for `blocks` blocks side by side from column i0, every pixel of them inside all
// three edges: no edge is tested.
using WhollyInsideShader = void (*)(const TriangleSetup& t, const DepthRule& rule,
                                    const LaneSteps& steps, const RenderTarget& target, int i0,
                                    int blocks, int j0, int j1);

// The same two over rows j0 to j1 that are every pixel row of their row of cells, some of
// whose columns still hold a clear (see cleared_cells.h): lanes in those take the clear's
// colour and depth as the pixels' old ones, without reading the buffers, every lane of the
// blocks is written, and the columns are forgotten.
using WhollyInsideClearedShader = void (*)(const TriangleSetup& t, const DepthRule& rule,
                                           const LaneSteps& steps, const RenderTarget& target,
                                           const ClearedCells::Row& cells, int i0, int blocks,
                                           int j0, int j1);
using PartlyInsideClearedShader = void (*)(const TriangleSetup& t, const DepthRule& rule,
                                           const LaneSteps& steps, const RenderTarget& target,
                                           const std::int64_t (&corner)[3], int i0, int j0, int j1,
                                           const ClearedCells::Row& cells);

// A block cut short by the right side of the target: columns i0 to i1, shaded as a whole block
// over a copy of the pixels there, so that nothing past the target is touched.
using NarrowBlockShader = void (*)(const TriangleSetup& t, const DepthRule& rule,
                                   const LaneSteps& steps, const RenderTarget& target,
                                   const std::int64_t (&corner)[3], int i0, int j0, int i1, int j1);

// A whole triangle whose bounds fit the column of blocks from i0, rows top to bottom (the
// rows of the band it is drawn in): see ShadeColumn in row_shaders.cpp.
using ColumnShader = void (*)(const TriangleSetup& t, const DepthRule& rule,
                              const RenderTarget& target, int i0, int top, int bottom);

struct RowShaders {
  WhollyInsideShader whollyInside;
  PartlyInsideShader partlyInside;
  WhollyInsideClearedShader whollyInsideCleared;
  PartlyInsideClearedShader partlyInsideCleared;
};

struct RowShaderTable;

// Draws one set-up triangle into the rows of `band` with the shaders of `rows`.
using TriangleRasterizer = void (*)(const TriangleSetup& t, const DepthRule& rule,
                                    const RenderTarget& target, const RasterRows& band,
                                    const RowShaderTable& rows);

struct RowShaderTable {
  TriangleRasterizer rasterize;
  // Sets up a triangle's lane steps; first, before any shader of the table is used for it.
  void (*makeLaneSteps)(const TriangleSetup& t, LaneSteps& steps);
  NarrowBlockShader narrowBlock;
  // By constant colour, depth mode, and whether the edges fit 32-bit lanes.
  RowShaders shaders[2][3][2];
  // By constant colour and depth mode. A table without them (for comparing the two in tests)
  // walks every triangle in blocks.
  ColumnShader column[2][3];

  const RowShaders& For(const TriangleSetup& t, const DepthRule& rule,
                        const LaneSteps& steps) const {
    return shaders[t.constantColor ? 1 : 0][static_cast<int>(DepthModeOf(rule))]
                  [steps.edgesFit32 ? 1 : 0];
  }

  ColumnShader ColumnFor(const TriangleSetup& t, const DepthRule& rule) const {
    return column[t.constantColor ? 1 : 0][static_cast<int>(DepthModeOf(rule))];
  }
};

// Draws `t` into the rows of `band` with the table `rows`.
inline void Rasterize(const TriangleSetup& t, const DepthRule& rule, const RenderTarget& target,
                      const RasterRows& band, const RowShaderTable& rows) {
  rows.rasterize(t, rule, target, band, rows);
}

}  // namespace swd3d
