// Lighting stage: the fixed-function per-vertex lighting equation, worked in camera space.
//   colour = Me + Ma * (Ga + sum Atten * Spot * La) + sum Md * Ld * max(0, N.L) * Atten * Spot
// clamped to [0, 1] per channel, with alpha taken from the diffuse colour Md. Specular light is
// not added (it is off unless D3DRS_SPECULARENABLE asks for it).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/d3d8/pipeline/matrix_math.h"
#include "platform/d3d8/pipeline/render_settings.h"
#include "platform/d3d8/pipeline/stage_types.h"

namespace swd3d {

// A light moved into camera space with everything that does not depend on the vertex worked
// out once per draw.
struct PreparedLight {
  D3DLIGHTTYPE type;
  Vec3 position;  // point and spot lights
  Vec3 toLight;   // directional lights: unit vector from any vertex towards the light
  Vec3 spotAxis;  // spot lights: unit vector along which the light shines
  D3DCOLORVALUE diffuse;
  D3DCOLORVALUE ambient;
  float range;
  float attenuation0, attenuation1, attenuation2;
  float cosHalfTheta;  // inside this cone the spot shines fully
  float cosHalfPhi;    // outside this one it adds nothing
  float falloff;
};

struct LightingSetup {
  const PreparedLight* lights;
  std::size_t lightCount;
  D3DCOLORVALUE globalAmbient;
  D3DMATERIAL8 material;
  // Which material colours come from the vertex's diffuse colour instead of the material.
  bool diffuseFromVertex;
  bool ambientFromVertex;
  bool emissiveFromVertex;
  // Whether any light depends on where the vertex is (point and spot lights do).
  bool needsPosition;
};

// Fills `lights` (kept by the caller between draws) with the enabled lights in camera space.
void PrepareLights(const DrawState& state, const Mat4& view, std::vector<PreparedLight>& lights);

LightingSetup MakeLightingSetup(const DrawState& state, const RenderSettings& settings,
                                bool vertexHasDiffuse, const std::vector<PreparedLight>& lights);

// The spot factor of a spot light for a vertex, from the unit vector towards the light: the
// published falloff, full inside the inner cone, nothing outside the outer one. The vertex
// lanes work it one lane at a time (vertex_lanes.cpp works the rest of the equation).
float SpotFactor(const PreparedLight& light, const Vec3& toLight);

}  // namespace swd3d
