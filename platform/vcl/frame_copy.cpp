// Built for every instruction set Highway reaches and chosen at run time, like the runtime's
// shaders: the widest streaming store the processor has.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/vcl/frame_copy.cpp"
#include "platform/vcl/frame_copy.h"

#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace vcl {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// A streaming store takes a whole vector at its own alignment: single pixels up to the first
// aligned one and after the last whole vector.
void StreamPixels(std::uint32_t* HWY_RESTRICT to, const std::uint32_t* HWY_RESTRICT from,
                  std::size_t count) {
  const hn::ScalableTag<std::uint32_t> d;
  const std::size_t lanes = hn::Lanes(d);
  const std::size_t vectorBytes = lanes * sizeof(std::uint32_t);
  std::size_t i = 0;
  while (i < count && reinterpret_cast<std::uintptr_t>(to + i) % vectorBytes != 0) {
    to[i] = from[i];
    ++i;
  }
  for (; i + lanes <= count; i += lanes) hn::Stream(hn::LoadU(d, from + i), d, to + i);
  for (; i < count; ++i) to[i] = from[i];
}

}  // namespace HWY_NAMESPACE
}  // namespace vcl
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <hwy/cache_control.h>

namespace vcl {

HWY_EXPORT(StreamPixels);

void CopyFrameRows(void* destination, std::ptrdiff_t pitchBytes, const std::uint32_t* pixels,
                   int width, int height) {
  if (width <= 0 || height <= 0) return;
  const auto rowPixels = static_cast<std::size_t>(width);
  auto* bytes = static_cast<unsigned char*>(destination);
  // Rows that follow each other without a gap are one run: fewer unaligned ends.
  if (pitchBytes == static_cast<std::ptrdiff_t>(rowPixels * sizeof(std::uint32_t))) {
    HWY_DYNAMIC_DISPATCH(StreamPixels)
    (reinterpret_cast<std::uint32_t*>(bytes), pixels, rowPixels * static_cast<std::size_t>(height));
  } else {
    for (int y = 0; y < height; ++y) {
      HWY_DYNAMIC_DISPATCH(StreamPixels)
      (reinterpret_cast<std::uint32_t*>(bytes + y * pitchBytes), pixels + y * rowPixels, rowPixels);
    }
  }
  // Streaming stores are not ordered with later ones; the reader is told after this.
  hwy::FlushStream();
}

}  // namespace vcl
#endif  // HWY_ONCE
