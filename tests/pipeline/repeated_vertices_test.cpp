// A draw that repeats vertices byte for byte works each distinct vertex once: its pixels must
// be those of drawing every triangle on its own, where no vertex has a copy to share. Corners
// at one place that differ in any byte read (the normal, one byte of colour) must stay apart.
#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/pipeline/pipeline_fixture.h"

namespace swd3d::pipeline_test {
namespace {

constexpr std::uint32_t kClearColor = 0x00123456u;
constexpr int kSize = 48;
constexpr int kCells = 7;  // quads along each side of the mesh

// How the second triangle of each quad differs at the two corners it shares with the first.
enum class SharedCorners { kRepeated, kNormalApart, kColourOneByteApart };

struct Case {
  const char* name;
  SharedCorners corners;
  bool lit;
  bool flat;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// A curved sheet of quads stored as separate triangles (six vertices a quad), bulging towards
// the camera so that its corners nearest it cross the near plane and are clipped.
std::vector<XyzNormalDiffuseVertex> MakeSheet(SharedCorners corners) {
  auto corner = [](int i, int j) {
    const float x = -1.1f + 2.2f * static_cast<float>(i) / kCells;
    const float y = -1.1f + 2.2f * static_cast<float>(j) / kCells;
    const float z = 0.35f + 0.5f * (x * x + y * y);
    const float length = std::sqrt(x * x + y * y + 1.0f);
    const auto shade = static_cast<D3DCOLOR>((i * 37 + j * 11) & 0xFF);
    return XyzNormalDiffuseVertex{x,
                                  y,
                                  z,
                                  x / length,
                                  y / length,
                                  -1.0f / length,
                                  0xFF000000u | (shade << 16) | ((255 - shade) << 8) | 0x80u};
  };
  std::vector<XyzNormalDiffuseVertex> vertices;
  for (int j = 0; j < kCells; ++j) {
    for (int i = 0; i < kCells; ++i) {
      const XyzNormalDiffuseVertex a = corner(i, j), b = corner(i + 1, j);
      const XyzNormalDiffuseVertex c = corner(i, j + 1), d = corner(i + 1, j + 1);
      XyzNormalDiffuseVertex b2 = b, c2 = c;
      if (corners == SharedCorners::kNormalApart) {
        b2.nx = -b.nx + 0.25f;
        c2.ny = -c.ny - 0.25f;
      } else if (corners == SharedCorners::kColourOneByteApart) {
        b2.diffuse = b.diffuse + 1;  // blue 0x80 becomes 0x81
        c2.diffuse = c.diffuse + 1;
      }
      // The second triangle starts at a shared corner, whose colour flat shading spreads.
      vertices.insert(vertices.end(), {a, b, c, b2, d, c2});
    }
  }
  return vertices;
}

class RepeatedVerticesTest : public PipelineTest, public ::testing::WithParamInterface<Case> {
 protected:
  RepeatedVerticesTest() {
    projection_ = PerspectiveMatrix(0.4f, 3.0f);
    SetState(D3DRS_CULLMODE, D3DCULL_NONE);
    SetState(D3DRS_LIGHTING, GetParam().lit ? TRUE : FALSE);
    SetState(D3DRS_SHADEMODE, GetParam().flat ? D3DSHADE_FLAT : D3DSHADE_GOURAUD);
    SetState(D3DRS_AMBIENT, 0x00303030);
    material_.Diffuse = Rgba(0.9f, 0.8f, 0.7f);
    material_.Ambient = Rgba(0.5f, 0.5f, 0.5f);
    D3DLIGHT8 point{};
    point.Type = D3DLIGHT_POINT;
    point.Diffuse = Rgba(0.8f, 0.7f, 0.9f);
    point.Position = {0.3f, -0.2f, -0.5f};
    point.Range = 10.0f;
    point.Attenuation0 = 1.0f;
    point.Attenuation1 = 0.5f;
    AddLight(point);
  }
};

TEST_P(RepeatedVerticesTest, OneDrawGivesThePixelsOfEachTriangleDrawnAlone) {
  const std::vector<XyzNormalDiffuseVertex> sheet = MakeSheet(GetParam().corners);
  const auto triangles = static_cast<UINT>(sheet.size() / 3);
  TestTarget whole(kSize, kSize, kClearColor);
  TestTarget alone(kSize, kSize, kClearColor);
  Draw(sheet, D3DPT_TRIANGLELIST, triangles, whole.WithDepth());
  for (UINT k = 0; k < triangles; ++k) Draw(sheet, D3DPT_TRIANGLELIST, 1, alone.WithDepth(), 3 * k);
  ASSERT_GT(whole.CoveredCount(), kSize * kSize / 2);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      ASSERT_EQ(whole.ColorAt(x, y), alone.ColorAt(x, y)) << x << "," << y;
      ASSERT_EQ(whole.DepthAt(x, y), alone.DepthAt(x, y)) << x << "," << y;
    }
  }
}

// Draws are remembered by their bytes from one to the next: one buffer overwritten in place
// with sheets that repeat in other ways, and more of them than are remembered, drawn round
// after round, must each give the pixels of its triangles drawn alone.
TEST_P(RepeatedVerticesTest, ABufferRewrittenBetweenDrawsIsSeenAnew) {
  const SharedCorners kinds[] = {SharedCorners::kRepeated, SharedCorners::kNormalApart,
                                 SharedCorners::kColourOneByteApart};
  std::vector<XyzNormalDiffuseVertex> buffer;
  for (int round = 0; round < 3; ++round) {
    for (int sheet = 0; sheet < 6; ++sheet) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", sheet " << sheet);
      buffer = MakeSheet(kinds[sheet % 3]);
      // Sheets past the third lie a little further right, so that none equals another.
      for (XyzNormalDiffuseVertex& v : buffer) v.x += 0.01f * static_cast<float>(sheet / 3);
      const auto triangles = static_cast<UINT>(buffer.size() / 3);
      TestTarget whole(kSize, kSize, kClearColor);
      TestTarget alone(kSize, kSize, kClearColor);
      Draw(buffer, D3DPT_TRIANGLELIST, triangles, whole.WithDepth());
      for (UINT k = 0; k < triangles; ++k)
        Draw(buffer, D3DPT_TRIANGLELIST, 1, alone.WithDepth(), 3 * k);
      ASSERT_EQ(whole.CoverageRows(), alone.CoverageRows());
      for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x)
          ASSERT_EQ(whole.ColorAt(x, y), alone.ColorAt(x, y)) << x << "," << y;
      }
    }
  }
}

// The copies that differ must show, drawn a triangle at a time: otherwise the test above could
// not tell a wrong merge.
class CornersApartTest : public RepeatedVerticesTest {};

TEST_P(CornersApartTest, ChangeThePicture) {
  const std::vector<XyzNormalDiffuseVertex> apart = MakeSheet(GetParam().corners);
  const std::vector<XyzNormalDiffuseVertex> repeated = MakeSheet(SharedCorners::kRepeated);
  TestTarget a(kSize, kSize, kClearColor);
  TestTarget b(kSize, kSize, kClearColor);
  for (UINT k = 0; k < apart.size() / 3; ++k) {
    Draw(apart, D3DPT_TRIANGLELIST, 1, a.WithDepth(), 3 * k);
    Draw(repeated, D3DPT_TRIANGLELIST, 1, b.WithDepth(), 3 * k);
  }
  int differing = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) differing += a.ColorAt(x, y) != b.ColorAt(x, y) ? 1 : 0;
  }
  EXPECT_GT(differing, kSize);
}

constexpr Case kApart[] = {
    {"NormalApartLit", SharedCorners::kNormalApart, true, false},
    {"NormalApartLitFlat", SharedCorners::kNormalApart, true, true},
    {"ColourOneByteApartUnlitFlat", SharedCorners::kColourOneByteApart, false, true},
    {"ColourOneByteApartLit", SharedCorners::kColourOneByteApart, true, false},
};

const auto kCaseName = [](const auto& test) { return std::string(test.param.name); };

INSTANTIATE_TEST_SUITE_P(Repeated, RepeatedVerticesTest,
                         ::testing::Values(Case{"Lit", SharedCorners::kRepeated, true, false},
                                           Case{"Unlit", SharedCorners::kRepeated, false, false}),
                         kCaseName);
INSTANTIATE_TEST_SUITE_P(Apart, RepeatedVerticesTest, ::testing::ValuesIn(kApart), kCaseName);
INSTANTIATE_TEST_SUITE_P(Apart, CornersApartTest, ::testing::ValuesIn(kApart), kCaseName);

}  // namespace
}  // namespace swd3d::pipeline_test
