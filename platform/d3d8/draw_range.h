// Which vertices a draw reads, and whether they all lie inside the bound buffer.
#pragma once

#include <cstdint>

#include "device/d3d8types.h"

namespace swd3d {

// Whether the device draws this primitive type (triangle lists, strips and fans).
bool IsDrawnPrimitiveType(D3DPRIMITIVETYPE type);

// Vertices read by `count` primitives of a drawn type: 3 per triangle in a list, count + 2 in a
// strip or fan. 64-bit, so no count overflows.
std::uint64_t VerticesRead(D3DPRIMITIVETYPE type, UINT count);

// Whether `vertexCount` (> 0) vertices from `start`, `stride` bytes apart and `vertexSize`
// (> 0) bytes each, lie inside `length` bytes. Free of overflow for every input.
bool IsVertexRangeInside(UINT start, std::uint64_t vertexCount, UINT stride, UINT vertexSize,
                         UINT length);

}  // namespace swd3d
