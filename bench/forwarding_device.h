// A device that passes every call on to another device. Put in place of the program's device,
// a subclass changes or watches single calls while the program's own code drives the frame.
#pragma once

#include "device/d3d8.h"

namespace perf {

// Each override hands its arguments to the inner device unchanged and returns that device's result
// as it is, so a subclass overrides just the calls it wants to alter.
class ForwardingDevice : public IDirect3DDevice8 {
 public:
  // Keeps only a reference and takes no count on the device, so `inner` must outlive this object.
  explicit ForwardingDevice(IDirect3DDevice8& inner) : inner_(inner) {}
  virtual ~ForwardingDevice() = default;
  ForwardingDevice(const ForwardingDevice&) = delete;
  ForwardingDevice& operator=(const ForwardingDevice&) = delete;

  // References stay with the inner device: the stand-in lives on the stack of whoever made it.
  ULONG AddRef() override { return inner_.AddRef(); }
  ULONG Release() override { return inner_.Release(); }

  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override {
    return inner_.CreateVertexBuffer(length, usage, fvf, pool, buffer);
  }
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override {
    return inner_.SetStreamSource(stream, buffer, stride);
  }
  HRESULT SetVertexShader(DWORD handle) override { return inner_.SetVertexShader(handle); }
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override {
    return inner_.Clear(count, rects, flags, color, z, stencil);
  }
  HRESULT BeginScene() override { return inner_.BeginScene(); }
  HRESULT EndScene() override { return inner_.EndScene(); }
  HRESULT Present(const RECT* source, const RECT* dest, HWND destWindowOverride,
                  const RGNDATA* dirtyRegion) override {
    return inner_.Present(source, dest, destWindowOverride, dirtyRegion);
  }
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    return inner_.SetRenderState(state, value);
  }
  // Asks the inner device, which knows only the values passed on to it: under UnlitDevice it was
  // given FALSE for D3DRS_LIGHTING even where the program set TRUE.
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override {
    return inner_.GetRenderState(state, value);
  }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
    return inner_.SetTransform(state, matrix);
  }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override {
    return inner_.GetTransform(state, matrix);
  }
  HRESULT SetMaterial(const D3DMATERIAL8* material) override {
    return inner_.SetMaterial(material);
  }
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override {
    return inner_.SetLight(index, light);
  }
  HRESULT LightEnable(DWORD index, BOOL enable) override {
    return inner_.LightEnable(index, enable);
  }
  // GroupOnlyDevice picks draws by `startVertex` and answers S_OK for those it drops, so the
  // caller sees no failure.
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override {
    return inner_.DrawPrimitive(type, startVertex, primitiveCount);
  }

 protected:
  // Overrides in subclasses forward through this; calling their own method of the same name
  // instead would dispatch back to the override and recurse without end.
  IDirect3DDevice8& Inner() { return inner_; }

 private:
  IDirect3DDevice8& inner_;
};

}  // namespace perf
