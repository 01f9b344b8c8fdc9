#include "platform/d3d8/presentation.h"

#include "platform/d3d8/display_mode.h"
#include "platform/d3d8/pipeline/target_limits.h"
#include "platform/win32/native_window.h"

namespace swd3d {
namespace {

constexpr UINT kMaxBackBuffers = 3;

bool IsKnownDeviceType(D3DDEVTYPE type) {
  return type == D3DDEVTYPE_HAL || type == D3DDEVTYPE_REF || type == D3DDEVTYPE_SW;
}

bool HasOneVertexProcessingMode(DWORD flags) {
  const DWORD modes =
      flags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
               D3DCREATE_MIXED_VERTEXPROCESSING);
  return modes != 0 && (modes & (modes - 1)) == 0;
}

bool IsWindowedSwapEffect(D3DSWAPEFFECT effect) {
  return effect == D3DSWAPEFFECT_DISCARD || effect == D3DSWAPEFFECT_FLIP ||
         effect == D3DSWAPEFFECT_COPY || effect == D3DSWAPEFFECT_COPY_VSYNC;
}

bool IsCopyEffect(D3DSWAPEFFECT effect) {
  return effect == D3DSWAPEFFECT_COPY || effect == D3DSWAPEFFECT_COPY_VSYNC;
}

// Unknown stands for the desktop's format, which is what a windowed back buffer must match.
bool SettleBackBufferFormat(D3DFORMAT requested, D3DFORMAT* settled) {
  if (requested == D3DFMT_UNKNOWN) {
    *settled = kDesktopMode.Format;
    return true;
  }
  *settled = requested;
  return requested == D3DFMT_X8R8G8B8 || requested == D3DFMT_A8R8G8B8;
}

bool IsDepthFormat(D3DFORMAT format) {
  return format == D3DFMT_D16 || format == D3DFMT_D16_LOCKABLE;
}

// A zero side takes the window's client side; a window without client area (minimised) still
// gets a one-pixel side, so a device can be made on it and presents are stretched later.
int SettleSide(UINT requested, int client) {
  if (requested != 0) return static_cast<int>(requested);
  return client > 0 ? client : 1;
}

// A back buffer the pipeline would not draw into is refused, whether its side was asked for or
// taken from the window, rather than made and then silently left blank.
bool IsDrawableSide(UINT side) {
  return side <= static_cast<UINT>(kMaxTargetSize);
}

bool IsDeviceRequestValid(const CreateRequest& request) {
  return request.adapter == D3DADAPTER_DEFAULT && IsKnownDeviceType(request.type) &&
         HasOneVertexProcessingMode(request.behaviorFlags) && request.parameters != nullptr;
}

// Full-screen is not offered, so the full-screen-only fields must stay at their windowed zero.
bool IsWindowedRequest(const D3DPRESENT_PARAMETERS& p) {
  return p.Windowed != FALSE && p.FullScreen_RefreshRateInHz == 0 &&
         p.FullScreen_PresentationInterval == 0;
}

bool IsSwapChainValid(const D3DPRESENT_PARAMETERS& p) {
  if (!IsWindowedSwapEffect(p.SwapEffect)) return false;
  if (p.BackBufferCount > kMaxBackBuffers) return false;
  if (IsCopyEffect(p.SwapEffect) && p.BackBufferCount > 1) return false;
  return p.MultiSampleType == D3DMULTISAMPLE_NONE && IsDrawableSide(p.BackBufferWidth) &&
         IsDrawableSide(p.BackBufferHeight);
}

}  // namespace

HRESULT SettlePresentation(const CreateRequest& request, Presentation* settled) {
  if (!IsDeviceRequestValid(request)) return D3DERR_INVALIDCALL;
  const D3DPRESENT_PARAMETERS& p = *request.parameters;
  HWND window = p.hDeviceWindow != nullptr ? p.hDeviceWindow : request.focusWindow;
  if (window == nullptr || !IsWindowedRequest(p) || !IsSwapChainValid(p)) {
    return D3DERR_INVALIDCALL;
  }
  if (p.EnableAutoDepthStencil != FALSE && !IsDepthFormat(p.AutoDepthStencilFormat)) {
    return D3DERR_INVALIDCALL;
  }
  Presentation result{};
  if (!SettleBackBufferFormat(p.BackBufferFormat, &result.backBufferFormat)) {
    return D3DERR_INVALIDCALL;
  }
  int clientWidth = 0;
  int clientHeight = 0;
  window->GetClientSize(&clientWidth, &clientHeight);
  result.window = window;
  result.width = SettleSide(p.BackBufferWidth, clientWidth);
  result.height = SettleSide(p.BackBufferHeight, clientHeight);
  if (!IsDrawableSide(static_cast<UINT>(result.width)) ||
      !IsDrawableSide(static_cast<UINT>(result.height))) {
    return D3DERR_INVALIDCALL;
  }
  result.backBufferCount = p.BackBufferCount == 0 ? 1 : p.BackBufferCount;
  result.depthBuffer = p.EnableAutoDepthStencil != FALSE;
  *settled = result;
  return S_OK;
}

void ReportPresentation(const Presentation& settled, D3DPRESENT_PARAMETERS* parameters) {
  parameters->BackBufferWidth = static_cast<UINT>(settled.width);
  parameters->BackBufferHeight = static_cast<UINT>(settled.height);
  parameters->BackBufferFormat = settled.backBufferFormat;
  parameters->BackBufferCount = settled.backBufferCount;
}

}  // namespace swd3d
