#include "platform/d3d8/pipeline/vertex_stage.h"

#include <emmintrin.h>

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

namespace {

// A matrix's rows in lanes, for transforming one point per instruction sequence.
struct MatrixRows {
  __m128 r0, r1, r2, r3;
};

MatrixRows LoadRows(const Mat4& m) {
  return {_mm_loadu_ps(m.m[0]), _mm_loadu_ps(m.m[1]), _mm_loadu_ps(m.m[2]), _mm_loadu_ps(m.m[3])};
}

// (p, 1) * m summed in the order TransformPoint uses, so each lane is the same float.
__m128 TransformPointLanes(const Vec3& p, const MatrixRows& m) {
  __m128 sum = _mm_mul_ps(_mm_set1_ps(p.x), m.r0);
  sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(p.y), m.r1));
  sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(p.z), m.r2));
  return _mm_add_ps(sum, m.r3);
}

}  // namespace

void TransformVertices(const VertexReader& reader, UINT first, std::size_t count,
                       const TransformSetup& transforms, const Viewport& viewport,
                       TransformedVertex* out) {
  const MatrixRows rows = LoadRows(transforms.worldViewProjection);
  const ClipBounds bounds = MakeClipBounds(viewport);
  const ViewportLanes lanes = MakeViewportLanes(viewport);
  for (std::size_t i = 0; i < count; ++i) {
    TransformedVertex& v = out[i];
    const __m128 clip = TransformPointLanes(reader.Position(first + static_cast<UINT>(i)), rows);
    _mm_storeu_ps(&v.clip.x, clip);
    v.clipCode = ComputeClipCode(clip, bounds);
    if (v.clipCode == 0) v.screen = ProjectToScreen(clip, lanes);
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
