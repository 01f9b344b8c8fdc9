#include "platform/vcl/frame_copy.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned char kUntouched = 0xA5;

struct Shape {
  int width;
  int height;
  int gapPixels;     // between the end of one destination row and the start of the next
  int offsetPixels;  // of the first destination pixel from a 64-byte boundary
};

// Widths around every vector length (4 to 16 lanes) and a frame-sized row; gaps that leave the
// rows at every alignment; starts at every 4-byte offset within a vector.
std::vector<Shape> Shapes() {
  std::vector<Shape> shapes;
  for (const int width : {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 400})
    for (const int gap : {0, 1, 3})
      for (const int offset : {0, 1, 2, 3, 5})
        for (const int height : {1, 3}) shapes.push_back({width, height, gap, offset});
  return shapes;
}

// Copies a frame of distinct pixels into a destination filled with a marker and checks every
// byte: the rows hold the frame, the gaps and both ends keep the marker.
void ExpectExactCopy(const Shape& s) {
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(s.width) * s.height);
  for (std::size_t i = 0; i < frame.size(); ++i)
    frame[i] = static_cast<std::uint32_t>(0x00010203u * (i + 1)) & 0x00FFFFFFu;
  const std::ptrdiff_t pitch = (s.width + s.gapPixels) * 4;
  const std::size_t used = static_cast<std::size_t>(pitch) * s.height;
  std::vector<unsigned char> memory(used + 256, kUntouched);
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(memory.data());
  const std::size_t start = (64 - base % 64) % 64 + static_cast<std::size_t>(s.offsetPixels) * 4;
  vcl::CopyFrameRows(memory.data() + start, pitch, frame.data(), s.width, s.height);

  for (std::size_t b = 0; b < memory.size(); ++b) {
    const bool inside = b >= start && b < start + used;
    const std::size_t at = b - start;
    const auto x = static_cast<int>(at % static_cast<std::size_t>(pitch) / 4);
    if (!inside || x >= s.width) {
      ASSERT_EQ(memory[b], kUntouched) << "byte " << b << " outside the rows was written";
      continue;
    }
    const auto y = static_cast<int>(at / static_cast<std::size_t>(pitch));
    std::uint32_t expected = frame[static_cast<std::size_t>(y) * s.width + x];
    unsigned char expectedBytes[4];
    std::memcpy(expectedBytes, &expected, 4);
    ASSERT_EQ(memory[b], expectedBytes[at % 4]) << "pixel " << x << "," << y;
  }
}

// Every instruction set the copy was built for, chosen in turn, gives the same bytes.
TEST(FrameCopy, RowsLandExactlyWithEveryInstructionSet) {
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    for (const Shape& s : Shapes()) {
      SCOPED_TRACE(testing::Message()
                   << hwy::TargetName(target) << " " << s.width << "x" << s.height << " gap "
                   << s.gapPixels << " offset " << s.offsetPixels);
      ExpectExactCopy(s);
      if (HasFatalFailure()) break;
    }
  }
  hwy::SetSupportedTargetsForTest(0);
}

TEST(FrameCopy, EmptyFramesWriteNothing) {
  std::vector<unsigned char> memory(64, kUntouched);
  const std::uint32_t pixel = 0x123456;
  vcl::CopyFrameRows(memory.data(), 4, &pixel, 0, 1);
  vcl::CopyFrameRows(memory.data(), 4, &pixel, 1, 0);
  for (const unsigned char b : memory) EXPECT_EQ(b, kUntouched);
}

}  // namespace
