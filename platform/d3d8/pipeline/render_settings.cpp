/*
 * Decodes the raw state table into the typed settings of one draw. Each enum state goes through a
 * reader that replaces unknown values, while on/off states treat any nonzero value as on.
 */
#include "platform/d3d8/pipeline/render_settings.h"

namespace swd3d {
namespace {

D3DCULL ReadCull(DWORD value) {
  if (value == D3DCULL_NONE || value == D3DCULL_CW) return static_cast<D3DCULL>(value);
  return D3DCULL_CCW;
}

// The comparison numbers minus one are exactly the less/equal/greater pass masks:
// LESS = 1, EQUAL = 2, LESSEQUAL = 3, ... ALWAYS = 7, NEVER = 0.
unsigned ReadDepthFuncMask(DWORD value) {
  // The lower bound matters: the subtraction is unsigned, so a value of 0 would wrap to a mask
  // with every bit set.
  if (value >= D3DCMP_NEVER && value <= D3DCMP_ALWAYS) return value - 1;
  return D3DCMP_LESSEQUAL - 1;
}

D3DMATERIALCOLORSOURCE ReadColorSource(DWORD value, D3DMATERIALCOLORSOURCE fallback) {
  // Needs no lower bound, since DWORD is unsigned and D3DMCS_MATERIAL is 0.
  if (value <= D3DMCS_COLOR2) return static_cast<D3DMATERIALCOLORSOURCE>(value);
  return fallback;
}

}  // namespace

D3DCOLORVALUE UnpackColor(D3DCOLOR packed) {
  constexpr float kScale = 1.0f / 255.0f;
  // Alpha sits in the top byte but comes last in D3DCOLORVALUE: 0xFF800000 gives r about 0.502 and
  // a about 1.
  return {static_cast<float>((packed >> 16) & 0xFFu) * kScale,
          static_cast<float>((packed >> 8) & 0xFFu) * kScale,
          static_cast<float>(packed & 0xFFu) * kScale,
          static_cast<float>((packed >> 24) & 0xFFu) * kScale};
}

RenderSettings ReadRenderSettings(const DWORD* rs) {
  RenderSettings s{};
  s.cull = ReadCull(rs[D3DRS_CULLMODE]);
  // Depth by w is not offered; a request for it keeps the ordinary depth buffer.
  s.depthEnabled = rs[D3DRS_ZENABLE] != D3DZB_FALSE;
  s.depthWrite = rs[D3DRS_ZWRITEENABLE] != 0;
  s.depthFuncMask = ReadDepthFuncMask(rs[D3DRS_ZFUNC]);
  s.lighting = rs[D3DRS_LIGHTING] != 0;
  s.normalizeNormals = rs[D3DRS_NORMALIZENORMALS] != 0;
  s.flatShading = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
  s.ambient = UnpackColor(rs[D3DRS_AMBIENT]);
  s.colorVertex = rs[D3DRS_COLORVERTEX] != 0;
  // Diffuse falls back to the vertex colour, the other two sources to the material.
  s.diffuseSource = ReadColorSource(rs[D3DRS_DIFFUSEMATERIALSOURCE], D3DMCS_COLOR1);
  s.ambientSource = ReadColorSource(rs[D3DRS_AMBIENTMATERIALSOURCE], D3DMCS_MATERIAL);
  s.emissiveSource = ReadColorSource(rs[D3DRS_EMISSIVEMATERIALSOURCE], D3DMCS_MATERIAL);
  return s;
}

}  // namespace swd3d
