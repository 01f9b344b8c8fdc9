/*
 * Sizes and places the chunks of a draw, and for a fan split into several chunks gathers the
 * vertices of one chunk into a contiguous run.
 */
#include "platform/d3d8/pipeline/draw_chunks.h"

#include <algorithm>
#include <cstring>

namespace swd3d {

UINT ChunkPrimitives(D3DPRIMITIVETYPE type, UINT wanted) {
  const UINT perChunk = std::max<UINT>(wanted, 1);
  return type == D3DPT_TRIANGLESTRIP ? perChunk + (perChunk & 1u) : perChunk;
}

DrawChunk ChunkAt(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount, UINT perChunk,
                  UINT first) {
  const bool fan = type == D3DPT_TRIANGLEFAN;
  const UINT firstVertex = type == D3DPT_TRIANGLELIST ? 3 * first : fan ? 0 : first;
  // The last chunk takes what is left: 10 primitives in chunks of 4 give 4, 4 and 2.
  return {startVertex + firstVertex, std::min(perChunk, primitiveCount - first), fan ? first : 0};
}

std::size_t PackedFanBytes(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT perChunk,
                           std::size_t vertexSize) {
  if (type != D3DPT_TRIANGLEFAN || primitiveCount <= perChunk) return 0;
  return (perChunk + std::size_t{2}) * vertexSize;
}

void PackFanChunk(const BYTE* data, UINT stride, std::size_t vertexSize, const DrawChunk& chunk,
                  BYTE* packed) {
  const BYTE* first = data + std::size_t{chunk.startVertex} * stride;
  std::memcpy(packed, first, vertexSize);
  // One more pass than there are primitives, as n fan triangles have n + 1 vertices besides the
  // shared one: fanFirst 6 with 2 primitives packs vertices 0, 7, 8 and 9.
  for (UINT k = 0; k <= chunk.primitives; ++k) {
    const std::size_t from = std::size_t{chunk.fanFirst} + 1 + k;
    std::memcpy(packed + (k + 1) * vertexSize, first + from * stride, vertexSize);
  }
}

}  // namespace swd3d
