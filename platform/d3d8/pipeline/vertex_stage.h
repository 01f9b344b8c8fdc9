// Vertex stage: transforms every vertex of a draw to clip space with its clip code and, where
// no clipping is needed, its screen position; colours (lights or not) just the vertices it is
// given, so that vertices of culled triangles are never lit. Both work four vertices at a time
// in the vector lanes of vertex_lanes.h, on the instruction set the draw was given.
#pragma once

#include <cstdint>

#include "platform/d3d8/pipeline/lighting.h"
#include "platform/d3d8/pipeline/matrix_math.h"
#include "platform/d3d8/pipeline/render_settings.h"
#include "platform/d3d8/pipeline/stage_types.h"
#include "platform/d3d8/pipeline/vertex_input.h"
#include "platform/d3d8/pipeline/vertex_lanes.h"
#include "platform/d3d8/pipeline/viewport.h"

namespace swd3d {

TransformSetup PrepareTransforms(const DrawState& state);

// Vertices first .. first + count - 1 of the stream into out[0 .. count - 1].
void TransformVertices(const VertexKernels& kernels, const VertexReader& reader, UINT first,
                       std::size_t count, const TransformSetup& transforms,
                       const Viewport& viewport, TransformedVertex* out);

// Vertices first + indices[k], k from 0 to count - 1, into out[indices[k]].
void TransformListedVertices(const VertexKernels& kernels, const VertexReader& reader, UINT first,
                             const UINT* indices, std::size_t count,
                             const TransformSetup& transforms, const Viewport& viewport,
                             TransformedVertex* out);

class VertexColorer {
 public:
  VertexColorer(const VertexKernels& kernels, const VertexReader& reader,
                const TransformSetup& transforms, const RenderSettings& settings,
                const LightingSetup& lighting);

  // Colours of the draw's vertices `indices[0 .. count - 1]` (relative to stream vertex
  // `first`) into colors[index]: lit when lighting is on, else their diffuse colour.
  void ColorVertices(const UINT* indices, std::size_t count, UINT first,
                     D3DCOLORVALUE* colors) const;

 private:
  D3DCOLORVALUE DiffuseOf(UINT index) const;
  // Up to four vertices, lit side by side.
  void LightFour(const UINT* indices, std::size_t count, UINT first, D3DCOLORVALUE* colors) const;

  const VertexKernels& kernels_;
  const VertexReader& reader_;
  const TransformSetup& transforms_;
  const LightingSetup& lighting_;
  bool lightingOn_;
  bool normalize_;
};

}  // namespace swd3d
