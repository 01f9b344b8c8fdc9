// Writing a frame of packed 0x00RRGGBB pixels as an 8-bit RGB PNG image, without ever leaving
// a partial image where a good file was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace render_frames {

// Writes `pixels` (`width` per row, `height` rows) to `path`. Returns an empty string on
// success, else the reason.
//
// A regular file (or none) at `path`, or at the end of the symbolic links it names, is
// replaced whole or not at all: the image goes to a temporary file beside it, which is renamed
// over it once completely written. Anything else that exists there (a device, a pipe) is
// written directly and never removed. On failure, or on SIGINT or SIGTERM while writing, only
// the temporary file is removed; the signal then ends the program as it would have.
std::string WritePng(const std::string& path, const std::vector<std::uint32_t>& pixels, int width,
                     int height);

}  // namespace render_frames
