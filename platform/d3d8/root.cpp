/*
 * Answers the display-mode query from a fixed desktop mode, and makes a device in steps: settle
 * the request, create the device from the settled values, then report them to the caller.
 */
#include "platform/d3d8/root.h"

#include "platform/d3d8/device.h"
#include "platform/d3d8/display_mode.h"
#include "platform/d3d8/presentation.h"

namespace swd3d {

HRESULT Root::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
  if (adapter != D3DADAPTER_DEFAULT || mode == nullptr) return D3DERR_INVALIDCALL;
  *mode = kDesktopMode;
  return S_OK;
}

HRESULT Root::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                           D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) {
  if (device == nullptr) return D3DERR_INVALIDCALL;
  *device = nullptr;
  Presentation settled{};
  const HRESULT accepted =
      SettlePresentation({adapter, type, focusWindow, behaviorFlags, parameters}, &settled);
  if (FAILED(accepted)) return accepted;
  const HRESULT created = Device::Create(this, settled, device);
  // Written back only on success, so a failed call leaves the caller's parameters as they were.
  if (SUCCEEDED(created)) ReportPresentation(settled, parameters);
  return created;
}

}  // namespace swd3d
