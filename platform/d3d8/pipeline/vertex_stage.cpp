/*
 * Feeds a draw's vertices to the vector kernels the caller picked, first for transformation and
 * then for colouring. PrepareTransforms has to run before either, because the transform kernels
 * take its combined matrix and the lighting kernel takes the whole setup. VertexColorer holds
 * references to the kernels, reader, transforms and lighting setup, so all four must outlive it.
 * Colours are scattered back by draw-relative index, and entries not listed keep their old
 * contents.
 */
#include "platform/d3d8/pipeline/vertex_stage.h"

#include <algorithm>
#include <cstring>

namespace swd3d {

TransformSetup PrepareTransforms(const DrawState& state) {
  TransformSetup t{};
  t.view = ToMat4(state.view);
  // Products run world, view, projection, the order in which Direct3D's row vectors meet the
  // matrices; swapping operands would change the transform.
  t.worldView = Multiply(ToMat4(state.world), t.view);
  t.worldViewProjection = Multiply(t.worldView, ToMat4(state.projection));
  t.normalMatrix = NormalMatrix(t.worldView);
  return t;
}

void TransformVertices(const VertexKernels& kernels, const VertexReader& reader, UINT first,
                       std::size_t count, const TransformSetup& transforms,
                       const Viewport& viewport, TransformedVertex* out) {
  kernels.transformVertices(reader, first, count, transforms.worldViewProjection, viewport, out);
}

void TransformListedVertices(const VertexKernels& kernels, const VertexReader& reader, UINT first,
                             const UINT* indices, std::size_t count,
                             const TransformSetup& transforms, const Viewport& viewport,
                             TransformedVertex* out) {
  kernels.transformListed(reader, first, indices, count, transforms.worldViewProjection, viewport,
                          out);
}

VertexColorer::VertexColorer(const VertexKernels& kernels, const VertexReader& reader,
                             const TransformSetup& transforms, const RenderSettings& settings,
                             const LightingSetup& lighting)
    : kernels_(kernels),
      reader_(reader),
      transforms_(transforms),
      lighting_(lighting),
      lightingOn_(settings.lighting),
      normalize_(settings.normalizeNormals) {}

D3DCOLORVALUE VertexColorer::DiffuseOf(UINT index) const {
  constexpr D3DCOLORVALUE kWhite = {1.0f, 1.0f, 1.0f, 1.0f};
  return reader_.HasDiffuse() ? UnpackColor(reader_.Diffuse(index)) : kWhite;
}

void VertexColorer::ColorVertices(const UINT* indices, std::size_t count, UINT first,
                                  D3DCOLORVALUE* colors) const {
  if (!lightingOn_) {
    for (std::size_t k = 0; k < count; ++k) colors[indices[k]] = DiffuseOf(first + indices[k]);
    return;
  }
  for (std::size_t k = 0; k < count; k += 4) {
    // Six vertices make a group of four and one of two. A count of zero never gets here, which
    // LightFour relies on.
    LightFour(indices + k, std::min<std::size_t>(4, count - k), first, colors);
  }
}

void VertexColorer::LightFour(const UINT* indices, std::size_t count, UINT first,
                              D3DCOLORVALUE* colors) const {
  // Short groups repeat their last vertex in the unused lanes.
  FourVertexInputs in;
  const bool vertexColorUsed =
      lighting_.diffuseFromVertex || lighting_.ambientFromVertex || lighting_.emissiveFromVertex;
  for (std::size_t k = 0; k < 4; ++k) {
    // With a count of 2 the lanes take entries 0, 1, 1, 1, so no lane reads past the list; a count
    // of 0 would wrap in count - 1 and defeat the clamp.
    const UINT index = first + indices[std::min(k, count - 1)];
    const Vec3 p = lighting_.needsPosition ? reader_.Position(index) : Vec3{};
    const Vec3 n = reader_.Normal(index);
    std::memcpy(in.positions + 3 * k, &p, sizeof p);
    std::memcpy(in.normals + 3 * k, &n, sizeof n);
    in.diffuse[k] = vertexColorUsed ? DiffuseOf(index) : D3DCOLORVALUE{};
  }
  D3DCOLORVALUE lit[4];
  kernels_.lightFour(in, transforms_, lighting_, normalize_, lit);
  // Stores only the real lanes; results of the repeated ones are dropped.
  for (std::size_t k = 0; k < count; ++k) colors[indices[k]] = lit[k];
}

}  // namespace swd3d
