// The README's picture is what the headless renderer draws with the README's own command
// (`render_frames --frames 21`), compared as decoded pixels so that another zlib's encoding of
// the same frame still matches.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/render_frames/run_program.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  std::vector<png_byte> bytes;
  std::string error;
};

Rgb Decode(const fs::path& path) {
  Rgb picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    picture.error = path.string() + ": " + image.message;
    return picture;
  }
  image.format = PNG_FORMAT_RGB;
  picture.bytes.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.bytes.data(), 0, nullptr)) {
    picture.error = path.string() + ": " + image.message;
    png_image_free(&image);
    return picture;
  }
  picture.width = image.width;
  picture.height = image.height;
  return picture;
}

TEST(ReadmePicture, IsTheRenderersTwentyFirstFrame) {
  char pattern[] = "/tmp/readme-picture-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path directory = pattern;
  const tests::ProgramRun run =
      tests::RunProgram(RENDER_FRAMES_PATH, {"--frames", "21", "--screenshot", "frame.png"},
                        directory.string(), {{"DISPLAY", std::nullopt}});
  const Rgb drawn = Decode(directory / "frame.png");
  fs::remove_all(directory);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(drawn.error, "");

  const Rgb committed = Decode(README_PICTURE_PATH);
  ASSERT_EQ(committed.error, "");
  ASSERT_EQ(committed.width, drawn.width);
  ASSERT_EQ(committed.height, drawn.height);
  ASSERT_EQ(committed.bytes.size(), drawn.bytes.size());
  std::size_t different = 0;
  std::size_t first = 0;
  for (std::size_t pixel = 0; pixel < drawn.bytes.size() / 3; ++pixel) {
    bool same = true;
    for (std::size_t channel = 0; channel < 3; ++channel)
      same = same && drawn.bytes[3 * pixel + channel] == committed.bytes[3 * pixel + channel];
    if (!same && different++ == 0) first = pixel;
  }
  EXPECT_EQ(different, 0u) << "first at x " << first % drawn.width << ", y " << first / drawn.width
                           << "; remake the picture from the top of the checkout with "
                              "build/bin/render_frames --frames 21 --screenshot "
                              "docs/screenshot.png";
}

}  // namespace
