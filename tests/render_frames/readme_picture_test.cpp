// The README's picture is what the headless renderer draws with the README's own command
// (`render_frames --frames 21`), compared as decoded pixels so that another zlib's encoding of
// the same frame still matches.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "tests/render_frames/png_picture.h"
#include "tests/render_frames/run_program.h"

namespace {

namespace fs = std::filesystem;

TEST(ReadmePicture, IsTheRenderersTwentyFirstFrame) {
  // mkdtemp writes the final name over the X's, so this is a writable array and the path is built
  // from it only afterwards.
  char pattern[] = "/tmp/readme-picture-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path directory = pattern;
  const tests::ProgramRun run =
      tests::RunProgram(RENDER_FRAMES_PATH, {"--frames", "21", "--screenshot", "frame.png"},
                        directory.string(), {{"DISPLAY", std::nullopt}});
  // Decoded before the directory goes, while the checks wait until after, so that a failed one
  // leaves nothing in /tmp. The exit code is checked first: a failed run then shows its own
  // message rather than a missing file.
  const tests::PngPicture drawn = tests::DecodePng(directory / "frame.png");
  fs::remove_all(directory);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(drawn.error, "");

  const tests::PngPicture committed = tests::DecodePng(README_PICTURE_PATH);
  ASSERT_EQ(committed.error, "");
  ASSERT_EQ(committed.width, drawn.width);
  ASSERT_EQ(committed.height, drawn.height);
  // Equal sizes let one index walk both pictures.
  ASSERT_EQ(committed.pixels.size(), drawn.pixels.size());
  std::size_t different = 0;
  std::size_t first = 0;
  for (std::size_t pixel = 0; pixel < drawn.pixels.size(); ++pixel) {
    // The count is 0 only at the first mismatch, so `first` is set once.
    if (drawn.pixels[pixel] != committed.pixels[pixel] && different++ == 0) first = pixel;
  }
  const auto width = static_cast<std::size_t>(drawn.width);
  // Rows follow each other, so at width 400 pixel 1205 is x 5, y 3.
  EXPECT_EQ(different, 0u) << "first at x " << first % width << ", y " << first / width
                           << "; remake the picture from the top of the checkout with "
                              "build/bin/render_frames --frames 21 --screenshot "
                              "docs/screenshot.png";
}

}  // namespace
