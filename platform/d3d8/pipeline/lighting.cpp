/*
 * Prepares what per-vertex lighting needs once per draw. PrepareLights moves the enabled lights of
 * known types into camera space, MakeLightingSetup then gathers them with the material and the
 * colour sources, and SpotFactor is evaluated per vertex from a prepared light. The setup borrows
 * the light vector's storage, so the vector must outlive it and stay unchanged.
 */
#include "platform/d3d8/pipeline/lighting.h"

#include <algorithm>
#include <cmath>

namespace swd3d {
namespace {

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
  // Theta and Phi are full cone angles; storing the cosines of their halves lets SpotFactor
  // compare them with a dot product.
  p.cosHalfTheta = std::cos(light.Theta * 0.5f);
  p.cosHalfPhi = std::cos(light.Phi * 0.5f);
  p.falloff = light.Falloff;
  return p;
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

// ((rho - cos(Phi/2)) / (cos(Theta/2) - cos(Phi/2)))^Falloff between the cones.
float SpotFactor(const PreparedLight& light, const Vec3& toLight) {
  // spotAxis points away from the light and toLight towards it, so the negated dot product is the
  // cosine of the angle off the axis.
  const float rho = -Dot(light.spotAxis, toLight);
  if (rho > light.cosHalfTheta) return 1.0f;
  // Written negated so that a NaN rho gives 0. Past this test cosHalfPhi < rho <= cosHalfTheta, so
  // the divisor is positive: 0.7 between 0.5 and 0.9 gives t = 0.5, and a falloff of 2 makes it
  // 0.25.
  if (!(rho > light.cosHalfPhi)) return 0.0f;
  const float t = (rho - light.cosHalfPhi) / (light.cosHalfTheta - light.cosHalfPhi);
  return light.falloff == 1.0f ? t : std::pow(t, light.falloff);
}

}  // namespace swd3d
