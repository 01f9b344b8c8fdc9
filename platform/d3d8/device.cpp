// Device lifetime and the frame: clearing, the scene bracket and presenting.
#include "platform/d3d8/device.h"

#include <new>

#include "platform/d3d8/clear.h"
#include "platform/d3d8/parallel/thread_count.h"
#include "platform/win32/native_window.h"

namespace swd3d {
namespace {

D3DMATRIX Identity() {
  D3DMATRIX identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  return identity;
}

}  // namespace

HRESULT Device::Create(IDirect3D8* root, const Presentation& settled, IDirect3DDevice8** device) {
  try {
    *device = new Device(root, settled);
  } catch (const std::bad_alloc&) {
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  return S_OK;
}

Device::Device(IDirect3D8* root, const Presentation& settled)
    : root_(root),
      window_(settled.window),
      buffers_(settled.width, settled.height, settled.depthBuffer),
      raster_(buffers_.Target(), DeviceThreadCount(settled.width, settled.height)),
      presenter_(*settled.window, buffers_, raster_),
      renderStates_(DefaultRenderStates(settled.depthBuffer)),
      world_(Identity()),
      view_(Identity()),
      projection_(Identity()) {
  root_->AddRef();
}

// No stream can still be bound here: a bound buffer holds the device, so the device's count
// reaches zero only after the buffer is unbound or the pair is freed as a cycle.
Device::~Device() {
  presenter_.Release();
  root_->Release();
}

ULONG Device::AfterRelease(ULONG remaining) {
  return ReleaseIfOnlyStreamCycleLeft(remaining);
}

ULONG Device::ReleaseIfOnlyStreamCycleLeft(ULONG callerRemaining) {
  // A live bound buffer holds one of the device's references, so a count of 1 means it is the
  // only holder; its own count of 1 is the device's binding.
  if (stream_ == nullptr || References() != 1 || stream_->References() != 1) {
    return callerRemaining;
  }
  VertexBuffer* buffer = stream_;
  stream_ = nullptr;
  buffer->Release();  // frees the buffer, which releases and frees this device
  return 0;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                      DWORD /*stencil*/) {
  const ClearCall call = CheckClear(buffers_, count, rects, flags);
  if (FAILED(call.result)) return call.result;
  raster_.FinishIfFull();
  presenter_.BeforeClear(call.cover);
  RecordClear(buffers_, raster_, count, rects, flags, color, z);
  raster_.Submit();
  return S_OK;
}

HRESULT Device::BeginScene() {
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return S_OK;
}

HRESULT Device::EndScene() {
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return S_OK;
}

// A frame is shown only once its scene is closed. A window that refuses a frame has gone for
// good, so the device is lost from then on; everything but Present keeps working on the
// device's own buffers, as on the published runtime, and Present reports the loss. A refusal
// is reported by the first Present after it (see FramePresenter).
HRESULT Device::Present(const RECT* /*source*/, const RECT* /*dest*/, HWND destWindowOverride,
                        const RGNDATA* /*dirtyRegion*/) {
  if (presenter_.Lost()) return D3DERR_DEVICELOST;
  if (inScene_) return D3DERR_INVALIDCALL;
  return presenter_.Present(destWindowOverride != nullptr ? *destWindowOverride : *window_);
}

}  // namespace swd3d
