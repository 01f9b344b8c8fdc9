#include "platform/d3d8/draw_range.h"

namespace swd3d {

bool IsDrawnPrimitiveType(D3DPRIMITIVETYPE type) {
  return type == D3DPT_TRIANGLELIST || type == D3DPT_TRIANGLESTRIP || type == D3DPT_TRIANGLEFAN;
}

bool IsVertexRangeInside(UINT start, std::uint64_t vertexCount, UINT stride, UINT vertexSize,
                         UINT length) {
  if (vertexSize > length) return false;
  // The last vertex read starts at last * stride and must end by `length`; dividing instead of
  // multiplying keeps a huge start or count from wrapping around.
  const std::uint64_t last = static_cast<std::uint64_t>(start) + vertexCount - 1;
  if (stride == 0) return true;
  return last <= (static_cast<std::uint64_t>(length) - vertexSize) / stride;
}

}  // namespace swd3d
