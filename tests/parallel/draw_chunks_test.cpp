// Draws split into chunks give back the whole draw's triangles, in order, each with its own
// vertices and winding: for every primitive type, counts that fill their chunks or leave a
// tail of either parity, and chunks of one primitive up to more than the draw.
#include "platform/d3d8/pipeline/draw_chunks.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d8/pipeline/primitive_assembly.h"

namespace swd3d {
namespace {

// Vertices that name themselves: vertex k of the stream holds k in its first bytes, and a
// stride wider than the vertex leaves bytes in between that must never be read.
constexpr std::size_t kVertexSize = 4;
constexpr UINT kStride = 12;

std::vector<BYTE> NamedVertices(UINT count) {
  std::vector<BYTE> bytes(std::size_t{count} * kStride, 0xEE);
  for (UINT k = 0; k < count; ++k) {
    const std::uint32_t name = k;
    std::memcpy(bytes.data() + std::size_t{k} * kStride, &name, kVertexSize);
  }
  return bytes;
}

std::uint32_t NameAt(const BYTE* data, std::size_t stride, UINT vertex) {
  std::uint32_t name = 0;
  std::memcpy(&name, data + vertex * stride, kVertexSize);
  return name;
}

using Triangle = std::array<std::uint32_t, 3>;

// The triangles `primitives` of `type` make from `start` in a stream, by vertex name.
std::vector<Triangle> Triangles(D3DPRIMITIVETYPE type, const BYTE* data, std::size_t stride,
                                UINT start, UINT primitives) {
  std::vector<Triangle> triangles;
  for (UINT k = 0; k < primitives; ++k) {
    const TriangleIndices t = AssembleTriangle(type, k);
    triangles.push_back({NameAt(data, stride, start + t.v[0]), NameAt(data, stride, start + t.v[1]),
                         NameAt(data, stride, start + t.v[2])});
  }
  return triangles;
}

TEST(DrawChunks, ChunksGiveTheWholeDrawsTrianglesInOrder) {
  constexpr UINT kStart = 5;
  for (const D3DPRIMITIVETYPE type : {D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN}) {
    for (const UINT wanted : {1u, 2u, 3u, 7u, 64u}) {
      const UINT perChunk = ChunkPrimitives(type, wanted);
      if (type == D3DPT_TRIANGLESTRIP) {
        EXPECT_EQ(perChunk % 2, 0u) << "strip chunks start even";
      }
      for (const UINT count : {1u, 2u, 3u, 13u, 14u, 64u, 65u}) {
        SCOPED_TRACE(::testing::Message()
                     << "type " << type << ", " << count << " primitives, chunks of " << wanted);
        const auto vertices = static_cast<UINT>(VerticesForTriangles(type, count));
        const std::vector<BYTE> stream = NamedVertices(kStart + vertices);
        const std::vector<Triangle> whole = Triangles(type, stream.data(), kStride, kStart, count);
        std::vector<BYTE> packed(PackedFanBytes(type, count, perChunk, kVertexSize));
        std::vector<Triangle> chunked;
        for (UINT first = 0; first < count; first += perChunk) {
          const DrawChunk chunk = ChunkAt(type, kStart, count, perChunk, first);
          ASSERT_GT(chunk.primitives, 0u);
          ASSERT_LE(first + chunk.primitives, count);
          std::vector<Triangle> part;
          if (chunk.fanFirst > 0) {
            ASSERT_GE(packed.size(), (chunk.primitives + std::size_t{2}) * kVertexSize);
            PackFanChunk(stream.data(), kStride, kVertexSize, chunk, packed.data());
            part = Triangles(type, packed.data(), kVertexSize, 0, chunk.primitives);
          } else {
            part = Triangles(type, stream.data(), kStride, chunk.startVertex, chunk.primitives);
          }
          chunked.insert(chunked.end(), part.begin(), part.end());
        }
        EXPECT_EQ(chunked, whole);
      }
    }
  }
}

TEST(DrawChunks, OnlyFansOfMoreThanOneChunkNeedPackingRoom) {
  EXPECT_EQ(PackedFanBytes(D3DPT_TRIANGLEFAN, 64, 64, kVertexSize), 0u);
  EXPECT_EQ(PackedFanBytes(D3DPT_TRIANGLEFAN, 65, 64, kVertexSize), 66 * kVertexSize);
  EXPECT_EQ(PackedFanBytes(D3DPT_TRIANGLESTRIP, 500, 64, kVertexSize), 0u);
  EXPECT_EQ(PackedFanBytes(D3DPT_TRIANGLELIST, 500, 64, kVertexSize), 0u);
}

}  // namespace
}  // namespace swd3d
