// Checking a device creation request and settling the back buffer it gets.
#pragma once

#include "device/d3d8types.h"

namespace swd3d {

struct CreateRequest {
  UINT adapter;
  D3DDEVTYPE type;
  HWND focusWindow;
  DWORD behaviorFlags;
  const D3DPRESENT_PARAMETERS* parameters;
};

// What a device is made with once its request is accepted.
struct Presentation {
  HWND window;  // where Present shows frames
  int width;
  int height;
  D3DFORMAT backBufferFormat;
  UINT backBufferCount;
  bool depthBuffer;
};

// S_OK with `settled` filled, or D3DERR_INVALIDCALL for a request this runtime cannot honour:
// another adapter or device type, no window, not exactly one vertex processing mode,
// full-screen, multisampling, a format or swap effect it does not draw, or a back buffer wider
// or taller than kMaxTargetSize, asked for or taken from the window's client area.
HRESULT SettlePresentation(const CreateRequest& request, Presentation* settled);

// Reports the settled size, format and count back in the caller's parameters, as the published
// runtime does.
void ReportPresentation(const Presentation& settled, D3DPRESENT_PARAMETERS* parameters);

}  // namespace swd3d
