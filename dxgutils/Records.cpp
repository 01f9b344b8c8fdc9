// Fillers for the device's material and light records in the shapes the scene uses.
#include "dxgutils/DXGUtils.h"

void FillMaterial(D3DMATERIAL8& out, float r, float g, float b, float a) {
  out = D3DMATERIAL8{};
  out.Diffuse = D3DCOLORVALUE{r, g, b, a};
  out.Ambient = out.Diffuse;
}

void FillDirectionalLight(const D3DVECTOR& direction, D3DLIGHT8& out, float r, float g, float b,
                          float range) {
  // Normalised before the record is cleared, in case `direction` lives inside it.
  D3DVECTOR unitDirection;
  VectorNormalize(direction, unitDirection);
  out = D3DLIGHT8{};
  out.Type = D3DLIGHT_DIRECTIONAL;
  out.Diffuse = D3DCOLORVALUE{r, g, b, 0.0f};
  out.Direction = unitDirection;
  out.Range = range;
}
