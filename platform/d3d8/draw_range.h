// Which draws the device makes, and whether the vertices one reads (VerticesForTriangles in
// the pipeline's primitive assembly) all lie inside the bound buffer.
#pragma once

#include <cstdint>

#include "device/d3d8types.h"

namespace swd3d {

// Whether the device draws this primitive type (triangle lists, strips and fans).
bool IsDrawnPrimitiveType(D3DPRIMITIVETYPE type);

// Whether `vertexCount` (> 0) vertices from `start`, `stride` bytes apart and `vertexSize`
// (> 0) bytes each, lie inside `length` bytes. Free of overflow for every input.
bool IsVertexRangeInside(UINT start, std::uint64_t vertexCount, UINT stride, UINT vertexSize,
                         UINT length);

}  // namespace swd3d
