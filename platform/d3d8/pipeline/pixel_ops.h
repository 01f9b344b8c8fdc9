// What the per-pixel rule (pixel_rule-inl.h) is made of: depth in fixed point, the depth rule
// of a draw, and the offset that rounds a colour channel.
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

struct DepthRule {
  bool test;          // compare and maybe write; off without a depth buffer or with D3DRS_ZENABLE 0
  bool write;         // D3DRS_ZWRITEENABLE, only while testing
  unsigned passMask;  // bit 0 passes when less, bit 1 when equal, bit 2 when greater
};

// How a draw's depth rule is applied, decided once so that row loops test neither flag.
enum class DepthMode { kOff, kLessEqualWrite, kAsRule };

// DepthRule::passMask of D3DCMP_LESSEQUAL: less (bit 0) or equal (bit 1).
constexpr unsigned kLessEqualMask = 0b011;

inline DepthMode DepthModeOf(const DepthRule& rule) {
  if (!rule.test) return DepthMode::kOff;
  if (rule.write && rule.passMask == kLessEqualMask) return DepthMode::kLessEqualWrite;
  return DepthMode::kAsRule;
}

// Adding 2^23 rounds a float in [0, 255] to the nearest integer, ties to even.
constexpr float kRoundingOffset = 8388608.0f;  // 2^23

}  // namespace swd3d
