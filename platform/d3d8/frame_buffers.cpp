/*
 * Keeps colour and depth as row-major arrays of width times height elements, where an empty array
 * means that the buffer is absent.
 */
#include "platform/d3d8/frame_buffers.h"

#include <algorithm>
#include <new>

namespace swd3d {
namespace {

// Both sides are widened before multiplying, so the product is not formed in int.
std::size_t PixelCount(int width, int height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

int ClampSide(LONG value, int limit) {
  return static_cast<int>(std::clamp<LONG>(value, 0, static_cast<LONG>(limit)));
}

}  // namespace

FrameBuffers::FrameBuffers(int width, int height, bool withDepth)
    : width_(width),
      height_(height),
      color_{
          std::vector<std::uint32_t, CacheLineAllocator<std::uint32_t>>(PixelCount(width, height)),
          {}},
      depth_(withDepth ? PixelCount(width, height) : 0) {}

bool FrameBuffers::TakeSecondColor() {
  if (!color_[1].empty()) return true;
  try {
    color_[1].resize(PixelCount(width_, height_));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// A reversed rectangle collapses to an empty one: at width 640, x1 = 700 and x2 = -5 clamp to 640
// and 0, then right is raised to 640.
PixelRect FrameBuffers::Clip(const D3DRECT& rect) const {
  PixelRect clipped{ClampSide(rect.x1, width_), ClampSide(rect.y1, height_),
                    ClampSide(rect.x2, width_), ClampSide(rect.y2, height_)};
  clipped.right = std::max(clipped.right, clipped.left);
  clipped.bottom = std::max(clipped.bottom, clipped.top);
  return clipped;
}

std::uint16_t FrameBuffers::DepthAt(int x, int y) const {
  return depth_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                static_cast<std::size_t>(x)];
}

// The colour pointer is the current buffer's, so a target taken before SwapColor still names the
// old one.
RenderTarget FrameBuffers::Target() {
  return {Color(), HasDepth() ? depth_.data() : nullptr, width_, height_};
}

}  // namespace swd3d
