// The largest client area the framework lets a window have. The window server can still report
// a larger one (without a window manager nothing enforces the bound), so every size read from
// the window passes through these before it sizes an allocation.
#pragma once

namespace vcl {

// SDL sizes a window surface in int arithmetic (rows x pitch); 16384 x 16384 x 4 bytes stays
// below 2^31. Frames smaller than the window are stretched to it, so this need not be the
// runtime's own limit on back buffers.
constexpr int kMaxWindowSide = 16384;

// True when a surface of this size can be allocated for the window: both sides positive and
// within the bound.
constexpr bool WindowSurfaceFits(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxWindowSide && height <= kMaxWindowSide;
}

// A client side as the framework reports it: negative sides read as 0, larger ones as the bound.
constexpr int BoundedWindowSide(int side) {
  return side < 0 ? 0 : (side > kMaxWindowSide ? kMaxWindowSide : side);
}

}  // namespace vcl
