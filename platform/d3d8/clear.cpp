/*
 * Splits a device Clear into a check that touches no pixels and a step that records the work.
 * CheckClear judges the arguments and reports how much colour will be overwritten, which the
 * device passes to its presenter before anything is recorded. RecordClear repeats none of those
 * checks, so it may run only after CheckClear has succeeded with the same arguments.
 */
#include "platform/d3d8/clear.h"

#include <cmath>

namespace swd3d {
namespace {

constexpr DWORD kKnownClearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
constexpr float kDepthScale = 65535.0f;

bool IsClearValid(const FrameBuffers& buffers, DWORD count, const D3DRECT* rects, DWORD flags) {
  if (flags == 0 || (flags & ~kKnownClearFlags) != 0) return false;
  if ((flags & D3DCLEAR_STENCIL) != 0) return false;
  if ((flags & D3DCLEAR_ZBUFFER) != 0 && !buffers.HasDepth()) return false;
  // A count of 0 ignores the pointer, null or not.
  return count == 0 || rects != nullptr;
}

// Whether a clipped rectangle is the whole target: asked here alone, for the frame's way (a
// whole colour clear needs nothing of the frame before) and for clears owed cell by cell.
bool IsWhole(const FrameBuffers& buffers, const PixelRect& rect) {
  return rect == buffers.Whole();
}

void ClearRect(BandRaster& raster, const FrameBuffers& buffers, const PixelRect& rect, DWORD flags,
               std::uint32_t color, std::uint16_t depth) {
  raster.Clear(rect, IsWhole(buffers, rect), (flags & D3DCLEAR_TARGET) != 0,
               (flags & D3DCLEAR_ZBUFFER) != 0, color, depth);
}

}  // namespace

std::uint16_t StoredDepth(float z) {
  // NaN fails both comparisons and so ends at 0. A z of 0.5 scales to 32767.5, which lround takes
  // up to 32768.
  const float clamped = z >= 1.0f ? 1.0f : (z > 0.0f ? z : 0.0f);
  return static_cast<std::uint16_t>(std::lround(clamped * kDepthScale));
}

ClearCall CheckClear(const FrameBuffers& buffers, DWORD count, const D3DRECT* rects, DWORD flags) {
  if (!IsClearValid(buffers, count, rects, flags)) return {D3DERR_INVALIDCALL, ColorCover::kNone};
  if ((flags & D3DCLEAR_TARGET) == 0) return {S_OK, ColorCover::kNone};
  if (count == 0) return {S_OK, ColorCover::kWhole};
  for (DWORD i = 0; i < count; ++i) {
    // Each rectangle is tested alone, not as a union: two halves that together fill the target
    // still give kPart.
    if (IsWhole(buffers, buffers.Clip(rects[i]))) return {S_OK, ColorCover::kWhole};
  }
  return {S_OK, ColorCover::kPart};
}

void RecordClear(const FrameBuffers& buffers, BandRaster& raster, DWORD count, const D3DRECT* rects,
                 DWORD flags, D3DCOLOR color, float z) {
  const std::uint32_t stored = StoredColor(color);
  const std::uint16_t depth = StoredDepth(z);
  if (count == 0) {
    ClearRect(raster, buffers, buffers.Whole(), flags, stored, depth);
    return;
  }
  for (DWORD i = 0; i < count; ++i) {
    // A rectangle that clips to nothing is still passed on to the raster.
    ClearRect(raster, buffers, buffers.Clip(rects[i]), flags, stored, depth);
  }
}

}  // namespace swd3d
