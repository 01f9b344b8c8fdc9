// The device's back buffer and optional 16-bit depth buffer, and filling rectangles of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "device/d3d8types.h"
#include "platform/d3d8/pipeline/pipeline.h"

namespace swd3d {

// A half-open pixel rectangle [left, right) x [top, bottom) inside the buffers.
struct PixelRect {
  int left;
  int top;
  int right;
  int bottom;

  bool operator==(const PixelRect&) const = default;
};

// Buffers start on a cache line, so that rows drawn by different threads share a line only
// where a row itself does not start on one.
template <class T>
struct CacheLineAllocator {
  using value_type = T;
  static constexpr std::align_val_t kAlignment{64};
  CacheLineAllocator() = default;
  template <class U>
  explicit CacheLineAllocator(const CacheLineAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlignment)); }
  void deallocate(T* p, std::size_t) { ::operator delete(p, kAlignment); }
  friend bool operator==(const CacheLineAllocator&, const CacheLineAllocator&) { return true; }
};

class FrameBuffers {
 public:
  FrameBuffers(int width, int height, bool withDepth);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool HasDepth() const { return !depth_.empty(); }

  // The whole target, and a caller's rectangle clipped to it (possibly empty).
  PixelRect Whole() const { return {0, 0, width_, height_}; }
  PixelRect Clip(const D3DRECT& rect) const;

  // The colour buffer being drawn into.
  const std::uint32_t* Color() const { return color_[current_].data(); }
  std::uint32_t* Color() { return color_[current_].data(); }
  // A second colour buffer, for frames in flight: one is shown while the next frame is drawn
  // into the other. Taken the first time it is asked for; false when it cannot be had.
  bool TakeSecondColor();
  // From now on the other colour buffer is drawn into.
  void SwapColor() { current_ = 1 - current_; }
  std::uint16_t DepthAt(int x, int y) const;

  // The buffers as the pipeline draws into them.
  RenderTarget Target();

 private:
  int width_;
  int height_;
  std::vector<std::uint32_t, CacheLineAllocator<std::uint32_t>> color_[2];
  int current_ = 0;
  std::vector<std::uint16_t, CacheLineAllocator<std::uint16_t>> depth_;
};

}  // namespace swd3d
