// The row shaders of every instruction set this processor runs, and the reference rasterizer,
// turn interpolated channels into bytes by one rule: clamped to [0, 255] with NaN to 0, then
// rounded to the nearest level, ties to even. A hand-made triangle covers the whole target
// with planes whose channels are NaN, infinite, far below zero, far above 255 and exactly
// halfway between two levels.
#include "platform/d3d8/pipeline/row_shaders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/d3d8/pipeline/rasterizer.h"
#include "platform/d3d8/pipeline/vector_target.h"
#include "tests/pipeline/picked_vector_target.h"

namespace swd3d {
namespace {

// Not a multiple of the block width, so the blocks cut short by the side are drawn too.
constexpr int kWidth = 37;
constexpr int kHeight = 11;

// Edges that hold every pixel inside, and planes given per case; 1/w may be zero, which makes
// every channel an infinity or NaN.
TriangleSetup CoveringTriangle(AttributePlane invW, AttributePlane red, AttributePlane green,
                               AttributePlane blue) {
  TriangleSetup t{};
  for (EdgeFunction& e : t.edges) e = {0, 0, 0};
  t.minX = 0;
  t.minY = 0;
  t.maxX = kWidth - 1;
  t.maxY = kHeight - 1;
  t.depth = {0, 0, 0};
  t.constantColor = false;
  t.invW = invW;
  t.red = red;
  t.green = green;
  t.blue = blue;
  return t;
}

std::vector<std::uint32_t> Draw(const TriangleSetup& t, const VectorTarget* target) {
  std::vector<std::uint32_t> color(kWidth * kHeight, 0x00ABCDEFu);
  std::vector<std::uint16_t> depth(kWidth * kHeight, 0xFFFF);
  const RenderTarget into{color.data(), depth.data(), kWidth, kHeight};
  const DepthRule noTest{false, false, 0};
  if (target == nullptr) {
    Rasterize(t, noTest, into, WholeTarget(into), ReferenceRasterizer());
  } else {
    const pipeline_test::PickedVectorTarget picked(*target);
    Rasterize(t, noTest, into, WholeTarget(into), ChosenRowShaders());
  }
  return color;
}

std::uint32_t Channel(std::uint32_t pixel, int shift) {
  return (pixel >> shift) & 0xFFu;
}

TEST(RowShaderChannels, FollowOneRuleOnEveryInstructionSetAndInTheReference) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    TriangleSetup triangle;
    // The expected red, green and blue at pixel column i.
    std::uint32_t (*expected)(int i, int shift);
  };
  const Case cases[] = {
      // Red runs from -300 by 100 a column; green is NaN; blue sits halfway between two
      // levels in every column, from 126.5 up by one.
      {"clamped, NaN and halfway",
       CoveringTriangle({1, 0, 0}, {-300, 100, 0}, {nan, 0, 0}, {126.5, 1, 0}),
       [](int i, int shift) -> std::uint32_t {
         const int red = -300 + 100 * i;
         if (shift == 16) return red < 0 ? 0 : (red > 255 ? 255 : static_cast<std::uint32_t>(red));
         if (shift == 8) return 0;
         const int below = 126 + i;  // the even one of the two levels wins
         return static_cast<std::uint32_t>(below % 2 == 0 ? below : below + 1);
       }},
      // 1/w of zero: positive channels become infinite (255), zero ones NaN (0), negative ones
      // minus infinity (0).
      {"division by zero", CoveringTriangle({0, 0, 0}, {2, 0, 0}, {0, 0, 0}, {-2, 0, 0}),
       [](int, int shift) -> std::uint32_t { return shift == 16 ? 255 : 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint32_t> reference = Draw(c.triangle, nullptr);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        for (const int shift : {16, 8, 0}) {
          ASSERT_EQ(Channel(reference[y * kWidth + x], shift), c.expected(x, shift))
              << "reference at " << x << "," << y << ", channel at bit " << shift;
        }
      }
    }
    for (const VectorTarget target : RunnableVectorTargets()) {
      EXPECT_EQ(Draw(c.triangle, &target), reference) << VectorTargetName(target);
    }
  }
}

// Comparisons of instruction sets mean something only if picking one reaches its own shaders
// and kernels, and the library's choice is back once the pick is over.
TEST(PickedVectorTargets, ReachTablesOfTheirOwnAndLeaveTheBestChosen) {
  const std::vector<VectorTarget> targets = RunnableVectorTargets();
  std::vector<const RowShaderTable*> tables;
  for (const VectorTarget target : targets) {
    const pipeline_test::PickedVectorTarget picked(target);
    tables.push_back(&ChosenRowShaders());
    EXPECT_EQ(tables.back(), &ChosenRowShaders()) << VectorTargetName(target);
  }
  for (std::size_t a = 0; a < tables.size(); ++a) {
    for (std::size_t b = a + 1; b < tables.size(); ++b)
      EXPECT_NE(tables[a], tables[b])
          << VectorTargetName(targets[a]) << " and " << VectorTargetName(targets[b]);
  }
  EXPECT_EQ(&ChosenRowShaders(), tables.front());
  EXPECT_EQ(RunnableVectorTargets(), targets);
}

}  // namespace
}  // namespace swd3d
