/*
 * Unpacks the pixels into tight RGB bytes, then has libpng encode them to a file, which is kept
 * only if both the encoding and the closing succeed.
 */
#include "app/render_frames/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace render_frames {

std::string WritePng(const std::string& path, const std::vector<std::uint32_t>& pixels, int width,
                     int height) {
  // Widened before multiplying, so large sides cannot overflow an int; the next line refuses
  // negative ones.
  const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (width <= 0 || height <= 0 || pixels.size() != count) return "no frame to write";
  std::vector<png_byte> rgb(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    // The cast keeps the low eight bits: 0x00FF8040 becomes 255, 128, 64.
    rgb[3 * i + 0] = static_cast<png_byte>(pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<png_byte>(pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<png_byte>(pixels[i]);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return path + ": " + std::strerror(errno);
  const bool written = png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr) != 0;
  const std::string libraryMessage = image.message;
  png_image_free(&image);
  // Closing flushes buffered data, so a full disk may show up only here.
  const bool closed = std::fclose(file) == 0;
  if (written && closed) return {};
  std::remove(path.c_str());
  return path + ": " + (written ? std::string("could not be written") : libraryMessage);
}

}  // namespace render_frames
