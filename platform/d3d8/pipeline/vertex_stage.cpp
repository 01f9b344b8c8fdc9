#include "platform/d3d8/pipeline/vertex_stage.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/d3d8/pipeline/clip_codes.h"

namespace swd3d {

TransformSetup PrepareTransforms(const DrawState& state) {
  TransformSetup t{};
  t.view = ToMat4(state.view);
  t.worldView = Multiply(ToMat4(state.world), t.view);
  t.worldViewProjection = Multiply(t.worldView, ToMat4(state.projection));
  t.normalMatrix = NormalMatrix(t.worldView);
  t.worldViewLanes = BroadcastMatrix(t.worldView);
  t.normalLanes = BroadcastMatrix(t.normalMatrix);
  return t;
}

namespace {

ColorLanes ToLanes(const D3DCOLORVALUE (&c)[4]) {
  ColorLanes lanes = {_mm_loadu_ps(&c[0].r), _mm_loadu_ps(&c[1].r), _mm_loadu_ps(&c[2].r),
                      _mm_loadu_ps(&c[3].r)};
  _MM_TRANSPOSE4_PS(lanes.r, lanes.g, lanes.b, lanes.a);
  return lanes;
}

// Column `col` of v * m without the translation row, summed in the order TransformPoint uses.
__m128 DirectionColumn(const Vec3Lanes& v, const MatrixLanes& m, int col) {
  const __m128 xy = _mm_add_ps(_mm_mul_ps(v.x, m.m[0][col]), _mm_mul_ps(v.y, m.m[1][col]));
  return _mm_add_ps(xy, _mm_mul_ps(v.z, m.m[2][col]));
}

// Column `col` of (p, 1) * m.
__m128 PointColumn(const Vec3Lanes& p, const MatrixLanes& m, int col) {
  return _mm_add_ps(DirectionColumn(p, m, col), m.m[3][col]);
}

Vec3Lanes TransformPoints(const Vec3Lanes& p, const MatrixLanes& m) {
  return {PointColumn(p, m, 0), PointColumn(p, m, 1), PointColumn(p, m, 2)};
}

Vec3Lanes TransformDirections(const Vec3Lanes& v, const MatrixLanes& m) {
  return {DirectionColumn(v, m, 0), DirectionColumn(v, m, 1), DirectionColumn(v, m, 2)};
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

// Four vectors as twelve floats x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3 dealt into x, y and z
// lanes.
Vec3Lanes DealVectors(const float (&xyz)[12]) {
  const __m128 a = _mm_loadu_ps(xyz);
  const __m128 b = _mm_loadu_ps(xyz + 4);
  const __m128 c = _mm_loadu_ps(xyz + 8);
  const __m128 xs = _mm_shuffle_ps(b, c, _MM_SHUFFLE(0, 1, 0, 2));  // x2 y1 x3 z2
  const __m128 ys = _mm_shuffle_ps(b, c, _MM_SHUFFLE(0, 2, 0, 3));  // y2 y1 y3 z2
  const __m128 yz = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 0, 2, 1));  // y0 z0 y1 z1
  return {_mm_shuffle_ps(a, xs, _MM_SHUFFLE(2, 0, 3, 0)),
          _mm_shuffle_ps(yz, ys, _MM_SHUFFLE(2, 0, 2, 0)),
          _mm_shuffle_ps(yz, c, _MM_SHUFFLE(3, 0, 3, 1))};
}

// Up to four vertices side by side; short groups repeat their last vertex in the unused lanes
// and store only the vertices they have. The screen position is stored whatever the clip code,
// and read only where it is 0.
void TransformFour(const VertexReader& reader, UINT first, std::size_t count, const MatrixLanes& m,
                   const Viewport& viewport, TransformedVertex* out) {
  float xyz[12];
  reader.ReadFourPositions(first, count, xyz);
  const Vec3Lanes position = DealVectors(xyz);
  Vec4Lanes clip = {PointColumn(position, m, 0), PointColumn(position, m, 1),
                    PointColumn(position, m, 2), PointColumn(position, m, 3)};
  alignas(16) std::uint32_t codes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(codes), ComputeClipCodes(clip, viewport));
  Vec4Lanes screen = ProjectToScreen(clip, viewport);
  _MM_TRANSPOSE4_PS(clip.x, clip.y, clip.z, clip.w);
  _MM_TRANSPOSE4_PS(screen.x, screen.y, screen.z, screen.w);
  const __m128 clipRows[4] = {clip.x, clip.y, clip.z, clip.w};
  const __m128 screenRows[4] = {screen.x, screen.y, screen.z, screen.w};
  for (std::size_t k = 0; k < count; ++k) {
    std::memcpy(&out[k].clip, &clipRows[k], sizeof out[k].clip);
    out[k].clipCode = codes[k];
    std::memcpy(&out[k].screen, &screenRows[k], sizeof out[k].screen);
  }
}

}  // namespace

void TransformVertices(const VertexReader& reader, UINT first, std::size_t count,
                       const TransformSetup& transforms, const Viewport& viewport,
                       TransformedVertex* out) {
  const MatrixLanes m = BroadcastMatrix(transforms.worldViewProjection);
  // Local copies: the stores into `out` cannot alias them, so their lanes are set up once.
  const Viewport view = viewport;
  const VertexReader input = reader;
  for (std::size_t i = 0; i < count; i += 4) {
    TransformFour(input, first + static_cast<UINT>(i), std::min<std::size_t>(4, count - i), m, view,
                  out + i);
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

Vec3Lanes VertexColorer::ReadPositions(const UINT (&lane)[4]) const {
  float xyz[12];
  for (int k = 0; k < 4; ++k) {
    const Vec3 p = reader_.Position(lane[k]);
    std::memcpy(xyz + 3 * k, &p, sizeof p);
  }
  return DealVectors(xyz);
}

Vec3Lanes VertexColorer::ReadNormals(const UINT (&lane)[4]) const {
  float xyz[12];
  for (int k = 0; k < 4; ++k) {
    const Vec3 n = reader_.Normal(lane[k]);
    std::memcpy(xyz + 3 * k, &n, sizeof n);
  }
  return DealVectors(xyz);
}

ColorLanes VertexColorer::ReadDiffuse(const UINT (&lane)[4]) const {
  const D3DCOLORVALUE diffuse[4] = {DiffuseOf(lane[0]), DiffuseOf(lane[1]), DiffuseOf(lane[2]),
                                    DiffuseOf(lane[3])};
  return ToLanes(diffuse);
}

void VertexColorer::LightFour(const UINT* indices, std::size_t count, UINT first,
                              D3DCOLORVALUE* colors) const {
  // Short groups repeat their last vertex in the unused lanes.
  UINT lane[4];
  for (std::size_t k = 0; k < 4; ++k) lane[k] = first + indices[std::min(k, count - 1)];
  const auto zero = _mm_setzero_ps();
  Vec3Lanes position = {zero, zero, zero};
  if (lighting_.needsPosition)
    position = TransformPoints(ReadPositions(lane), transforms_.worldViewLanes);
  Vec3Lanes normal = TransformDirections(ReadNormals(lane), transforms_.normalLanes);
  if (normalize_) normal = NormalizeLanes(normal);
  const bool vertexColorUsed =
      lighting_.diffuseFromVertex || lighting_.ambientFromVertex || lighting_.emissiveFromVertex;
  const ColorLanes diffuse =
      vertexColorUsed ? ReadDiffuse(lane) : ColorLanes{zero, zero, zero, zero};
  ColorLanes lit = LightVertices(position, normal, diffuse, lighting_);
  _MM_TRANSPOSE4_PS(lit.r, lit.g, lit.b, lit.a);
  const __m128 rows[4] = {lit.r, lit.g, lit.b, lit.a};
  for (std::size_t k = 0; k < count; ++k) _mm_storeu_ps(&colors[indices[k]].r, rows[k]);
}

}  // namespace swd3d
