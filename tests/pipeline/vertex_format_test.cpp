// Vertex layouts the pipeline reads, where the colours come from (lit or not, material or
// vertex colour), and flat against Gouraud shading.
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "tests/pipeline/pipeline_fixture.h"

namespace swd3d::pipeline_test {
namespace {

// Three fixtures ask the pipeline separate questions: which layout codes it accepts, which colour
// a lit or unlit vertex ends up with, and how that colour spreads over a triangle. The colour
// tests start from one full-screen pair of triangles in the widest layout, which DrawAs packs down
// to the layout under test, draws and reduces to a single pixel. Material, lights and render
// states sit in the fixture and are handed over at the draw, so a test must set them before
// drawing. The shading tests use one triangle whose corner weights can be worked out by hand.
constexpr std::uint32_t kClearColor = 0x00123456u;

// The screen as two triangles, with the normal towards the camera.
std::vector<XyzNormalDiffuseVertex> FullScreen(D3DCOLOR color) {
  // Both triangles run clockwise on the screen, which Direct3D's default culling keeps, and share
  // the diagonal from top right to bottom left.
  return {{-1, 1, 0.5f, 0, 0, -1, color},  {1, 1, 0.5f, 0, 0, -1, color},
          {-1, -1, 0.5f, 0, 0, -1, color}, {1, 1, 0.5f, 0, 0, -1, color},
          {1, -1, 0.5f, 0, 0, -1, color},  {-1, -1, 0.5f, 0, 0, -1, color}};
}

struct FormatCase {
  // A sum of D3DFVF bits: 0x002 position, 0x010 normal, 0x040 diffuse, so 0x052 has all three.
  DWORD fvf;
  bool supported;
};

// GoogleTest finds this through the parameter's type, so it has to stay in FormatCase's namespace.
void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << "0x" << std::hex << c.fvf;
}

class SupportedFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(SupportedFormatTest, AcceptsPositionWithOptionalNormalAndDiffuse) {
  EXPECT_EQ(Pipeline::SupportsFvf(GetParam().fvf), GetParam().supported);
}

INSTANTIATE_TEST_SUITE_P(Formats, SupportedFormatTest,
                         ::testing::Values(FormatCase{0x002, true}, FormatCase{0x012, true},
                                           FormatCase{0x042, true}, FormatCase{0x052, true},
                                           FormatCase{0x000, false},    // no position
                                           FormatCase{0x004, false},    // pre-transformed
                                           FormatCase{0x010, false},    // normal only
                                           FormatCase{0x092, false},    // specular colour
                                           FormatCase{0x112, false}));  // texture coordinates

class VertexColorTest : public PipelineTest {
 protected:
  VertexColorTest() {
    // Clearing the rest leaves ambient and emissive black, so a lit pixel is the diffuse source
    // times the light alone.
    material_ = {};
    material_.Diffuse = Rgba(0.2f, 0.4f, 0.6f);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = Rgba(1, 1, 1);
    light.Direction = {0, 0, 1};  // head-on: N.L = 1
    AddLight(light);
  }

  // Draws the vertices in the layout `fvf`, `size` bytes apart.
  std::uint32_t DrawAs(DWORD fvf, std::size_t size, const std::vector<XyzNormalDiffuseVertex>& v) {
    // `size` must hold every field `fvf` names (12 + 12 + 4 = 28 bytes for 0x052), or the last
    // vertex is written past the end. Bytes beyond the fields stay zero.
    std::vector<BYTE> bytes(v.size() * size);
    for (std::size_t i = 0; i < v.size(); ++i) {
      BYTE* out = bytes.data() + i * size;
      std::memcpy(out, &v[i].x, 12);
      if ((fvf & D3DFVF_NORMAL) != 0) std::memcpy(out + 12, &v[i].nx, 12);
      if ((fvf & D3DFVF_DIFFUSE) != 0) {
        // The colour follows whatever precedes it: byte 24 after a normal, byte 12 straight after
        // the position.
        std::memcpy(out + ((fvf & D3DFVF_NORMAL) != 0 ? 24 : 12), &v[i].diffuse, 4);
      }
    }
    TestTarget target(8, 8, kClearColor);
    const VertexStream stream{bytes.data(), static_cast<UINT>(size), fvf};
    pipeline_.Draw(State(), stream, D3DPT_TRIANGLELIST, 0, static_cast<UINT>(v.size() / 3),
                   target.WithDepth());
    // All 8 x 8 pixels must be drawn, so the pixel read below cannot be the clear colour.
    EXPECT_EQ(target.CoveredCount(), 64);
    return target.ColorAt(5, 2);
  }
};

TEST_F(VertexColorTest, UnlitWithoutDiffuseIsWhite) {
  SetState(D3DRS_LIGHTING, FALSE);
  // DrawAs leaves the colour out of both these layouts, so white can only be the pipeline's own
  // default.
  EXPECT_EQ(DrawAs(0x012, 24, FullScreen(0xFF804020u)), 0xFFFFFFu);
  EXPECT_EQ(DrawAs(0x002, 12, FullScreen(0xFF804020u)), 0xFFFFFFu);
}

TEST_F(VertexColorTest, UnlitWithDiffuseIsTheVertexColour) {
  SetState(D3DRS_LIGHTING, FALSE);
  EXPECT_EQ(DrawAs(0x042, 16, FullScreen(0xFF804020u)), 0x804020u);
  EXPECT_EQ(DrawAs(0x052, 28, FullScreen(0xFF804020u)), 0x804020u);
}

TEST_F(VertexColorTest, StrideBeyondTheVertexSizeIsHonoured) {
  SetState(D3DRS_LIGHTING, FALSE);
  // Sixteen bytes of fields, then 24 of zeros: a reader stepping by 16 would take padding for
  // positions.
  EXPECT_EQ(DrawAs(0x042, 40, FullScreen(0xFF804020u)), 0x804020u);
}

TEST_F(VertexColorTest, LitWithoutDiffuseUsesTheMaterial) {
  // (.2, .4, .6) * 255 = (51, 102, 153).
  EXPECT_EQ(DrawAs(0x012, 24, FullScreen(0xFF804020u)), 0x336699u);
}

TEST_F(VertexColorTest, LitWithoutNormalGetsNoDiffuseLight) {
  // N = 0: only the (zero) ambient term remains.
  EXPECT_EQ(DrawAs(0x002, 12, FullScreen(0xFF804020u)), 0x000000u);
}

TEST_F(VertexColorTest, LitDiffuseComesFromTheVertexByDefault) {
  // The material would give 0x336699, so this result shows that the vertex colour replaced it.
  EXPECT_EQ(DrawAs(0x052, 28, FullScreen(0xFF804020u)), 0x804020u);
}

TEST_F(VertexColorTest, ColorVertexOffKeepsTheMaterial) {
  SetState(D3DRS_COLORVERTEX, FALSE);
  EXPECT_EQ(DrawAs(0x052, 28, FullScreen(0xFF804020u)), 0x336699u);
}

TEST_F(VertexColorTest, AmbientAndEmissiveCanComeFromTheVertex) {
  // Without the light only the ambient and emissive terms are left to see.
  lights_.clear();
  SetState(D3DRS_AMBIENT, 0x00808080);
  SetState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
  // Ma = (.5, .25, 1) from the vertex, Ga = 128/255: bytes (64, 32, 128).
  EXPECT_EQ(DrawAs(0x052, 28, FullScreen(0xFF8040FFu)), 0x402080u);
  // With ambient off again, emissive stands alone and unscaled, so the vertex colour comes through
  // byte for byte.
  SetState(D3DRS_AMBIENT, 0);
  SetState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
  SetState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_COLOR1);
  EXPECT_EQ(DrawAs(0x052, 28, FullScreen(0xFF8040FFu)), 0x8040FFu);
}

class ShadeModeTest : public PipelineTest {
 protected:
  ShadeModeTest() { SetState(D3DRS_LIGHTING, FALSE); }

  // One triangle over the top-left half of an 8 x 8 target: red at (0, 0), green at (8, 0),
  // blue at (0, 8).
  TestTarget DrawRgbTriangle() {
    const std::vector<XyzDiffuseVertex> triangle = {
        {-1, 1, 0.5f, 0xFFFF0000u}, {1, 1, 0.5f, 0xFF00FF00u}, {-1, -1, 0.5f, 0xFF0000FFu}};
    TestTarget target(8, 8, kClearColor);
    Draw(triangle, D3DPT_TRIANGLELIST, 1, target.WithDepth());
    return target;
  }
};

TEST_F(ShadeModeTest, GouraudBlendsTheVertexColours) {
  const TestTarget target = DrawRgbTriangle();
  // Pixel (0, 0) is sampled exactly on the red corner, so nothing of the other two mixes in.
  EXPECT_EQ(target.ColorAt(0, 0), 0xFF0000u);
  // (4, 0): halfway from red to green, 127.5 each (w = 1 everywhere).
  const std::uint32_t half = target.ColorAt(4, 0);
  // 127.5 is a tie that a tiny error can tip to 127 or 128, hence the tolerance; 63.75 below is
  // far enough from one to be exact.
  EXPECT_NEAR(static_cast<int>(half >> 16), 128, 1);
  EXPECT_NEAR(static_cast<int>((half >> 8) & 0xFF), 128, 1);
  // (2, 4): weights .25 red... blue .5, green .25, red .25: (63.75, 63.75, 127.5).
  const std::uint32_t mixed = target.ColorAt(2, 4);
  EXPECT_EQ(mixed >> 16, 64u);
  EXPECT_EQ((mixed >> 8) & 0xFF, 64u);
  EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 128, 1);
}

TEST_F(ShadeModeTest, FlatTakesTheFirstVertexColour) {
  SetState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  const TestTarget target = DrawRgbTriangle();
  for (int y = 0; y < 8; ++y) {
    // The long edge is the line x + y = 8, so this visits just the pixels short of it.
    for (int x = 0; x + y < 8; ++x) EXPECT_EQ(target.ColorAt(x, y), 0xFF0000u) << x << "," << y;
  }
}

}  // namespace
}  // namespace swd3d::pipeline_test
