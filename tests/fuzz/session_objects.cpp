// Making and giving back runtime objects, and the references held on them.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/fuzz/argument_choices.h"
#include "tests/fuzz/session.h"
#include "tests/support/forced_thread_count.h"

namespace fuzz {
namespace {

// An out-pointer's value before the call, so that one the runtime left alone shows.
template <typename T>
T* Untouched() {
  static std::uint64_t marker;
  return reinterpret_cast<T*>(&marker);
}

UINT ReadAdapter(ByteReader& in) {
  return in.U8() % 8 == 7 ? 1 : D3DADAPTER_DEFAULT;
}

// The program's request with any of its fields replaced, one mask bit for each; the last bit
// names the other window as the device window.
D3DPRESENT_PARAMETERS ReadParameters(ByteReader& in, bool& otherWindow) {
  D3DPRESENT_PARAMETERS p{};
  p.Windowed = TRUE;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  const std::uint8_t mask = in.U8();
  if ((mask & 0x01) != 0) p.EnableAutoDepthStencil = in.U8() & 1;
  if ((mask & 0x02) != 0) p.AutoDepthStencilFormat = D3DFORMAT{ReadChoice(in, kDepthFormats)};
  if ((mask & 0x04) != 0) {
    p.BackBufferWidth = in.U8() % 129u;  // bounded so draws stay cheap
    p.BackBufferHeight = in.U8() % 129u;
  }
  if ((mask & 0x08) != 0) p.BackBufferFormat = D3DFORMAT{ReadChoice(in, kBackBufferFormats)};
  if ((mask & 0x10) != 0) p.SwapEffect = D3DSWAPEFFECT{ReadChoice(in, kSwapEffects)};
  if ((mask & 0x20) != 0) p.BackBufferCount = in.U8() % 5u;
  if ((mask & 0x40) != 0) p.Windowed = in.U8() & 1;
  otherWindow = (mask & 0x80) != 0;
  return p;
}

// Devices draw on several threads in turn (1, 2, 3 and 5, by how many the session has asked
// for), so that every input also drives the worker pool, the same way on every run of it. The
// count is forced only while the device is made.
class ThreadCountForDevice {
 public:
  explicit ThreadCountForDevice(int request) : forced_(kCounts[request % 4]) {}

 private:
  static constexpr int kCounts[] = {1, 2, 3, 5};
  test_support::ForcedThreadCount forced_;
};

}  // namespace

void Session::CreateDeviceFromInput() {
  const int slot = in_.U8() % kDeviceSlots;
  const std::uint8_t windowTag = in_.U8();
  const int window = windowTag % kWindows;
  bool otherWindow = false;
  D3DPRESENT_PARAMETERS parameters = ReadParameters(in_, otherWindow);
  const UINT adapter = ReadAdapter(in_);
  const auto type = D3DDEVTYPE{ReadChoice(in_, kDeviceTypes)};
  const DWORD behavior = ReadChoice(in_, kBehaviorFlags);
  if (otherWindow) parameters.hDeviceWindow = &windows_[1 - window];
  // One tag in seven asks with no focus window at all.
  CreateDevice(slot, windowTag % 7 == 6 ? -1 : window, parameters, adapter, type, behavior);
}

// `focusWindow` -1 passes none; a device window in the parameters is one of the two windows.
void Session::CreateDevice(int slot, int focusWindow, D3DPRESENT_PARAMETERS parameters,
                           UINT adapter, D3DDEVTYPE type, DWORD behavior) {
  if (root_ == nullptr) return;
  ReleaseDevice(slot);
  HWND focus = focusWindow >= 0 ? &windows_[focusWindow] : nullptr;
  IDirect3DDevice8* device = Untouched<IDirect3DDevice8>();
  HRESULT result = E_FAIL;
  {
    const ThreadCountForDevice threads(deviceRequests_++);
    result = Called("CreateDevice",
                    root_->CreateDevice(adapter, type, focus, behavior, &parameters, &device));
  }
  if (FAILED(result)) {
    if (device != nullptr) Violation("a failed CreateDevice left a device behind");
    return;
  }
  if (device == nullptr || device == Untouched<IDirect3DDevice8>()) {
    return Violation("CreateDevice succeeded without a device");
  }
  DeviceSlot& made = devices_[slot];
  made = DeviceSlot{};
  made.device = device;
  made.window = parameters.hDeviceWindow == &windows_[0]   ? 0
                : parameters.hDeviceWindow == &windows_[1] ? 1
                                                           : focusWindow;
  if (made.window < 0) {
    Violation("a device made without any window");
    made.window = 0;
  }
  made.width = parameters.BackBufferWidth;
  made.height = parameters.BackBufferHeight;
}

void Session::ReleaseDevice(int slot) {
  DeviceSlot& held = devices_[slot];
  if (held.device == nullptr) return;
  for (int i = 0; i <= held.extraReferences; ++i) held.device->Release();
  held = DeviceSlot{};
}

void Session::ReleaseRoot() {
  if (root_ == nullptr) return;
  root_->Release();
  root_ = nullptr;
}

void Session::GetAdapterDisplayMode() {
  const UINT adapter = ReadAdapter(in_);
  const bool withMode = ReadPointerPresent(in_);
  if (root_ == nullptr) return;
  D3DDISPLAYMODE mode{};
  const HRESULT result = Called("GetAdapterDisplayMode",
                                root_->GetAdapterDisplayMode(adapter, withMode ? &mode : nullptr));
  if (SUCCEEDED(result) && !withMode) Violation("a display mode reported into no record");
}

void Session::CreateVertexBuffer() {
  const int slot = in_.U8() % kBufferSlots;
  DeviceSlot* device = ReadDevice();
  const UINT length = ReadUint(in_);
  const DWORD usage = ReadUint(in_);
  const DWORD fvf = ReadChoice(in_, kFvfs);
  const auto pool = D3DPOOL{ReadChoice(in_, kPools)};
  const bool withOut = ReadPointerPresent(in_);
  if (device == nullptr || length > kMaxBufferBytes) return;
  ReleaseBuffer(slot);
  IDirect3DVertexBuffer8* buffer = Untouched<IDirect3DVertexBuffer8>();
  const HRESULT result = Called(
      "CreateVertexBuffer",
      device->device->CreateVertexBuffer(length, usage, fvf, pool, withOut ? &buffer : nullptr));
  if (!withOut) {
    if (SUCCEEDED(result)) Violation("a vertex buffer made into no out-pointer");
    return;
  }
  if (FAILED(result)) {
    if (buffer != nullptr) Violation("a failed CreateVertexBuffer left a buffer behind");
    return;
  }
  if (buffer == nullptr || buffer == Untouched<IDirect3DVertexBuffer8>()) {
    return Violation("CreateVertexBuffer succeeded without a buffer");
  }
  buffers_[slot] = BufferSlot{buffer, 0, length, nullptr, 0};
}

void Session::ReleaseBuffer(int slot) {
  BufferSlot& held = buffers_[slot];
  if (held.buffer == nullptr) return;
  for (int i = 0; i <= held.extraReferences; ++i) held.buffer->Release();
  held = BufferSlot{};
}

namespace {
struct Held {
  IUnknown* object;
  int* extraReferences;
};

// Targets 0 and 1 are the device slots, 2 to 5 the buffer slots.
Held ReadHeld(ByteReader& in, DeviceSlot* devices, BufferSlot* buffers) {
  const int target = in.U8() % (kDeviceSlots + kBufferSlots);
  if (target < kDeviceSlots) return {devices[target].device, &devices[target].extraReferences};
  BufferSlot& buffer = buffers[target - kDeviceSlots];
  return {buffer.buffer, &buffer.extraReferences};
}
}  // namespace

void Session::AddRef() {
  const Held held = ReadHeld(in_, devices_, buffers_);
  if (held.object == nullptr) return;
  ++outcome_.calls;
  if (held.object->AddRef() < 2) Violation("AddRef on a held object counted fewer than two");
  ++*held.extraReferences;
}

void Session::ReleaseExtra() {
  const Held held = ReadHeld(in_, devices_, buffers_);
  if (held.object == nullptr || *held.extraReferences == 0) return;
  ++outcome_.calls;
  if (held.object->Release() == 0) Violation("Release reached zero while a reference is held");
  --*held.extraReferences;
}

}  // namespace fuzz
