#include "platform/d3d8/pipeline/vertex_stage.h"

#include "platform/d3d8/pipeline/clip_codes.h"

namespace swd3d {

TransformSetup PrepareTransforms(const DrawState& state) {
  TransformSetup t{};
  t.view = ToMat4(state.view);
  t.worldView = Multiply(ToMat4(state.world), t.view);
  t.worldViewProjection = Multiply(t.worldView, ToMat4(state.projection));
  t.normalMatrix = NormalMatrix(t.worldView);
  return t;
}

void TransformVertices(const VertexReader& reader, UINT first, std::size_t count,
                       const TransformSetup& transforms, const Viewport& viewport,
                       TransformedVertex* out) {
  for (std::size_t i = 0; i < count; ++i) {
    TransformedVertex& v = out[i];
    v.clip = TransformPoint(reader.Position(first + static_cast<UINT>(i)),
                            transforms.worldViewProjection);
    v.clipCode = ComputeClipCode(v.clip, viewport);
    if (v.clipCode == 0) v.screen = ProjectToScreen(v.clip, viewport);
  }
}

VertexColorer::VertexColorer(const VertexReader& reader, const TransformSetup& transforms,
                             const RenderSettings& settings, const LightingSetup& lighting)
    : reader_(reader),
      transforms_(transforms),
      lighting_(lighting),
      lightingOn_(settings.lighting),
      normalize_(settings.normalizeNormals) {}

D3DCOLORVALUE VertexColorer::ColorOf(UINT index) const {
  constexpr D3DCOLORVALUE kWhite = {1.0f, 1.0f, 1.0f, 1.0f};
  const D3DCOLORVALUE diffuse = reader_.HasDiffuse() ? UnpackColor(reader_.Diffuse(index)) : kWhite;
  if (!lightingOn_) return diffuse;
  Vec3 position = {0.0f, 0.0f, 0.0f};
  if (lighting_.needsPosition) {
    const Vec4 p = TransformPoint(reader_.Position(index), transforms_.worldView);
    position = {p.x, p.y, p.z};
  }
  Vec3 normal = Transform(reader_.Normal(index), transforms_.normalMatrix);
  if (normalize_) normal = Normalize(normal);
  return LightVertex(position, normal, diffuse, lighting_);
}

}  // namespace swd3d
