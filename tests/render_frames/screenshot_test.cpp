// The renderer's screenshot, decoded with libpng, against the same frame drawn in memory by
// the program's code over the runtime linked in: the two paths must agree pixel for pixel.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/scene_rig.h"
#include "tests/render_frames/run_program.h"

namespace {

namespace fs = std::filesystem;

// An empty `error` means the file was decoded; after a failure the size stays 0x0 and `pixels`
// empty.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB
  std::string error;
};

// libpng's simplified reader works in two steps: the first reads the header and fills in the size,
// the second converts the pixels to the format chosen in between.
Picture DecodePng(const fs::path& path) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    picture.error = image.message;
    return picture;
  }
  // The format has to be set before the buffer is sized, because PNG_IMAGE_SIZE depends on it: at
  // three bytes a pixel, 96x40 needs 11520.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without padding, so the loop below can walk the buffer as
  // one run of triples.
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    picture.error = image.message;
    png_image_free(&image);
    return picture;
  }
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  // Bytes 12 34 56 (hex) become 0x00123456, with the top byte left at zero for comparing whole
  // words.
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    picture.pixels.push_back(std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 |
                             rgb[i + 2]);
  return picture;
}

class RenderFramesScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/render-frames-shot-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { fs::remove_all(directory_); }

  // The program runs inside the scratch directory, so a relative screenshot name lands there and
  // goes away in TearDown. DISPLAY is unset, so no run can depend on an X display.
  tests::ProgramRun Run(const std::vector<std::string>& arguments) {
    return tests::RunProgram(RENDER_FRAMES_PATH, arguments, directory_.string(),
                             {{"DISPLAY", std::nullopt}});
  }

  fs::path directory_;
};

TEST_F(RenderFramesScreenshot, IsTheLastFrameAsTheProgramDrawsIt) {
  constexpr int kFrames = 21;  // the last one with the sphere at 20 orbit steps
  const tests::ProgramRun run =
      Run({"--frames", std::to_string(kFrames), "--screenshot", "shot.png"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Picture shot = DecodePng(directory_ / "shot.png");
  ASSERT_EQ(shot.error, "");
  ASSERT_EQ(shot.width, perf::kSceneSize);
  ASSERT_EQ(shot.height, perf::kSceneSize);

  perf::SceneRig rig;
  ASSERT_TRUE(rig.Ready()) << rig.Problem();
  float angle = 0.0f;
  // The first frame is drawn at angle 0, so frame 21 comes after 20 advances, not 21.
  for (int frame = 1; frame < kFrames; ++frame) angle = AdvanceOrbitAngle(angle);
  ASSERT_EQ(rig.RenderAt(angle), S_OK);
  const std::vector<std::uint32_t>& expected = rig.Screen().Frame();
  // The sizes must match before the loop indexes both pictures with one counter.
  ASSERT_EQ(shot.pixels.size(), expected.size());
  int different = 0;
  // Counting the differences gives one figure on failure instead of a message for every pixel.
  for (std::size_t i = 0; i < expected.size(); ++i) different += shot.pixels[i] != expected[i];
  EXPECT_EQ(different, 0) << "pixels differ from the frame drawn in memory";

  // And the frame is the scene at that angle, not some other frame of the run.
  ASSERT_EQ(rig.RenderAt(AdvanceOrbitAngle(angle)), S_OK);
  EXPECT_NE(rig.Screen().Frame(), shot.pixels);
}

// The sides differ, so a swapped width and height would be caught.
TEST_F(RenderFramesScreenshot, HasTheRequestedSize) {
  const tests::ProgramRun run =
      Run({"--frames", "1", "--size", "96x40", "--screenshot", "wide.png"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Picture shot = DecodePng(directory_ / "wide.png");
  ASSERT_EQ(shot.error, "");
  EXPECT_EQ(shot.width, 96);
  EXPECT_EQ(shot.height, 40);
  // A picture of the scene, not a cleared buffer alone.
  EXPECT_NE(std::count(shot.pixels.begin(), shot.pixels.end(), shot.pixels[0]),
            static_cast<long>(shot.pixels.size()));
}

TEST_F(RenderFramesScreenshot, AnUnwritableFileFailsAndLeavesNothing) {
  const tests::ProgramRun run =
      Run({"--frames", "1", "--screenshot", "missing-directory/shot.png"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("render_frames: the screenshot was not written: "
                         "missing-directory/shot.png: No such file or directory"),
            std::string::npos)
      << run.err;
  // The missing parent must not be created on the way to the failure.
  EXPECT_FALSE(fs::exists(directory_ / "missing-directory"));
}

}  // namespace
