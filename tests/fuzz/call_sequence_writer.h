// Writes call sequences in the decoder's input format, for seed inputs and for regression cases
// that read better as calls than as bytes. Each operation writes its arguments in the order the
// decoder reads them; values pick the shortest tag that decodes to exactly the value given.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "device/d3d8types.h"
#include "tests/fuzz/call_sequence.h"

namespace fuzz {

class CallSequenceWriter {
 public:
  // Window sizes are indices into kWindowSizes (0: 64 x 48); `teardown` holds kTeardown* bits.
  explicit CallSequenceWriter(int window0 = 0, int window1 = 0, std::uint8_t teardown = 0);

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  // Objects. Device `window` -1 asks with no focus window; `otherWindow` names the other window
  // as the device window; a back buffer size of 0 takes the window's.
  CallSequenceWriter& CreateDevice(int slot, int window, bool depth = true, UINT width = 0,
                                   UINT height = 0, bool otherWindow = false);
  CallSequenceWriter& ReleaseDevice(int slot);
  CallSequenceWriter& ReleaseRoot();
  CallSequenceWriter& GetAdapterDisplayMode(bool withMode = true);
  CallSequenceWriter& CreateVertexBuffer(int slot, int device, UINT length, DWORD fvf,
                                         DWORD pool = D3DPOOL_DEFAULT);
  CallSequenceWriter& ReleaseBuffer(int slot);
  // Targets: 0 and 1 the device slots, 2 to 5 the buffer slots.
  CallSequenceWriter& AddRef(int target);
  CallSequenceWriter& Release(int target);

  // Vertex memory.
  CallSequenceWriter& Lock(int slot, UINT offset, UINT size, std::initializer_list<float> pattern,
                           bool withOut = true);
  CallSequenceWriter& Poke(int slot, UINT position, float value);
  // Pokes `values` one after the other from byte `position` of the locked range.
  CallSequenceWriter& PokeAll(int slot, UINT position, std::span<const float> values);
  CallSequenceWriter& Unlock(int slot);

  // State and frames.
  CallSequenceWriter& SetStreamSource(int device, int buffer, UINT stride, UINT stream = 0);
  CallSequenceWriter& SetVertexShader(int device, DWORD fvf);
  CallSequenceWriter& Clear(int device, DWORD flags, D3DCOLOR color, float z);
  CallSequenceWriter& ClearRects(int device, std::span<const D3DRECT> rects, DWORD flags,
                                 D3DCOLOR color, float z);
  CallSequenceWriter& ClearCountWithoutRects(int device, UINT count, DWORD flags);
  CallSequenceWriter& BeginScene(int device);
  CallSequenceWriter& EndScene(int device);
  CallSequenceWriter& Present(int device, bool elsewhere = false, bool withRects = false);
  CallSequenceWriter& SetRenderState(int device, DWORD state, DWORD value);
  CallSequenceWriter& GetRenderState(int device, DWORD state, bool withOut = true);
  CallSequenceWriter& SetTransform(int device, DWORD state, const D3DMATRIX& matrix);
  CallSequenceWriter& SetTransformEmpty(int device, DWORD state);
  CallSequenceWriter& GetTransform(int device, DWORD state, bool withOut = true);
  CallSequenceWriter& SetMaterial(int device, const D3DMATERIAL8& material);
  CallSequenceWriter& SetLight(int device, DWORD index, const D3DLIGHT8& light);
  CallSequenceWriter& LightEnable(int device, DWORD index, BOOL enable);
  CallSequenceWriter& DrawPrimitive(int device, DWORD type, UINT start, UINT count);

  // Windows.
  CallSequenceWriter& ResizeWindow(int window, int width, int height);
  CallSequenceWriter& StopAccepting(int window);

 private:
  CallSequenceWriter& Code(Op op);
  void U8(unsigned value);
  void U16(unsigned value);
  void U32(std::uint32_t value);
  void Uint(UINT value);
  void Float(float value);
  void Choice(std::span<const DWORD> table, DWORD value);
  void Pointer(bool present);
  void Color(const D3DCOLORVALUE& color);
  void Vector(const D3DVECTOR& vector);
  void Rect(const D3DRECT& rect);
  void Coordinate(LONG value);

  std::vector<std::uint8_t> bytes_;
};

}  // namespace fuzz
