// The root object: reports the one adapter's desktop mode and makes devices on it.
#pragma once

#include "device/d3d8.h"
#include "platform/d3d8/ref_counted.h"

namespace swd3d {

class Root final : public RefCounted<IDirect3D8> {
 public:
  Root() = default;

  // D3DERR_INVALIDCALL for any adapter but 0 or no out-record.
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
  // D3DERR_INVALIDCALL, with *device set to nullptr, for a request the device cannot honour;
  // on success the parameters report the settled back-buffer size, format and count.
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override;

 private:
  ~Root() override = default;
};

}  // namespace swd3d
