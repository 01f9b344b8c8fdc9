// A PNG file decoded to pixels with libpng, for comparing pictures by what they show rather than
// by how an encoder compressed them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tests {

struct PngPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom
  std::string error;                  // empty when the file decoded
};

PngPicture DecodePng(const std::string& path);

}  // namespace tests
