/*
 * Highway compiles the fill loop below once per instruction set, and the processor's best version
 * is picked at run time. The FillSpan overloads dispatch to Fill32 or Fill16, which share one
 * template.
 */
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/d3d8/pipeline/span_fill.cpp"
#include "platform/d3d8/pipeline/span_fill.h"

#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace swd3d {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

template <typename Pixel>
HWY_INLINE void Fill(Pixel* pixels, std::size_t count, Pixel value) {
  const hn::ScalableTag<Pixel> d;
  const auto v = hn::Set(d, value);
  const std::size_t lanes = hn::Lanes(d);
  std::size_t i = 0;
  // Two vectors a pass: with 8 lanes and a count of 37, two passes store 32 pixels and the scalar
  // loop writes the last 5.
  for (; i + 2 * lanes <= count; i += 2 * lanes) {
    // Unaligned stores, since a span may start at any pixel.
    hn::StoreU(v, d, pixels + i);
    hn::StoreU(v, d, pixels + i + lanes);
  }
  for (; i < count; ++i) pixels[i] = value;
}

void Fill32(std::uint32_t* pixels, std::size_t count, std::uint32_t value) {
  Fill(pixels, count, value);
}

void Fill16(std::uint16_t* pixels, std::size_t count, std::uint16_t value) {
  Fill(pixels, count, value);
}

}  // namespace HWY_NAMESPACE
}  // namespace swd3d
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace swd3d {

HWY_EXPORT(Fill32);
HWY_EXPORT(Fill16);

void FillSpan(std::uint32_t* pixels, std::size_t count, std::uint32_t value) {
  HWY_DYNAMIC_DISPATCH(Fill32)(pixels, count, value);
}

void FillSpan(std::uint16_t* pixels, std::size_t count, std::uint16_t value) {
  HWY_DYNAMIC_DISPATCH(Fill16)(pixels, count, value);
}

}  // namespace swd3d
#endif
