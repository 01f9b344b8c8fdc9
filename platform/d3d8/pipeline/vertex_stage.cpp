#include "platform/d3d8/pipeline/vertex_stage.h"

#include <emmintrin.h>

#include <algorithm>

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

Vec3Lanes ToLanes(const Vec3 (&v)[4]) {
  return {_mm_setr_ps(v[0].x, v[1].x, v[2].x, v[3].x), _mm_setr_ps(v[0].y, v[1].y, v[2].y, v[3].y),
          _mm_setr_ps(v[0].z, v[1].z, v[2].z, v[3].z)};
}

ColorLanes ToLanes(const D3DCOLORVALUE (&c)[4]) {
  ColorLanes lanes = {_mm_loadu_ps(&c[0].r), _mm_loadu_ps(&c[1].r), _mm_loadu_ps(&c[2].r),
                      _mm_loadu_ps(&c[3].r)};
  _MM_TRANSPOSE4_PS(lanes.r, lanes.g, lanes.b, lanes.a);
  return lanes;
}

// One matrix column against the lanes' x, y and z, summed in the order TransformPoint uses.
__m128 Column(const Vec3Lanes& v, float m0, float m1, float m2) {
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(v.x, _mm_set1_ps(m0)), _mm_mul_ps(v.y, _mm_set1_ps(m1))),
                    _mm_mul_ps(v.z, _mm_set1_ps(m2)));
}

Vec3Lanes TransformPoints(const Vec3Lanes& p, const Mat4& m) {
  return {_mm_add_ps(Column(p, m.m[0][0], m.m[1][0], m.m[2][0]), _mm_set1_ps(m.m[3][0])),
          _mm_add_ps(Column(p, m.m[0][1], m.m[1][1], m.m[2][1]), _mm_set1_ps(m.m[3][1])),
          _mm_add_ps(Column(p, m.m[0][2], m.m[1][2], m.m[2][2]), _mm_set1_ps(m.m[3][2]))};
}

Vec3Lanes TransformDirections(const Vec3Lanes& v, const Mat3& m) {
  return {Column(v, m.m[0][0], m.m[1][0], m.m[2][0]), Column(v, m.m[0][1], m.m[1][1], m.m[2][1]),
          Column(v, m.m[0][2], m.m[1][2], m.m[2][2])};
}

// Normalize in lanes: a zero or non-finite length leaves its vector as it is.
Vec3Lanes NormalizeLanes(const Vec3Lanes& v) {
  const __m128 squared =
      _mm_add_ps(_mm_add_ps(_mm_mul_ps(v.x, v.x), _mm_mul_ps(v.y, v.y)), _mm_mul_ps(v.z, v.z));
  const __m128 length = _mm_sqrt_ps(squared);
  const __m128 finite = _mm_cmpeq_ps(_mm_sub_ps(length, length), _mm_setzero_ps());
  const __m128 usable = _mm_and_ps(finite, _mm_cmpgt_ps(length, _mm_setzero_ps()));
  const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), length);
  auto pick = [usable, inverse](__m128 c) {
    return _mm_or_ps(_mm_and_ps(usable, _mm_mul_ps(c, inverse)), _mm_andnot_ps(usable, c));
  };
  return {pick(v.x), pick(v.y), pick(v.z)};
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
    LightFour(indices + k, std::min<std::size_t>(4, count - k), first, colors);
  }
}

void VertexColorer::LightFour(const UINT* indices, std::size_t count, UINT first,
                              D3DCOLORVALUE* colors) const {
  // Short groups repeat their last vertex in the unused lanes.
  UINT lane[4];
  for (std::size_t k = 0; k < 4; ++k) lane[k] = first + indices[std::min(k, count - 1)];
  const Vec3 positions[4] = {reader_.Position(lane[0]), reader_.Position(lane[1]),
                             reader_.Position(lane[2]), reader_.Position(lane[3])};
  const Vec3 normals[4] = {reader_.Normal(lane[0]), reader_.Normal(lane[1]),
                           reader_.Normal(lane[2]), reader_.Normal(lane[3])};
  const D3DCOLORVALUE diffuse[4] = {DiffuseOf(lane[0]), DiffuseOf(lane[1]), DiffuseOf(lane[2]),
                                    DiffuseOf(lane[3])};
  Vec3Lanes position = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
  if (lighting_.needsPosition)
    position = TransformPoints(ToLanes(positions), transforms_.worldView);
  Vec3Lanes normal = TransformDirections(ToLanes(normals), transforms_.normalMatrix);
  if (normalize_) normal = NormalizeLanes(normal);
  ColorLanes lit = LightVertices(position, normal, ToLanes(diffuse), lighting_);
  _MM_TRANSPOSE4_PS(lit.r, lit.g, lit.b, lit.a);
  const __m128 rows[4] = {lit.r, lit.g, lit.b, lit.a};
  for (std::size_t k = 0; k < count; ++k) _mm_storeu_ps(&colors[indices[k]].r, rows[k]);
}

}  // namespace swd3d
