// The render states a draw obeys, read once per draw from the device's state table. Values
// outside a state's published range fall back to that state's default.
#pragma once

#include "device/d3d8types.h"

namespace swd3d {

struct RenderSettings {
  D3DCULL cull;
  bool depthEnabled;
  bool depthWrite;
  // Bit 0: pass when the new depth is less than the stored one, bit 1: equal, bit 2: greater.
  unsigned depthFuncMask;
  bool lighting;
  bool normalizeNormals;
  bool flatShading;
  D3DCOLORVALUE ambient;
  bool colorVertex;
  D3DMATERIALCOLORSOURCE diffuseSource;
  D3DMATERIALCOLORSOURCE ambientSource;
  D3DMATERIALCOLORSOURCE emissiveSource;
};

RenderSettings ReadRenderSettings(const DWORD* renderStates);

// A packed 0xAARRGGBB colour as channels from 0 to 1.
D3DCOLORVALUE UnpackColor(D3DCOLOR packed);

}  // namespace swd3d
