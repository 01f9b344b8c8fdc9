#include "platform/d3d8/frame_buffers.h"

#include <algorithm>

namespace swd3d {
namespace {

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
      color_(PixelCount(width, height)),
      depth_(withDepth ? PixelCount(width, height) : 0) {}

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

RenderTarget FrameBuffers::Target() {
  return {color_.data(), HasDepth() ? depth_.data() : nullptr, width_, height_};
}

}  // namespace swd3d
