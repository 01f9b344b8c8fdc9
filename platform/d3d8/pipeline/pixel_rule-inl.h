// The per-pixel rule, written once: the depth a pixel stores, the depth test, and a colour
// channel's rounding and packing into the 0x00RRGGBB target. Every rasterizer follows it, the
// row shaders for a row's lanes at once, the reference rasterizer and triangle set-up for one
// value, so they agree to the bit. Each rule is a template over how values are held: OnePixel
// below for one value, the row shaders' lanes for many (see row_lanes-inl.h).
//
// Built for each instruction set in the files that include it after the vector library's
// foreach_target, and for the baseline one elsewhere.

// Per-target include guard, toggled for each instruction set.
#if defined(SWD3D_PIXEL_RULE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef SWD3D_PIXEL_RULE_INL_H_
#undef SWD3D_PIXEL_RULE_INL_H_
#else
#define SWD3D_PIXEL_RULE_INL_H_
#endif

#include <hwy/highway.h>

#include <cstdint>
#include <cstring>

#include "platform/d3d8/pipeline/pixel_ops.h"

HWY_BEFORE_NAMESPACE();
namespace swd3d {
namespace HWY_NAMESPACE {

// Where the depth test fails: the incoming depth's relation to the stored one (less, equal or
// greater) picks the bit of the rule's passMask that says whether it passes. Less-or-equal
// with writing, the usual rule, fails only where greater.
template <DepthMode kDepth, typename Lanes>
HWY_INLINE auto DepthFails(const Lanes& lanes, typename Lanes::Int incoming,
                           typename Lanes::Int stored) {
  if constexpr (kDepth == DepthMode::kLessEqualWrite) {
    return lanes.Greater(incoming, stored);
  } else {
    return lanes.AnyOf(lanes.Both(lanes.Less(incoming, stored), lanes.lessFails),
                       lanes.Both(lanes.Equal(incoming, stored), lanes.equalFails),
                       lanes.Both(lanes.Greater(incoming, stored), lanes.greaterFails));
  }
}

// The depth a pixel compares and stores, round(Z * 65535) clamped into the buffer's range,
// from interpolated depth in wrapping fixed point that carries half a unit of the buffer
// already (so that the rounding is one shift). Where the test is less-or-equal with writing,
// a depth below zero passes and is stored as 0 just as 0 itself would (the 16-bit store
// saturates), so only the upper bound is applied.
template <DepthMode kDepth, typename Lanes>
HWY_INLINE typename Lanes::Int StoredDepth(const Lanes& lanes,
                                           typename Lanes::Unsigned fixedPlusHalf) {
  const typename Lanes::Int below = lanes.Min(lanes.ShiftDepth(fixedPlusHalf), lanes.IntOf(0xFFFF));
  if constexpr (kDepth == DepthMode::kLessEqualWrite) {
    return below;
  } else {
    return lanes.Max(below, lanes.IntOf(0));
  }
}

// A channel from its interpolated value already scaled to 0..255: clamped (NaN to 0), then
// rounded to the nearest level, ties to even, by adding 2^23: floats from 2^23 to 2^24 are the
// integers, so the level is left in the low bits of the float's representation.
template <typename Lanes>
HWY_INLINE typename Lanes::Int ChannelBits(const Lanes& lanes, typename Lanes::Float scaled) {
  const typename Lanes::Float kept =
      lanes.Min(lanes.ZeroUnlessPositive(scaled), lanes.FloatOf(255.0f));
  return lanes.BitsOf(lanes.Add(kept, lanes.FloatOf(kRoundingOffset)));
}

// Three channels' bits (ChannelBits) as 0x00RRGGBB: the shifts drop the exponent bits of red
// and green; blue's are masked off.
template <typename Lanes>
HWY_INLINE typename Lanes::Int PackChannels(const Lanes& lanes, typename Lanes::Int r,
                                            typename Lanes::Int g, typename Lanes::Int b) {
  return lanes.Or(lanes.Or(lanes.template ShiftLeft<16>(r), lanes.template ShiftLeft<8>(g)),
                  lanes.And(b, lanes.IntOf(0xFF)));
}

// One value at a time, for the rules above.
struct OnePixel {
  using Int = std::int32_t;
  using Unsigned = std::uint32_t;
  using Float = float;
  using Mask = bool;

  OnePixel() = default;
  // With the relations `passMask` (see DepthRule) fails in.
  explicit OnePixel(unsigned passMask)
      : lessFails((passMask & 1u) == 0),
        equalFails((passMask & 2u) == 0),
        greaterFails((passMask & 4u) == 0) {}

  static Mask Less(Int a, Int b) { return a < b; }
  static Mask Equal(Int a, Int b) { return a == b; }
  static Mask Greater(Int a, Int b) { return a > b; }
  static Mask Both(Mask a, Mask b) { return a && b; }
  static Mask AnyOf(Mask a, Mask b, Mask c) { return a || b || c; }
  static Int IntOf(Int v) { return v; }
  static Float FloatOf(Float v) { return v; }
  static Int Min(Int a, Int b) { return a < b ? a : b; }
  static Int Max(Int a, Int b) { return a > b ? a : b; }
  static Float Min(Float a, Float b) { return a < b ? a : b; }
  static Float ZeroUnlessPositive(Float x) { return x > 0.0f ? x : 0.0f; }
  static Float Add(Float a, Float b) { return a + b; }
  static Int ShiftDepth(Unsigned fixed) { return static_cast<Int>(fixed) >> kDepthFractionBits; }
  static Int BitsOf(Float x) {
    Int bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
  }
  template <int kShift>
  static Int ShiftLeft(Int v) {
    return static_cast<Int>(static_cast<Unsigned>(v) << kShift);
  }
  static Int Or(Int a, Int b) { return a | b; }
  static Int And(Int a, Int b) { return a & b; }

  bool lessFails = false, equalFails = false, greaterFails = false;
};

// The rules for one pixel in the target's own types.
inline std::uint16_t PixelDepth(std::uint32_t fixed) {
  return static_cast<std::uint16_t>(
      StoredDepth<DepthMode::kAsRule>(OnePixel(), fixed + kDepthFixedHalf));
}

inline bool PixelDepthPasses(unsigned passMask, std::uint16_t incoming, std::uint16_t stored) {
  return !DepthFails<DepthMode::kAsRule>(OnePixel(passMask), incoming, stored);
}

inline std::uint32_t PixelColor(float red, float green, float blue) {
  const OnePixel one;
  return static_cast<std::uint32_t>(
      PackChannels(one, ChannelBits(one, red), ChannelBits(one, green), ChannelBits(one, blue)));
}

}  // namespace HWY_NAMESPACE
}  // namespace swd3d
HWY_AFTER_NAMESPACE();

#endif  // include guard
