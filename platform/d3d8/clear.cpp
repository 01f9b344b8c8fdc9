/*
 * Checks a clear request and turns it into raster clears, one per rectangle, with colour and depth
 * already in stored form. ClearedColor applies the same check but records nothing, so
 * Device::Clear can ask how much colour will be overwritten before ClearBuffers records the work.
 */
#include "platform/d3d8/clear.h"

#include <cmath>

namespace swd3d {
namespace {

constexpr DWORD kKnownClearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
constexpr float kDepthScale = 65535.0f;

bool IsClearValid(const FrameBuffers& buffers, DWORD count, const D3DRECT* rects, DWORD flags) {
  if (flags == 0 || (flags & ~kKnownClearFlags) != 0) return false;
  // A stencil flag refuses the whole call, even beside a valid colour or depth flag.
  if ((flags & D3DCLEAR_STENCIL) != 0) return false;
  if ((flags & D3DCLEAR_ZBUFFER) != 0 && !buffers.HasDepth()) return false;
  return count == 0 || rects != nullptr;
}

void ClearRect(TiledRaster& raster, const PixelRect& rect, DWORD flags, std::uint32_t color,
               std::uint16_t depth) {
  raster.Clear(rect, (flags & D3DCLEAR_TARGET) != 0, (flags & D3DCLEAR_ZBUFFER) != 0, color, depth);
}

}  // namespace

std::uint16_t StoredDepth(float z) {
  // NaN fails both comparisons and becomes 0. The clamp keeps the product within 16 bits: 0.5
  // gives 32767.5, which lround takes to 32768.
  const float clamped = z >= 1.0f ? 1.0f : (z > 0.0f ? z : 0.0f);
  return static_cast<std::uint16_t>(std::lround(clamped * kDepthScale));
}

ColorCover ClearedColor(const FrameBuffers& buffers, DWORD count, const D3DRECT* rects,
                        DWORD flags) {
  if ((flags & D3DCLEAR_TARGET) == 0 || !IsClearValid(buffers, count, rects, flags)) {
    return ColorCover::kNone;
  }
  if (count == 0) return ColorCover::kWhole;
  const PixelRect whole = buffers.Whole();
  for (DWORD i = 0; i < count; ++i) {
    // Rectangles are judged singly, so two halves that together fill the target still count as
    // kPart.
    if (buffers.Clip(rects[i]) == whole) return ColorCover::kWhole;
  }
  return ColorCover::kPart;
}

HRESULT ClearBuffers(const FrameBuffers& buffers, TiledRaster& raster, DWORD count,
                     const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z) {
  if (!IsClearValid(buffers, count, rects, flags)) return D3DERR_INVALIDCALL;
  const std::uint32_t stored = StoredColor(color);
  const std::uint16_t depth = StoredDepth(z);
  if (count == 0) {
    ClearRect(raster, buffers.Whole(), flags, stored, depth);
    return S_OK;
  }
  for (DWORD i = 0; i < count; ++i) {
    ClearRect(raster, buffers.Clip(rects[i]), flags, stored, depth);
  }
  return S_OK;
}

}  // namespace swd3d
