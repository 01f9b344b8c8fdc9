#include "tests/pipeline/lane_tail_cases.h"

#include <limits>
#include <sstream>

#include "tests/pipeline/case_random.h"

namespace swd3d::pipeline_test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Visible vertices after the draw's last (as well as the startVertex before its first).
constexpr UINT kTrailingVertices = 3;

D3DLIGHT8 PointLight() {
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

D3DLIGHT8 DirectionalLight() {
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = Rgba(0.35f, 0.45f, 0.6f);
  light.Direction = {0.4f, -0.6f, 1.0f};
  return light;
}

}  // namespace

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

namespace {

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

}  // namespace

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

LaneTailScene::LaneTailScene() {
  projection_ = PerspectiveMatrix(1.0f, 3.0f);
  SetState(D3DRS_NORMALIZENORMALS, TRUE);
  SetState(D3DRS_AMBIENT, 0x00181818u);
  material_.Ambient = Rgba(0.6f, 0.6f, 0.6f);
  material_.Emissive = Rgba(0.05f, 0.02f, 0.1f);
  AddLight(PointLight());
  AddLight(DirectionalLight());
}

void LaneTailScene::DrawWhole(const DrawCase& c, const CaseVertices& v,
                              const RowShaderTable& rasterizer, TestTarget& target) {
  const RowShaderTable& own = pipeline_.Rasterizer();
  pipeline_.SetRasterizer(rasterizer);
  Draw(v.stream, c.type, TriangleCount(c), target.WithDepth(), c.startVertex);
  pipeline_.SetRasterizer(own);
}

void LaneTailScene::DrawOnePerTriangle(const DrawCase& c, const CaseVertices& v,
                                       TestTarget& target) {
  for (UINT k = 0; k < TriangleCount(c); ++k) {
    std::vector<XyzNormalDiffuseVertex> one;
    for (const UINT corner : TriangleCorners(c.type, k)) {
      one.push_back(v.stream[c.startVertex + corner]);
    }
    Draw(one, D3DPT_TRIANGLELIST, 1, target.WithDepth());
  }
}

}  // namespace swd3d::pipeline_test
