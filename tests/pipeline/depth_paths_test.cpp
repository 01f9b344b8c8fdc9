// The eight depth comparison functions against incoming depth less than, equal to and greater
// than the stored depth, on every way a triangle is rasterized: whole blocks, partly covered
// blocks, blocks cut short by a narrow target, the small-triangle path and the reference
// rasterizer. Every path answers to the same table (tests/support/depth_functions.h).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d8/pipeline/rasterizer.h"
#include "platform/d3d8/pipeline/row_shaders.h"
#include "tests/pipeline/pipeline_fixture.h"
#include "tests/support/depth_functions.h"

namespace swd3d::pipeline_test {
namespace {

using test_support::DepthFunction;
using test_support::DepthRelation;
using test_support::kDepthFunctions;
using test_support::kDepthRelations;
using test_support::kStoredDepth;
using test_support::kStoredZ;

constexpr std::uint32_t kClearColor = 0x00123456u;
constexpr D3DCOLOR kBlue = 0xFF0000FFu;
constexpr D3DCOLOR kRed = 0xFFFF0000u;
constexpr std::uint32_t kRedPixel = 0x00FF0000u;
constexpr std::uint32_t kBluePixel = 0x000000FFu;

using Corners = std::vector<std::array<float, 2>>;

struct RasterPath {
  const char* name;
  int width, height;
  Corners corners;                        // screen pixels
  const RowShaderTable& (*rasterizer)();  // the instruction set's blocks, or the reference
};

const RasterPath kPaths[] = {
    // Two triangles over the whole 32 x 32 target: whole blocks but on the diagonal.
    {"whole blocks",
     32,
     32,
     {{0, 0}, {32, 0}, {0, 32}, {32, 0}, {32, 32}, {0, 32}},
     ChosenRowShaders},
    // A sliver along the diagonal: every block it touches is cut by an edge.
    {"partly covered blocks",
     40,
     36,
     {{0.5f, 0.2f}, {39.6f, 33.1f}, {36.2f, 35.7f}},
     ChosenRowShaders},
    // A target narrower than a block: its blocks are cut short by the target's side.
    {"a narrow target",
     5,
     19,
     {{-1, -1}, {7, -1}, {-1, 21}, {7, -1}, {7, 21}, {-1, 21}},
     ChosenRowShaders},
    // Small triangles inside one column of blocks.
    {"small triangles",
     32,
     32,
     {{2.2f, 3.1f}, {6.8f, 4.0f}, {3.5f, 7.9f}, {17.5f, 9.5f}, {23.0f, 12.4f}, {18.1f, 26.0f}},
     ChosenRowShaders},
    {"the reference rasterizer",
     37,
     29,
     {{0.5f, 0.2f}, {36.6f, 3.1f}, {3.2f, 28.7f}, {36.6f, 3.1f}, {36.0f, 28.0f}, {3.2f, 28.7f}},
     ReferenceRasterizer},
};

class DepthPaths : public PipelineTest {
 protected:
  DepthPaths() { SetState(D3DRS_CULLMODE, D3DCULL_NONE); }
};

TEST_F(DepthPaths, EveryFunctionOnEveryPathPassesTheSameRelations) {
  for (const RasterPath& path : kPaths) {
    pipeline_.SetRasterizer(path.rasterizer());
    for (const DepthFunction& function : kDepthFunctions) {
      for (const DepthRelation& relation : kDepthRelations) {
        SCOPED_TRACE(std::string(path.name) + ": " + function.name + ", incoming " + relation.name);
        TestTarget target(path.width, path.height, kClearColor);
        SetState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
        DrawScreenTriangles(path.corners, kStoredZ, kBlue, target.WithDepth());
        const std::vector<std::string> covered = target.CoverageRows();
        SetState(D3DRS_ZFUNC, function.func);
        DrawScreenTriangles(path.corners, relation.z, kRed, target.WithDepth());
        ASSERT_TRUE(target.GuardsIntact());

        const bool passes = function.Passes(relation);
        int count = 0, wrong = 0;
        for (int y = 0; y < path.height; ++y) {
          for (int x = 0; x < path.width; ++x) {
            const bool inside =
                covered[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#';
            count += inside ? 1 : 0;
            const std::uint32_t color = !inside ? kClearColor : passes ? kRedPixel : kBluePixel;
            const std::uint16_t depth = !inside ? 0xFFFF : passes ? relation.depth : kStoredDepth;
            if (target.ColorAt(x, y) != color || target.DepthAt(x, y) != depth) {
              if (++wrong <= 3) {
                ADD_FAILURE() << "at " << x << "," << y << ": colour " << std::hex
                              << target.ColorAt(x, y) << ", depth " << std::dec
                              << target.DepthAt(x, y);
              }
            }
          }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(count, 10) << "the triangles cover too little to tell";
      }
    }
  }
}

}  // namespace
}  // namespace swd3d::pipeline_test
