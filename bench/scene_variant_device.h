// Stand-in devices that change the program's frame from outside, for timing parts of it: one
// draw group alone, every triangle made degenerate, or lighting turned off. Everything else
// (clear, states, materials, lights, present) is the program's own.
#pragma once

#include "app/SceneGeometry.h"
#include "bench/forwarding_device.h"

namespace perf {

enum class SceneGroup { kRoom, kCone, kSphere };

inline SceneGroup GroupOfDraw(UINT startVertex) {
  if (startVertex < kConeSideFirst) return SceneGroup::kRoom;
  if (startVertex < kSphereFirst) return SceneGroup::kCone;
  return SceneGroup::kSphere;
}

// Passes on only the draws of one group.
class GroupOnlyDevice final : public ForwardingDevice {
 public:
  GroupOnlyDevice(IDirect3DDevice8& inner, SceneGroup group)
      : ForwardingDevice(inner), group_(group) {}

  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override {
    if (GroupOfDraw(startVertex) != group_) return S_OK;
    return Inner().DrawPrimitive(type, startVertex, primitiveCount);
  }

 private:
  SceneGroup group_;
};

// Shrinks every world matrix a hundred million times toward the origin, which lies inside the
// view: every vertex is transformed and clip-tested and every triangle reaches the cull test,
// where it is dropped as degenerate before any vertex is lit or any pixel set up.
class DegenerateWorldDevice final : public ForwardingDevice {
 public:
  using ForwardingDevice::ForwardingDevice;

  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
    if (state != D3DTS_WORLD || matrix == nullptr) return Inner().SetTransform(state, matrix);
    D3DMATRIX shrunk = *matrix;
    for (auto& row : shrunk.m) {
      for (float& element : row) element *= 1e-8f;
    }
    shrunk._44 = 1.0f;  // only the w column's corner stays, so w is still 1
    return Inner().SetTransform(state, &shrunk);
  }
};

// Keeps lighting off, so vertices take their (absent, hence white) diffuse colour.
class UnlitDevice final : public ForwardingDevice {
 public:
  using ForwardingDevice::ForwardingDevice;

  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    return Inner().SetRenderState(state, state == D3DRS_LIGHTING ? FALSE : value);
  }
};

}  // namespace perf
