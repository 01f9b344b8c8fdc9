// The window's icon, drawn from the packaged SVG picture (packaging/litroom.svg, built into the
// program) so that the two never differ. Only the little of SVG such an icon uses is read:
// rectangles (rounded too), circles and paths of straight lines, each filled with one opaque
// colour. Anything else in the picture refuses it whole, so that a change to the picture that
// would draw differently here is noticed rather than drawn wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vcl {

struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;  // rows top to bottom; alpha not premultiplied
};

// The picture at the size its width and height give, each pixel the mean of 4 x 4 samples;
// nothing for a picture outside the subset above or larger than 256 pixels a side.
std::optional<IconImage> DrawSvgIcon(std::string_view svg);

// The packaged picture's text.
std::string_view PackagedIconSvg();

}  // namespace vcl
