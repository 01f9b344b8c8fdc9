// Working memory of a draw. It grows to the largest draw seen and is kept, so that steady
// frames never allocate.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/d3d8/pipeline/lighting.h"
#include "platform/d3d8/pipeline/vertex_stage.h"

namespace swd3d {

struct PipelineScratch {
  // Sized for `vertexCount` vertices; only the colour flags need clearing between draws.
  void PrepareFor(std::size_t vertexCount);

  std::vector<TransformedVertex> vertices;
  std::vector<D3DCOLORVALUE> colors;
  std::vector<std::uint8_t> colored;  // whether colors[i] has been worked out in this draw
  std::vector<PreparedLight> lights;
};

// Each vector grows on its own, so a failed growth leaves none of them believed larger than it
// is.
inline void PipelineScratch::PrepareFor(std::size_t vertexCount) {
  if (vertices.size() < vertexCount) vertices.resize(vertexCount);
  if (colors.size() < vertexCount) colors.resize(vertexCount);
  if (colored.size() < vertexCount) colored.resize(vertexCount);
  std::fill_n(colored.begin(), vertexCount, std::uint8_t{0});
}

}  // namespace swd3d
