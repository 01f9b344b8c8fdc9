// Splitting a draw into chunks of primitives whose geometry runs on its own, in any order and
// on any thread: the chunks' triangles, taken in chunk order, are the whole draw's, each with
// the vertices and the winding it has in the whole draw.
#pragma once

#include <cstddef>

#include "device/d3d8types.h"

namespace swd3d {

struct DrawChunk {
  UINT startVertex;  // the chunk's first vertex in the stream
  UINT primitives;
  // In a fan, the draw's index of the chunk's first primitive: a later chunk is drawn from the
  // fan's first vertex (startVertex) and its own run of vertices, packed (see PackFanChunk).
  UINT fanFirst;
};

// Primitives per chunk for `type`, about `wanted`: a strip's chunks start at even primitives,
// so each keeps the winding of the strip's first triangle.
UINT ChunkPrimitives(D3DPRIMITIVETYPE type, UINT wanted);

// The chunk of a draw from `startVertex` that begins at primitive `first` (a multiple of
// `perChunk`, as ChunkPrimitives gives it).
DrawChunk ChunkAt(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount, UINT perChunk,
                  UINT first);

// Room PackFanChunk needs for any chunk of the draw: none unless it is a fan of more than one
// chunk.
std::size_t PackedFanBytes(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT perChunk,
                           std::size_t vertexSize);

// A fan's triangles all share its first vertex, so a later chunk of a fan is the fan's first
// vertex and its own run of vertices packed one after the other into `packed`, `vertexSize`
// bytes apart: a fan of its own, drawn from vertex 0, made of the very same vertex bytes.
void PackFanChunk(const BYTE* data, UINT stride, std::size_t vertexSize, const DrawChunk& chunk,
                  BYTE* packed);

}  // namespace swd3d
