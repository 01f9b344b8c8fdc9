// Working memory of a draw. It grows to the largest draw seen and is kept, so that steady
// frames never allocate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d8/pipeline/lighting.h"
#include "platform/d3d8/pipeline/primitive_assembly.h"
#include "platform/d3d8/pipeline/vertex_repeats.h"
#include "platform/d3d8/pipeline/vertex_stage.h"

namespace swd3d {

// A triangle that survived trivial rejection and culling, waiting for its vertices' colours.
struct KeptTriangle {
  TriangleIndices triangle;
  std::int64_t signedArea2;  // when no plane needs clipping
  std::uint32_t clipPlanes;  // planes the triangle crosses; 0 when it needs no clipping
};

struct PipelineScratch {
  // Sized for `vertexCount` vertices (a draw never has more triangles than vertices); only the
  // colour flags need clearing between draws.
  void PrepareFor(std::size_t vertexCount);

  std::vector<TransformedVertex> vertices;
  std::vector<D3DCOLORVALUE> colors;
  std::vector<std::uint8_t> colored;  // whether vertex i is in `wanted` in this draw
  std::vector<UINT> wanted;           // vertices of kept triangles, each once, to be coloured
  std::vector<KeptTriangle> kept;
  std::vector<PreparedLight> lights;
  VertexRepeats repeats;
};

// Each vector grows on its own, so a failed growth leaves none of them believed larger than it
// is.
inline void PipelineScratch::PrepareFor(std::size_t vertexCount) {
  if (vertices.size() < vertexCount) vertices.resize(vertexCount);
  if (colors.size() < vertexCount) colors.resize(vertexCount);
  if (colored.size() < vertexCount) colored.resize(vertexCount);
  if (wanted.size() < vertexCount) wanted.resize(vertexCount);
  if (kept.size() < vertexCount) kept.resize(vertexCount);
  std::memset(colored.data(), 0, vertexCount);
}

}  // namespace swd3d
