// The device's state, its draws and its frames, and the windows they are shown in.
#include "tests/fuzz/argument_choices.h"
#include "tests/fuzz/session.h"

namespace fuzz {
namespace {

// Clear relies on this staying below 5, because its modes 5 and 6 have meanings of their own.
constexpr int kMaxClearRects = 4;

// The back buffer keeps no alpha channel.
constexpr std::uint32_t Opaque(D3DCOLOR color) {
  // Clears the top byte, so 0x80FF0000 becomes 0x00FF0000, the form in which frame pixels are
  // compared.
  return color & 0x00FFFFFFu;
}

// An empty frame counts as filled with any colour, which is why HasPicture tests for emptiness
// first.
bool IsFilledWith(const MemoryWindow& window, std::uint32_t color) {
  for (std::uint32_t pixel : window.Frame())
    if (pixel != color) return false;
  return true;
}

// True once any pixel differs from the first one; a frame of a single colour, whatever that colour
// is, does not count.
bool HasPicture(const MemoryWindow& window) {
  return !window.Frame().empty() && !IsFilledWith(window, window.Frame().front());
}

}  // namespace

void Session::SetStreamSource() {
  DeviceSlot* device = ReadDevice();
  const UINT stream = ReadChoice(in_, kStreams);
  // One value more than there are slots: with four slots the byte is taken modulo 5, and 4 passes
  // null. An empty slot passes null as well.
  const int buffer = in_.U8() % (kBufferSlots + 1);  // the last choice unbinds
  const UINT stride = ReadChoice(in_, kStrides);
  // Tested only after all arguments are read, here and in the other handlers, so that an empty
  // slot consumes the same bytes as a live device and the operations after it decode alike.
  if (device == nullptr) return;
  IDirect3DVertexBuffer8* bound = buffer < kBufferSlots ? buffers_[buffer].buffer : nullptr;
  Called("SetStreamSource", device->device->SetStreamSource(stream, bound, stride));
}

void Session::SetVertexShader() {
  DeviceSlot* device = ReadDevice();
  const DWORD fvf = ReadChoice(in_, kFvfs);
  if (device != nullptr) Called("SetVertexShader", device->device->SetVertexShader(fvf));
}

// Rectangle modes: none; one to four rectangles; a count with no rectangles; rectangles with a
// count of zero.
void Session::Clear() {
  DeviceSlot* device = ReadDevice();
  const int mode = in_.U8() % 7;
  D3DRECT rects[kMaxClearRects] = {};
  DWORD count = 0;
  const D3DRECT* passed = nullptr;
  if (mode >= 1 && mode <= kMaxClearRects) {
    count = static_cast<DWORD>(mode);
    for (DWORD i = 0; i < count; ++i) rects[i] = ReadRect(in_);
    passed = rects;
  } else if (mode == 5) {
    // The pointer stays null here, so the runtime gets a count that no rectangles back.
    count = ReadUint(in_);
  } else if (mode == 6) {
    rects[0] = ReadRect(in_);
    passed = rects;
  }
  const DWORD flags = ReadChoice(in_, kClearFlags);
  const D3DCOLOR color = in_.U32();
  const float z = ReadFloat(in_);
  const DWORD stencil = ReadUint(in_);
  if (device == nullptr) return;
  const HRESULT result =
      Called("Clear", device->device->Clear(count, passed, flags, color, z, stencil));
  // A failed clear, or one of depth or stencil alone, leaves the colours as they were, so what is
  // known about them still holds.
  if (FAILED(result) || (flags & D3DCLEAR_TARGET) == 0) return;
  // Tests the count and not the mode: modes 0 and 6 pass zero, and mode 5 may. No operation sets a
  // viewport, so such a clear covers the whole target. With rectangles the rest keeps its old
  // colours, and no single colour can be expected.
  if (count == 0) {
    device->clearedTo = Opaque(color);
  } else {
    device->clearedTo.reset();
  }
}

void Session::BeginScene() {
  DeviceSlot* device = ReadDevice();
  if (device != nullptr) Called("BeginScene", device->device->BeginScene());
}

void Session::EndScene() {
  DeviceSlot* device = ReadDevice();
  if (device != nullptr) Called("EndScene", device->device->EndScene());
}

// A shown frame has the back buffer's size, and after a whole-target clear with nothing drawn
// since, the clear colour in every pixel. A lost device stays lost: nothing resets it.
void Session::Present() {
  DeviceSlot* device = ReadDevice();
  const std::uint8_t mode = in_.U8();
  if (device == nullptr) return;
  const bool elsewhere = (mode & 1) != 0;
  // Relies on there being exactly two windows: 1 - 0 is 1 and 1 - 1 is 0.
  const int shownIn = elsewhere ? 1 - device->window : device->window;
  MemoryWindow& window = windows_[shownIn];
  const RECT rect{0, 0, 1, 1};
  const RECT* rects = (mode & 2) != 0 ? &rect : nullptr;
  // Taken before the call, so that the check below can tell a frame shown by this Present from an
  // earlier one.
  const int presentsBefore = window.Presents();
  const HRESULT result = Called(
      "Present", device->device->Present(rects, rects, elsewhere ? &window : nullptr, nullptr));
  // Noted before the failure return, since the code that reports the loss is itself a failure. The
  // flag goes only when the slot is emptied or filled anew.
  if (result == D3DERR_DEVICELOST) device->lost = true;
  if (FAILED(result)) return;
  ++outcome_.presentsAccepted;
  if (device->lost) return Violation("Present succeeded on a lost device");
  // A window that takes frames late may get this frame later (in flight with workers, held in
  // its memory on one thread): what it shows is checked by the equality tests, and a refusal
  // is reported by a later Present.
  if (window.QueuesFrames()) return;
  // Reached only for a window that shows frames at once, where a refusal has to surface in this
  // same call.
  if (refusing_[shownIn]) return Violation("Present succeeded into a window that refuses frames");
  if (window.Presents() != presentsBefore + 1) return Violation("Present showed no frame");
  // Compared with the size reported when the device was made, not the window's present size:
  // ResizeWindow leaves the back buffer alone.
  if (window.FrameWidth() != static_cast<int>(device->width) ||
      window.FrameHeight() != static_cast<int>(device->height)) {
    return Violation("a frame of another size than the back buffer");
  }
  if (HasPicture(window)) ++outcome_.framesWithPicture;
  // Presenting does not forget the colour, so a second Present with nothing drawn in between is
  // held to it as well.
  if (device->clearedTo && !IsFilledWith(window, *device->clearedTo)) {
    Violation("a cleared frame with nothing drawn shows other colours");
  }
}

void Session::SetRenderState() {
  DeviceSlot* device = ReadDevice();
  const auto state = D3DRENDERSTATETYPE{ReadChoice(in_, kRenderStates)};
  const DWORD value = ReadUint(in_);
  if (device != nullptr) Called("SetRenderState", device->device->SetRenderState(state, value));
}

void Session::GetRenderState() {
  DeviceSlot* device = ReadDevice();
  const auto state = D3DRENDERSTATETYPE{ReadChoice(in_, kRenderStates)};
  const bool withOut = ReadPointerPresent(in_);
  if (device == nullptr) return;
  DWORD value = 0;
  Called("GetRenderState", device->device->GetRenderState(state, withOut ? &value : nullptr));
}

void Session::SetTransform() {
  DeviceSlot* device = ReadDevice();
  const auto state = D3DTRANSFORMSTATETYPE{ReadChoice(in_, kTransformStates)};
  // Declared outside the call so that it is still alive if the pointer ReadMatrix returns refers
  // to it.
  D3DMATRIX matrix;
  const D3DMATRIX* passed = ReadMatrix(in_, matrix);
  if (device != nullptr) Called("SetTransform", device->device->SetTransform(state, passed));
}

void Session::GetTransform() {
  DeviceSlot* device = ReadDevice();
  const auto state = D3DTRANSFORMSTATETYPE{ReadChoice(in_, kTransformStates)};
  const bool withOut = ReadPointerPresent(in_);
  if (device == nullptr) return;
  // Left uninitialised because it only receives the result and nothing here reads it back.
  D3DMATRIX matrix;
  Called("GetTransform", device->device->GetTransform(state, withOut ? &matrix : nullptr));
}

void Session::SetMaterial() {
  DeviceSlot* device = ReadDevice();
  const bool withMaterial = ReadPointerPresent(in_);
  // Read even when null will be passed, so the pointer choice does not shift the bytes that
  // follow.
  const D3DMATERIAL8 material = ReadMaterial(in_);
  if (device == nullptr) return;
  Called("SetMaterial", device->device->SetMaterial(withMaterial ? &material : nullptr));
}

void Session::SetLight() {
  DeviceSlot* device = ReadDevice();
  const DWORD index = ReadChoice(in_, kLightIndices);
  const bool withLight = ReadPointerPresent(in_);
  const D3DLIGHT8 light = ReadLight(in_);
  if (device == nullptr) return;
  Called("SetLight", device->device->SetLight(index, withLight ? &light : nullptr));
}

void Session::LightEnable() {
  DeviceSlot* device = ReadDevice();
  const DWORD index = ReadChoice(in_, kLightIndices);
  const auto enable = static_cast<BOOL>(ReadChoice(in_, kBools));
  if (device != nullptr) Called("LightEnable", device->device->LightEnable(index, enable));
}

void Session::DrawPrimitive() {
  DeviceSlot* device = ReadDevice();
  const auto type = D3DPRIMITIVETYPE{ReadChoice(in_, kPrimitiveTypes)};
  const UINT start = ReadUint(in_);
  const UINT count = ReadUint(in_);
  if (device == nullptr) return;
  const HRESULT result = Called("DrawPrimitive", device->device->DrawPrimitive(type, start, count));
  // An accepted draw of zero primitives changes no pixel, so it neither counts as a draw nor drops
  // the known clear colour. Any other accepted draw drops it, even if nothing lands on the target,
  // because coverage is not known here.
  if (SUCCEEDED(result) && count > 0) {
    ++outcome_.drawsAccepted;
    device->clearedTo.reset();
  }
}

void Session::ResizeWindow() {
  const int window = ReadWindow();
  // Gives widths from 0 to 128 and heights from 0 to 96, so an empty window is among the cases.
  // Devices already made keep their recorded back buffer size.
  const int width = in_.U8() % 129;
  const int height = in_.U8() % 97;
  windows_[window].Resize(width, height);
}

void Session::StopAccepting() {
  const int window = ReadWindow();
  windows_[window].StopAccepting();
  // Never set back, so the refusal lasts for the rest of the session. Present consults it to catch
  // a success that the window cannot have given.
  refusing_[window] = true;
}

}  // namespace fuzz
