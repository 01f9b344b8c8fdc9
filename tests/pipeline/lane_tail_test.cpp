// Lit draws whose vertex count, or count of vertices kept after culling, fills the vertex and
// lighting stages' groups of four only part-way, with clip codes mixed inside a group: some
// triangles face away, some lie wholly outside the view, some cross the near plane or lie
// behind the camera, some have a NaN corner. Each draw is rendered three ways: whole with the
// block rasterizer, whole with the reference rasterizer, and as one draw per triangle, whose
// groups never hold another triangle's vertices. Whole draws must agree in coverage and depth
// and within one colour level (exactly under flat shading); the per-triangle render takes the
// same steps on the same numbers as the whole block render, so it must match it exactly.
// Projection w = view z, near 1, far 3, on a 37 x 29 target (blocks of 8 end part-way).
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tests/pipeline/pipeline_fixture.h"

namespace swd3d::pipeline_test {
namespace {

constexpr std::uint32_t kClearColor = 0x00123456u;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int kWidth = 37;
constexpr int kHeight = 29;

constexpr D3DPRIMITIVETYPE kTypes[] = {D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN};
// Last groups of 3, 4, 1, 2, 3, 1, 2 and 3 vertices; a list uses only whole triangles of them
// (3, 6 or 9 vertices) and leaves the rest in the stream unread.
constexpr UINT kVertexCounts[] = {3, 4, 5, 6, 7, 9, 10, 11};
constexpr UINT kStartVertices[] = {0, 1, 2, 3};
// Visible vertices after the draw's last (as well as the startVertex before its first), which
// it must not read.
constexpr UINT kTrailingVertices = 3;

struct DrawCase {
  D3DPRIMITIVETYPE type;
  UINT vertexCount;
  UINT startVertex;
};

std::string Describe(const DrawCase& c, DWORD shadeMode) {
  std::ostringstream s;
  s << (c.type == D3DPT_TRIANGLELIST    ? "list"
        : c.type == D3DPT_TRIANGLESTRIP ? "strip"
                                        : "fan")
    << " of " << c.vertexCount << " from vertex " << c.startVertex
    << (shadeMode == D3DSHADE_FLAT ? ", flat" : ", gouraud");
  return s.str();
}

UINT TriangleCount(const DrawCase& c) {
  return c.type == D3DPT_TRIANGLELIST ? c.vertexCount / 3 : c.vertexCount - 2;
}

// Corners of triangle k relative to the draw's first vertex, in the order a draw assembles
// them: odd strip triangles swap their first two corners to keep the strip's winding.
std::array<UINT, 3> TriangleCorners(D3DPRIMITIVETYPE type, UINT k) {
  if (type == D3DPT_TRIANGLESTRIP) {
    return (k & 1u) != 0 ? std::array<UINT, 3>{k + 1, k, k + 2}
                         : std::array<UINT, 3>{k, k + 1, k + 2};
  }
  if (type == D3DPT_TRIANGLEFAN) return {0, k + 1, k + 2};
  return {3 * k, 3 * k + 1, 3 * k + 2};
}

// A small fixed generator, so the draws are the same on every platform.
class CaseRandom {
 public:
  explicit CaseRandom(std::uint32_t seed) : state_(seed) {}
  std::uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  float Uniform(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(Next()) / 16777216.0f;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

 private:
  std::uint32_t state_;
};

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

// Places run in streaks, longer off the view, so that whole triangles land outside it on one
// side.
Placement NextPlacement(CaseRandom& random, const Placement& previous) {
  const bool off =
      previous.place == Place::kBesideView || previous.place == Place::kBeyondGuardBand;
  if (random.Below(off ? 4 : 2) != 0) return previous;
  const int r = random.Below(20);
  const Place place = r < 12   ? Place::kVisible
                      : r < 14 ? Place::kNearCrossing
                      : r < 15 ? Place::kBehindCamera
                      : r < 17 ? Place::kBesideView
                      : r < 19 ? Place::kBeyondGuardBand
                               : Place::kNotANumber;
  return {place, random.Below(4)};
}

// x/z and y/z of a point `reach` view widths off the target on `side`.
std::array<float, 2> OffToThe(int side, float reach, CaseRandom& random) {
  const float across = random.Uniform(-1.0f, 1.0f);
  switch (side) {
    case 0:
      return {-reach, across};
    case 1:
      return {reach, across};
    case 2:
      return {across, -reach};
    default:
      return {across, reach};
  }
}

std::array<float, 3> PositionAt(const Placement& at, CaseRandom& random) {
  const float z = random.Uniform(1.2f, 2.8f);
  switch (at.place) {
    case Place::kVisible:
    case Place::kNotANumber: {
      std::array<float, 3> p = {z * random.Uniform(-1.3f, 1.3f), z * random.Uniform(-1.3f, 1.3f),
                                z};
      if (at.place == Place::kNotANumber) p[static_cast<std::size_t>(random.Below(3))] = kNaN;
      return p;
    }
    case Place::kNearCrossing:
      return {random.Uniform(-0.6f, 0.6f), random.Uniform(-0.6f, 0.6f), random.Uniform(0.2f, 0.9f)};
    case Place::kBehindCamera:
      return {random.Uniform(-1.0f, 1.0f), random.Uniform(-1.0f, 1.0f),
              random.Uniform(-1.0f, -0.1f)};
    case Place::kBesideView: {
      const auto q = OffToThe(at.side, random.Uniform(1.5f, 5.0f), random);
      return {z * q[0], z * q[1], z};
    }
    case Place::kBeyondGuardBand: {
      // The guard band ends 16384 pixels from the centre, under 900 half-widths here.
      const auto q = OffToThe(at.side, random.Uniform(1500.0f, 3000.0f), random);
      return {z * q[0], z * q[1], z};
    }
  }
  return {};
}

// The stream of one case: startVertex and kTrailingVertices visible vertices around the
// draw's own, and where each of the draw's own lies.
struct CaseVertices {
  std::vector<XyzNormalDiffuseVertex> stream;
  std::vector<Placement> placements;
};

CaseVertices MakeVertices(const DrawCase& c) {
  CaseRandom random(1u + 1000u * static_cast<std::uint32_t>(c.type) + 10u * c.vertexCount +
                    c.startVertex);
  CaseVertices v;
  Placement at = {Place::kVisible, 0};
  const UINT total = c.startVertex + c.vertexCount + kTrailingVertices;
  for (UINT i = 0; i < total; ++i) {
    const bool own = i >= c.startVertex && i < c.startVertex + c.vertexCount;
    at = own ? NextPlacement(random, at) : Placement{Place::kVisible, 0};
    if (own) v.placements.push_back(at);
    const auto p = PositionAt(at, random);
    // Unnormalized normals in every direction, normalized by the pipeline.
    v.stream.push_back({p[0], p[1], p[2], random.Uniform(-1.0f, 1.0f), random.Uniform(-1.0f, 1.0f),
                        random.Uniform(-1.0f, 1.0f), 0xFF000000u | random.Next()});
  }
  return v;
}

// How often each kind of triangle occurs over the table, so that the table is seen to hold
// every kind it claims to.
struct TriangleTally {
  int withNaN = 0;
  int crossingNear = 0;
  int behindCamera = 0;
  int outsideOnOneSide = 0;
  int facingEachWay[2] = {0, 0};

  void Add(const CaseVertices& v, const DrawCase& c) {
    for (UINT k = 0; k < TriangleCount(c); ++k) {
      const auto corners = TriangleCorners(c.type, k);
      Placement at[3];
      for (int i = 0; i < 3; ++i) at[i] = v.placements[corners[static_cast<std::size_t>(i)]];
      auto any = [&at](Place p) {
        return at[0].place == p || at[1].place == p || at[2].place == p;
      };
      withNaN += any(Place::kNotANumber) ? 1 : 0;
      crossingNear += any(Place::kNearCrossing) ? 1 : 0;
      behindCamera += any(Place::kBehindCamera) ? 1 : 0;
      const bool allBeyond = at[0].place == Place::kBeyondGuardBand && at[1].place == at[0].place &&
                             at[2].place == at[0].place;
      outsideOnOneSide += allBeyond && at[1].side == at[0].side && at[2].side == at[0].side ? 1 : 0;
      if (at[0].place == Place::kVisible && at[1].place == Place::kVisible &&
          at[2].place == Place::kVisible) {
        ++facingEachWay[WindsOneWay(v, c, corners) ? 0 : 1];
      }
    }
  }

  // The sign of the projected triangle's area, whichever way round the cull mode counts it.
  static bool WindsOneWay(const CaseVertices& v, const DrawCase& c,
                          const std::array<UINT, 3>& corners) {
    float x[3], y[3];
    for (int i = 0; i < 3; ++i) {
      const auto& p = v.stream[c.startVertex + corners[static_cast<std::size_t>(i)]];
      x[i] = p.x / p.z;
      y[i] = p.y / p.z;
    }
    return (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]) > 0.0f;
  }
};

// Coverage and depth identical, each colour channel within `tolerance`; the first difference
// found is named.
::testing::AssertionResult SameImage(const TestTarget& a, const TestTarget& b, int tolerance) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t ca = a.ColorAt(x, y);
      const std::uint32_t cb = b.ColorAt(x, y);
      if (a.IsCovered(x, y) != b.IsCovered(x, y) || a.DepthAt(x, y) != b.DepthAt(x, y)) {
        return ::testing::AssertionFailure()
               << "at " << x << "," << y << ": colour " << std::hex << ca << " / " << cb
               << ", depth " << std::dec << a.DepthAt(x, y) << " / " << b.DepthAt(x, y);
      }
      for (int shift : {0, 8, 16}) {
        const int da = static_cast<int>((ca >> shift) & 0xFFu);
        const int db = static_cast<int>((cb >> shift) & 0xFFu);
        if (std::abs(da - db) > tolerance) {
          return ::testing::AssertionFailure()
                 << "at " << x << "," << y << ": colour " << std::hex << ca << " / " << cb;
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

class LaneTailTest : public PipelineTest {
 protected:
  LaneTailTest() {
    projection_ = PerspectiveMatrix(1.0f, 3.0f);
    SetState(D3DRS_NORMALIZENORMALS, TRUE);
    SetState(D3DRS_AMBIENT, 0x00181818u);
    material_.Ambient = Rgba(0.6f, 0.6f, 0.6f);
    material_.Emissive = Rgba(0.05f, 0.02f, 0.1f);
    AddLight(PointLight());
    AddLight(DirectionalLight());
  }

  // Near the vertices, with a range that leaves the farther ones out.
  static D3DLIGHT8 PointLight() {
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = Rgba(1.0f, 0.85f, 0.6f);
    light.Ambient = Rgba(0.1f, 0.05f, 0.15f);
    light.Position = {0.3f, 0.6f, 0.8f};
    light.Range = 2.5f;
    light.Attenuation0 = 0.4f;
    light.Attenuation1 = 0.5f;
    return light;
  }

  static D3DLIGHT8 DirectionalLight() {
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = Rgba(0.35f, 0.45f, 0.6f);
    light.Direction = {0.4f, -0.6f, 1.0f};
    return light;
  }

  void DrawWhole(const DrawCase& c, const CaseVertices& v, RasterMode mode, TestTarget& target) {
    pipeline_.SetRasterMode(mode);
    Draw(v.stream, c.type, TriangleCount(c), target.WithDepth(), c.startVertex);
  }

  void DrawOnePerTriangle(const DrawCase& c, const CaseVertices& v, TestTarget& target) {
    pipeline_.SetRasterMode(RasterMode::kBlocks);
    for (UINT k = 0; k < TriangleCount(c); ++k) {
      std::vector<XyzNormalDiffuseVertex> one;
      for (const UINT corner : TriangleCorners(c.type, k)) {
        one.push_back(v.stream[c.startVertex + corner]);
      }
      Draw(one, D3DPT_TRIANGLELIST, 1, target.WithDepth());
    }
  }

  // Returns whether the whole block render drew anything.
  bool CheckCase(const DrawCase& c, const CaseVertices& v, int tolerance) {
    TestTarget blocks(kWidth, kHeight, kClearColor);
    TestTarget reference(kWidth, kHeight, kClearColor);
    TestTarget onePerTriangle(kWidth, kHeight, kClearColor);
    DrawWhole(c, v, RasterMode::kBlocks, blocks);
    DrawWhole(c, v, RasterMode::kReference, reference);
    DrawOnePerTriangle(c, v, onePerTriangle);
    EXPECT_TRUE(blocks.GuardsIntact());
    EXPECT_TRUE(reference.GuardsIntact());
    EXPECT_TRUE(onePerTriangle.GuardsIntact());
    EXPECT_TRUE(SameImage(blocks, onePerTriangle, 0)) << "whole draw against one per triangle";
    EXPECT_TRUE(SameImage(blocks, reference, tolerance)) << "blocks against the reference";
    return blocks.CoveredCount() > 0;
  }
};

TEST_F(LaneTailTest, PartlyFilledGroupsDrawAsOneTrianglePerDrawAndAsTheReference) {
  int cases = 0;
  int drawnCases = 0;
  TriangleTally tally;
  for (const DWORD shadeMode : {D3DSHADE_GOURAUD, D3DSHADE_FLAT}) {
    SetState(D3DRS_SHADEMODE, shadeMode);
    for (const D3DPRIMITIVETYPE type : kTypes) {
      for (const UINT vertexCount : kVertexCounts) {
        for (const UINT startVertex : kStartVertices) {
          const DrawCase c = {type, vertexCount, startVertex};
          SCOPED_TRACE(Describe(c, shadeMode));
          const CaseVertices v = MakeVertices(c);
          if (shadeMode == D3DSHADE_GOURAUD) tally.Add(v, c);
          ++cases;
          drawnCases += CheckCase(c, v, shadeMode == D3DSHADE_FLAT ? 0 : 1) ? 1 : 0;
        }
      }
    }
  }
  // The table is not trivially empty and holds every kind of triangle it means to.
  EXPECT_GT(drawnCases, cases / 2);
  EXPECT_GT(tally.withNaN, 0);
  EXPECT_GT(tally.crossingNear, 0);
  EXPECT_GT(tally.behindCamera, 0);
  EXPECT_GT(tally.outsideOnOneSide, 0);
  EXPECT_GT(tally.facingEachWay[0], 0);
  EXPECT_GT(tally.facingEachWay[1], 0);
}

}  // namespace
}  // namespace swd3d::pipeline_test
