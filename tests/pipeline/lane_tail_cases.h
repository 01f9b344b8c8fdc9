// The lane-tail cases: lit draws whose vertex count, or count of vertices kept after culling,
// fills the vertex and lighting stages' groups of four only part-way, with clip codes mixed
// inside a group: some triangles face away, some lie wholly outside the view, some cross the
// near plane or lie behind the camera, some have a NaN corner. Projection w = view z, near 1,
// far 3, on a 37 x 29 target (blocks of 8 end part-way).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/d3d8/pipeline/row_shader_table.h"
#include "tests/pipeline/pipeline_fixture.h"

namespace swd3d::pipeline_test {

constexpr std::uint32_t kCaseClearColor = 0x00123456u;
constexpr int kCaseWidth = 37;
constexpr int kCaseHeight = 29;

constexpr D3DPRIMITIVETYPE kCaseTypes[] = {D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP,
                                           D3DPT_TRIANGLEFAN};
// Last groups of 3, 4, 1, 2, 3, 1, 2 and 3 vertices; a list uses only whole triangles of them
// (3, 6 or 9 vertices) and leaves the rest in the stream unread.
constexpr UINT kCaseVertexCounts[] = {3, 4, 5, 6, 7, 9, 10, 11};
constexpr UINT kCaseStartVertices[] = {0, 1, 2, 3};

struct DrawCase {
  D3DPRIMITIVETYPE type;
  UINT vertexCount;
  UINT startVertex;
};

std::string Describe(const DrawCase& c, DWORD shadeMode);

UINT TriangleCount(const DrawCase& c);

// Corners of triangle k relative to the draw's first vertex, in the order a draw assembles
// them: odd strip triangles swap their first two corners to keep the strip's winding.
std::array<UINT, 3> TriangleCorners(D3DPRIMITIVETYPE type, UINT k);

// Where a vertex lies in view space.
enum class Place {
  kVisible,
  kNearCrossing,     // in front of the camera, nearer than the near plane
  kBehindCamera,     // w < 0
  kBesideView,       // off the target on one side, inside the guard band
  kBeyondGuardBand,  // far off on one side: clipped, or rejected with its neighbours there too
  kNotANumber,       // one coordinate NaN
};

struct Placement {
  Place place;
  int side;  // 0 to 3: left, right, below, above
};

// The stream of one case: startVertex and some visible vertices after the draw's own (which it
// must not read), and where each of the draw's own lies.
struct CaseVertices {
  std::vector<XyzNormalDiffuseVertex> stream;
  std::vector<Placement> placements;
};

// The same vertices for the same case on every platform.
CaseVertices MakeVertices(const DrawCase& c);

// The lights, material and states the cases are lit and drawn with.
class LaneTailScene : public PipelineTest {
 protected:
  LaneTailScene();

  // Drawn with `rasterizer`; the pipeline's own is back afterwards.
  void DrawWhole(const DrawCase& c, const CaseVertices& v, const RowShaderTable& rasterizer,
                 TestTarget& target);
  void DrawOnePerTriangle(const DrawCase& c, const CaseVertices& v, TestTarget& target);
};

}  // namespace swd3d::pipeline_test
