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
      renderStates_(DefaultRenderStates(settled.depthBuffer)),
      world_(Identity()),
      view_(Identity()),
      projection_(Identity()) {
  root_->AddRef();
}

// No stream can still be bound here: a bound buffer holds the device, so the device's count
// reaches zero only after the buffer is unbound or the pair is freed as a cycle.
Device::~Device() {
  frames_.Drop(raster_);
  direct_.Drop();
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
  raster_.FinishIfFull();
  const ColorCover cover = ClearedColor(buffers_, count, rects, flags);
  if (cover == ColorCover::kWhole) {
    if (!direct_.AtWholeClear(*window_, raster_.Threads() == 1 && !lost_, raster_, buffers_))
      lost_ = true;
  } else if (cover == ColorCover::kPart) {
    UseOwnColor();
  }
  const HRESULT cleared = ClearBuffers(buffers_, raster_, count, rects, flags, color, z);
  raster_.Submit();
  return cleared;
}

void Device::UseOwnColor() {
  if (!direct_.BeforeColorUse(raster_, buffers_)) lost_ = true;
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
// device's own buffers, as on the published runtime, and Present reports the loss.
// With workers and a window that takes frames late, a frame is shown during the next Present
// (see FrameQueue), and a refusal is reported by that Present, the one that showed it. On one
// thread a frame held in the window's memory is shown by the next frame's whole clear, draw or
// Present (see FrameInWindow); a refusal there is reported by the next Present too.
HRESULT Device::Present(const RECT* /*source*/, const RECT* /*dest*/, HWND destWindowOverride,
                        const RGNDATA* /*dirtyRegion*/) {
  if (lost_) return D3DERR_DEVICELOST;
  if (inScene_) return D3DERR_INVALIDCALL;
  HWND window = destWindowOverride != nullptr ? destWindowOverride : window_;
  raster_.CarryOverColor();  // a frame that drew nothing shows the one before
  switch (direct_.Present(*window, raster_, buffers_)) {
    case FrameInWindow::AtPresent::kHeld:
      return S_OK;
    case FrameInWindow::AtPresent::kRefused:
      lost_ = true;
      return D3DERR_DEVICELOST;
    case FrameInWindow::AtPresent::kAtOnce:
      break;
  }
  bool shown = false;
  if (FrameQueue::CanQueue(*window, raster_, buffers_)) {
    shown = frames_.Queue(*window, raster_, buffers_);
  } else {
    raster_.Finish();
    shown = frames_.ShowQueued(buffers_) &&
            window->PresentPixels(buffers_.Color(), buffers_.Width(), buffers_.Height());
  }
  if (!shown) {
    lost_ = true;
    return D3DERR_DEVICELOST;
  }
  return S_OK;
}

}  // namespace swd3d
