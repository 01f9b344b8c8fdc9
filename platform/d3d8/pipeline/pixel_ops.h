// Per-pixel rules shared by both rasterizers: depth in fixed point, the depth comparison and
// the conversion of interpolated colour into the 0x00RRGGBB target.
#pragma once

#include <cstdint>

namespace swd3d {

// Interpolated depth carries this many bits below one unit of the 16-bit buffer. Depth is
// evaluated modulo 2^32: any covered pixel lies within [0, 65535] up to rounding, far inside
// the signed 32-bit range, so wrapping only ever touches values no pixel keeps. Both
// rasterizers follow this same rule, so they agree to the bit.
constexpr int kDepthFractionBits = 14;
constexpr double kDepthFixedScale = 65535.0 * (1 << kDepthFractionBits);
constexpr std::uint32_t kDepthFixedHalf = 1u << (kDepthFractionBits - 1);

// round(Z * 65535) from wrapped fixed point, clamped into the buffer's range.
inline std::uint16_t DepthFromFixed(std::uint32_t wrapped) {
  const std::int32_t d = static_cast<std::int32_t>(wrapped + kDepthFixedHalf) >> kDepthFractionBits;
  return static_cast<std::uint16_t>(d < 0 ? 0 : (d > 0xFFFF ? 0xFFFF : d));
}

struct DepthRule {
  bool test;          // compare and maybe write; off without a depth buffer or with D3DRS_ZENABLE 0
  bool write;         // D3DRS_ZWRITEENABLE, only while testing
  unsigned passMask;  // bit 0 passes when less, bit 1 when equal, bit 2 when greater
};

inline bool DepthPasses(unsigned passMask, std::uint32_t incoming, std::uint32_t stored) {
  const unsigned relation =
      static_cast<unsigned>(incoming >= stored) + static_cast<unsigned>(incoming > stored);
  return ((passMask >> relation) & 1u) != 0;
}

// A channel from its interpolated value already scaled to 0..255: clamped (NaN to 0), then
// rounded to the nearest level, ties to even. Adding 2^23 does the rounding: floats from 2^23
// to 2^24 are the integers, and the clamped value lies far inside their range.
constexpr float kRoundingOffset = 8388608.0f;  // 2^23

inline std::uint32_t ChannelFromScaled(float scaled) {
  const float c = scaled > 0.0f ? (scaled < 255.0f ? scaled : 255.0f) : 0.0f;
  return static_cast<std::uint32_t>((c + kRoundingOffset) - kRoundingOffset);
}

inline std::uint32_t PackRgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (r << 16) | (g << 8) | b;
}

}  // namespace swd3d
