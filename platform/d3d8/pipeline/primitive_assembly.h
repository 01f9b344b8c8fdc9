// Primitive assembly: which vertices of a draw make up each of its triangles.
#pragma once

#include <cstdint>

#include "device/d3d8types.h"

namespace swd3d {

struct TriangleIndices {
  UINT v[3];  // relative to the draw's first vertex
};

// Vertices read by `primitiveCount` triangles of `type`: 3 per triangle in a list, count + 2 in
// a strip or fan; 0 for no triangles or types that are not triangles. 64-bit, so no count
// overflows. The device checks a draw's range with it, the pipeline sizes its work by it.
std::uint64_t VerticesForTriangles(D3DPRIMITIVETYPE type, UINT primitiveCount);

// Triangle `k` of a list, strip or fan. Every other strip triangle has its first two vertices
// swapped so that all triangles of a strip keep the winding of the first.
inline TriangleIndices AssembleTriangle(D3DPRIMITIVETYPE type, UINT k) {
  switch (type) {
    case D3DPT_TRIANGLESTRIP:
      if ((k & 1u) != 0) return {{k + 1, k, k + 2}};
      return {{k, k + 1, k + 2}};
    case D3DPT_TRIANGLEFAN:
      return {{0, k + 1, k + 2}};
    default:
      return {{3 * k, 3 * k + 1, 3 * k + 2}};
  }
}

}  // namespace swd3d
