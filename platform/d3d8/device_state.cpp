// The device's fixed-function state: render states, transforms, material and lights.
#include "platform/d3d8/device.h"

namespace swd3d {

// States inside the table that nothing reads are kept, so a program reads back what it set.
HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (state >= renderStates_.size()) return D3DERR_INVALIDCALL;
  renderStates_[state] = value;
  return S_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (state >= renderStates_.size() || value == nullptr) return D3DERR_INVALIDCALL;
  *value = renderStates_[state];
  return S_OK;
}

// Only the transforms the pipeline applies are kept; texture and blend matrices are refused
// rather than silently ignored.
D3DMATRIX* Device::TransformSlot(D3DTRANSFORMSTATETYPE state) {
  switch (state) {
    case D3DTS_WORLD:
      return &world_;
    case D3DTS_VIEW:
      return &view_;
    case D3DTS_PROJECTION:
      return &projection_;
  }
  return nullptr;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  D3DMATRIX* slot = TransformSlot(state);
  if (slot == nullptr || matrix == nullptr) return D3DERR_INVALIDCALL;
  *slot = *matrix;
  return S_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  const D3DMATRIX* slot = TransformSlot(state);
  if (slot == nullptr || matrix == nullptr) return D3DERR_INVALIDCALL;
  *matrix = *slot;
  return S_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL8* material) {
  if (material == nullptr) return D3DERR_INVALIDCALL;
  material_ = *material;
  return S_OK;
}

HRESULT Device::SetLight(DWORD index, const D3DLIGHT8* light) {
  return lights_.Set(index, light);
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
  return lights_.Enable(index, enable);
}

}  // namespace swd3d
