/*
 * Turns a primitive type and triangle count into the number of vertices a draw reads.
 */
#include "platform/d3d8/pipeline/primitive_assembly.h"

namespace swd3d {

std::uint64_t VerticesForTriangles(D3DPRIMITIVETYPE type, UINT primitiveCount) {
  // Otherwise an empty strip or fan would report 2.
  if (primitiveCount == 0) return 0;
  const std::uint64_t count = primitiveCount;
  switch (type) {
    case D3DPT_TRIANGLELIST:
      return 3 * count;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      return count + 2;
    default:
      return 0;
  }
}

}  // namespace swd3d
