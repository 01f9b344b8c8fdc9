// The grid every rasterizing stage works on: square blocks of kBlockSize pixels from the
// target's top-left, and bands of rows that start on it.
#pragma once

#include "platform/d3d8/pipeline/stage_types.h"

namespace swd3d {

// Side of the blocks the block walker and the row shaders draw, of the cells that hold a clear
// still to be written, and the step on which bands of rows start.
constexpr int kBlockSize = 8;

// The rows of the target a rasterizer may touch: [top, bottom), all the target's width.
// `top` is a multiple of kBlockSize, and so is `bottom` unless it is the target's own bottom.
// Drawing a triangle band by band gives exactly the pixels of drawing it whole.
struct RasterRows {
  int top, bottom;
};

inline RasterRows WholeTarget(const RenderTarget& target) {
  return {0, target.height};
}

}  // namespace swd3d
