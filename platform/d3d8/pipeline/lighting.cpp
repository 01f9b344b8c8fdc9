#include "platform/d3d8/pipeline/lighting.h"

#include <algorithm>
#include <cmath>

namespace swd3d {
namespace {

// Keeps 1 / attenuation finite when all three factors are zero.
constexpr float kMinAttenuationDenominator = 1e-30f;

// The published spot falloff: full inside the inner cone, nothing outside the outer one, and
// ((rho - cos(Phi/2)) / (cos(Theta/2) - cos(Phi/2)))^Falloff between them.
float SpotFactor(const PreparedLight& light, const Vec3& toLight) {
  const float rho = -Dot(light.spotAxis, toLight);
  if (rho > light.cosHalfTheta) return 1.0f;
  if (!(rho > light.cosHalfPhi)) return 0.0f;
  const float t = (rho - light.cosHalfPhi) / (light.cosHalfTheta - light.cosHalfPhi);
  return light.falloff == 1.0f ? t : std::pow(t, light.falloff);
}

Vec3Lanes Broadcast(const Vec3& v) {
  return {_mm_set1_ps(v.x), _mm_set1_ps(v.y), _mm_set1_ps(v.z)};
}

ColorLanes Broadcast(const D3DCOLORVALUE& c) {
  return {_mm_set1_ps(c.r), _mm_set1_ps(c.g), _mm_set1_ps(c.b), _mm_set1_ps(c.a)};
}

RgbLanes BroadcastRgb(const D3DCOLORVALUE& c) {
  return {_mm_set1_ps(c.r), _mm_set1_ps(c.g), _mm_set1_ps(c.b)};
}

LightLanes BroadcastLight(const PreparedLight& light) {
  LightLanes lanes{};
  lanes.position = Broadcast(light.position);
  lanes.toLight = Broadcast(light.toLight);
  lanes.diffuse = BroadcastRgb(light.diffuse);
  lanes.ambient = BroadcastRgb(light.ambient);
  lanes.range = _mm_set1_ps(light.range);
  lanes.attenuation0 = _mm_set1_ps(light.attenuation0);
  lanes.attenuation1 = _mm_set1_ps(light.attenuation1);
  lanes.attenuation2 = _mm_set1_ps(light.attenuation2);
  return lanes;
}

__m128 DotLanes(const Vec3Lanes& a, const Vec3Lanes& b) {
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y)), _mm_mul_ps(a.z, b.z));
}

Vec3Lanes ScaleLanes(const Vec3Lanes& v, __m128 s) {
  return {_mm_mul_ps(v.x, s), _mm_mul_ps(v.y, s), _mm_mul_ps(v.z, s)};
}

Vec3Lanes MaskLanes(const Vec3Lanes& v, __m128 mask) {
  return {_mm_and_ps(v.x, mask), _mm_and_ps(v.y, mask), _mm_and_ps(v.z, mask)};
}

PreparedLight PrepareLight(const D3DLIGHT8& light, const Mat4& view) {
  PreparedLight p{};
  p.type = light.Type;
  const Vec4 position = TransformPoint(ToVec3(light.Position), view);
  p.position = {position.x, position.y, position.z};
  const Vec3 direction = Normalize(TransformDirection(ToVec3(light.Direction), view));
  p.toLight = Scale(direction, -1.0f);
  p.spotAxis = direction;
  p.diffuse = light.Diffuse;
  p.ambient = light.Ambient;
  p.range = light.Range;
  p.attenuation0 = light.Attenuation0;
  p.attenuation1 = light.Attenuation1;
  p.attenuation2 = light.Attenuation2;
  p.cosHalfTheta = std::cos(light.Theta * 0.5f);
  p.cosHalfPhi = std::cos(light.Phi * 0.5f);
  p.falloff = light.Falloff;
  p.lanes = BroadcastLight(p);
  return p;
}

// Adds c * s only in the lanes of `mask`; other lanes keep their sum untouched, as a vertex that
// a light does not reach adds nothing rather than a zero that might be NaN.
void AddScaled(RgbLanes& sum, const RgbLanes& c, __m128 s, __m128 mask) {
  sum.r = _mm_add_ps(sum.r, _mm_and_ps(mask, _mm_mul_ps(c.r, s)));
  sum.g = _mm_add_ps(sum.g, _mm_and_ps(mask, _mm_mul_ps(c.g, s)));
  sum.b = _mm_add_ps(sum.b, _mm_and_ps(mask, _mm_mul_ps(c.b, s)));
}

// Spot lights are rare; their falloff (a power) is worked one lane at a time.
__m128 SpotFactorLanes(const PreparedLight& light, const Vec3Lanes& toLight) {
  alignas(16) float x[4], y[4], z[4], factor[4];
  _mm_store_ps(x, toLight.x);
  _mm_store_ps(y, toLight.y);
  _mm_store_ps(z, toLight.z);
  for (int k = 0; k < 4; ++k) factor[k] = SpotFactor(light, {x[k], y[k], z[k]});
  return _mm_load_ps(factor);
}

// Direction to a positional light and its strength, 1 / (a0 + a1 d + a2 d^2) (times the spot
// factor); `reached` is cleared in lanes beyond the light's range.
__m128 PositionalStrength(const PreparedLight& light, const Vec3Lanes& position, Vec3Lanes& toLight,
                          __m128& reached) {
  const Vec3Lanes& lightPosition = light.lanes.position;
  const Vec3Lanes offset = {_mm_sub_ps(lightPosition.x, position.x),
                            _mm_sub_ps(lightPosition.y, position.y),
                            _mm_sub_ps(lightPosition.z, position.z)};
  const __m128 distance = _mm_sqrt_ps(DotLanes(offset, offset));
  reached = _mm_cmpngt_ps(distance, light.lanes.range);
  const __m128 away = _mm_cmpgt_ps(distance, _mm_setzero_ps());
  toLight = MaskLanes(ScaleLanes(offset, _mm_div_ps(_mm_set1_ps(1.0f), distance)), away);
  const __m128 denominator = _mm_add_ps(
      _mm_add_ps(light.lanes.attenuation0, _mm_mul_ps(light.lanes.attenuation1, distance)),
      _mm_mul_ps(_mm_mul_ps(light.lanes.attenuation2, distance), distance));
  // max returns its second operand for NaN, so a NaN denominator stays NaN as std::max keeps it.
  const __m128 floor = _mm_set1_ps(kMinAttenuationDenominator);
  __m128 strength = _mm_div_ps(_mm_set1_ps(1.0f), _mm_max_ps(floor, denominator));
  if (light.type == D3DLIGHT_SPOT) strength = _mm_mul_ps(strength, SpotFactorLanes(light, toLight));
  return strength;
}

// Adds one light's ambient and diffuse share; a positional light beyond its range adds nothing.
void AccumulateLight(const PreparedLight& light, const Vec3Lanes& position, const Vec3Lanes& normal,
                     RgbLanes& ambient, RgbLanes& diffuse) {
  Vec3Lanes toLight = light.lanes.toLight;
  __m128 strength = _mm_set1_ps(1.0f);
  __m128 reached = _mm_castsi128_ps(_mm_set1_epi32(-1));
  if (light.type != D3DLIGHT_DIRECTIONAL) {
    strength = PositionalStrength(light, position, toLight, reached);
  }
  AddScaled(ambient, light.lanes.ambient, strength, reached);
  const __m128 facing = DotLanes(normal, toLight);
  const __m128 lit = _mm_and_ps(reached, _mm_cmpgt_ps(facing, _mm_setzero_ps()));
  AddScaled(diffuse, light.lanes.diffuse, _mm_mul_ps(facing, strength), lit);
}

// Clamps to [0, 1]; max returns its second operand for NaN, so NaN becomes 0 (as Saturate).
__m128 SaturateLanes(__m128 c) {
  return _mm_min_ps(_mm_max_ps(c, _mm_setzero_ps()), _mm_set1_ps(1.0f));
}

__m128 Combine(__m128 emissive, __m128 ambientMaterial, __m128 ambient, __m128 diffuseMaterial,
               __m128 diffuse) {
  return SaturateLanes(_mm_add_ps(_mm_add_ps(emissive, _mm_mul_ps(ambientMaterial, ambient)),
                                  _mm_mul_ps(diffuseMaterial, diffuse)));
}

}  // namespace

void PrepareLights(const DrawState& state, const Mat4& view, std::vector<PreparedLight>& lights) {
  lights.clear();
  for (std::size_t i = 0; i < state.lightCount; ++i) {
    const LightSlot& slot = state.lights[i];
    if (!slot.enabled) continue;
    const D3DLIGHTTYPE type = slot.light.Type;
    if (type != D3DLIGHT_POINT && type != D3DLIGHT_SPOT && type != D3DLIGHT_DIRECTIONAL) continue;
    lights.push_back(PrepareLight(slot.light, view));
  }
}

LightingSetup MakeLightingSetup(const DrawState& state, const RenderSettings& settings,
                                bool vertexHasDiffuse, const std::vector<PreparedLight>& lights) {
  const bool vertexColors = settings.colorVertex && vertexHasDiffuse;
  LightingSetup setup{};
  setup.lights = lights.data();
  setup.lightCount = lights.size();
  setup.globalAmbient = settings.ambient;
  setup.material = state.material;
  setup.diffuseFromVertex = vertexColors && settings.diffuseSource == D3DMCS_COLOR1;
  setup.ambientFromVertex = vertexColors && settings.ambientSource == D3DMCS_COLOR1;
  setup.emissiveFromVertex = vertexColors && settings.emissiveSource == D3DMCS_COLOR1;
  setup.materialDiffuse = Broadcast(state.material.Diffuse);
  setup.materialAmbient = Broadcast(state.material.Ambient);
  setup.materialEmissive = Broadcast(state.material.Emissive);
  setup.globalAmbientLanes = BroadcastRgb(settings.ambient);
  setup.needsPosition = std::any_of(lights.begin(), lights.end(), [](const PreparedLight& light) {
    return light.type != D3DLIGHT_DIRECTIONAL;
  });
  return setup;
}

ColorLanes LightVertices(const Vec3Lanes& position, const Vec3Lanes& normal,
                         const ColorLanes& vertexDiffuse, const LightingSetup& setup) {
  const ColorLanes& md = setup.diffuseFromVertex ? vertexDiffuse : setup.materialDiffuse;
  const ColorLanes& ma = setup.ambientFromVertex ? vertexDiffuse : setup.materialAmbient;
  const ColorLanes& me = setup.emissiveFromVertex ? vertexDiffuse : setup.materialEmissive;
  RgbLanes ambient = setup.globalAmbientLanes;
  RgbLanes diffuse{_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
  for (std::size_t i = 0; i < setup.lightCount; ++i) {
    AccumulateLight(setup.lights[i], position, normal, ambient, diffuse);
  }
  return {Combine(me.r, ma.r, ambient.r, md.r, diffuse.r),
          Combine(me.g, ma.g, ambient.g, md.g, diffuse.g),
          Combine(me.b, ma.b, ambient.b, md.b, diffuse.b), SaturateLanes(md.a)};
}

}  // namespace swd3d
