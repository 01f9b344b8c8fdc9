#include "platform/d3d8/pipeline/lighting.h"

#include <algorithm>
#include <cmath>

namespace swd3d {
namespace {

// Keeps 1 / attenuation finite when all three factors are zero.
constexpr float kMinAttenuationDenominator = 1e-30f;

struct Rgb {
  float r, g, b;
};

void AddScaled(Rgb& sum, const D3DCOLORVALUE& c, float s) {
  sum.r += c.r * s;
  sum.g += c.g * s;
  sum.b += c.b * s;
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
  return p;
}

// The published spot falloff: full inside the inner cone, nothing outside the outer one, and
// ((rho - cos(Phi/2)) / (cos(Theta/2) - cos(Phi/2)))^Falloff between them.
float SpotFactor(const PreparedLight& light, const Vec3& toLight) {
  const float rho = -Dot(light.spotAxis, toLight);
  if (rho > light.cosHalfTheta) return 1.0f;
  if (!(rho > light.cosHalfPhi)) return 0.0f;
  const float t = (rho - light.cosHalfPhi) / (light.cosHalfTheta - light.cosHalfPhi);
  return light.falloff == 1.0f ? t : std::pow(t, light.falloff);
}

// Adds one light's ambient and diffuse share; a positional light beyond its range adds nothing.
void AccumulateLight(const PreparedLight& light, const Vec3& position, const Vec3& normal,
                     Rgb& ambient, Rgb& diffuse) {
  Vec3 toLight = light.toLight;
  float strength = 1.0f;
  if (light.type != D3DLIGHT_DIRECTIONAL) {
    const Vec3 offset = Subtract(light.position, position);
    const float distance = std::sqrt(Dot(offset, offset));
    if (distance > light.range) return;
    toLight = distance > 0.0f ? Scale(offset, 1.0f / distance) : Vec3{0.0f, 0.0f, 0.0f};
    const float denominator = light.attenuation0 + light.attenuation1 * distance +
                              light.attenuation2 * distance * distance;
    strength = 1.0f / std::max(denominator, kMinAttenuationDenominator);
    if (light.type == D3DLIGHT_SPOT) strength *= SpotFactor(light, toLight);
  }
  AddScaled(ambient, light.ambient, strength);
  const float facing = Dot(normal, toLight);
  if (facing > 0.0f) AddScaled(diffuse, light.diffuse, facing * strength);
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
  setup.needsPosition = std::any_of(lights.begin(), lights.end(), [](const PreparedLight& light) {
    return light.type != D3DLIGHT_DIRECTIONAL;
  });
  return setup;
}

D3DCOLORVALUE LightVertex(const Vec3& position, const Vec3& normal,
                          const D3DCOLORVALUE& vertexDiffuse, const LightingSetup& setup) {
  const D3DMATERIAL8& m = setup.material;
  const D3DCOLORVALUE& md = setup.diffuseFromVertex ? vertexDiffuse : m.Diffuse;
  const D3DCOLORVALUE& ma = setup.ambientFromVertex ? vertexDiffuse : m.Ambient;
  const D3DCOLORVALUE& me = setup.emissiveFromVertex ? vertexDiffuse : m.Emissive;
  Rgb ambient{setup.globalAmbient.r, setup.globalAmbient.g, setup.globalAmbient.b};
  Rgb diffuse{0.0f, 0.0f, 0.0f};
  for (std::size_t i = 0; i < setup.lightCount; ++i) {
    AccumulateLight(setup.lights[i], position, normal, ambient, diffuse);
  }
  return {Saturate(me.r + ma.r * ambient.r + md.r * diffuse.r),
          Saturate(me.g + ma.g * ambient.g + md.g * diffuse.g),
          Saturate(me.b + ma.b * ambient.b + md.b * diffuse.b), Saturate(md.a)};
}

}  // namespace swd3d
