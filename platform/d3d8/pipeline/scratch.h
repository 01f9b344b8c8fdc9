// Working memory of a draw. It grows to the largest draw seen and is kept, so that steady
// frames never allocate.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/pipeline/lighting.h"
#include "platform/d3d8/pipeline/vertex_stage.h"

namespace swd3d {

struct PipelineScratch {
  std::vector<TransformedVertex> vertices;
  std::vector<D3DCOLORVALUE> colors;
  std::vector<std::uint8_t> colored;  // whether colors[i] has been worked out in this draw
  std::vector<PreparedLight> lights;
};

}  // namespace swd3d
