// The device's Clear: which buffers, which rectangles, and the values stored.
#pragma once

#include <cstdint>

#include "device/d3d8types.h"
#include "platform/d3d8/frame_buffers.h"
#include "platform/d3d8/parallel/band_raster.h"

namespace swd3d {

// The back buffer keeps no alpha: 0xAARRGGBB is stored as 0x00RRGGBB.
constexpr std::uint32_t StoredColor(D3DCOLOR color) {
  return color & 0x00FFFFFFu;
}

// Depth z in [0, 1] (clamped; NaN counts as 0) stored as round(z * 65535).
std::uint16_t StoredDepth(float z);

// How much of the colour buffer a Clear writes: none (no colour flag), part, or the whole
// target (no rectangles, or one that covers it).
enum class ColorCover { kNone, kPart, kWhole };

// A Clear's arguments, checked once. D3DERR_INVALIDCALL, to be recorded as nothing, for no or
// unknown flags, rectangles missing for a non-zero count, a depth clear without a depth buffer
// and any stencil clear (the device never has a stencil buffer).
struct ClearCall {
  HRESULT result;
  ColorCover cover;  // kNone for an invalid call
};
ClearCall CheckClear(const FrameBuffers& buffers, DWORD count, const D3DRECT* rects, DWORD flags);

// Records into `raster` a checked, valid Clear: the flagged buffers over `count` rectangles
// (each clipped to the target) or, for a count of 0, over the whole target.
void RecordClear(const FrameBuffers& buffers, BandRaster& raster, DWORD count, const D3DRECT* rects,
                 DWORD flags, D3DCOLOR color, float z);

}  // namespace swd3d
