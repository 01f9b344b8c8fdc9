// Where a message box goes: centred over its owner window (or the screen when it has none),
// then moved as little as needed to lie entirely on the screen. Where it cannot (larger than the
// screen), its top-left corner stays on screen.
#pragma once

#include <algorithm>

namespace win32 {

struct BoxRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct BoxOrigin {
  int x = 0;
  int y = 0;
};

constexpr int ClampedStart(int centre, int size, int screen) {
  const int start = centre - size / 2;
  return std::max(0, std::min(start, screen - size));
}

// `owner` in screen coordinates; an owner of zero size stands for none.
constexpr BoxOrigin PlaceBox(const BoxRect& owner, int width, int height, int screenWidth,
                             int screenHeight) {
  const bool hasOwner = owner.width > 0 && owner.height > 0;
  const int centreX = hasOwner ? owner.x + owner.width / 2 : screenWidth / 2;
  const int centreY = hasOwner ? owner.y + owner.height / 2 : screenHeight / 2;
  return BoxOrigin{ClampedStart(centreX, width, screenWidth),
                   ClampedStart(centreY, height, screenHeight)};
}

}  // namespace win32
