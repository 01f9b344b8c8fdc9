/*
 * Builds the render-state table a device starts from: a zero-filled array indexed by state number,
 * over which the listed states are then written, so a state without a line here reads 0. Only
 * depth testing varies, following whether there is a depth buffer.
 */
#include "platform/d3d8/render_states.h"

namespace swd3d {
namespace {

// D3DBLEND_ONE and D3DBLEND_ZERO, the blend factors that leave the target untouched by alpha.
constexpr DWORD kBlendOne = 2;
constexpr DWORD kBlendZero = 1;

// The index is not range-checked, so `state` must be below kRenderStateCount.
void Set(RenderStateTable& table, D3DRENDERSTATETYPE state, DWORD value) {
  table[state] = value;
}

}  // namespace

RenderStateTable DefaultRenderStates(bool depthBuffer) {
  RenderStateTable table{};
  Set(table, D3DRS_ZENABLE, depthBuffer ? D3DZB_TRUE : D3DZB_FALSE);
  Set(table, D3DRS_FILLMODE, D3DFILL_SOLID);
  Set(table, D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  Set(table, D3DRS_ZWRITEENABLE, TRUE);
  Set(table, D3DRS_ALPHATESTENABLE, FALSE);
  Set(table, D3DRS_LASTPIXEL, TRUE);
  // With these factors blending gives source * 1 + target * 0, so switching it on without choosing
  // factors still writes the plain source colour.
  Set(table, D3DRS_SRCBLEND, kBlendOne);
  Set(table, D3DRS_DESTBLEND, kBlendZero);
  Set(table, D3DRS_CULLMODE, D3DCULL_CCW);
  Set(table, D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  Set(table, D3DRS_ALPHAREF, 0);
  Set(table, D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
  Set(table, D3DRS_DITHERENABLE, FALSE);
  Set(table, D3DRS_ALPHABLENDENABLE, FALSE);
  Set(table, D3DRS_FOGENABLE, FALSE);
  Set(table, D3DRS_SPECULARENABLE, FALSE);
  Set(table, D3DRS_LIGHTING, TRUE);
  Set(table, D3DRS_AMBIENT, 0);
  Set(table, D3DRS_COLORVERTEX, TRUE);
  Set(table, D3DRS_LOCALVIEWER, TRUE);
  Set(table, D3DRS_NORMALIZENORMALS, FALSE);
  Set(table, D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
  Set(table, D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
  Set(table, D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
  Set(table, D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
  return table;
}

}  // namespace swd3d
