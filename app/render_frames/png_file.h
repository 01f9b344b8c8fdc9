// Writing a frame of packed 0x00RRGGBB pixels as an 8-bit RGB PNG image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace render_frames {

// Writes `pixels` (`width` per row, `height` rows) to `path`. Returns an empty string on
// success, else the reason; a partly written file is removed.
std::string WritePng(const std::string& path, const std::vector<std::uint32_t>& pixels, int width,
                     int height);

}  // namespace render_frames
