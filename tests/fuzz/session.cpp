/*
 * Plays one input as a run of Direct3D 8 calls and records in the outcome where the runtime broke
 * its promises. The input first gives both window sizes and a teardown byte; a root and a device
 * with fixed parameters follow, then one byte picks each operation until the input or the
 * operation limit runs out. Handlers draw their arguments from the same reader, so the order of
 * reads is the input format: changing it gives stored inputs another meaning. Destruction gives
 * back whatever is still held.
 */
#include "tests/fuzz/session.h"

#include <cstdio>

#include "platform/d3d8/runtime.h"
#include "tests/fuzz/argument_choices.h"

namespace fuzz {
namespace {

// The codes the runtime's interface promises; anything else is a stray value.
bool IsKnownResult(HRESULT result) {
  // S_OK is the sole success code let through: S_FALSE passes SUCCEEDED but counts as stray here.
  return result == S_OK || result == D3DERR_INVALIDCALL || result == D3DERR_DEVICELOST ||
         result == D3DERR_OUTOFVIDEOMEMORY || result == E_OUTOFMEMORY ||
         result == D3DERR_NOTAVAILABLE;
}

}  // namespace

Session::Session(ByteReader& in, Outcome& outcome)
    : in_(in), outcome_(outcome), windows_{{64, 48}, {64, 48}} {
  // The second window takes frames one Present late, as a window on a display does, so that
  // devices with workers put frames in flight there.
  windows_[1].QueueFrames(true);
}

// The windows are members, so they are still alive while this body releases the devices that
// present into them.
Session::~Session() {
  ReleaseEverything();
}

void Session::Run() {
  for (MemoryWindow& window : windows_) {
    const WindowSize size = ReadWindowSize(in_);
    window.Resize(size.width, size.height);
  }
  // Read ahead of the operations because their loop goes on until the input is used up.
  teardown_ = in_.U8();
  root_ = swd3d::CreateRoot(D3D_SDK_VERSION);
  ++outcome_.calls;
  if (root_ == nullptr) return Violation("no root object for SDK version 120");
  D3DPRESENT_PARAMETERS parameters{};
  // The back buffer's width and height stay zero, which in windowed mode asks Direct3D to take
  // them from the window.
  parameters.Windowed = TRUE;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
  parameters.EnableAutoDepthStencil = TRUE;
  parameters.AutoDepthStencilFormat = D3DFMT_D16;
  CreateDevice(0, 0, parameters, D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL,
               D3DCREATE_SOFTWARE_VERTEXPROCESSING);
  for (; !in_.Exhausted() && operation_ < kMaxOperations; ++operation_) {
    // The remainder makes every byte a valid operation; a new Op changes Count and so what stored
    // bytes select.
    Perform(static_cast<Op>(in_.U8() % static_cast<int>(Op::Count)));
  }
}

void Session::Perform(Op op) {
  switch (op) {
    // clang-format off
    case Op::CreateDevice: return CreateDeviceFromInput();
    case Op::ReleaseDevice: return ReleaseDevice(in_.U8() % kDeviceSlots);
    case Op::ReleaseRoot: return ReleaseRoot();
    case Op::GetAdapterDisplayMode: return GetAdapterDisplayMode();
    case Op::CreateVertexBuffer: return CreateVertexBuffer();
    case Op::ReleaseBuffer: return ReleaseBuffer(in_.U8() % kBufferSlots);
    case Op::AddRef: return AddRef();
    case Op::Release: return ReleaseExtra();
    case Op::Lock: return Lock();
    case Op::Poke: return Poke();
    case Op::Unlock: return Unlock();
    case Op::SetStreamSource: return SetStreamSource();
    case Op::SetVertexShader: return SetVertexShader();
    case Op::Clear: return Clear();
    case Op::BeginScene: return BeginScene();
    case Op::EndScene: return EndScene();
    case Op::Present: return Present();
    case Op::SetRenderState: return SetRenderState();
    case Op::GetRenderState: return GetRenderState();
    case Op::SetTransform: return SetTransform();
    case Op::GetTransform: return GetTransform();
    case Op::SetMaterial: return SetMaterial();
    case Op::SetLight: return SetLight();
    case Op::LightEnable: return LightEnable();
    case Op::DrawPrimitive: return DrawPrimitive();
    case Op::ResizeWindow: return ResizeWindow();
    case Op::StopAccepting: return StopAccepting();
    case Op::Count: return;
      // clang-format on
  }
}

// Counts failed calls too and hands the result back unchanged, so a handler can wrap a call and
// still branch on its result.
HRESULT Session::Called(const char* call, HRESULT result) {
  ++outcome_.calls;
  if (!IsKnownResult(result)) {
    char text[96];
    std::snprintf(text, sizeof text, "%s returned the unknown code 0x%08X", call,
                  static_cast<unsigned>(result));
    Violation(text);
  }
  return result;
}

// Records and carries on: a handler that returns through this ends only itself, not the run.
void Session::Violation(const std::string& what) {
  outcome_.violations.push_back("operation " + std::to_string(operation_) + ": " + what);
}

// Gives null for an empty slot, with its byte already consumed.
DeviceSlot* Session::ReadDevice() {
  DeviceSlot& slot = devices_[in_.U8() % kDeviceSlots];
  return slot.device != nullptr ? &slot : nullptr;
}

BufferSlot& Session::ReadBuffer() {
  return buffers_[in_.U8() % kBufferSlots];
}

int Session::ReadWindow() {
  return in_.U8() % kWindows;
}

void Session::ReleaseEverything() {
  if ((teardown_ & kTeardownRootFirst) != 0) ReleaseRoot();
  const bool buffersFirst = (teardown_ & kTeardownBuffersFirst) != 0;
  for (int pass = 0; pass < 2; ++pass) {
    // With buffersFirst true, pass 0 releases buffers and pass 1 devices; with it false, pass 0
    // takes devices and pass 1 buffers.
    if ((pass == 0) == buffersFirst) {
      for (int i = 0; i < kBufferSlots; ++i) ReleaseBuffer(i);
    } else {
      for (int i = 0; i < kDeviceSlots; ++i) ReleaseDevice(i);
    }
  }
  // Does nothing if the root went first, since ReleaseRoot nulls the pointer.
  ReleaseRoot();
}

}  // namespace fuzz
